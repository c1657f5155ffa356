// The game modes in the real window under Xvfb: Mission mode chosen on the
// start page with real X key presses (xdotool) starts the stand-in game at
// that mission, as the pause page, the progress and the records then show.
// Captures into window-captures/. window_run runs on the main thread, the
// driver on its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "frontend/frontend.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/notice.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "tests/support/files.h"
#include "tests/support/window_capture.h"
#include "tests/support/window_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string COPY = KP_COPY_DIR;
const uint32_t PLAYER_1 = 0xFDB6;   // player 1's state byte in work RAM: 1 = playing

std::string fresh_pref(const std::string& name)
{
    std::string d = std::string(testing::TempDir()) + "kp_modes_" + std::to_string(getpid()) + "_" + name + "/";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

bool booted() { return window && vx.frame > boot_until + 10; }

uint64_t frame_now(void) { return __atomic_load_n(&vx.frame, __ATOMIC_RELAXED); }

void wait_frames(uint64_t frames)
{
    uint64_t until = frame_now() + frames;
    wait_for([&] { return frame_now() >= until; }, 20);
}

// A few passes presented since now: the window shows the present state.
void settle(void)
{
    uint64_t p = loop.passes;
    wait_for([&] { return loop.passes >= p + 3; }, 10);
}

std::function<bool()> at(const menu_page* page, int row)
{
    return [=] { return menu_open() && m.depth >= 0 && m.stack[m.depth] == page && m.cursor[m.depth] == row; };
}

}  // namespace

// Missions 1-3 unlocked; the start page's Game modes, the Mission card,
// the third mission. After the boot the game starts by itself at mission
// 3: the pause page names it; B then finishes it, which unlocks mission 4
// and keeps mission 3's record.
TEST(WindowModes, MissionModeStartsTheGameAtTheMissionChosen)
{
    KP_REQUIRE_DISPLAY();
    env_set("SDL_RENDER_DRIVER", "software");
    env_set("QM_RECORDS_MIN_FRAMES", "10");
    env_unset("QM_HZ");
    std::string pref = fresh_pref("mission3");
    env_set("QM_PREF", pref.c_str());
    write_file(pref + "progress.ini", "unlocked=3\nboss_rush=0\n");
    config c;
    config_defaults(&c);
    c.focus_pause = 0;
    c.vsync = 0;
    c.start_screen = 1;
    ASSERT_EQ(config_save(&c, (pref + "korvan4.ini").c_str()), 0);
    std::string started, finished_notice;
    int paused_mission = -1, playing = -1;
    int code = window_with(COPY.c_str(), [&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(wait_for(at(&P_START, 0), 5));
        x_keys(id, "key Down");
        ASSERT_TRUE(wait_for(at(&P_START, 1), 5));
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for(at(&P_MODES, 0), 5));
        x_keys(id, "key Right");
        ASSERT_TRUE(wait_for(at(&P_MODES, 1), 5));
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for(at(&P_MISSIONS, 0), 5));
        x_keys(id, "key Right key Right");
        ASSERT_TRUE(wait_for(at(&P_MISSIONS, 2), 5));
        settle();
        capture_window(id, captures_dir() + "mission-mode-grid.png");
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for([] { return !menu_open(); }, 5));
        wait_for([] { return strcmp(notice, "Mission 3") == 0; }, 5);
        started = notice;

        // The boot, then the automatic coin and start: player 1 plays.
        ASSERT_TRUE(wait_for([] { return vx.work_ram[PLAYER_1] == 1 && fe_mission_now() != 0; }, 30));
        wait_frames(20);
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, 0), 5));
        settle();
        paused_mission = fe_mission_now();
        capture_window(id, captures_dir() + "mission-mode-pause.png");
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for([] { return !menu_open(); }, 5));

        // B finishes the mission.
        x_keys(id, "keydown x");
        wait_frames(3);
        x_keys(id, "keyup x");
        wait_for([] { return fe_mission_now() == 4; }, 5);
        wait_frames(3);
        playing = vx.work_ram[PLAYER_1];
        finished_notice = notice;
        settle();
        capture_window(id, captures_dir() + "mission-mode-finished.png");
    });
    env_unset("QM_PREF");
    env_unset("QM_RECORDS_MIN_FRAMES");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(started, "Mission 3");
    EXPECT_EQ(paused_mission, 3) << "the pause page's mission";
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(finished_notice.rfind("New record: mission 3 in ", 0), 0u) << finished_notice;
    std::string progress = read_file(pref + "progress.ini");
    EXPECT_NE(progress.find("\nunlocked=4\n"), std::string::npos) << progress;
    std::string records = read_file(pref + "records.ini");
    EXPECT_NE(records.find("\nmission3="), std::string::npos) << records;
    EXPECT_EQ(records.find("\nmission1="), std::string::npos) << records;
    std::string resume = read_file(pref + "resume.ini");
    EXPECT_EQ(resume.rfind("mission=4\n", 0), 0u) << resume;
}
