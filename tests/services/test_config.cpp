/*
 * Checks how a config record is filled with defaults and how gamepad bindings move between a
 * player's active set and the numbered profiles. Each test starts from config_defaults, changes a
 * few fields by hand, calls one profile function and looks at both players and the profiles around
 * them. The link is profile_of, which holds a zero-based profile index per player: storing copies
 * a player's bindings and style into that profile, loading copies them back out.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "services/config.h"

TEST(ConfigDefaults, SetEveryDefault)
{
    config c;
    // Filling the record with a nonzero pattern first exposes a field that config_defaults
    // forgets: it would read 0x5A5A5A5A instead of passing by a lucky zero.
    memset(&c, 0x5A, sizeof c);
    config_defaults(&c);
    EXPECT_EQ(c.scale, 3);
    EXPECT_EQ(c.vsync, 1);
    EXPECT_EQ(c.crt_curve, 1);
    EXPECT_EQ(c.volume, 100);
    EXPECT_EQ(c.slot, 1);
    EXPECT_EQ(c.autofire1, AUTOFIRE_BUTTON);
    EXPECT_EQ(c.autofire2, AUTOFIRE_BUTTON);
    EXPECT_EQ(c.rumble, 70);
    EXPECT_EQ(c.start_screen, 1);
    EXPECT_EQ(c.focus_pause, 1);
    EXPECT_EQ(c.fast_boot, 1);
    EXPECT_EQ(c.boss_bar, 1);
    EXPECT_EQ(c.gamepad_hides_cursor, 1);
    // The OR is zero only if each of these fields is zero, so one check covers them all, though a
    // failure does not tell which field was set.
    EXPECT_EQ(c.fullscreen | c.aspect | c.filter | c.scanlines | c.integer_scale | c.crt | c.turbo |
                  c.autofire_per_second | c.debug | c.devmode | c.blood | c.language | c.runahead,
              0);
    EXPECT_STREQ(c.roms, "");
    EXPECT_STREQ(c.device[0], "");
    EXPECT_STREQ(c.device[1], "");

    EXPECT_EQ(c.keys[0][ACT_UP], 82);
    EXPECT_EQ(c.keys[0][ACT_AUTO], 5);
    EXPECT_EQ(c.keys[1][ACT_UP], 12);
    EXPECT_EQ(c.keys[1][ACT_COIN], 35);
    EXPECT_EQ(c.hotkey_keys[HK_MENU], 41);
    EXPECT_EQ(c.hotkey_keys[HK_DEVELOPER_MENU], 61);
    for (int h = 0; h < HK_COUNT; h++) {
        // Three shortcuts have a pad button by default; the others must hold -1, since 0 is a real
        // input.
        int want = h == HK_MENU ? 5 : h == HK_FAST_FORWARD ? 27 : h == HK_SCREENSHOT ? 15 : -1;
        EXPECT_EQ(c.hotkey_pad[h], want) << HOTKEY_KEY[h];
    }

    // The first two profiles hold exactly the default pad bindings, and both
    // players' active bindings equal them.
    static const int32_t PAD[ACT_COUNT] = {11, 12, 13, 14, 2, 0, 1, 3, 6, 4, 10};
    for (int i = 0; i < CONFIG_PROFILES; i++) {
        EXPECT_EQ(memcmp(c.profiles[i].bind, PAD, sizeof PAD), 0) << i;
        EXPECT_EQ(c.profiles[i].style, 0);
        EXPECT_STREQ(c.profiles[i].device, "");
    }
    EXPECT_EQ(memcmp(c.pad[0], PAD, sizeof PAD), 0);
    EXPECT_EQ(memcmp(c.pad[1], PAD, sizeof PAD), 0);
    EXPECT_EQ(c.profile_of[0], 0);
    EXPECT_EQ(c.profile_of[1], 1);
}

TEST(ConfigProfiles, StoreReachesTheOtherPlayerOnTheSameProfile)
{
    config c;
    config_defaults(&c);
    c.profile_of[0] = c.profile_of[1] = 2;
    c.pad[0][ACT_A] = 27;
    c.style[0] = PAD_STYLE_NINTENDO;
    config_profile_store(&c, 0);
    EXPECT_EQ(c.profiles[2].bind[ACT_A], 27);
    EXPECT_EQ(c.profiles[2].style, PAD_STYLE_NINTENDO);
    EXPECT_EQ(c.pad[1][ACT_A], 27);
    EXPECT_EQ(c.style[1], PAD_STYLE_NINTENDO);
    EXPECT_EQ(c.profiles[0].bind[ACT_A], 2) << "other profiles untouched";
}

TEST(ConfigProfiles, StoreLeavesAPlayerOnAnotherProfile)
{
    config c;
    config_defaults(&c);
    c.pad[0][ACT_B] = 9;
    config_profile_store(&c, 0);
    EXPECT_EQ(c.profiles[0].bind[ACT_B], 9);
    // Player 2 is on profile 1 by default, so its B keeps the default input 0.
    EXPECT_EQ(c.pad[1][ACT_B], 0);
    EXPECT_EQ(c.profiles[1].bind[ACT_B], 0);
}

TEST(ConfigProfiles, LoadTakesBindingsAndStyleAndOnlyTheLowestBitOfThePlayer)
{
    config c;
    config_defaults(&c);
    c.profiles[3].bind[ACT_UP] = 28;
    c.profiles[3].style = PAD_STYLE_ARCADE;
    c.profile_of[1] = 3;
    // 3 & 1 is 1, the index of player 2.
    config_profile_load(&c, 3);   // player 2
    EXPECT_EQ(c.pad[1][ACT_UP], 28);
    EXPECT_EQ(c.style[1], PAD_STYLE_ARCADE);
    EXPECT_EQ(c.pad[0][ACT_UP], 11);
}

TEST(ConfigProfiles, ProfileOfAGuid)
{
    config c;
    config_defaults(&c);
    // Two profiles share one GUID, so the expected 1 shows that the lowest index wins.
    strcpy(c.profiles[1].device, "030000005e0400008e02000014010000");
    strcpy(c.profiles[3].device, "030000005e0400008e02000014010000");
    struct {
        const char* guid;
        int want;
    } cases[] = {
        {nullptr, -1},
        {"", -1},   // even though profiles 0 and 2 have an empty device
        {"030000005e0400008e02000014010000", 1},
        {"030000005E0400008E02000014010000", -1},   // exact text only
        {"030000005e0400008e0200001401000", -1},
    };
    for (const auto& k : cases) EXPECT_EQ(config_profile_of(&c, k.guid), k.want) << (k.guid ? k.guid : "NULL");
}
