// The game modes on the stand-in game in the real machine: each run is
// started through its front-end operation and played through the window
// program's own game frames (loop_run), with inputs latched as the keys
// would latch them. The stand-in counts the coins that reach it, ends
// player 1's game when its lives read 0, and fights a boss per section
// while C is held (tools/input_cart).
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "gamedata/game_profile.h"
#include "host/debug_overlay.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "services/config.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "standin.h"
#include "tests/support/files.h"

namespace {

enum : uint32_t {
    BOOTS = 0x100014,          // boots counted in backup RAM, as read at boot
    HELD = 0x100012,           // vblanks that saw the test button pressed
    CREDITS = 0x100064,        // coins that reached the game
    LIVES_P1 = 0x100A89,
    MISSION = 0x100BCC,
    SECTION = 0x10ED62,
    WEAPON_P1 = 0x10EDEE,
    PLAYER_1 = 0x10FDB6,
    SEEN_BLOOD = 0x10004A,     // the blood word as the game read it
};

// The machine 900 frames after power-on with nobody playing, as the start
// page leaves it when the player picks a mode: made once, loaded per test.
std::vector<uint8_t> attract;

// One pass of the window program's loop that runs n frames.
void frames(int n, const std::vector<int>& held = {})
{
    for (int i = 0; i < n; i++) {
        for (int a : held) latched[0][a] = 1;
        loop.n = 1;
        loop_run(&loop);
    }
}

class Modes : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(standin_boot(0));
        config_defaults(&cfg);
        cfg.fast_boot = 0;
        fe_reset();
        frames(900);
        uint64_t size = 0;
        uint8_t* blob = vx_state_save(&size);
        ASSERT_NE(blob, nullptr);
        attract.assign(blob, blob + size);
        free(blob);
    }

    void SetUp() override
    {
        window_wire();   // the operations reach the menus as in the program
        ASSERT_TRUE(standin_boot(0));
        config_defaults(&cfg);
        cfg.fast_boot = 0;
        cpu_turbo = 0;
        debug_enable(0);
        arc = arcade_state{};
        m.capture = -1;
        mission_game = 0;
        play_frame = -1;
        play_ready = 0;
        boot_until = 0;
        power_on_frame = 0;
        test_frames = 0;
        loop = loop_state{};
        m.depth = -1;   // a results page an earlier game left open would stop the game
        input_reset(0);
        records_reset();
        progress_reset();
        // Every file of the run (records, progress, the resume autosave) in the test's own folder.
        std::string dir = fresh_dir("modes");
        snprintf(pref_dir, sizeof pref_dir, "%s/", dir.c_str());
        records_load((dir + "/records.ini").c_str());
        progress_load((dir + "/progress.ini").c_str());
        ASSERT_EQ(vx_state_load(attract.data(), attract.size()), 0);
        ASSERT_EQ(vx.frame, 900u);
        ASSERT_EQ(ram(PLAYER_1), 0);
    }

    void TearDown() override
    {
        pref_dir[0] = 0;
        bossrush_stop();
        cpu_turbo = 0;
    }

    // Runs until the automatic coin and start are over; player 1 then plays.
    static void through_auto_start()
    {
        frames(56);
        EXPECT_EQ(play_frame, -1);
        EXPECT_EQ(ram(PLAYER_1), 1);
    }
};

TEST_F(Modes, ArcadeSwitchesTheExtrasOffAndBackOnTheWayBack)
{
    cheats_dips = 0x8001;
    cheats_devmode = 1;
    cheats_start_mission = 3;
    cheats_apply();
    cpu_turbo = 2;
    debug_enable(1);
    ASSERT_TRUE(vx_forced_read[1].enabled && vx_forced_read[2].enabled);

    fe_arcade_start(1);
    EXPECT_STREQ(notice, "Arcade mode: good luck!");
    EXPECT_EQ(fe_arcade_active(), 1);
    EXPECT_EQ(fe_rush_mode(), 0);
    EXPECT_EQ(arc.continues_left, 1);
    EXPECT_EQ(cheats_dips, 0);
    EXPECT_EQ(cheats_devmode, 0);
    EXPECT_EQ(cheats_start_mission, 0);
    EXPECT_EQ(cheats_start_mission_once, -1);
    EXPECT_EQ(cpu_turbo, 0);
    EXPECT_EQ(debug_enabled(), 0);
    for (int e = 1; e <= 3; e++) EXPECT_FALSE(vx_forced_read[e].enabled) << e;
    EXPECT_EQ(vx.frame, 900u) << "no reset";

    fe_back_to_start();
    EXPECT_STREQ(notice, "Machine reset");
    EXPECT_EQ(fe_arcade_active(), 0);
    EXPECT_EQ(cheats_dips, 0x8001);
    EXPECT_EQ(cheats_devmode, 1);
    EXPECT_EQ(cheats_start_mission, 3);
    EXPECT_EQ(cpu_turbo, 2);
    EXPECT_EQ(debug_enabled(), 1);
    EXPECT_TRUE(vx_forced_read[1].enabled && vx_forced_read[2].enabled);
    EXPECT_EQ(vx.frame, 0u);
}

TEST_F(Modes, ArcadeContinuesAutomaticStartAndGameOverIntoTheRecords)
{
    fe_arcade_start(1);
    // The automatic coin and start: one coin reaches the game and uses no continue.
    frames(5);
    EXPECT_EQ(ram(CREDITS), 1);
    through_auto_start();
    EXPECT_EQ(ram(CREDITS), 1);
    EXPECT_EQ(arc.continues_used, 0);
    EXPECT_EQ(arc.continues_left, 1);
    EXPECT_EQ(arc.played, 1);

    // The player's first coin uses the continue.
    frames(1, {ACT_COIN});
    frames(1);
    EXPECT_EQ(ram(CREDITS), 2);
    EXPECT_EQ(arc.continues_left, 0);
    EXPECT_EQ(arc.continues_used, 1);

    // The next is refused while held, and so is every later press.
    for (int press = 0; press < 2; press++) {
        notice[0] = 0;
        for (int i = 0; i < 6; i++) {
            frames(1, {ACT_COIN});
            EXPECT_EQ(arc.coin_blocked, 1);
            EXPECT_EQ(vx.p1_sys & 0x04, 0) << "the game's coin bit stays clear";
        }
        EXPECT_STREQ(notice, "No continues left");
        frames(1);
        EXPECT_EQ(arc.coin_blocked, 0);
    }
    EXPECT_EQ(ram(CREDITS), 2);
    EXPECT_EQ(arc.continues_used, 1);

    // Two missions on (B) and 500 points (C held for 5 hits), then game over.
    frames(1, {ACT_B});
    frames(1);
    frames(1, {ACT_B});
    frames(5, {ACT_C});
    frames(1);
    EXPECT_EQ(ram(MISSION), 2);
    EXPECT_EQ(fe_score_p1(), 500u);
    uint64_t before = arc.play_frames;
    EXPECT_GT(before, 0u);
    ASSERT_EQ(cheats_set_lives(0, 0), 1);
    frames(1);
    EXPECT_EQ(ram(PLAYER_1), 0);
    EXPECT_EQ(arc.finished, 1);
    ASSERT_EQ(m.depth, 0) << "the end of the run opens the results page";
    EXPECT_EQ(m.stack[0], &P_RESULTS);
    EXPECT_STREQ(notice, "New record!");
    EXPECT_EQ(records_arcade_score(), 500u);
    EXPECT_EQ(records_arcade_mission(), 3);
    frames(10);
    EXPECT_EQ(arc.play_frames, before) << "no frames counted after the end";
    EXPECT_EQ(arc.active, 1) << "the run stays for the results page";

    int32_t score = -1;
    uint64_t played = 0;
    uint32_t used = 9;
    EXPECT_EQ(fe_arcade_result(&score, &played, &used), 1u);
    EXPECT_EQ(score, 500);
    EXPECT_EQ(played, before);
    EXPECT_EQ(used, 1u);
}

TEST_F(Modes, UnlimitedContinuesOnlyCount)
{
    fe_arcade_start(-1);
    through_auto_start();
    for (int i = 0; i < 3; i++) {
        frames(1, {ACT_COIN});
        frames(1);
    }
    EXPECT_EQ(arc.continues_left, -1);
    EXPECT_EQ(arc.continues_used, 3);
    EXPECT_EQ(ram(CREDITS), 4);
}

TEST_F(Modes, PastTheLastMissionOffersNoneToTheRecords)
{
    records_arcade(100, 4);
    fe_arcade_start(0);
    through_auto_start();
    for (int i = 0; i < 6; i++) {   // the stand-in's 6 missions, then one past
        frames(1, {ACT_B});
        frames(1);
    }
    frames(2, {ACT_C});
    ASSERT_EQ(ram(MISSION), 6);
    cheats_set_lives(0, 0);
    frames(1);
    EXPECT_EQ(arc.finished, 1);
    EXPECT_EQ(records_arcade_score(), 200u);
    EXPECT_EQ(records_arcade_mission(), 4) << "the earlier furthest mission stays";
    EXPECT_EQ(progress_rush_unlocked(), 1) << "the game completed in an Arcade run";
}

// Plays a Boss Rush with C held: every boss falls in 10 frames, 20 more
// until the next section. Returns the notices seen, in order, without repeats.
struct rush_play {
    std::vector<std::string> notices;
    int qualifying = 0;          // frames with the rush between sections and player 1 in a mission
    int gift_at = -1;            // the qualifying count at which the gift was made
    int weapon_at = -1;          // ... and at which the weapon showed in the game
};

rush_play play_rush(int max_frames)
{
    rush_play r;
    std::string last = notice;
    for (int i = 0; i < max_frames && !arc.finished; i++) {
        int delay = arc.weapon_delay;
        frames(1, {ACT_C});
        if (bossrush_running() && cheats_in_game(0)) r.qualifying++;
        if (delay == 0 && arc.weapon_delay == -1) r.gift_at = r.qualifying;
        if (r.weapon_at < 0 && ram(WEAPON_P1) == 5) r.weapon_at = r.qualifying;
        if (last != notice) r.notices.push_back(last = notice);
    }
    return r;
}

TEST_F(Modes, BossRushWithoutContinuesItsWeaponNoticesAndRecord)
{
    cfg.turbo = 0;
    cpu_turbo = 2;   // from before the run: not what leaving it restores
    fe_rush_start();
    EXPECT_STREQ(notice, "Boss Rush: good luck!");
    EXPECT_EQ(fe_rush_mode(), 1);
    EXPECT_EQ(arc.continues_left, 0);
    EXPECT_EQ(arc.weapon_delay, 120);
    EXPECT_EQ(cpu_turbo, 0);
    EXPECT_EQ(cheats_start_mission_once, 0);
    EXPECT_EQ(cheats_start_section_once, 3);
    through_auto_start();
    EXPECT_EQ(ram_w(SECTION), 0x0003) << "the first row's section";

    // No continues: a coin is refused.
    frames(1, {ACT_COIN});
    EXPECT_STREQ(notice, "No continues left");
    frames(1);
    EXPECT_EQ(ram(CREDITS), 1);

    rush_play r = play_rush(400);
    ASSERT_EQ(arc.finished, 1);
    EXPECT_EQ(arc.rush_cleared, 1);
    EXPECT_EQ(r.gift_at, 121) << "the weapon on the 121st qualifying frame";
    EXPECT_EQ(r.weapon_at, 122) << "given at the game's next idle point";
    EXPECT_EQ(arc.weapon_delay, -1);
    std::vector<std::string> want;
    for (int b = 2; b <= 7; b++) want.push_back("Next boss: " + std::to_string(b) + "/7");
    want.push_back("New record!");
    EXPECT_EQ(r.notices, want);
    EXPECT_EQ(records_rush_defeated(), 7);
    EXPECT_EQ(records_rush_frames(), (uint32_t)arc.play_frames);
    int32_t defeated = 0, total = 0;
    uint32_t cleared = 0;
    EXPECT_EQ(fe_rush_result(&defeated, &total, &cleared), 1);
    EXPECT_EQ(defeated, 7);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(cleared, 1u);

    fe_back_to_start();
    EXPECT_EQ(cpu_turbo, cfg.turbo);
    EXPECT_EQ(vx_hook_word, 0u);
}

TEST_F(Modes, BossRushWithTheSpeedUpIsNotRecorded)
{
    cfg.turbo = 1;
    fe_rush_start();
    EXPECT_EQ(cpu_turbo, 1);
    through_auto_start();
    rush_play r = play_rush(400);
    ASSERT_EQ(arc.finished, 1);
    EXPECT_EQ(arc.rush_unclean, 1);
    ASSERT_FALSE(r.notices.empty());
    EXPECT_EQ(r.notices.back(), "Not recorded: slowdown off");
    EXPECT_EQ(records_rush_defeated(), 0);
    EXPECT_EQ(records_rush_frames(), 0u);
}

TEST_F(Modes, BossRushGameOverRecordsTheBossesDefeated)
{
    test_profile.rush_weapon = 0;
    fe_rush_start();
    EXPECT_EQ(arc.weapon_delay, -1) << "no weapon without one in the profile";
    through_auto_start();
    play_rush(35);   // the first boss falls, the second section begins
    ASSERT_EQ(bossrush_defeated(), 1);
    cheats_set_lives(0, 0);
    frames(1);
    EXPECT_EQ(arc.finished, 1);
    EXPECT_EQ(arc.rush_cleared, 0);
    EXPECT_STREQ(notice, "New record!");
    EXPECT_EQ(records_rush_defeated(), 1);
    EXPECT_EQ(records_rush_frames(), 0u);
    EXPECT_EQ(vx_hook_word, 0u) << "the rush stopped";
    EXPECT_EQ(ram(WEAPON_P1), 0);
}

TEST_F(Modes, MissionStartResetsAndReachesTheMission)
{
    cfg.fast_boot = 1;
    fe_mission_start(2);
    EXPECT_STREQ(notice, "Mission 3");
    EXPECT_EQ(vx.frame, 0u);
    EXPECT_EQ(mission_game, 1);
    EXPECT_EQ(cheats_start_mission_once, 2);
    EXPECT_EQ(cheats_start_section_once, -1);
    EXPECT_EQ(cheats_mission_from, 301u);
    EXPECT_EQ(boot_until, 301u);
    EXPECT_EQ(play_ready, 301u);
    EXPECT_EQ(play_frame, 0);

    // The hidden boot, then the request starts the game in mission 3.
    for (int pass = 0; pass < 3; pass++) frames(1);
    EXPECT_EQ(vx.frame, 301u);
    EXPECT_EQ(ram(PLAYER_1), 0);
    frames(3);
    EXPECT_EQ(ram(PLAYER_1), 1);
    EXPECT_EQ(ram_w(SECTION) >> 8, 2) << std::hex << ram_w(SECTION);
    EXPECT_TRUE(vx_forced_read[5].enabled);
    frames(60);
    EXPECT_EQ(play_frame, -1);
    EXPECT_EQ(ram(CREDITS), 1);

    // The section ends (the boss falls): the one-shot request is done.
    frames(10, {ACT_C});
    EXPECT_EQ(ram_w(SECTION), 0x02FF);
    EXPECT_EQ(cheats_start_mission_once, -1);
    EXPECT_EQ(cheats_mission_from, 0u);
    EXPECT_FALSE(vx_forced_read[5].enabled);
}

TEST_F(Modes, MissionStartWithoutAKnownGameOnlyArmsTheStart)
{
    struct row {
        const char* what;
        bool supported;
        uint32_t start_mission_addr;
    } rows[] = {{"unknown program", false, test_profile.start_mission_addr}, {"no start address", true, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        standin_supported(r.supported);
        test_profile.start_mission_addr = r.start_mission_addr;
        strcpy(notice, "before");
        fe_mission_start(1);
        EXPECT_STREQ(notice, "before");
        EXPECT_EQ(vx.frame, 900u) << "no reset";
        EXPECT_EQ(mission_game, 1);
        EXPECT_EQ(cheats_start_mission_once, 1);
        EXPECT_EQ(cheats_mission_from, 0u);
        EXPECT_EQ(play_ready, 900u);
        // 900 frames since power-on have passed: the coin comes at once.
        frames(1);
        EXPECT_EQ(ram(CREDITS), 1);
        standin_supported(true);
    }
}

TEST_F(Modes, ResetKeepsTheBackupRam)
{
    uint32_t boots = ram(BOOTS) << 24 | ram(BOOTS + 1) << 16 | ram(BOOTS + 2) << 8 | ram(BOOTS + 3);
    std::vector<uint8_t> kept(vx.backup_ram, vx.backup_ram + sizeof vx.backup_ram);
    play_frame = 3;
    cheats_mission_from = 50;
    fe_reset();
    EXPECT_STREQ(notice, "Machine reset");
    EXPECT_EQ(std::vector<uint8_t>(vx.backup_ram, vx.backup_ram + sizeof vx.backup_ram), kept);
    EXPECT_EQ(power_on_frame, 0u);
    EXPECT_EQ(play_frame, -1);
    EXPECT_EQ(cheats_mission_from, 0u);
    EXPECT_EQ(boot_until, 0u);
    frames(1);
    uint32_t now = ram(BOOTS) << 24 | ram(BOOTS + 1) << 16 | ram(BOOTS + 2) << 8 | ram(BOOTS + 3);
    EXPECT_EQ(now, boots + 1) << "the boot count in backup RAM goes on";

    cfg.fast_boot = 1;
    fe_reset();
    EXPECT_EQ(boot_until, 301u);
}

TEST_F(Modes, BackToStartSavesTheGameInProgressOnly)
{
    std::string dir = fresh_dir("back") + "/";
    snprintf(pref_dir, sizeof pref_dir, "%s", dir.c_str());
    resume_writes = 1;
    // Attract mode: nothing to continue, but the reset all the same.
    fe_back_to_start();
    EXPECT_STREQ(notice, "Machine reset");
    EXPECT_EQ(vx.frame, 0u);
    EXPECT_FALSE(file_exists(dir + "resume.bin"));

    // During a run: no resume save either.
    ASSERT_EQ(vx_state_load(attract.data(), attract.size()), 0);
    fe_arcade_start(3);
    through_auto_start();
    fe_back_to_start();
    EXPECT_FALSE(file_exists(dir + "resume.bin"));

    // A normal game in progress is saved before the reset.
    ASSERT_EQ(vx_state_load(attract.data(), attract.size()), 0);
    fe_play();
    through_auto_start();
    fe_back_to_start();
    EXPECT_TRUE(file_exists(dir + "resume.bin"));
    EXPECT_TRUE(file_exists(dir + "resume.ini"));
    EXPECT_EQ(vx.frame, 0u);
}

TEST_F(Modes, NormalStartServiceButtonAndDeveloperMenu)
{
    fe_play();
    EXPECT_EQ(play_frame, 0);
    EXPECT_EQ(play_ready, 900u);
    EXPECT_EQ(mission_game, 0);
    through_auto_start();

    // The service button: held for the next 30 game frames.
    uint8_t held = ram(HELD);
    fe_service();
    EXPECT_EQ(test_frames, 30);
    frames(40);
    EXPECT_EQ((uint8_t)(ram(HELD) - held), 30);
    EXPECT_EQ(test_frames, 0);

    struct row {
        const char* what;
        bool supported;
        int devmode;
        bool playing;
        const char* notice;
    } rows[] = {
        {"unknown program", false, 1, true, "Unrecognized game version: cheats and debug are off"},
        {"developer mode off", true, 0, true, "Turn on developer mode first (Extras > Debug)"},
        {"not in a mission", true, 1, false, "Only during a mission"},
        {"opens", true, 1, true, "before"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        standin_supported(r.supported);
        cfg.devmode = r.devmode;
        cheats_devmode = r.devmode;
        set_ram(PLAYER_1, r.playing ? 1 : 0);
        strcpy(notice, "before");
        fe_dev_menu();
        EXPECT_STREQ(notice, r.notice);
        frames(1);
        // The script holds select (system bit 1) from its first frame.
        EXPECT_EQ((vx.p1_sys & 0x02) != 0, r.notice == std::string("before"));
        standin_supported(true);
    }
}

TEST(FrontEnd, BloodEntryWrittenEvenWhenOff)
{
    ASSERT_TRUE(standin_boot(0));
    struct row {
        int blood;
        bool supported;
        uint32_t enabled;
    } rows[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}, {0, false, 0}};
    for (const row& r : rows) {
        vx_forced_read[0] = {};
        cfg.blood = r.blood;
        standin_supported(r.supported);
        fe_apply_blood();
        const forced_read& f = vx_forced_read[0];
        EXPECT_EQ(f.enabled, r.enabled) << r.blood << r.supported;
        EXPECT_EQ(f.address, 0x10FD92u);
        EXPECT_EQ(f.mask, 0xFF00);
        EXPECT_EQ(f.value, 0x0100);
        EXPECT_EQ(f.pc_from | f.pc_to, 0u);
    }
    standin_supported(true);
    cfg.blood = 1;
    fe_apply_blood();
    standin_frames(2);
    EXPECT_EQ(ram_w(SEEN_BLOOD), 0x0100) << "the game reads its blood word with the bit set";
    EXPECT_EQ(ram_w(0x10FD92), 0u);
    vx_forced_read[0] = {};
}

TEST(FrontEnd, LargestWindowScale)
{
    struct row {
        int w, h, aspect, scale;
    } rows[] = {
        {1920, 1040, ASPECT_4_3, 4},   {1920, 400, ASPECT_4_3, 1},   {1280, 1024, ASPECT_SQUARE, 4},
        {1000, 1040, ASPECT_SQUARE, 3}, {1000, 1040, ASPECT_4_3, 3}, {100, 300, ASPECT_4_3, 1},
        {100, 500, ASPECT_SQUARE, 1},  {8000, 8000, ASPECT_4_3, 16}, {0, 0, ASPECT_4_3, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(max_window_scale(r.w, r.h, r.aspect), r.scale) << r.w << "x" << r.h << " aspect " << r.aspect;
}

TEST(FrontEnd, QuitAndSaveConfig)
{
    quit = 0;
    fe_quit();
    EXPECT_EQ(quit, 1);
    quit = 0;
    std::string path = fresh_dir("config") + "/korvan4.ini";
    snprintf(cfg_path, sizeof cfg_path, "%s", path.c_str());
    config_defaults(&cfg);
    cfg.volume = 37;
    EXPECT_EQ(fe_save_config(), 0);
    EXPECT_NE(read_file(path).find("37"), std::string::npos);
}

}  // namespace
