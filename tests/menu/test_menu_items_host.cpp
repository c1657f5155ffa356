// The items' actions through the window program's own front-end operations
// on the stand-in game: what the player sees happen (a slot file, a run
// under way, a mission requested, a notice), not only the call.
#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/notice.h"
#include "shell/window.h"
#include "../extras/standin.h"
#include "tests/support/files.h"

namespace {

// The time test_clock gives, in nanoseconds. SetUp puts it at one second and no test here moves
// it, so what reads menu_clock sees time stand still.
uint64_t now_ns;
uint64_t test_clock(void) { return now_ns; }

// The settings, the run, the notice and the cheats are globals that outlive a test, so SetUp puts
// each at a known value and TearDown clears what a later test could trip over.
class HostItems : public testing::Test {
protected:
    void SetUp() override
    {
        window_wire();   // the operations reach the menus as in the program
        ASSERT_TRUE(standin_boot(4));
        dir = fresh_dir("items_host") + "/";
        // Slot files and the settings file land in a directory of the test's own. dir ends in a
        // slash because file names are joined straight to it.
        snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
        snprintf(cfg_path, sizeof cfg_path, "%skorvan4.ini", dir.c_str());
        config_defaults(&cfg);
        cfg.fast_boot = 0;
        lang_set(LANG_EN);
        arc = {};
        mission_game = 0;
        // Not 0, so that the 0 expected after ITEM_PLAY can only come from the action.
        play_frame = -1;
        play_ready = 0;
        test_frames = 0;
        resume_writes = 0;
        notice[0] = 0;
        records_reset();
        progress_reset();
        cpu_turbo = 0;
        saved_clock = menu_clock;
        now_ns = 1000000000ull;
        menu_clock = test_clock;
        arc_choice = 2;
        // Last, once the globals are set: a test begins with the pause menu open, and those that
        // need the start page call menu_start themselves.
        menu_pause();
    }
    void TearDown() override
    {
        // This must come before arc is emptied, since the test of arc.active would then skip the
        // way out of the run.
        if (arc.active) fe_back_to_start();
        arc = {};
        pref_dir[0] = 0;
        cfg_path[0] = 0;
        menu_clock = saved_clock;
        // After the run is left, because leaving one can bring back the DIPs it had put aside.
        cheats_dips = 0;
        cheats_devmode = 0;
    }
    std::string dir;
    uint64_t (*saved_clock)(void) = nullptr;
};

// Direction 1 steps the slot and direction 0 acts on it. The save and load items share one slot:
// two steps from 1 give 3, the load finds 3, and a step on the load item gives 4, never written in
// this fresh directory.
TEST_F(HostItems, SavesAndLoadsThroughTheChosenSlot)
{
    do_action(ITEM_SAVE_GAME, 1);   // slot 2
    do_action(ITEM_SAVE_GAME, 1);   // slot 3
    EXPECT_EQ(menu_open(), 1);
    do_action(ITEM_SAVE_GAME, 0);
    EXPECT_EQ(menu_open(), 0);
    EXPECT_STREQ(notice, "State saved to slot 3");
    EXPECT_TRUE(file_exists(dir + "state_3.bin"));
    EXPECT_NE(read_file(cfg_path).find("slot=3"), std::string::npos) << "closing saved the settings";

    menu_pause();
    do_action(ITEM_LOAD_GAME, 0);
    EXPECT_STREQ(notice, "State loaded from slot 3");
    menu_pause();
    do_action(ITEM_LOAD_GAME, 1);
    do_action(ITEM_LOAD_GAME, 0);
    EXPECT_STREQ(notice, "Slot 4 is empty");
}

TEST_F(HostItems, ArcadeCardStartsARunWithTheContinuesShown)
{
    struct row {
        int choice;
        int32_t continues;
    };
    for (row r : {row{2, 3}, row{3, 5}, row{4, -1}, row{0, 0}}) {
        // Emptied each round, so that an active run is this round's doing.
        arc = {};
        menu_start();
        menu_push(&P_MODES);
        arc_choice = r.choice;
        // A value other than 0 makes both the clearing and the return visible; with 0 the two
        // checks would pass whatever the run did.
        cheats_dips = 0x0004;
        do_action(ITEM_ARCADE, 0);
        EXPECT_EQ(menu_open(), 0);
        EXPECT_EQ(arc.active, 1);
        EXPECT_EQ(arc.continues_left, r.continues) << r.choice;
        EXPECT_EQ(cheats_dips, 0) << "no cheats in an Arcade run";
        EXPECT_STREQ(notice, "Arcade mode: good luck!");
        // The results page's way back leaves the run, at the start page.
        do_action(ITEM_RESULTS_BACK, 0);
        EXPECT_EQ(arc.active, 0);
        EXPECT_EQ(cheats_dips, 0x0004) << "the cheats come back";
        // The modes page pushed above is gone from the stack too.
        EXPECT_EQ(m.depth, 0);
        EXPECT_EQ(m.stack[0], &P_START);
    }
}

TEST_F(HostItems, BossRushWaitsForItsUnlock)
{
    menu_start();
    menu_push(&P_MODES);
    do_action(ITEM_BOSS_RUSH, 0);
    EXPECT_EQ(arc.active, 0);
    EXPECT_STREQ(notice, "Complete the game in Arcade or Mission mode first");
    progress_unlock_rush();
    do_action(ITEM_BOSS_RUSH, 0);
    EXPECT_EQ(menu_open(), 0);
    EXPECT_EQ(arc.rush, 1);
    EXPECT_STREQ(notice, "Boss Rush: good luck!");
}

TEST_F(HostItems, MissionGridRequestsTheMissionChosen)
{
    const std::string ini = dir + "progress.ini";
    write_file(ini, "unlocked=2\n");
    progress_load(ini.c_str());
    menu_start();
    menu_push(&P_MISSIONS);
    // Mission items follow one another, so + 2 is mission 3. With unlocked=2 it is refused, and
    // the notice names the mission before it.
    do_action(ITEM_MISSION_1 + 2, 0);
    EXPECT_STREQ(notice, "Complete mission 2 first");
    EXPECT_EQ(mission_game, 0);
    do_action(ITEM_MISSION_1 + 1, 0);
    EXPECT_EQ(menu_open(), 0);
    EXPECT_EQ(mission_game, 1);
    // Counted from 0: mission 2 is requested as 1.
    EXPECT_EQ(cheats_start_mission_once, 1);
    EXPECT_STREQ(notice, "Mission 2");
}

TEST_F(HostItems, SmallOperations)
{
    // set runs before the action and done after it; a done that just returns true leaves the check
    // to the notice.
    struct row {
        const char* what;
        std::function<void()> set;
        int item;
        std::function<bool()> done;
        const char* notice;   // nullptr: not looked at
    };
    const row rows[] = {
        {"play", [] {}, ITEM_PLAY, [] { return play_frame == 0 && play_ready == 900 && mission_game == 0; },
         nullptr},
        {"service", [] {}, ITEM_SERVICE_MENU, [] { return test_frames == 30; }, nullptr},
        {"reset", [] {}, ITEM_RESET, [] { return true; }, "Machine reset"},
        {"developer menu, mode off", [] {}, ITEM_DEV_MENU, [] { return true; },
         "Turn on developer mode first (Extras > Debug)"},
        {"resume without a file", [] {}, ITEM_RESUME, [] { return menu_open() == 1; },
         "Could not continue the last game"},
        {"blood", [] {}, ITEM_BLOOD,
         [] { return cfg.blood == 1 && vx_forced_read[0].enabled && vx_forced_read[0].address != 0; },
         nullptr},
    };
    for (const row& r : rows) {
        menu_pause();
        // Otherwise the text of an earlier row could pass for this one's.
        notice[0] = 0;
        r.set();
        do_action(r.item, 0);
        EXPECT_TRUE(r.done()) << r.what;
        if (r.notice) {
            EXPECT_STREQ(notice, r.notice) << r.what;
        }
    }
}

TEST_F(HostItems, DeveloperModeThenItsMenuDuringAMission)
{
    // The developer menu is asked for during play, so the test stops here unless player 0 is in a
    // game.
    ASSERT_EQ(cheats_in_game(0), 1);
    menu_pause();
    menu_push(&P_DEBUG);
    do_action(ITEM_DEVMODE, 0);
    EXPECT_EQ(cfg.devmode, 1);
    EXPECT_TRUE(vx_forced_read[2].enabled);
    do_action(ITEM_DEV_MENU, 0);
    EXPECT_EQ(menu_open(), 0);
    // The scripted input that opens the game's menu has begun.
    uint8_t joy = 0, sys = 0, seen = 0;
    for (int f = 0; f < 10; f++) {
        cheats_input(&joy, &sys);
        // Gathered over ten calls, as the press need not fall on the first.
        seen |= joy | sys;
    }
    EXPECT_NE(seen, 0);
}

}  // namespace
