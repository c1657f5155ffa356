// The items' value texts, help texts and the run's time, against the
// recording double of the front-end operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "extras/cheats.h"
#include "gamedata/game_profile.h"
#include "gamedata/profile_seam.h"
#include "host/config.h"
#include "host/lang.h"
#include "menu/menu.h"
#include "tests/support/fe_double.h"
#include "menu_items_fixture.h"

namespace {

std::string value_of(int item)
{
    char b[128];
    value(item, b, sizeof b);
    return b;
}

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

TEST_F(ItemValues, EachItemShowsItsSettingOrReadout)
{
    struct row {
        const char* what;
        std::function<void()> set;
        int item;
        const char* want;
    };
    const row rows[] = {
        {"slot", [] { cfg.slot = 4; }, 2, "Slot 4"},
        {"load slot", [] { cfg.slot = 9; }, 3, "Slot 9"},
        {"arcade 3", [] { arc_choice = 2; }, 12, "3"},
        {"arcade 0", [] { arc_choice = 0; }, 12, "0"},
        {"arcade unlimited", [] { arc_choice = 4; }, 12, "Infinite"},
        {"score", [] { fe_answers.arcade_score = 123450; }, 15, "123450"},
        {"time of a run", [] { fe_answers.arcade_frames = 220349; }, 16, "1:02:03"},
        {"time of a rush",
         [] {
             fe_answers.arcade_frames = 3600;
             fe_answers.rush_mode = 1;
         },
         16, "1:00.82"},
        {"continues used", [] { fe_answers.continues_used = 2; }, 17, "2"},
        {"no best score", [] {}, 18, "-"},
        {"bosses", [] { fe_answers.rush_defeated = 3, fe_answers.rush_total = 7; }, 19, "3 / 7"},
        {"bosses cleared",
         [] { fe_answers.rush_defeated = 7, fe_answers.rush_total = 7, fe_answers.rush_cleared = 1; },
         19, "7 / 7  \xC2\xB7  Cleared!"},
        {"no rush time", [] {}, 20, "-"},
        {"no rush bosses", [] {}, 24, "-"},
        {"no furthest mission", [] {}, 26, "-"},
        {"no mission record", [] {}, 30, "-"},
        {"integer scale", [] { cfg.integer_scale = 1; }, 43, "Yes"},
        {"window size", [] { cfg.scale = 3; }, 44, "x3"},
        {"pause inactive", [] { cfg.focus_pause = 0; }, 45, "No"},
        {"run-ahead off", [] { cfg.runahead = 0; }, 48, "Off"},
        {"run-ahead 1", [] { cfg.runahead = 1; }, 48, "1 frame"},
        {"run-ahead 2", [] { cfg.runahead = 2; }, 48, "2 frames"},
        {"english", [] { cfg.language = 0; }, 50, "English"},
        {"spanish", [] { cfg.language = 1; }, 50, "Espa\xC3\xB1ol"},
        {"aspect", [] { cfg.aspect = 1; }, 53, "Square"},
        {"filter", [] { cfg.filter = 1; }, 54, "Smooth"},
        {"crt", [] { cfg.crt = 2; }, 56, "TV"},
        {"volume", [] { cfg.volume = 70; }, 58, "70%"},
        {"rumble off", [] { cfg.rumble = 0; }, 59, "Off"},
        {"rumble", [] { cfg.rumble = 30; }, 59, "30%"},
        {"slowdown original", [] { cfg.turbo = 0; }, 60, "Original"},
        {"slowdown x2", [] { cfg.turbo = 1; }, 60, "Off (x2)"},
        {"slowdown x4", [] { cfg.turbo = 2; }, 60, "Off (x4)"},
        {"blood original", [] { cfg.blood = 0; }, 61, "Original"},
        {"blood red", [] { cfg.blood = 1; }, 61, "Red"},
        {"autofire 1", [] { cfg.autofire1 = 1; }, 62, "Own button"},
        {"autofire 2", [] { cfg.autofire2 = 2; }, 63, "On fire"},
        {"autofire speed", [] { cfg.autofire_per_second = 1; }, 64, "7.5/s"},
        {"player", [] { bind_player = 1; }, 66, "2"},
        {"no gamepad", [] {}, 67, "None"},
        {"profile",
         [] {
             bind_player = 1;
             cfg.profile_of[1] = 1;
             cfg.style[1] = 2;
         },
         68, "2  \xC2\xB7  PlayStation"},
        {"gamepad type", [] { cfg.style[0] = 3; }, 69, "Nintendo"},
        {"start mission normal", [] { cheats_start_mission = 0; }, 101, "Normal"},
        {"start mission 3", [] { cheats_start_mission = 2; }, 101, "Mission 3"},
        {"cheat player", [] { cheat_player = 1; }, 102, "2"},
        {"weapon", [] { cheat_weapon = 5; }, 103, "Weapon 5"},
        {"vehicle", [] { cheat_vehicle = 1; }, 104, "Vehicle 2"},
        {"lives", [] { cheat_lives = 9; }, 106, "9"},
        {"dip all bits", [] { cheats_dips = 0x6080; }, 115, "Yes"},
        {"dip part of the mask", [] { cheats_dips = 0x0080; }, 115, "No"},
        {"dip part of another mask", [] { cheats_dips = 0x0800; }, 117, "No"},
        {"dip one bit", [] { cheats_dips = 0x8000; }, 109, "Yes"},
        {"developer mode", [] { cfg.devmode = 1; }, 113, "Yes"},
        {"no value: play", [] {}, 0, ""},
        {"no value: header", [] {}, 70, ""},
        {"no value: restore", [] {}, 95, ""},
        {"no value: bombs", [] {}, 105, ""},
        {"past the last item", [] {}, 121, ""},
        {"negative item", [] {}, -1, ""},
    };
    for (const row& r : rows) {
        reset();
        r.set();
        EXPECT_EQ(value_of(r.item), r.want) << r.what;
    }
}

TEST_F(ItemValues, WordsPassThroughTheLanguageButNumbersDoNot)
{
    lang_set(LANG_ES);
    cfg.integer_scale = 1;
    EXPECT_EQ(value_of(43), tr("Yes"));
    EXPECT_NE(value_of(43), "Yes");
    cfg.slot = 2;
    char want[32];
    snprintf(want, sizeof want, tr("Slot %d"), 2);
    EXPECT_EQ(value_of(2), want);
    cfg.language = 1;
    EXPECT_EQ(value_of(50), "Espa\xC3\xB1ol");
    cfg.autofire_per_second = 2;
    EXPECT_EQ(value_of(64), "5/s");
}

TEST_F(ItemValues, ABufferTooSmallIsCutAndEnded)
{
    cfg.slot = 7;
    char b[4] = {'x', 'x', 'x', 'x'};
    value(2, b, sizeof b);
    EXPECT_STREQ(b, "Slo");
    b[0] = 'x';
    value(2, b, 1);
    EXPECT_EQ(b[0], 0);
}

TEST(TimeText, WholeSecondsOfTheBoardsFrameRateTakenAs32Bits)
{
    struct row {
        uint64_t frames;
        const char* want;
    };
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

TEST_F(ItemHelp, FixedTextsAndTheRulesThatChooseOne)
{
    struct row {
        const char* what;
        std::function<void()> set;
        int item;
        const char* want;
    };
    const char* clean = "Only clean games count: no cheats, debug options, slowdown off or loaded games";
    const row rows[] = {
        {"play", [] {}, 0, "A new game from the beginning"},
        {"records share one", [] {}, 18, clean},
        {"records share one", [] {}, 26, clean},
        {"bosses", [] {}, 19, "In one game: two in Mission 2, two in Mission 5"},
        {"autofire shares one", [] {}, 63, "Own button: B / G on the keyboard, RB on the gamepad"},
        {"restore on the keyboard tab", [] { open(&P_KEYBOARD); }, 95,
         "The default keys of this tab, for both players"},
        {"restore on the gamepad tab", [] { open(&P_GAMEPAD); }, 95,
         "The default buttons of this player's profile and of the shortcuts"},
        {"restore, menu closed", [] {}, 95, "The default keys of this tab, for both players"},
        {"weapon given", [] { fixture_profile.weapon_spawn_type = 0; }, 103,
         "</>: choose, Enter/A: give it (during a mission)"},
        {"weapon dropped", [] { fixture_profile.weapon_spawn_type = 0x30; }, 103,
         "</>: choose, Enter/A: its item appears in front of you"},
        {"form: the profile's", [] { fixture_profile.form_help = "Own form help"; }, 108,
         "Own form help"},
        {"form: none", [] { fixture_profile.form_help = NULL; }, 108, ""},
        {"pa point", [] {}, 119, "Marks a reference point used by the developers"},
        {"score has none", [] {}, 15, ""},
        {"a control row has none", [] {}, 72, ""},
        {"pause anywhere has none", [] {}, 120, ""},
        {"past the last", [] {}, 121, ""},
        {"negative", [] {}, -5, ""},
    };
    for (const row& r : rows) {
        reset();
        r.set();
        EXPECT_STREQ(help_en(r.item), r.want) << r.what;
    }
}

TEST_F(ItemHelp, EveryHelpTextHasASpanishRow)
{
    // The caller translates: a help text the table does not hold would
    // show in English on a Spanish menu. 108 is the profile's own text.
    lang_set(LANG_ES);
    for (int item = 0; item <= 121; item++) {
        const char* en = help_en(item);
        if (!en[0] || item == 108) continue;
        EXPECT_NE(tr(en), en) << item << ": " << en;
    }
}

}  // namespace
