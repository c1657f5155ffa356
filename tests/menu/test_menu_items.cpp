// The items' value texts, help texts and the run's time, against the
// recording double of the front-end operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "extras/cheats.h"
#include "gamedata/game_profile.h"
#include "gamedata/profile_seam.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "tests/support/fe_double.h"
#include "menu_items_fixture.h"

namespace {

// Reads an item's value the way the menu would, through a caller's buffer, and returns a copy.
// With a std::string on one side, EXPECT_EQ compares the characters, so the wanted texts can stay
// plain C strings.
std::string value_of(int item)
{
    char b[128];
    value(item, b, sizeof b);
    return b;
}

// No fixture here: the choices are read as they stand, with no reset before them. arc_choice is an
// index and not a number of continues: 2 picks the entry that holds 3.
TEST(MenuItems, ChoicesStartAsTheMenuFirstShowsThem)
{
    EXPECT_EQ(bind_player, 0);
    EXPECT_EQ(cheat_player, 0);
    EXPECT_EQ(cheat_weapon, 5);
    EXPECT_EQ(cheat_vehicle, 0);
    EXPECT_EQ(cheat_lives, 9);
    EXPECT_EQ(arc_choice, 2);
    EXPECT_EQ(ARC_CONTINUES[arc_choice], 3);
}

class ItemValues : public ItemsFixture {};

// Drives value() from a table: each row changes some state, names an item and gives the exact
// English text wanted. Rows whose set does nothing show what an item reads straight after a reset,
// such as "-" for a record not made yet.
TEST_F(ItemValues, EachItemShowsItsSettingOrReadout)
{
    struct row {
        const char* what;
        std::function<void()> set;
        int item;
        const char* want;
    };
    // Some settings count from zero and some do not: cheat_vehicle 1 reads "Vehicle 2", but
    // cheat_weapon 5 reads "Weapon 5". For the start mission 0 is "Normal", and 2 is "Mission 3".
    // A DIP item reads "Yes" when its whole mask is set: 0x6080 does it for the collision boxes,
    // 0x0080 alone does not. The two rows outside the item range, -1 and ITEM_COUNT, must give an
    // empty text.
    const row rows[] = {
        {"slot", [] { cfg.slot = 4; }, ITEM_SAVE_GAME, "Slot 4"},
        {"load slot", [] { cfg.slot = 9; }, ITEM_LOAD_GAME, "Slot 9"},
        {"arcade 3", [] { arc_choice = 2; }, ITEM_ARCADE, "3"},
        {"arcade 0", [] { arc_choice = 0; }, ITEM_ARCADE, "0"},
        {"arcade unlimited", [] { arc_choice = 4; }, ITEM_ARCADE, "Infinite"},
        {"score", [] { fe_answers.arcade_score = 123450; }, ITEM_SCORE, "123450"},
        {"time of a run", [] { fe_answers.arcade_frames = 220349; }, ITEM_TIME, "1:02:03"},
        {"time of a rush",
         [] {
             // A rush shows minutes, seconds and hundredths where a run shows hours, minutes and
             // seconds. At 59.1856 frames a second, 3600 frames are 60.8256 seconds, cut and not
             // rounded to 1:00.82.
             fe_answers.arcade_frames = 3600;
             fe_answers.rush_mode = 1;
         },
         ITEM_TIME, "1:00.82"},
        {"continues used", [] { fe_answers.continues_used = 2; }, ITEM_CONTINUES_USED, "2"},
        {"no best score", [] {}, ITEM_BEST_SCORE, "-"},
        {"bosses", [] { fe_answers.rush_defeated = 3, fe_answers.rush_total = 7; }, ITEM_BOSSES_DEFEATED, "3 / 7"},
        {"bosses cleared",
         [] { fe_answers.rush_defeated = 7, fe_answers.rush_total = 7, fe_answers.rush_cleared = 1; },
         ITEM_BOSSES_DEFEATED, "7 / 7  \xC2\xB7  Cleared!"},
        {"no rush time", [] {}, ITEM_BEST_TIME, "-"},
        {"no rush bosses", [] {}, ITEM_RECORD_RUSH_BOSSES, "-"},
        {"no furthest mission", [] {}, ITEM_RECORD_ARCADE_MISSION, "-"},
        {"no mission record", [] {}, ITEM_RECORD_MISSION_1 + 3, "-"},
        {"integer scale", [] { cfg.integer_scale = 1; }, ITEM_INTEGER_SCALE, "Yes"},
        {"window size", [] { cfg.scale = 3; }, ITEM_WINDOW_SIZE, "x3"},
        {"pause inactive", [] { cfg.focus_pause = 0; }, ITEM_FOCUS_PAUSE, "No"},
        {"run-ahead off", [] { cfg.runahead = 0; }, ITEM_RUNAHEAD, "Off"},
        {"run-ahead 1", [] { cfg.runahead = 1; }, ITEM_RUNAHEAD, "1 frame"},
        {"run-ahead 2", [] { cfg.runahead = 2; }, ITEM_RUNAHEAD, "2 frames"},
        {"english", [] { cfg.language = 0; }, ITEM_LANGUAGE, "English"},
        {"spanish", [] { cfg.language = 1; }, ITEM_LANGUAGE, "Espa\xC3\xB1ol"},
        {"aspect", [] { cfg.aspect = 1; }, ITEM_ASPECT, "Square"},
        {"filter", [] { cfg.filter = 1; }, ITEM_FILTER, "Smooth"},
        {"crt", [] { cfg.crt = 2; }, ITEM_CRT, "TV"},
        {"volume", [] { cfg.volume = 70; }, ITEM_VOLUME, "70%"},
        {"rumble off", [] { cfg.rumble = 0; }, ITEM_RUMBLE, "Off"},
        {"rumble", [] { cfg.rumble = 30; }, ITEM_RUMBLE, "30%"},
        {"slowdown original", [] { cfg.turbo = 0; }, ITEM_SLOWDOWN, "Original"},
        {"slowdown x2", [] { cfg.turbo = 1; }, ITEM_SLOWDOWN, "Off (x2)"},
        {"slowdown x4", [] { cfg.turbo = 2; }, ITEM_SLOWDOWN, "Off (x4)"},
        {"blood original", [] { cfg.blood = 0; }, ITEM_BLOOD, "Original"},
        {"blood red", [] { cfg.blood = 1; }, ITEM_BLOOD, "Red"},
        {"autofire 1", [] { cfg.autofire1 = 1; }, ITEM_AUTOFIRE_P1, "Own button"},
        {"autofire 2", [] { cfg.autofire2 = 2; }, ITEM_AUTOFIRE_P2, "On fire"},
        {"autofire speed", [] { cfg.autofire_per_second = 1; }, ITEM_AUTOFIRE_SPEED, "7.5/s"},
        {"player", [] { bind_player = 1; }, ITEM_BIND_PLAYER, "2"},
        {"no gamepad", [] {}, ITEM_GAMEPAD, "None"},
        {"profile",
         [] {
             // The player and the profile are stored from zero and shown from one, so profile 1 of
             // player 1 reads "2". The pad's style is added to the same text after the middle dot.
             bind_player = 1;
             cfg.profile_of[1] = 1;
             cfg.style[1] = 2;
         },
         ITEM_PROFILE, "2  \xC2\xB7  PlayStation"},
        {"gamepad type", [] { cfg.style[0] = 3; }, ITEM_GAMEPAD_TYPE, "Nintendo"},
        {"start mission normal", [] { cheats_start_mission = 0; }, ITEM_START_MISSION, "Normal"},
        {"start mission 3", [] { cheats_start_mission = 2; }, ITEM_START_MISSION, "Mission 3"},
        {"cheat player", [] { cheat_player = 1; }, ITEM_CHEAT_PLAYER, "2"},
        {"weapon", [] { cheat_weapon = 5; }, ITEM_WEAPON, "Weapon 5"},
        {"vehicle", [] { cheat_vehicle = 1; }, ITEM_VEHICLE, "Vehicle 2"},
        {"lives", [] { cheat_lives = 9; }, ITEM_LIVES, "9"},
        {"dip all bits", [] { cheats_dips = 0x6080; }, ITEM_COLLISION_BOXES, "Yes"},
        {"dip part of the mask", [] { cheats_dips = 0x0080; }, ITEM_COLLISION_BOXES, "No"},
        {"dip part of another mask", [] { cheats_dips = 0x0800; }, ITEM_GROUND_LINES, "No"},
        {"dip one bit", [] { cheats_dips = 0x8000; }, ITEM_INVINCIBLE, "Yes"},
        {"developer mode", [] { cfg.devmode = 1; }, ITEM_DEVMODE, "Yes"},
        {"no value: play", [] {}, ITEM_PLAY, ""},
        {"no value: header", [] {}, ITEM_GAME_CONTROLS, ""},
        {"no value: restore", [] {}, ITEM_RESTORE_DEFAULTS, ""},
        {"no value: bombs", [] {}, ITEM_BOMBS, ""},
        {"past the last item", [] {}, ITEM_COUNT, ""},
        {"negative item", [] {}, -1, ""},
    };
    for (const row& r : rows) {
        // The reset must come before the row's own change. Without it, rush_mode from the rush
        // row, for one, would still be set in the rows after it, and the "-" rows would depend on
        // their place in the table.
        reset();
        r.set();
        EXPECT_EQ(value_of(r.item), r.want) << r.what;
    }
}

// Checks which parts of a value go through tr(). The wanted texts are built with tr() itself, so
// rewording a translation does not break the test.
TEST_F(ItemValues, WordsPassThroughTheLanguageButNumbersDoNot)
{
    lang_set(LANG_ES);
    cfg.integer_scale = 1;
    EXPECT_EQ(value_of(ITEM_INTEGER_SCALE), tr("Yes"));
    // Guards the line before it: if tr() gave "Yes" back unchanged, that comparison would hold
    // without any translation taking place.
    EXPECT_NE(value_of(ITEM_INTEGER_SCALE), "Yes");
    cfg.slot = 2;
    char want[32];
    // The format is translated first and the number put in afterwards, so the table needs one row
    // for "Slot %d" and not one for each slot.
    snprintf(want, sizeof want, tr("Slot %d"), 2);
    EXPECT_EQ(value_of(ITEM_SAVE_GAME), want);
    // A language is shown by its own name, so this text is the same one the English table above
    // expects.
    cfg.language = 1;
    EXPECT_EQ(value_of(ITEM_LANGUAGE), "Espa\xC3\xB1ol");
    cfg.autofire_per_second = 2;
    EXPECT_EQ(value_of(ITEM_AUTOFIRE_SPEED), "5/s");
}

// "Slot 7" needs seven bytes with its end mark. Four bytes hold "Slo" and the zero, and a size of
// 1 leaves room for the zero alone. The buffer is filled with 'x' beforehand so that the zero has
// to come from value().
TEST_F(ItemValues, ABufferTooSmallIsCutAndEnded)
{
    cfg.slot = 7;
    char b[4] = {'x', 'x', 'x', 'x'};
    value(ITEM_SAVE_GAME, b, sizeof b);
    EXPECT_STREQ(b, "Slo");
    b[0] = 'x';
    value(ITEM_SAVE_GAME, b, 1);
    EXPECT_EQ(b[0], 0);
}

// The board runs at 59.1856 frames a second, so 59 frames are still second 0 and 60 are second 1.
// A minute is 3551.136 frames, which makes 3552 the first count to show 0:01:00. Hours are not
// limited to two digits: 21306816 frames are exactly 360000 seconds, or 100:00:00.
TEST(TimeText, WholeSecondsOfTheBoardsFrameRateTakenAs32Bits)
{
    struct row {
        uint64_t frames;
        const char* want;
    };
    // The frames of 2^32 + 5 seconds, which must read as 5 seconds once the count is cut to 32
    // bits. The division rounds down, so the 1 is added to reach the full second. The product is
    // about 2.5e15 and fits in 64 bits.
    const uint64_t wrapped = ((1ull << 32) + 5) * 591856 / 10000 + 1;
    const row rows[] = {
        {0, "0:00:00"},       {59, "0:00:00"},           {60, "0:00:01"},
        {3552, "0:01:00"},    {220349, "1:02:03"},       {21306816, "100:00:00"},
        {wrapped, "0:00:05"},
    };
    for (const row& r : rows) {
        char b[32];
        time_text(r.frames, b, sizeof b);
        EXPECT_STREQ(b, r.want) << r.frames;
    }
}

class ItemHelp : public ItemsFixture {};

// Most rows are fixed texts; the others depend on the open page or on the profile. EXPECT_STREQ
// tells a null pointer from an empty string, so an item without help must return "", also for an
// item out of range or a profile whose form_help is NULL.
TEST_F(ItemHelp, FixedTextsAndTheRulesThatChooseOne)
{
    struct row {
        const char* what;
        std::function<void()> set;
        int item;
        const char* want;
    };
    // Held once because several record items must give this same sentence.
    const char* clean = "Only clean games count: no cheats, debug options, slowdown off or loaded games";
    const row rows[] = {
        {"play", [] {}, ITEM_PLAY, "A new game from the beginning"},
        {"records share one", [] {}, ITEM_BEST_SCORE, clean},
        {"records share one", [] {}, ITEM_RECORD_ARCADE_MISSION, clean},
        {"bosses", [] {}, ITEM_BOSSES_DEFEATED, "In one game: two in Mission 2, two in Mission 5"},
        {"autofire shares one", [] {}, ITEM_AUTOFIRE_P2, "Own button: B / G on the keyboard, RB on the gamepad"},
        {"restore on the keyboard tab", [] { open(&P_KEYBOARD); }, ITEM_RESTORE_DEFAULTS,
         "The default keys of this tab, for both players"},
        {"restore on the gamepad tab", [] { open(&P_GAMEPAD); }, ITEM_RESTORE_DEFAULTS,
         "The default buttons of this player's profile and of the shortcuts"},
        {"restore, menu closed", [] {}, ITEM_RESTORE_DEFAULTS, "The default keys of this tab, for both players"},
        {"weapon given", [] { fixture_profile.weapon_spawn_type = 0; }, ITEM_WEAPON,
         "</>: choose, Enter/A: give it (during a mission)"},
        {"weapon dropped", [] { fixture_profile.weapon_spawn_type = 0x30; }, ITEM_WEAPON,
         "</>: choose, Enter/A: its item appears in front of you"},
        {"form: the profile's", [] { fixture_profile.form_help = "Own form help"; }, ITEM_FORM,
         "Own form help"},
        {"form: none", [] { fixture_profile.form_help = NULL; }, ITEM_FORM, ""},
        {"pa point", [] {}, ITEM_PA_POINT, "Marks a reference point used by the developers"},
        {"score has none", [] {}, ITEM_SCORE, ""},
        {"a control row has none", [] {}, ITEM_ACTION_FIRST + 1, ""},
        {"pause anywhere has none", [] {}, ITEM_PAUSE_ANYWHERE, ""},
        {"past the last", [] {}, ITEM_COUNT, ""},
        {"negative", [] {}, -5, ""},
    };
    for (const row& r : rows) {
        // Also puts the menu back to closed, which the "menu closed" row needs after the two rows
        // that open a page.
        reset();
        r.set();
        EXPECT_STREQ(help_en(r.item), r.want) << r.what;
    }
}

TEST_F(ItemHelp, EveryHelpTextHasASpanishRow)
{
    // The caller translates: a help text the table does not hold would
    // show in English on a Spanish menu. The form's is the profile's own text.
    lang_set(LANG_ES);
    // The loop runs one past the last item on purpose: ITEM_COUNT has an empty help text and is
    // skipped like the other empty ones.
    for (int item = 0; item <= ITEM_COUNT; item++) {
        const char* en = help_en(item);
        if (!en[0] || item == ITEM_FORM) continue;
        // Both sides are char pointers, so this compares addresses and not words. It relies on
        // tr() handing back its own argument when the table has no row for it.
        EXPECT_NE(tr(en), en) << item << ": " << en;
    }
}

}  // namespace
