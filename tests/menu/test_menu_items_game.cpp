// The items whose behaviour rests on the extras, run on the stand-in game
// with the real cheats, records, progress and sound page; the front end is
// the recording double.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "menu/sound_page.h"
#include "menu_items_fixture.h"
#include "../extras/standin.h"
#include "tests/support/files.h"
#include "tests/support/test_env.h"

namespace {

// A reference and not a copy: tests below change fields of test_profile, and the address helpers
// and expectations that read P see the change at once.
const game_profile_desc& P = test_profile;

// These helpers turn a player number, 0 or 1, into work RAM addresses. The weapon lies in the
// player's block and the form byte in the player's object. The form timers are found from the
// start of the first block, with a stride of their own.
uint32_t block(int p) { return P.player_block + p * P.player_stride; }
uint32_t form_byte(int p) { return P.player_objects[p] + P.form_offset; }
uint32_t form_timer(int p) { return P.player_block + P.fat_timer_offset + p * P.player_word_stride; }
uint32_t weapon_at(int p) { return block(p) + P.weapon_offset; }

// The queued gifts and spawns made, the game standing at its idle point.
bool gifts_made()
{
    // The range excludes its upper end. Standing elsewhere is reported as false, so that a row
    // expecting no gift fails instead of passing because the queue was not served.
    if (vx_cpu.pc < P.idle_pc_from || vx_cpu.pc >= P.idle_pc_to) return false;
    cheats_frame();
    return true;
}

// Being in a mission takes two things: the state byte and an object whose owner is the player's
// block. Taking a player out clears the state byte alone and leaves the link in place.
void player_in_game(int p, bool yes)
{
    set_ram(SI_PLAYER_STATE + p, yes ? 1 : 0);
    set_ram_l(P.player_objects[p] + P.owner_offset, block(p));
}

class GameItems : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test's body, so nothing runs on a game
        // that did not boot.
        ASSERT_TRUE(standin_boot());
        reset_menu_items();
        records_reset();
        progress_reset();
        player_in_game(0, true);
        player_in_game(1, false);
        // depth is the index of the open page in stack, so 0 means one page open and -1 means the
        // menu is closed.
        m.depth = 0;
        m.stack[0] = &P_EXTRAS;
    }
    void TearDown() override
    {
        // The environment and the cheats belong to the process and not to the fixture, so they are
        // put back here for the tests that follow.
        env_unset("QM_RECORDS_MIN_FRAMES");
        records_reset();
        progress_reset();
        cheats_dips = 0;
        cheats_devmode = 0;
        cheats_reset();
        menu_clock = saved_clock;
    }
    // Initialised when the fixture object is built, which is before SetUp runs, so it holds the
    // clock from before reset_menu_items.
    uint64_t (*saved_clock)(void) = menu_clock;
};

// Cheats that act only during a mission close the menu when they work and
// say so when they do not; Soldier keeps the menu open either way.
TEST_F(GameItems, MissionOnlyCheatsCloseOnSuccessExceptSoldier)
{
    // dir is 0 for accepting an item and 1 or -1 for changing it. done looks at the game's RAM or
    // the cheat's state afterwards, to show that the cheat took effect or that a refused one left
    // things alone.
    struct row {
        const char* what;
        std::function<void()> set;
        int item, dir;
        bool closes;
        const char* notice;
        std::function<bool()> done;
    };
    const char* only = "Only during a mission";
    const row rows[] = {
        {"bombs", [] {}, ITEM_BOMBS, 0, true, "", [] { return ram(block(0) + P.bombs_offset) == 99; }},
        {"bombs, player 2 out", [] { cheat_player = 1; }, ITEM_BOMBS, 0, false, only,
         [] { return ram(block(1) + P.bombs_offset) != 99; }},
        {"bombs, player 2 in",
         [] {
             cheat_player = 1;
             player_in_game(1, true);
         },
         ITEM_BOMBS, 0, true, "", [] { return ram(block(1) + P.bombs_offset) == 99; }},
        {"lives", [] { cheat_lives = 4; }, ITEM_LIVES, 0, true, "", [] { return ram(P.lives_addr[0]) == 4; }},
        {"lives choice stays open", [] {}, ITEM_LIVES, 1, false, "", [] { return cheat_lives == 0; }},
        // Gifts and spawns are queued and made at the game's idle point.
        {"weapon", [] {}, ITEM_WEAPON, 0, true, "", [] { return gifts_made() && ram(weapon_at(0)) == 5; }},
        {"weapon out of range", [] { cheat_weapon = 40; }, ITEM_WEAPON, 0, false, only,
         [] { return gifts_made() && ram(weapon_at(0)) == 0; }},
        {"vehicle", [] {}, ITEM_VEHICLE, 0, true, "", [] { return gifts_made() && ram(SI_SPAWNS) == 1; }},
        {"vehicle, player 1 out", [] { player_in_game(0, false); }, ITEM_VEHICLE, 0, false, only,
         [] { return gifts_made() && ram(SI_SPAWNS) == 0; }},
        // From the normal form the next is form 2, which arms its timer; the
        // one before is the last, form 8.
        {"form", [] {}, ITEM_FORM, 0, true, "", [] { return ram_w(form_timer(0)) == 0x0780; }},
        {"form by a change", [] {}, ITEM_FORM, -1, true, "",
         [] { return ram(form_byte(0) + 1) != 0xEE && ram_w(form_timer(0)) == 0; }},
        {"form, not in a mission", [] { player_in_game(0, false); }, ITEM_FORM, 0, false, only,
         [] { return ram(form_byte(0) + 1) == 0xEE && ram_w(form_timer(0)) == 0; }},
        {"soldier stays open", [] { cheats_set_soldier(0, 1); }, ITEM_SOLDIER, 0, false, "",
         [] { return cheats_soldier(0) == 2; }},
        {"soldier back wraps", [] { cheats_set_soldier(0, 0); }, ITEM_SOLDIER, -1, false, "",
         [] { return cheats_soldier(0) == 3; }},
        {"soldier, not in a mission",
         [] {
             // The order matters: the soldier is chosen while the player is in the mission, and
             // only then is the player taken out. The refused step must leave choice 1 as it was.
             cheats_set_soldier(0, 1);
             player_in_game(0, false);
         },
         ITEM_SOLDIER, 0, false, only, [] { return cheats_soldier(0) == 1; }},
        {"unsupported game", [] { standin_supported(false); }, ITEM_BOMBS, 0, false, only,
         [] { return ram(block(0) + P.bombs_offset) != 99; }},
    };
    for (const row& r : rows) {
        // Everything a row can disturb is set again before its own change, including support for
        // the game, which the last row turns off.
        standin_supported(true);
        reset_menu_items();
        m.depth = 0;
        player_in_game(0, true);
        player_in_game(1, false);
        // Start values the cheats would not leave behind: 3 bombs against the 99 given, and 0xEE
        // after the form byte, which stays there as long as no form has been asked for.
        set_ram(block(0) + P.bombs_offset, 3);
        set_ram(block(1) + P.bombs_offset, 3);
        set_ram(weapon_at(0), 0);
        set_ram(SI_SPAWNS, 0);
        set_ram(form_byte(0), 0);
        set_ram(form_byte(0) + 1, 0xEE);
        set_ram_w(form_timer(0), 0);
        r.set();
        do_action(r.item, r.dir);
        EXPECT_EQ(m.depth, r.closes ? -1 : 0) << r.what;
        // Closing the menu saves the settings, so the save must appear in the log exactly when the
        // menu closed.
        EXPECT_EQ(fe_calls.find("fe_save_config") != std::string::npos, r.closes) << r.what;
        EXPECT_EQ(fe_last_notice, r.notice) << r.what;
        // Comes last because for gifts and spawns done() itself runs the cheats' frame; until then
        // they are only queued.
        EXPECT_TRUE(r.done()) << r.what;
    }
    standin_supported(true);
}

// The form chosen steps from the row that shows the player's form, and
// wraps both ways; form 2 arms its timer, the others clear it.
TEST_F(GameItems, FormStepsFromTheShownFormAndWraps)
{
    test_profile.form_gfx_table = 0;   // the form byte is the form
    test_profile.forms_from_normal_only = 0;
    test_profile.normal_form_table = SI_NORMAL_FORMS;
    struct row {
        uint8_t shown;
        int dir;
        int code;   // the form asked for
    };
    // The profile's forms, by code: 0 (normal), 2, 3, 7, 8.
    const row rows[] = {
        {0, 1, 2}, {0, 0, 2}, {0, -1, 8}, {8, 1, 0}, {8, 0, 0},
        {3, -1, 2}, {2, -1, 0}, {7, 1, 8}, {5, 1, 2},   // 5 is no row: shown as normal
    };
    for (const row& r : rows) {
        reset_menu_items();
        set_ram(form_byte(0), r.shown);
        // Neither value is one that a step leaves, so both a cleared timer and a newly written
        // form can be seen.
        set_ram_w(form_timer(0), 0x1234);
        set_ram(form_byte(0) + 1, 0x55);
        do_action(ITEM_FORM, r.dir);
        const std::string what = "shown " + std::to_string(r.shown) + " dir " + std::to_string(r.dir);
        EXPECT_EQ(ram_w(form_timer(0)), r.code == 2 ? P.fat_timer_value : 0) << what;
        // Going back to normal writes the form that normal_form looks up for the player, not the
        // code 0.
        EXPECT_EQ(ram(form_byte(0) + 1), r.code ? r.code : normal_form(0)) << what;
    }
}

TEST_F(GameItems, FormAndSoldierValuesShowTheGamesState)
{
    test_profile.form_gfx_table = 0;
    char b[64];
    struct row {
        uint8_t form;
        const char* want;
    };
    for (row r : {row{7, "Form 7"}, row{2, "Form 2"}, row{0, "Normal"}, row{5, "Normal"}}) {
        set_ram(form_byte(0), r.form);
        value(ITEM_FORM, b, sizeof b);
        EXPECT_STREQ(b, r.want) << (int)r.form;
    }
    set_ram(form_byte(0), 7);
    // form_index gives a place in the list of forms, not the form itself: 7 is at place 3 and 8 at
    // place 4. With a single form in the list there is nothing to choose, and the same byte 7
    // gives 0.
    test_profile.form_count = 1;
    EXPECT_EQ(form_index(), 0) << "fewer than two forms: always normal";
    test_profile.form_count = 5;
    EXPECT_EQ(form_index(), 3);
    cheat_player = 1;
    set_ram(form_byte(1), 8);
    EXPECT_EQ(form_index(), 4) << "the cheats' player's form";

    // cheat_player is still 1 from above, so the soldier read next is player 2's. That player has
    // to be in the mission first for the choice to be accepted, which the returned 1 confirms.
    player_in_game(1, true);
    ASSERT_EQ(cheats_set_soldier(1, 2), 1);
    value(ITEM_SOLDIER, b, sizeof b);
    EXPECT_STREQ(b, cheats_soldier_name(2));
}

// A cheat used from the menu spoils the mission's record, even when the
// cheat itself is refused: accepting 103-108 or 114, or changing 107 or 108.
TEST_F(GameItems, CheatsSpoilTheRunningRecordFirst)
{
    env_set("QM_RECORDS_MIN_FRAMES", "0");
    test_profile.form_gfx_table = 0;
    struct row {
        int item, dir;
        bool spoils;
        bool in_mission = true;
    };
    const row rows[] = {
        {ITEM_WEAPON, 0, true},         {ITEM_WEAPON, 1, false},
        {ITEM_VEHICLE, 0, true},        {ITEM_VEHICLE, -1, false},
        {ITEM_BOMBS, 0, true},          {ITEM_BOMBS, 0, true, false},
        {ITEM_LIVES, 0, true},          {ITEM_LIVES, 1, false},
        {ITEM_SOLDIER, 0, true},        {ITEM_SOLDIER, 1, true},
        {ITEM_SOLDIER, -1, true, false},
        {ITEM_FORM, 0, true},           {ITEM_FORM, -1, true},
        {ITEM_DEV_MENU, 0, true},       {ITEM_CHEAT_PLAYER, 0, false},
        {ITEM_START_MISSION, 1, false}, {ITEM_BOSS_BAR, 0, false},
        {ITEM_DEBUG_PANEL, 0, false},   {ITEM_DEBUG_PANEL, 0, false},   // the debug panel on and off again
    };
    for (const row& r : rows) {
        reset_menu_items();
        records_reset();
        player_in_game(0, true);
        vx.frame = 100;
        set_ram(P.mission_byte, 0);
        record_result out{};
        // Returns 0 because no mission has ended yet. This call has to come before the action, or
        // there would be no running record to spoil.
        ASSERT_EQ(records_frame(&out), 0);   // timing of mission 1 begins
        // Takes the player out by pointing the object at the other player's block, with the state
        // byte left at 1. The cheat is then refused, yet must still spoil the record.
        if (!r.in_mission) set_ram_l(P.player_objects[0] + P.owner_offset, block(1));
        do_action(r.item, r.dir);
        // Puts the owner back and drops the start mission that one row changes, so that the end of
        // the mission is judged under the same conditions in every row.
        player_in_game(0, true);
        cheats_start_mission = 0;
        vx.frame = 200;
        set_ram(P.mission_byte, 1);
        ASSERT_EQ(records_frame(&out), 1) << ITEMS[r.item].name;
        EXPECT_EQ(out.clean, r.spoils ? 0u : 1u) << ITEMS[r.item].name << " dir " << r.dir;
    }
}

// Follows one switch from the menu to the value the game reads: all bits of the mask are forced on
// together, and switching it off again ends the forcing. For a switch, a change does the same as
// accepting.
TEST_F(GameItems, DipItemsForceTheirBitsOnTheGamesWord)
{
    do_action(ITEM_COLLISION_BOXES, 0);   // Collision boxes: several bits
    EXPECT_EQ(cheats_dips, P.dip_masks[4]);
    EXPECT_TRUE(vx_forced_read[1].enabled);
    EXPECT_EQ(vx_forced_read[1].mask, P.dip_masks[4]);
    EXPECT_EQ(vx_forced_read[1].value, P.dip_masks[4]);
    do_action(ITEM_COLLISION_BOXES, 1);
    EXPECT_EQ(cheats_dips, 0);
    EXPECT_FALSE(vx_forced_read[1].enabled);

    do_action(ITEM_DEVMODE, 0);   // developer mode goes to the game at once
    EXPECT_TRUE(vx_forced_read[2].enabled);
}

TEST_F(GameItems, SupportedGameOpensCheatsAndTogglesBlood)
{
    do_action(ITEM_CHEATS, 0);
    ASSERT_EQ(m.depth, 1);
    EXPECT_EQ(m.stack[1], &P_CHEATS);
    do_action(ITEM_BLOOD, 0);
    EXPECT_EQ(cfg.blood, 1);
    // The log is compared whole, so this also shows that opening the cheats page made no front-end
    // call.
    EXPECT_EQ(fe_calls, "fe_apply_blood;");
}

// With unlocked=3, missions 1 to 3 can start. Items and fe_mission_start count from zero, the
// notice from one: the item at ITEM_MISSION_1 + 3 is mission 4, and it asks for mission 3 to be
// completed. For an allowed mission the settings are saved before it starts.
TEST_F(GameItems, GridStartsOnlyUnlockedMissions)
{
    const std::string dir = fresh_dir("items_progress");
    write_file(dir + "/progress.ini", "unlocked=3\n");
    progress_load((dir + "/progress.ini").c_str());
    ASSERT_EQ(progress_unlocked(), 3);
    struct row {
        int item;
        const char* calls;
    };
    const row rows[] = {
        {ITEM_MISSION_1, "fe_save_config;fe_mission_start 0;"},
        {ITEM_MISSION_1 + 2, "fe_save_config;fe_mission_start 2;"},
        {ITEM_MISSION_1 + 3, "notice Complete mission 3 first;"},
        {ITEM_MISSION_8, "notice Complete mission 7 first;"},
    };
    for (const row& r : rows) {
        reset_menu_items();
        m.depth = 0;
        do_action(r.item, 0);
        EXPECT_EQ(fe_calls, r.calls) << ITEMS[r.item].name;
    }
}

TEST_F(GameItems, RecordValues)
{
    char b[64];
    // Returns a copy because the buffer is used again by the next call.
    auto v = [&](int item) {
        value(item, b, sizeof b);
        return std::string(b);
    };
    // Before anything is recorded these items must all read "-", so the texts further down can
    // only come from the records made in between.
    for (int item : {ITEM_BEST_SCORE, ITEM_BEST_TIME, ITEM_RECORD_RUSH_TIME, ITEM_RECORD_RUSH_BOSSES,
                     ITEM_RECORD_ARCADE_SCORE, ITEM_RECORD_ARCADE_MISSION, ITEM_RECORD_MISSION_1,
                     ITEM_RECORD_MISSION_8})
        EXPECT_EQ(v(item), "-") << ITEMS[item].name;

    const std::string dir = fresh_dir("items_records");
    // The line holds frames and then score: 3600 frames show as 1:00.82, followed by 4500. Mission
    // 1 has no line and must still read "-" at the end.
    write_file(dir + "/records.ini", "mission2=3600,4500\n");
    records_load((dir + "/records.ini").c_str());
    records_arcade(12345, 3);
    records_rush(5, 3600, 1);
    EXPECT_EQ(v(ITEM_BEST_SCORE), "12345");
    EXPECT_EQ(v(ITEM_RECORD_ARCADE_SCORE), "12345");
    EXPECT_EQ(v(ITEM_RECORD_ARCADE_MISSION), "Mission 3");
    EXPECT_EQ(v(ITEM_BEST_TIME), "1:00.82");
    EXPECT_EQ(v(ITEM_RECORD_RUSH_TIME), "1:00.82");
    EXPECT_EQ(v(ITEM_RECORD_RUSH_BOSSES), "5 / " + std::to_string(bossrush_total()));
    EXPECT_EQ(v(ITEM_RECORD_MISSION_1), "-");
    EXPECT_EQ(v(ITEM_RECORD_MISSION_1 + 1), "1:00.82  \xC2\xB7  4500");
}

TEST_F(GameItems, MusicAndSoundsOpensTheSoundPage)
{
    ASSERT_FALSE(sounds_open());
    do_action(ITEM_SOUNDS, 1);
    EXPECT_FALSE(sounds_open()) << "a change does nothing";
    do_action(ITEM_SOUNDS, 0);
    EXPECT_TRUE(sounds_open());
    // TearDown does not close this page, so it is closed here; left open, it would fail the first
    // check if the test were repeated.
    sounds_close();
}

}  // namespace
