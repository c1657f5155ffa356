// What accepting and changing the items does, where the front-end call or
// the setting is what matters: against the recording double.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "host/debug_overlay.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "menu/rumble.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/lang.h"
#include "menu_items_fixture.h"

namespace {

// Adds the game progress to what is put back after each test. One row below unlocks Boss Rush, and
// that would otherwise carry over into later tests.
class ItemActions : public ItemsFixture {
protected:
    void TearDown() override
    {
        progress_reset();
        ItemsFixture::TearDown();
    }
};

// The calls and the menu's state after one action.
TEST_F(ItemActions, CallsAndTheMenuClosingOrOpening)
{
    // A row is run as set, then do_action(item, dir), where dir 0 is accept and -1 or +1 is a
    // change to the left or right. calls is compared as a whole string, so it fixes the order of
    // the calls as well as their number.
    struct row {
        const char* what;
        std::function<void()> set;
        int item, dir;
        const char* calls;
        int depth;                       // the menu's level afterwards
        const menu_page* top = nullptr;  // the page on top, when one is opened
    };
    // Actions that leave the menu save the settings first and then act. Resume, and a load from
    // the start page, do it the other way round: they can fail with the menu still open, so the
    // settings are saved only after success. Back to start does not close the menu but leaves it
    // at level 0 with the start page.
    const row rows[] = {
        {"play", [] {}, ITEM_PLAY, 0, "fe_save_config;fe_play;", -1},
        {"play ignores changes", [] {}, ITEM_PLAY, 1, "", 0},
        {"continue", [] {}, ITEM_CONTINUE, 0, "fe_save_config;", -1},
        {"save game", [] {}, ITEM_SAVE_GAME, 0, "fe_save_config;fe_state_save;", -1},
        {"load game", [] {}, ITEM_LOAD_GAME, 0, "fe_save_config;fe_state_load;", -1},
        {"slot choice stays open", [] {}, ITEM_LOAD_GAME, -1, "", 0},
        {"load game on the start page", [] { m.stack[0] = &P_START; }, ITEM_LOAD_GAME, 0,
         "fe_state_load;fe_save_config;", -1},
        {"a failed load keeps the start page",
         [] {
             // Replaces the page that was opened before set ran, so that the item acts as if on
             // the start page. A state_load of 0 makes the load fail.
             m.stack[0] = &P_START;
             fe_answers.state_load = 0;
         },
         ITEM_LOAD_GAME, 0, "fe_state_load;", 0, &P_START},
        {"a failed load from the saves page still closes", [] { fe_answers.state_load = 0; }, ITEM_LOAD_GAME, 0,
         "fe_save_config;fe_state_load;", -1},
        {"settings: the last tab", [] { last_tab = 4; }, ITEM_SETTINGS, 0, "", 1, &P_GAMEPAD},
        {"extras", [] {}, ITEM_EXTRAS, 0, "", 1, &P_EXTRAS},
        {"extras ignores changes", [] {}, ITEM_EXTRAS, 1, "", 0},
        {"back to start", [] {}, ITEM_BACK_TO_START, 0, "fe_back_to_start;", 0, &P_START},
        {"back to start from results", [] {}, ITEM_RESULTS_BACK, 0, "fe_back_to_start;", 0, &P_START},
        {"quit", [] {}, ITEM_QUIT, 0, "fe_quit;", 0},
        {"game modes", [] {}, ITEM_GAME_MODES, 0, "", 1, &P_MODES},
        {"saves", [] {}, ITEM_SAVES, 0, "", 1, &P_SAVES},
        {"resume", [] { fe_answers.resume = 1; }, ITEM_RESUME, 0, "fe_resume;fe_save_config;", -1},
        {"resume failed", [] { fe_answers.resume = 0; }, ITEM_RESUME, 0, "fe_resume;", 0},
        {"arcade", [] {}, ITEM_ARCADE, 0, "fe_save_config;fe_arcade_start 3;", -1},
        {"arcade unlimited", [] { arc_choice = 4; }, ITEM_ARCADE, 0, "fe_save_config;fe_arcade_start -1;", -1},
        {"mission mode", [] {}, ITEM_MISSION_MODE, 0, "", 1, &P_MISSIONS},
        {"boss rush locked", [] {}, ITEM_BOSS_RUSH, 0,
         "notice Complete the game in Arcade or Mission mode first;", 0},
        {"boss rush", [] { progress_unlock_rush(); }, ITEM_BOSS_RUSH, 0, "fe_save_config;fe_rush_start;", -1},
        {"records", [] {}, ITEM_RECORDS, 0, "", 1, &P_RECORDS},
        {"first mission", [] {}, ITEM_MISSION_1, 0, "fe_save_config;fe_mission_start 0;", -1},
        {"locked mission", [] {}, ITEM_MISSION_1 + 1, 0, "notice Complete mission 1 first;", 0},
        {"locked last mission", [] {}, ITEM_MISSION_8, 0, "notice Complete mission 7 first;", 0},
        {"mission grid ignores changes", [] {}, ITEM_MISSION_1, 1, "", 0},
        {"fullscreen", [] {}, ITEM_FULLSCREEN, 1, "fe_apply_video;", 0},
        {"v-sync", [] {}, ITEM_VSYNC, 0, "fe_apply_video;", 0},
        {"blood, unsupported", [] {}, ITEM_BLOOD, 0,
         "notice Unrecognized game version: cheats and debug are off;", 0},
        {"gamepad", [] {}, ITEM_GAMEPAD, 0, "fe_cycle_gamepad 0 1;", 0},
        {"gamepad left, player 2", [] { bind_player = 1; }, ITEM_GAMEPAD, -1, "fe_cycle_gamepad 1 -1;", 0},
        {"service", [] {}, ITEM_SERVICE_MENU, 0, "fe_save_config;fe_service;", -1},
        {"reset", [] {}, ITEM_RESET, 0, "fe_save_config;fe_reset;", -1},
        {"cheats, unsupported", [] {}, ITEM_CHEATS, 0,
         "notice Unrecognized game version: cheats and debug are off;", 0},
        {"debug page", [] {}, ITEM_DEBUG, 0, "", 1, &P_DEBUG},
        {"developer menu", [] {}, ITEM_DEV_MENU, 0, "fe_save_config;fe_dev_menu;", -1},
        {"developer menu ignores changes", [] {}, ITEM_DEV_MENU, -1, "", 0},
        {"a header row", [] {}, ITEM_GAME_CONTROLS, 0, "", 0},
        {"a readout", [] {}, ITEM_SCORE, 0, "", 0},
    };
    for (const row& r : rows) {
        // The order matters: set comes after reset and open, because both would undo what a row
        // prepares. Progress is reset too, so that the unlocked row does not open the locked ones.
        reset();
        progress_reset();
        open(&P_PAUSE);
        r.set();
        do_action(r.item, r.dir);
        EXPECT_EQ(fe_calls, r.calls) << r.what;
        EXPECT_EQ(m.depth, r.depth) << r.what;
        // With the menu closed the depth is -1 and must not be used as an index. Rows that name no
        // page skip the check.
        if (r.top && m.depth >= 0) {
            EXPECT_EQ(m.stack[m.depth], r.top) << r.what;
            // A page just opened starts at its first row.
            EXPECT_EQ(m.cursor[m.depth], 0) << r.what;
        }
    }
}

// Wrapping choices, by the mathematical modulo; accept steps forward.
TEST_F(ItemActions, CyclingChoicesWrapBothWays)
{
    // choice points at the live setting, so one loop can set it and read it back for all the
    // items. The allowed values are first to first + n - 1.
    struct row {
        const char* what;
        int item;
        int* choice;
        int n;        // values 0..n-1
        int first;    // value of the first choice (1 for the slot)
    };
    // The entries with index 0 belong to player 1, who is the one being edited after a reset.
    const row rows[] = {
        {"run-ahead", ITEM_RUNAHEAD, &cfg.runahead, 3, 0},
        {"language", ITEM_LANGUAGE, &cfg.language, 2, 0},
        {"aspect", ITEM_ASPECT, &cfg.aspect, 2, 0},
        {"filter", ITEM_FILTER, &cfg.filter, 3, 0},
        {"crt", ITEM_CRT, &cfg.crt, 4, 0},
        {"slowdown", ITEM_SLOWDOWN, &cfg.turbo, 3, 0},
        {"autofire 1", ITEM_AUTOFIRE_P1, &cfg.autofire1, 3, 0},
        {"autofire 2", ITEM_AUTOFIRE_P2, &cfg.autofire2, 3, 0},
        {"autofire speed", ITEM_AUTOFIRE_SPEED, &cfg.autofire_per_second, 3, 0},
        {"gamepad type", ITEM_GAMEPAD_TYPE, &cfg.style[0], 5, 0},
        {"profile", ITEM_PROFILE, &cfg.profile_of[0], 4, 0},
        {"arcade continues", ITEM_ARCADE, &arc_choice, 5, 0},
        {"save slot", ITEM_SAVE_GAME, &cfg.slot, 9, 1},
        {"load slot", ITEM_LOAD_GAME, &cfg.slot, 9, 1},
        {"start mission", ITEM_START_MISSION, &cheats_start_mission, 6, 0},
        {"weapon", ITEM_WEAPON, &cheat_weapon, 19, 0},
        {"vehicle", ITEM_VEHICLE, &cheat_vehicle, 6, 0},
        {"lives", ITEM_LIVES, &cheat_lives, 10, 0},
    };
    for (const row& r : rows) {
        // For the slot this is 1 + 9 - 1 = 9, for run-ahead 0 + 3 - 1 = 2.
        const int last = r.first + r.n - 1;
        // For these six items accept is not a step through the values, so only the changes to the
        // left and right are tried. On the arcade card, for example, it starts the game, and on
        // the two slot rows it saves or loads.
        bool accept_steps = r.item != ITEM_ARCADE && r.item != ITEM_SAVE_GAME && r.item != ITEM_LOAD_GAME &&
                            r.item != ITEM_WEAPON && r.item != ITEM_VEHICLE && r.item != ITEM_LIVES;
        // Two steps over the ends and two inside the range. Going down from 0 is the one that a
        // plain % gets wrong: -1 % 3 is -1 in C++, while the expected value is 2. With only two
        // values, first + 1 is the last.
        struct {
            int from, dir, to;
        } steps[] = {
            {r.first, -1, last},
            {last, 1, r.first},
            {r.first, 1, r.first + 1},
            {last, -1, last - 1},
        };
        for (auto s : steps) {
            // The starting value has to be written after the reset, which would overwrite it.
            reset();
            open(&P_PAUSE);
            *r.choice = s.from;
            do_action(r.item, s.dir);
            EXPECT_EQ(*r.choice, s.to) << r.what << " from " << s.from << " dir " << s.dir;
        }
        if (accept_steps) {
            reset();
            *r.choice = last;
            // The second accept follows without a reset, so it goes on from the wrapped value: for
            // run-ahead 2, then 0, then 1.
            do_action(r.item, 0);
            EXPECT_EQ(*r.choice, r.first) << r.what << ": accept at the last";
            do_action(r.item, 0);
            EXPECT_EQ(*r.choice, r.first + 1) << r.what << ": accept steps forward";
        }
    }
}

// Starts from the choice the fixture sets, 3 continues, and takes one full turn, so the fifth step
// is back at 3. A value of -1 means unlimited.
TEST_F(ItemActions, ArcadeCardGoesFromThreeToFiveToUnlimitedToNone)
{
    int seen[5];
    for (int& c : seen) {
        do_action(ITEM_ARCADE, +1);
        c = ARC_CONTINUES[arc_choice];
    }
    const int want[5] = {5, -1, 0, 1, 3};
    for (int i = 0; i < 5; i++) EXPECT_EQ(seen[i], want[i]) << i;
}

TEST_F(ItemActions, VolumeAndRumbleClampOnChangeAndWrapOnAccept)
{
    struct row {
        int from, dir, to;
    };
    // Both directions move by 10 and stop at 0 and 100. Accept adds 10 and goes to 0 once the sum
    // is above 100: 90 gives 100, but 95 gives 105 and so 0. A change to the right from 95 stops
    // at 100 instead.
    const row rows[] = {
        {100, 0, 0}, {100, 1, 100}, {0, -1, 0}, {90, 0, 100}, {90, 1, 100},
        {50, -1, 40}, {0, 0, 10},   {0, 1, 10}, {95, 0, 0},   {95, 1, 100}, {5, -1, 0},
    };
    for (const row& r : rows) {
        reset();
        cfg.volume = r.from;
        do_action(ITEM_VOLUME, r.dir);
        EXPECT_EQ(cfg.volume, r.to) << "volume " << r.from << " dir " << r.dir;
        // Checked before the rumble step, while the record holds the volume's call alone. The call
        // is made even when the value stays the same, as from 100 to the right.
        EXPECT_EQ(fe_calls, "fe_apply_volume;");

        cfg.rumble = r.from;
        do_action(ITEM_RUMBLE, r.dir);
        EXPECT_EQ(cfg.rumble, r.to) << "rumble " << r.from << " dir " << r.dir;
        // The driver keeps a strength of its own, so writing the setting alone would not be felt
        // until the next start.
        EXPECT_EQ(rumble_v.strength, r.to) << "the driver follows the setting";
    }
}

TEST_F(ItemActions, WindowSizeCyclesUpToTheLargestThatFits)
{
    struct row {
        int max, from, dir, to;
    };
    // Scales count from 1, so the step is taken on from - 1 and 1 is added back. A stored scale of
    // 10 with a limit of 4 goes forward to (9 + 1) mod 4 + 1 = 3, and 1 to the left gives (0 - 1)
    // mod 4 + 1 = 4. The limit counts as at least 1, which also avoids a modulo by zero.
    const row rows[] = {
        {4, 4, 0, 1}, {4, 2, 0, 3}, {4, 1, -1, 4}, {4, 4, 1, 1},
        {4, 3, -1, 2}, {4, 10, 0, 3}, {1, 1, 0, 1}, {1, 1, -1, 1},
        {0, 3, 0, 1},   // a display too small still leaves scale 1
    };
    for (const row& r : rows) {
        reset();
        fe_answers.max_scale = r.max;
        cfg.scale = r.from;
        do_action(ITEM_WINDOW_SIZE, r.dir);
        EXPECT_EQ(cfg.scale, r.to) << "max " << r.max << " from " << r.from << " dir " << r.dir;
        // The window is told its size even if the scale did not change, as with a limit of 1.
        EXPECT_EQ(fe_calls, "fe_window_size " + std::to_string(r.to) + ";");
    }
}

TEST_F(ItemActions, TogglesFlipForAnyDirection)
{
    struct row {
        int item;
        int* setting;
    };
    // The two player choices are here as well: with two players, choosing the other one is a
    // toggle.
    const row rows[] = {
        {ITEM_INTEGER_SCALE, &cfg.integer_scale},
        {ITEM_FOCUS_PAUSE, &cfg.focus_pause},
        {ITEM_FAST_BOOT, &cfg.fast_boot},
        {ITEM_BOSS_BAR, &cfg.boss_bar},
        {ITEM_GAMEPAD_HIDES_CURSOR, &cfg.gamepad_hides_cursor},
        {ITEM_FULLSCREEN, &cfg.fullscreen},
        {ITEM_VSYNC, &cfg.vsync},
        {ITEM_SCANLINES, &cfg.scanlines},
        {ITEM_CRT_CURVE, &cfg.crt_curve},
        {ITEM_START_SCREEN, &cfg.start_screen},
        {ITEM_DEVMODE, &cfg.devmode},
        {ITEM_BIND_PLAYER, &bind_player},
        {ITEM_CHEAT_PLAYER, &cheat_player},
    };
    for (const row& r : rows)
        for (int dir : {0, -1, 1}) {
            reset();
            *r.setting = 0;
            do_action(r.item, dir);
            EXPECT_EQ(*r.setting, 1) << ITEMS[r.item].name << " dir " << dir;
            *r.setting = 7;   // any nonzero value counts as on
            // The result must be exactly 0. Flipping only the lowest bit would turn 7 into 6,
            // which still counts as on.
            do_action(r.item, dir);
            EXPECT_EQ(*r.setting, 0) << ITEMS[r.item].name << " dir " << dir;
        }
}

TEST_F(ItemActions, SettingsThatActAtOnce)
{
    // The settings here have a second copy that the running program reads. Each check looks at
    // both, since a change to cfg alone would take effect only at the next start.
    do_action(ITEM_SLOWDOWN, 0);
    EXPECT_EQ(cfg.turbo, 1);
    EXPECT_EQ(cpu_turbo, 1) << "the speed-up follows the slowdown setting";

    do_action(ITEM_LANGUAGE, 0);
    EXPECT_EQ(cfg.language, 1);
    EXPECT_EQ(lang, 1);
    // There are two languages, so a step to the right from the second one comes back to the first.
    do_action(ITEM_LANGUAGE, 1);
    EXPECT_EQ(lang, 0);

    do_action(ITEM_DEVMODE, 0);
    EXPECT_EQ(cfg.devmode, 1);
    EXPECT_EQ(cheats_devmode, 1);
    do_action(ITEM_DEVMODE, 1);
    EXPECT_EQ(cheats_devmode, 0);

    // The panel may be on or off when the test begins, so the checks are relative to that. The
    // second toggle also puts the state back.
    const int on = debug_enabled();
    do_action(ITEM_DEBUG_PANEL, 0);
    EXPECT_EQ(debug_enabled(), !on);
    EXPECT_EQ(cfg.debug, !on);
    do_action(ITEM_DEBUG_PANEL, -1);
    EXPECT_EQ(debug_enabled(), on);
    EXPECT_EQ(cfg.debug, on);
}

// At start-up each setting acts at its moment, through the item's function,
// and at no other moment.
TEST_F(ItemActions, StartUpAppliesEachSettingAtItsMoment)
{
    // acted tells from the outside whether the setting has taken effect, either by the live value
    // or by the recorded call.
    struct row {
        settings_moment at;
        std::function<bool()> acted;
        const char* what;
    };
    const row rows[] = {
        {AT_SETTINGS_READ, [] { return lang == LANG_ES; }, "language"},
        {AT_MACHINE_START, [] { return cpu_turbo == 2; }, "turbo"},
        {AT_MACHINE_READY, [] { return debug_enabled() == 1; }, "debug"},
        {AT_MACHINE_READY, [] { return fe_calls.find("fe_apply_blood;") != std::string::npos; }, "blood"},
        {AT_MACHINE_READY, [] { return cheats_devmode == 1; }, "developer mode"},
        {AT_MACHINE_READY, [] { return rumble_v.strength == 30; }, "rumble"},
        {AT_WINDOW_OPEN, [] { return fe_calls.find("fe_apply_video;") != std::string::npos; }, "video"},
        {AT_AUDIO_OPEN, [] { return fe_calls.find("fe_apply_volume;") != std::string::npos; }, "volume"},
    };
    // Pairs each setting with every moment in the range. The inner loop counts through the enum,
    // so it relies on the first and last moments keeping their places.
    for (const row& r : rows)
        for (int at = AT_SETTINGS_READ; at <= AT_AUDIO_OPEN; at++) {
            reset();
            // The live values must differ from the stored ones before the moment comes: the panel
            // is off against a stored 1, the rumble 70 against 30. Otherwise acted would be true
            // without anything having happened.
            debug_enable(0);
            rumble_strength(70);
            cfg.language = LANG_ES;
            cfg.turbo = 2;
            cfg.debug = 1;
            cfg.blood = 1;
            cfg.devmode = 1;
            cfg.rumble = 30;
            // Cleared last, so that only calls made by the moment itself are counted.
            fe_calls.clear();
            menu_settings_apply((settings_moment)at);
            // One comparison covers both sides: the setting must act at its own moment and must
            // not act at the others.
            EXPECT_EQ(r.acted(), at == r.at) << r.what << " at moment " << at;
        }
    // The language and the panel are global state, and the last round may have left either of them
    // changed.
    lang_set(LANG_EN);
    debug_enable(0);
}

TEST_F(ItemActions, DipItemsToggleTheirWholeMask)
{
    // An item counts as on only when all bits of its mask are set. Then they are cleared, and in
    // any other state the missing ones are added: 0x0080 with mask 0x6080 becomes 0x6080, and
    // 0x7FFF with mask 0x1800 becomes 0x67FF. Bits outside the mask stay as they are.
    struct row {
        const char* what;
        int item;
        uint16_t before, after;
    };
    // Masks of the built-in profile: 109 0x8000, 115 0x6080, 117 0x1800.
    const row rows[] = {
        {"off to on", ITEM_INVINCIBLE, 0x0000, 0x8000},
        {"on to off", ITEM_INVINCIBLE, 0x8001, 0x0001},
        {"part set: the rest is set", ITEM_COLLISION_BOXES, 0x0080, 0x6080},
        {"all set: all cleared", ITEM_COLLISION_BOXES, 0x6081, 0x0001},
        {"part of another item's bits", ITEM_GROUND_LINES, 0x0801, 0x1801},
        {"others left alone", ITEM_GROUND_LINES, 0x7FFF, 0x67FF},
    };
    for (const row& r : rows)
        for (int dir : {0, -1, 1}) {
            reset();
            cheats_dips = r.before;
            do_action(r.item, dir);
            EXPECT_EQ(cheats_dips, r.after) << r.what << " dir " << dir;
        }
}

TEST_F(ItemActions, ControlRowsStartACaptureOnAcceptOnly)
{
    fixture_now_ns = 5000000000ull;
    open(&P_KEYBOARD);
    // The ends of both ranges, actions and hotkeys, where a wrong bound would show first.
    for (int item : {ITEM_ACTION_FIRST, ITEM_ACTION_LAST, ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST}) {
        // The previous round left a capture running. Without this the check after the two changes
        // would see the old item.
        m.capture = -1;
        do_action(item, 1);
        do_action(item, -1);
        EXPECT_EQ(m.capture, -1) << ITEMS[item].name;
        do_action(item, 0);
        EXPECT_EQ(m.capture, item);
        // The clock is in nanoseconds and the deadline in milliseconds: 5000 + 6000.
        EXPECT_EQ(m.capture_deadline, 11000u) << "6 s after now, in ms";
    }
    // Starting a capture changes no setting yet, so nothing is saved and the front end is not
    // called.
    EXPECT_EQ(fe_calls, "");
}

TEST_F(ItemActions, RestoreDefaultsNeedsTwoAcceptsWithinThreeSeconds)
{
    const char* again = "Press again to restore the defaults";
    const char* done = "Default controls restored";
    struct press {
        // Counted from t0 and not from the press before. In the second row the accept at 6.4 is
        // 2.9 s after the one at 3.5, which is why it restores.
        double at;          // seconds
        int dir;
        const char* notice;  // nullptr: none
    };
    struct row {
        const char* what;
        std::vector<press> presses;
    };
    // The limit itself is already too late, so 2.999 s restores and 3.0 s arms again. A restore
    // also disarms, or the third press in the fourth row would restore a second time.
    const row rows[] = {
        {"twice in time", {{0, 0, again}, {2.999, 0, done}}},
        {"too late arms again", {{0, 0, again}, {3.5, 0, again}, {6.4, 0, done}}},
        {"exactly 3 s is too late", {{0, 0, again}, {3.0, 0, again}}},
        {"a third press arms again", {{0, 0, again}, {1, 0, done}, {1.5, 0, again}}},
        {"changes do nothing", {{0, 1, nullptr}, {0.5, -1, nullptr}, {1, 0, again}}},
    };
    for (const row& r : rows) {
        reset();
        open(&P_KEYBOARD);
        // Disarmed by a restore at the start of each row.
        fixture_now_ns = 100000000000ull;
        // Two accepts at the same moment are within the limit. t0 lies 100 s later, so no arming
        // from here can still count when the row's own presses begin.
        do_action(ITEM_RESTORE_DEFAULTS, 0);
        do_action(ITEM_RESTORE_DEFAULTS, 0);
        const uint64_t t0 = 200000000000ull;
        for (const press& p : r.presses) {
            // Forgets the last notice, so that a press without one shows up as empty and not as
            // the notice before it.
            fe_double_reset();
            fixture_now_ns = t0 + (uint64_t)(p.at * 1e9);
            do_action(ITEM_RESTORE_DEFAULTS, p.dir);
            EXPECT_EQ(fe_last_notice, p.notice ? p.notice : "") << r.what << " at " << p.at;
        }
    }
}

TEST_F(ItemActions, ProfileLoadsItsBindingsAndTheStyleIsStored)
{
    // Profile 1 gets values that stand out, to show that they are loaded from it and not left over
    // from profile 0.
    cfg.profiles[1].bind[ACT_A] = 9;
    cfg.profiles[1].style = 3;
    do_action(ITEM_PROFILE, 0);
    EXPECT_EQ(cfg.profile_of[0], 1);
    // The player's bindings and style are copies of the profile's, so choosing a profile has to
    // fill them again.
    EXPECT_EQ(cfg.pad[0][ACT_A], 9);
    EXPECT_EQ(cfg.style[0], 3);

    do_action(ITEM_GAMEPAD_TYPE, 1);
    EXPECT_EQ(cfg.style[0], 4);
    EXPECT_EQ(cfg.profiles[1].style, 4) << "the style goes into the profile at once";
    // Because each player has a copy, a change to a shared profile must reach the other player's
    // too, bindings included.
    EXPECT_EQ(cfg.style[1], 4) << "player 2 is on the same profile";
    EXPECT_EQ(cfg.pad[1][ACT_A], 9);

    // Without a gamepad no profile's device changes.
    strcpy(cfg.profiles[2].device, "0300aaaa");
    do_action(ITEM_PROFILE, 0);
    EXPECT_STREQ(cfg.profiles[2].device, "0300aaaa");
}

TEST_F(ItemActions, ProfileTakesThePlayersGamepadWithIt)
{
    // The gamepad has to be a real one to SDL, since the profile stores the GUID that SDL reports
    // for it. The subsystem must be running before the virtual device is attached.
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID id = platform_test_attach_virtual_gamepad("Item Pad", 0x045e, 0x028e);
    ASSERT_NE(id, 0u);
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    char guid[CONFIG_DEVICE_LEN];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), guid, (int)sizeof guid);
    // The checks below tell the pad's profile from the others by this text, so it must not be
    // empty.
    ASSERT_NE(guid[0], 0);

    struct row {
        const char* what;
        int player, from, dir, to;
    };
    // There are four profiles, so one step back from 0 is 3. The last row shows that the profile
    // and the gamepad are both taken from the player being edited.
    const row rows[] = {
        {"player 1 forward", 0, 0, 0, 1},
        {"player 1 back, wrapping", 0, 0, -1, 3},
        {"player 2", 1, 1, 1, 2},
    };
    for (const row& r : rows) {
        reset();
        fe_answers.gamepad[r.player] = pad;
        bind_player = r.player;
        cfg.profile_of[r.player] = r.from;
        // The same pad is noted in two profiles and another pad in a third. After the step the
        // player's pad may stand in one profile only, the chosen one.
        strcpy(cfg.profiles[0].device, guid);
        strcpy(cfg.profiles[2].device, guid);
        strcpy(cfg.profiles[3].device, "03000000other");
        do_action(ITEM_PROFILE, r.dir);
        EXPECT_EQ(cfg.profile_of[r.player], r.to) << r.what;
        for (int i = 0; i < 4; i++) {
            // The chosen profile gets the pad even if it held another, as profile 3 does in the
            // second row. When it is not chosen, profile 3 keeps the other pad, because only
            // entries for the player's own pad are cleared.
            const char* want = i == r.to ? guid : i == 3 ? "03000000other" : "";
            EXPECT_STREQ(cfg.profiles[i].device, want) << r.what << ": profile " << i;
        }
    }
    // The other player's gamepad does not count as this player's.
    reset();
    // Only player 2 has the pad now, while player 1 changes profile, so both devices must stay as
    // they were.
    fe_answers.gamepad[1] = pad;
    strcpy(cfg.profiles[0].device, guid);
    do_action(ITEM_PROFILE, 0);
    EXPECT_STREQ(cfg.profiles[0].device, guid);
    EXPECT_STREQ(cfg.profiles[1].device, "");

    // The pad is closed before its device is detached and before SDL shuts down, since the handle
    // is not valid after that.
    SDL_CloseGamepad(pad);
    platform_test_detach_virtual_gamepad(id);
    SDL_Quit();
}

TEST_F(ItemActions, GamepadValueNamesThePlayersOwnPad)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID id =
        platform_test_attach_virtual_gamepad("A Gamepad With A Very Long Name Indeed", 0x045e, 0x028e);
    ASSERT_NE(id, 0u);
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr);
    // Much larger than the 30 characters expected below, so the cut comes from value() and not
    // from the buffer.
    char b[64];
    fe_answers.gamepad[1] = pad;
    value(ITEM_GAMEPAD, b, sizeof b);
    EXPECT_STREQ(b, "None") << "player 2's pad is not player 1's";
    bind_player = 1;
    value(ITEM_GAMEPAD, b, sizeof b);
    // The attached name has 38 characters, more than the limit. The expected text is taken from
    // SDL and not from the name above, because a gamepad mapping can supply a different one.
    EXPECT_EQ(std::string(b), std::string(SDL_GetGamepadName(pad)).substr(0, 30));
    SDL_CloseGamepad(pad);
    platform_test_detach_virtual_gamepad(id);
    SDL_Quit();
}

}  // namespace
