#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gamedata/profile_seam.h"
#include "menu/sound_tables.h"
#include "services/lang.h"
#include "test_profile.h"
#include "tests/support/files.h"

namespace {

struct SoundTables : ::testing::Test {
    test_sound_profile own{true};
    std::string dir = fresh_dir("tables"), path = dir + "/sounds.ini";
    void SetUp() override
    {
        profile_install(&own.p);
        lang_set(0);
        sounds_forget();
    }
    void TearDown() override
    {
        profile_install(NULL);
        sounds_forget();
        lang_set(0);
    }
    void read(const std::string& text)
    {
        write_file(path, text);
        ASSERT_EQ(sounds_init(NULL, path.c_str()), 0);
    }
    const char* name(int r, int c) { return sound_user.names[r][c]; }
};

TEST_F(SoundTables, ModesAndStopFromTheProfileOrTheDefaults)
{
    const sound_mode* modes;
    const uint8_t* stop;
    ASSERT_EQ(sound_modes(&modes), 3);
    EXPECT_EQ(modes[1].command, 0x1A);
    EXPECT_EQ(sound_mode_row(0x18), 2);
    EXPECT_EQ(sound_mode_tab(0x1A), 1);
    EXPECT_EQ(sound_mode_row(0x00), -1);
    ASSERT_EQ(sound_stop(&stop, 16), 7);
    EXPECT_EQ(memcmp(stop, "\x03\x0A\xA0\x08\x20\x07\x20", 7), 0);
    EXPECT_EQ(sound_stop(&stop, 5), 5);

    test_sound_profile classic(false);
    profile_install(&classic.p);
    ASSERT_EQ(sound_modes(&modes), 3);
    EXPECT_EQ(modes[0].command, 0x00);
    EXPECT_EQ(sound_mode_tab(0x10), 1);
    EXPECT_EQ(sound_mode_tab(0x11), 2);
    ASSERT_EQ(sound_stop(&stop, 16), 3);
    EXPECT_EQ(memcmp(stop, "\x03\x03\x06", 3), 0);

    // More than four modes: four are used.
    static const sound_mode FIVE[5] = {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 1}};
    classic.p.sound_modes = FIVE;
    classic.p.sound_mode_count = 5;
    EXPECT_EQ(sound_modes(&modes), 4);
    EXPECT_EQ(sound_mode_row(5), -1);
}

TEST_F(SoundTables, ReadsNamesAndLevelsLaterLinesWinning)
{
    std::string long_line = "1A06=" + std::string(300, 'x') + "\n";
    read("; comment\n"
         "1A01=before any section\n"
         "[names]\n"
         "1A05=Big blast\n"
         "1a06=  Padded\r\n"
         "1A07=\n"
         "1A08=first\n"
         "1A08=second\n"
         "1A 09=blank before\n"
         "0x1A0A=hex prefix\n"
         "+1A0B=sign\n"
         "11A0C=five digits\n"
         "991A=unknown mode\n"
         "05=classic key\n"
         "180F=voice\n" +
         long_line +
         "1A0D=after the long line\n"
         "[nombres]\n"
         "1A10=old section\n"
         "[rumble]\n"
         "1A05=Big blast\n"
         "1A11=light\n"
         "1A12= strong\n"
         "1A13=fuerte\n"
         "1A14=medium\n"
         "1A14=off\n"
         "[vibracion]\n"
         "1A15=leve\n"
         "1A16=no\n"
         "1A17=media\n"
         "[other]\n"
         "1A18=elsewhere\n");
    EXPECT_EQ(name(1, 0x01), nullptr);
    EXPECT_STREQ(name(1, 0x05), "Big blast");
    EXPECT_STREQ(name(1, 0x06), "  Padded");  // leading blanks kept, CR cut
    EXPECT_EQ(name(1, 0x07), nullptr);        // an empty name is no name
    EXPECT_STREQ(name(1, 0x08), "second");
    for (int c = 0x09; c <= 0x0C; c++) EXPECT_EQ(name(1, c), nullptr) << c;
    EXPECT_EQ(name(2, 0x1A), nullptr);
    EXPECT_STREQ(name(2, 0x0F), "voice");
    EXPECT_STREQ(name(1, 0x0D), "after the long line");
    EXPECT_STREQ(name(1, 0x10), "old section");
    EXPECT_EQ(name(1, 0x18), nullptr);
    for (auto& row : sound_user.names)
        for (const char* n : row) EXPECT_TRUE(!n || strcmp(n, "classic key") != 0);

    const int8_t* lv = sound_user.rumble[1];
    EXPECT_EQ(lv[0x05], SOUND_LEVEL_AUTO);  // not a level word
    EXPECT_EQ(lv[0x11], 1);
    EXPECT_EQ(lv[0x12], SOUND_LEVEL_AUTO);  // a blank before the word
    EXPECT_EQ(lv[0x13], 3);
    EXPECT_EQ(lv[0x14], 0);
    EXPECT_EQ(lv[0x15], 1);
    EXPECT_EQ(lv[0x16], 0);
    EXPECT_EQ(lv[0x17], 2);
}

TEST_F(SoundTables, TheDefaultTableTakesTheShortKey)
{
    test_sound_profile classic(false);
    profile_install(&classic.p);
    read("[names]\n05=classic five\n");
    EXPECT_STREQ(name(0, 0x05), "classic five");
}

TEST_F(SoundTables, AKeyIsHexDigitsRightBeforeTheEqualsSign)
{
    // Modes 0x00, 0x01 and 0x1A: each line below would name one of their
    // rows if read as "%4x=" reads it (a blank, "0x" or a sign before the
    // digits), and none is a key.
    static const sound_mode MODES[3] = {{0x00, 0}, {0x01, 1}, {0x1A, 1}};
    own.p.sound_modes = MODES;
    own.p.sound_mode_count = 3;
    read("[names]\n 1A05=blank\n0x1A=hex prefix\n+1A0=sign\n1A06=key\n");
    EXPECT_EQ(name(2, 0x05), nullptr);
    EXPECT_EQ(name(0, 0x1A), nullptr);
    EXPECT_EQ(name(1, 0xA0), nullptr);
    EXPECT_STREQ(name(2, 0x06), "key");
}

TEST_F(SoundTables, WritesTheFileAndReadsItBack)
{
    read("[vibracion]\n1A05=fuerte\n[nombres]\n1A05=Big blast\n");
    sound_user.rumble[2][0x23] = 0;
    sound_user.names[0][0x30] = strdup(" Theme two");
    ASSERT_EQ(user_save(), 0);
    std::string want =
        "; Korvan 4 sound names and rumble (written by the sound menu).\n"
        "; Key: the sound driver's mode and command, in hexadecimal.\n\n"
        "[names]\n0830= Theme two\n1A05=Big blast\n\n"
        "; rumble: off, light, medium or strong\n[rumble]\n1A05=strong\n1823=off\n";
    EXPECT_EQ(read_file(path), want);

    sounds_forget();
    ASSERT_EQ(sounds_init(NULL, path.c_str()), 0);
    ASSERT_EQ(user_save(), 0);
    EXPECT_EQ(read_file(path), want);
}

// The file is replaced, never written in place: a second name of the old
// file keeps the old text.
TEST_F(SoundTables, TheFileIsReplacedNotWrittenInPlace)
{
    std::string other = dir + "/other.ini";
    write_file(other, "[names]\n1A05=old\n");
    ASSERT_EQ(sounds_init(NULL, path.c_str()), 0);
    unlink(path.c_str());
    ASSERT_TRUE(hard_link(other, path));
    sound_user.names[1][0x05] = strdup("new");
    ASSERT_EQ(user_save(), 0);
    EXPECT_NE(read_file(path).find("1A05=new\n"), std::string::npos);
    EXPECT_EQ(read_file(other), "[names]\n1A05=old\n");
    struct stat st;
    EXPECT_NE(stat((path + ".tmp").c_str(), &st), 0);
}

// Lines at the edges of what a line holds: what is read is what the file
// written from it reads as, and a line that is skipped takes no other along.
TEST_F(SoundTables, WhatIsReadIsWrittenBackToReadTheSame)
{
    const std::string x250(250, 'x'), x251(251, 'y');
    std::string text = "[names]\n"
                       "1A01=before\n"
                       "1A02=a NUL" + std::string(1, '\0') + "inside\n"
                       "1A03=after the NUL\n"
                       "805=" + x251 + "\n"        // 255 characters, but 256 under a four-digit key
                       "806=" + x250 + "\n"        // 254: fits either way
                       "1A07=" + x250 + "\r\n"    // 255 before the CR
                       "1A08=" + x250 + "z\n"      // 256: too long, alone
                       "1A09=cut at the CR\rrest\n"
                       "1A0A=last, no LF";
    read(text);
    struct {
        int r, c;
        const char* want;   // NULL: no name
    } cases[] = {
        {1, 0x01, "before"}, {1, 0x02, nullptr}, {1, 0x03, "after the NUL"}, {0, 0x05, nullptr},
        {0, 0x06, x250.c_str()}, {1, 0x07, x250.c_str()}, {1, 0x08, nullptr}, {1, 0x09, "cut at the CR"},
        {1, 0x0A, "last, no LF"},
    };
    for (int pass = 0; pass < 2; pass++) {
        for (const auto& c : cases) {
            if (c.want) {
                EXPECT_STREQ(name(c.r, c.c), c.want) << pass << " " << c.c;
            } else {
                EXPECT_EQ(name(c.r, c.c), nullptr) << pass << " " << c.c;
            }
        }
        ASSERT_EQ(user_save(), 0);
        std::string written = read_file(path);
        sounds_forget();
        ASSERT_EQ(sounds_init(NULL, path.c_str()), 0);
        ASSERT_EQ(user_save(), 0);
        EXPECT_EQ(read_file(path), written);
    }
}

TEST_F(SoundTables, AMissingFileOrAPathTooLongLeavesNothing)
{
    EXPECT_EQ(sounds_init(NULL, (dir + "/none.ini").c_str()), 0);
    EXPECT_EQ(sound_user.rumble[0][0], SOUND_LEVEL_AUTO);

    // A path that does not fit is refused whole: nothing is written under a cut name.
    std::string deep = dir + "/" + std::string(1200, 'd');
    EXPECT_EQ(sounds_init(NULL, deep.c_str()), -1);
    EXPECT_EQ(user_save(), -1);
    struct stat st;
    EXPECT_NE(stat(deep.substr(0, 1099).c_str(), &st), 0);

    // A file that cannot be written: -1, nothing half-written.
    EXPECT_EQ(sounds_init(NULL, (dir + "/no/such/dir/sounds.ini").c_str()), 0);
    EXPECT_EQ(user_save(), -1);
}

TEST_F(SoundTables, DisplayNames)
{
    struct {
        const char* what;
        uint8_t mode, command;
        int language;
        const char* want;
    } cases[] = {
        {"a table name", 0x08, 0x30, 0, "Theme"},
        {"a numbered table name", 0x08, 0x20, 1, "Pista 20"},
        {"three characters after the word: translated whole", 0x1A, 0x05, 1, "Effect 105"},
        {"a sound missing from the voices", 0x18, 0x44, 1, "Voz 44"},
        {"a sound missing from the music", 0x08, 0x44, 0, "Track 44"},
        {"a mode not in the table", 0x99, 0x0A, 0, "Effect 0A"},
    };
    for (const auto& c : cases) {
        lang_set(c.language);
        EXPECT_STREQ(sound_name(c.mode, c.command), c.want) << c.what;
    }
    lang_set(0);
    sound_user.names[1][0x21] = strdup("Mine");
    EXPECT_STREQ(sound_name(0x1A, 0x21), "Mine");
    EXPECT_STREQ(builtin_name("Voice 2"), "Voice 2");
    lang_set(1);
    EXPECT_STREQ(builtin_name("Voice 07"), "Voz 07");
    EXPECT_STREQ(builtin_name("Music"), "Música");
}

}  // namespace
