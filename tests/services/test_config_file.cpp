/*
 * Runs settings texts through config_load and config_save and checks the record or the file that
 * comes out. The fixture supplies a directory and one file path; its load() writes a text there,
 * reads it over the defaults and returns the record, so a field the text leaves alone shows its
 * default. The save tests go from a record to a file and mostly read it back into a second record
 * that also starts at the defaults. The last tests call the small lookup helpers directly, then
 * read a file made by the SDL2 edition and compare the old and new texts through value_in().
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <string>

#include "platform/sdl.h"
#include "services/config_file.h"
#include "services/config_table.h"
#include "tests/support/files.h"

namespace {

struct ConfigFile : ::testing::Test {
    std::string dir, path;
    void SetUp() override
    {
        dir = fresh_dir("config");
        path = dir + "/korvan4.ini";
    }
    void TearDown() override
    {
        // The file has to go first, because rmdir only removes an empty directory. A test that
        // leaves another file in dir would keep the directory on disk.
        remove(path.c_str());
        rmdir(dir.c_str());
    }
    void write(const std::string& text) { write_file(path, text); }
    // The record a file gives when read over the defaults.
    config load(const std::string& text)
    {
        // Each call replaces the file and starts from a new default record, so nothing carries
        // over from one load to the next within a test.
        write(text);
        config c;
        config_defaults(&c);
        // A fatal ASSERT is not possible here, as it returns without a value and this function
        // returns a config. A failed load is therefore reported and the test goes on with the
        // record as it stands.
        EXPECT_EQ(config_load(&c, path.c_str()), 0);
        return c;
    }
    std::string read_back() { return read_file(path); }
};

// One row of the table below: a whole settings text, the field to look at afterwards and the value
// it must hold.
struct field_case {
    const char* text;
    int (*get)(const config&);
    int want;
};

// The lambda captures nothing, so it converts to the plain function pointer in the tables. The
// argument is pasted after "c.", which lets it be a nested path such as keys[0][ACT_UP].
#define F(expr) [](const config& c) -> int { return c.expr; }

// The value of key in [section] of a settings text; nullptr for no such line.
const char* value_in(const std::string& text, const char* section, const char* key, std::string* out)
{
    // The search starts at the section's '[' and stops at the next line that begins with '['. The
    // newline that ends the header also serves as the one in front of the first key, so that key
    // is found like the others.
    size_t at = text.find(std::string("[") + section + "]\n");
    if (at == std::string::npos) return nullptr;
    // For the last section this is npos, which no position exceeds, so the bound below then lets
    // every match through.
    size_t end = text.find("\n[", at + 1);
    at = text.find(std::string("\n") + key + "=", at);
    if (at == std::string::npos || at > end) return nullptr;
    // The 2 counts the newline before the key and the '=' after it. For "\nup=Left" that is 2 + 2
    // = 4, the offset of "Left".
    at += strlen(key) + 2;
    *out = text.substr(at, text.find('\n', at) - at);
    // The pointer belongs to *out and is good only until that string changes, so a caller that
    // reuses one string must finish with a result before the next call.
    return out->c_str();
}

}  // namespace

TEST_F(ConfigFile, ValuesKeysAndSections)
{
    // The comment part is 2 + 1197 = 1199 characters long, the longest line that is still read. A
    // reader that took the line in pieces of that size would meet "scale=9" as a line of its own.
    const std::string long_tail = "; " + std::string(1197, 'x') + "scale=9\n";
    // Padding "scale=5" (7 characters) with 1192 blanks gives exactly 1199 before the newline,
    // which must still be read. The next string has one blank more and must be dropped.
    const std::string full_line = "scale=5" + std::string(1199 - 7, ' ') + "\n";
    const std::string over_line = "scale=5" + std::string(1200 - 7, ' ') + "\n";
    // A wanted value equal to the default means the line was ignored: scale=abc leaves 3. Numbers
    // are read from their leading digits and clamped, so 5x gives 5, 40 gives 16, and a number too
    // big for an int also ends at 16. Key bindings differ: an unknown or empty name does not keep
    // the default but unbinds, with 0 for a keyboard key and -1 for a pad input. A section that
    // does not exist, such as [keyboard3], changes nothing, so up stays 82.
    static const field_case cases[] = {
        {"[video]\nscale=0\n", F(scale), 1},
        {"[video]\nscale=40\n", F(scale), 16},
        {"[video]\nscale=abc\n", F(scale), 3},
        {"[video]\nscale=5x\n", F(scale), 5},
        {"[video]\nscale=+7\n", F(scale), 7},
        {"[video]\nscale=-\n", F(scale), 3},
        {"[video]\nscale=99999999999999999999\n", F(scale), 16},
        {"[video]\nescala=6\n", F(scale), 6},
        {"[video]\nScale=5\n", F(scale), 3},          // video keys are exact
        {"[Video]\nscale=5\n", F(scale), 3},          // so are section names
        {"scale=5\n[video]\n", F(scale), 3},          // before the first section
        {"[video\nscale=5\n", F(scale), 3},           // no ']': not a section
        {"[ video ]\n  scale =  5  \n", F(scale), 5},
        {"[video]\r\nscale=6\r\n", F(scale), 6},
        {"[video]\n; scale=5\n  # scale=5\nscale\n=5\n", F(scale), 3},
        {"[audio]\nvolume=-5\n", F(volume), 0},
        {"[audio]\nvolumen=50\n", F(volume), 50},
        {"[video]\naspect=PIXELES\n", F(aspect), ASPECT_SQUARE},
        {"[video]\naspect=Square\n", F(aspect), ASPECT_SQUARE},
        {"[video]\naspect=\n", F(aspect), ASPECT_4_3},
        {"[video]\nfilter=pixeles\n", F(filter), FILTER_PIXEL},
        {"[video]\nfiltro=Suave\n", F(filter), FILTER_SMOOTH},
        {"[video]\nfilter=blurry\n", F(filter), FILTER_SHARP},
        {"[video]\nvsync=abc\n", F(vsync), 1},
        {"[video]\nvsync=-1\n", F(vsync), 0},
        {"[video]\nfullscreen=7\n", F(fullscreen), 1},
        {"[video]\ncrt=TV\n", F(crt), CRT_TV},
        {"[video]\ncrt_curve=0\n", F(crt_curve), 0},
        {"[game]\nturbo=9\n", F(turbo), 2},
        {"[game]\nslot=0\n", F(slot), 1},
        {"[juego]\nranura=12\n", F(slot), 9},
        {"[game]\nautofire1=disparo\n", F(autofire1), AUTOFIRE_FIRE},
        {"[game]\nautodisparo2=NO\n", F(autofire2), AUTOFIRE_OFF},
        {"[game]\nautofire_per_second=7.5\n", F(autofire_per_second), 1},
        {"[game]\nautodisparo_por_segundo=5\n", F(autofire_per_second), 2},
        {"[game]\nautofire_per_second=7\n", F(autofire_per_second), 0},
        {"[game]\nvibracion=150\n", F(rumble), 100},
        {"[game]\nrunahead=-3\n", F(runahead), 0},
        {"[game]\npantalla_inicio=0\n", F(start_screen), 0},
        {"[game]\nsangre=1\n", F(blood), 1},
        {"[juego]\nidioma=es\n", F(language), LANG_ES},
        {"[game]\nlanguage=ES\n", F(language), LANG_ES},
        {"[game]\nlanguage=fr\n", F(language), LANG_EN},
        {"[keyboard1]\nUp=Left\n", F(keys[0][ACT_UP]), 80},
        {"[teclado2]\nMONEDA=F1\n", F(keys[1][ACT_COIN]), 58},
        {"[keyboard1]\nup=NoSuchKey\n", F(keys[0][ACT_UP]), 0},
        {"[keyboard1]\nup=\n", F(keys[0][ACT_UP]), 0},
        {"[keyboard3]\nup=Left\n", F(keys[0][ACT_UP]), 82},
        {"[shortcuts]\nmenu=\n", F(hotkey_keys[HK_MENU]), 0},
        {"[shortcuts]\nQuick_Save=F1\n", F(hotkey_keys[HK_QUICK_SAVE]), 58},
        {"[shortcuts_gamepad]\nmenu=\n", F(hotkey_pad[HK_MENU]), -1},
        {"[shortcuts_gamepad]\npause=RightTrigger\n", F(hotkey_pad[HK_PAUSE]), 27},
        {"[gamepad_profile1]\nup=DPDOWN\n", F(pad[0][ACT_UP]), 12},
        {"[gamepad_profile1]\na=lefttrigger\n", F(profiles[0].bind[ACT_A]), 26},
        {"[gamepad_profile2]\nB=RIGHTSTICK_LEFT\n", F(pad[1][ACT_B]), 34},
        {"[gamepad_profile3]\nc=\n", F(profiles[2].bind[ACT_C]), -1},
        {"[gamepad_profile4]\nd=bogus\n", F(profiles[3].bind[ACT_D]), -1},
        {"[gamepad_profile4]\nstyle=Arcade\n", F(profiles[3].style), PAD_STYLE_ARCADE},
        {"[gamepad_profile5]\nstyle=xbox\n", F(profiles[0].style), 0},
        {"[gamepad2]\nprofile=9\n[gamepad_profile4]\nstyle=xbox\n", F(style[1]), PAD_STYLE_XBOX},
        {"[gamepad1]\nprofile=0\n[gamepad_profile1]\n", F(profile_of[0]), 0},
    };
    // The text is streamed into the message because the rows have no names; it is the only way to
    // tell which one failed.
    for (const auto& k : cases) EXPECT_EQ(k.get(load(k.text)), k.want) << k.text;

    // An over-long line is dropped whole: its tail is never read as a setting.
    EXPECT_EQ(load("[video]\n" + long_tail).scale, 3);
    // Here the setting itself stands at the start of a line one character too long. Keeping the
    // default 3 shows that the line is not cut and used.
    EXPECT_EQ(load("[video]\n" + over_line).scale, 3);
    EXPECT_EQ(load("[video]\n" + full_line).scale, 5);
    std::string crlf = full_line;
    // size() - 1 is the position of the final newline, so the CR lands just before it. The line
    // now has 1200 characters ahead of the LF but only 1199 that count.
    crlf.insert(crlf.size() - 1, "\r");
    EXPECT_EQ(load("[video]\r\n" + crlf).scale, 5) << "the CR of a CRLF end does not count";
    EXPECT_EQ(load("[video]\n" + over_line + "scale=8\n").scale, 8) << "the next line still reads";
}

// Notepad and PowerShell 5 begin a UTF-8 file with a byte-order mark: the
// first section is a section all the same, and a file written back has none.
TEST_F(ConfigFile, AByteOrderMarkIsSkippedAndNeverWritten)
{
    // If the three mark bytes stayed in the first line, it would not start with '[' and the
    // settings below would belong to no section: roms would stay empty and start_screen would stay
    // 1.
    config c = load("\xEF\xBB\xBF[game]\nroms=D:\\Juegos\nlanguage=es\nstart_screen=0\n");
    EXPECT_STREQ(c.roms, "D:\\Juegos");
    EXPECT_EQ(c.language, 1);
    EXPECT_EQ(c.start_screen, 0);
    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    // rfind with position 0 can only match at the very start, so this says that the first byte is
    // ';' and no mark comes before it.
    EXPECT_EQ(read_back().rfind(";", 0), 0u);
}

TEST_F(ConfigFile, TextsAreCutToTheirFields)
{
    // A ';' or '#' starts a comment only at the beginning of a line. Inside a value it is ordinary
    // text, since a path may contain either.
    config c = load("[game]\nroms=C:\\Games\\Korvan;4 # here\n[gamepad1]\ndevice=" + std::string(60, 'f') +
                    "\n[gamepad_profile2]\ndevice=abc\n");
    EXPECT_STREQ(c.roms, "C:\\Games\\Korvan;4 # here");
    // A device text is treated differently from a path: 60 characters are cut to the 39 that are
    // kept, not refused.
    EXPECT_EQ(strlen(c.device[0]), 39u);
    EXPECT_STREQ(c.profiles[1].device, "abc");
    // A path cut short would name another place: one over 1,023 characters
    // keeps the default, one that fits is taken whole.
    c = load("[game]\nroms=" + std::string(1024, 'r') + "\n");
    EXPECT_STREQ(c.roms, "");
    c = load("[game]\nroms=" + std::string(1023, 'r') + "\n");
    // 1,023 is the longest path accepted, and 1,024 above is the first one refused, so the two
    // loads pin the limit from both sides.
    EXPECT_EQ(strlen(c.roms), 1023u);
}

// The file holds what the reader gives back: blanks at the ends of a text
// are not written, and a text no line can hold is written empty.
TEST_F(ConfigFile, TextsAreWrittenAsTheyReadBack)
{
    config c;
    config_defaults(&c);
    snprintf(c.device[0], sizeof c.device[0], "%s", "0300abcd  ");
    snprintf(c.profiles[2].device, sizeof c.profiles[2].device, "%s", " \tbeef");
    // Written as it stands, this text would put a separate "scale=9" line into the file. The roms
    // check below shows that it was written empty, and the scale check that no such line took
    // effect.
    snprintf(c.roms, sizeof c.roms, "%s", "/games/k4\nscale=9");
    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    std::string once = read_back();
    config back;
    config_defaults(&back);
    ASSERT_EQ(config_load(&back, path.c_str()), 0);
    EXPECT_STREQ(back.device[0], "0300abcd");
    EXPECT_STREQ(back.profiles[2].device, "beef");
    EXPECT_STREQ(back.roms, "");
    EXPECT_EQ(back.scale, c.scale);
    ASSERT_EQ(config_save(&back, path.c_str()), 0);
    // Saving what was loaded must give the same bytes, so repeated runs do not slowly change the
    // file.
    EXPECT_EQ(read_back(), once);
}

TEST_F(ConfigFile, AMissingFileLeavesTheRecordUntouched)
{
    config c, before;
    config_defaults(&c);
    // With both players on profile index 0, moving an older file's bindings to profiles would put
    // player 2 on index 1, and the memcmp below would show it.
    c.profile_of[1] = 0;   // no migration may run
    before = c;
    EXPECT_EQ(config_load(&c, (dir + "/absent.ini").c_str()), -1);
    EXPECT_EQ(memcmp(&c, &before, sizeof c), 0);
}

TEST_F(ConfigFile, OlderSpanishFileIsReadAndMovedToProfiles)
{
    // The text has no [gamepad_profileN] section, which is what marks it as older. Bindings from
    // [mando1] and [mando2] go to the players' active sets first and are then copied into profiles
    // 1 and 2, so both places must agree.
    config c = load(
        "; old version\n"
        "[video]\nescala=4\npantalla_completa=1\naspecto=pixeles\nfiltro=suave\n"
        "[audio]\nvolumen=55\n"
        "[juego]\nranura=3\nautodisparo1=disparo\nautodisparo2=no\nvibracion=40\nidioma=es\n"
        "[teclado1]\narriba=W\nabajo=S\nizquierda=A\nderecha=D\nmoneda=F1\n"
        "[mando1]\narriba=dpup\nmoneda=guide\na=leftshoulder\n"
        "[mando2]\narriba=leftstick_up\n");
    EXPECT_EQ(c.scale, 4);
    EXPECT_EQ(c.fullscreen, 1);
    EXPECT_EQ(c.aspect, ASPECT_SQUARE);
    EXPECT_EQ(c.filter, FILTER_SMOOTH);
    EXPECT_EQ(c.volume, 55);
    EXPECT_EQ(c.slot, 3);
    EXPECT_EQ(c.autofire1, AUTOFIRE_FIRE);
    EXPECT_EQ(c.autofire2, AUTOFIRE_OFF);
    EXPECT_EQ(c.rumble, 40);
    EXPECT_EQ(c.language, LANG_ES);
    EXPECT_EQ(c.keys[0][ACT_UP], 26);     // W
    EXPECT_EQ(c.keys[0][ACT_RIGHT], 7);   // D
    EXPECT_EQ(c.keys[0][ACT_COIN], 58);   // F1
    EXPECT_EQ(c.pad[0][ACT_UP], 11);      // the D-pad's up
    EXPECT_EQ(c.pad[0][ACT_COIN], 5);
    EXPECT_EQ(c.pad[0][ACT_A], 9);
    EXPECT_EQ(c.pad[1][ACT_UP], 28);
    EXPECT_EQ(c.profile_of[0], 0);
    EXPECT_EQ(c.profile_of[1], 1);
    EXPECT_EQ(memcmp(c.profiles[0].bind, c.pad[0], sizeof c.pad[0]), 0);
    EXPECT_EQ(memcmp(c.profiles[1].bind, c.pad[1], sizeof c.pad[1]), 0);
    EXPECT_EQ(c.profiles[2].bind[ACT_UP], 11) << "profiles 3 and 4 untouched";
}

TEST_F(ConfigFile, AnOlderFileWithBothPlayersOnOneProfileSplitsThem)
{
    // The file's profile numbers start at 1, so profile=1 puts player 2 on index 0, which player 1
    // also uses. Player 2 takes over player 1's bindings, loses its own b=x, and then gets profile
    // index 1 as a separate copy.
    config c = load("[gamepad1]\nstyle=nintendo\na=y\n[gamepad2]\nprofile=1\nb=x\n");
    EXPECT_EQ(c.pad[0][ACT_A], 3);
    EXPECT_EQ(memcmp(c.pad[1], c.pad[0], sizeof c.pad[0]), 0) << "player 2 took player 1's bindings";
    EXPECT_EQ(c.style[1], PAD_STYLE_NINTENDO);
    EXPECT_EQ(c.profile_of[1], 1);
    EXPECT_EQ(memcmp(c.profiles[1].bind, c.pad[0], sizeof c.pad[0]), 0);
    EXPECT_EQ(c.profiles[1].style, PAD_STYLE_NINTENDO);
}

TEST_F(ConfigFile, AFileWithProfilesLoadsEachPlayersProfile)
{
    // Both places bind up for player 1: b is input 0 and x is input 2. The expected 2 therefore
    // shows which one won. The profile section comes after the [gamepadN] sections that refer to
    // it, so players can only get their bindings once the whole file is read.
    config c = load("[gamepad1]\nprofile=3\nup=b\n[gamepad2]\nprofile=3\n[gamepad_profile3]\nup=x\nstyle=xbox\n");
    EXPECT_EQ(c.profile_of[0], 2);
    EXPECT_EQ(c.profile_of[1], 2);
    EXPECT_EQ(c.pad[0][ACT_UP], 2) << "the profile wins over per-player bindings";
    EXPECT_EQ(c.pad[1][ACT_UP], 2);
    EXPECT_EQ(c.style[0], PAD_STYLE_XBOX);
    // A profile section with only an unknown key still marks the file as having profiles.
    c = load("[gamepad2]\nprofile=4\n[gamepad_profile2]\nwhatever=1\n");
    EXPECT_EQ(c.profile_of[1], 3);
}

TEST_F(ConfigFile, EveryFieldAwayFromItsDefaultSurvivesARoundTrip)
{
    config c;
    config_defaults(&c);
    // The test has three stages: move every field off its default, prove that none was missed,
    // then save, load and compare the whole record. The middle stage matters because the loading
    // record starts at the defaults, and a field still at its default would pass even if it were
    // never written.
    c.scale = 7;
    c.fullscreen = 1;
    c.aspect = ASPECT_SQUARE;
    c.filter = FILTER_PIXEL;
    c.scanlines = 1;
    c.vsync = 0;
    c.integer_scale = 1;
    c.crt = CRT_SOFT;
    c.crt_curve = 0;
    c.volume = 33;
    c.turbo = 2;
    c.slot = 9;
    strcpy(c.roms, "/home/player/games/korvan 4.zip");
    c.autofire1 = AUTOFIRE_FIRE;
    c.autofire2 = AUTOFIRE_OFF;
    c.autofire_per_second = 2;
    c.debug = 1;
    c.devmode = 1;
    c.rumble = 0;
    c.start_screen = 0;
    c.blood = 1;
    c.language = LANG_ES;
    c.focus_pause = 0;
    c.fast_boot = 0;
    c.boss_bar = 0;
    c.runahead = 2;
    c.gamepad_hides_cursor = 0;
    // A setting the lines above do not name takes the other end of its range.
    for (int id = 0; id < SET_COUNT; id++) {
        // This walks the settings table, so a setting added to it later is covered without a
        // change here. One still at its initial value takes hi, or lo if it started at hi: a
        // switch that starts at 1 in the range 0 to 1 becomes 0.
        const setting_row& s = SETTINGS[id];
        int32_t* v = setting_field(&c, id);
        if (s.kind != SETTING_TEXT && *v == s.init) *v = s.init == s.hi ? s.lo : s.hi;
    }
    for (int p = 0; p < 2; p++)
        for (int a = 0; a < ACT_COUNT; a++) c.keys[p][a] = 58 + p * 11 + a;   // F1.. and on
    // One unbound key goes among the bound ones, because an empty value takes its own path through
    // the writer and reader. The shortcuts and profiles below each get an unbound entry for the
    // same reason.
    c.keys[1][ACT_AUTO] = 0;
    for (int h = 0; h < HK_COUNT; h++) {
        c.hotkey_keys[h] = 4 + h;   // A..L
        c.hotkey_pad[h] = 16 + h;   // paddles, touchpad, misc, triggers, sticks
    }
    c.hotkey_keys[HK_MENU] = 0;
    c.hotkey_pad[HK_MENU] = -1;
    strcpy(c.device[0], "03000000de280000ff11000001000000");
    strcpy(c.device[1], "030000005e0400008e02000014010000");
    for (int i = 0; i < CONFIG_PROFILES; i++) {
        // The formula gives each profile its own set, and the modulo keeps the values inside the
        // input range. With a = 9 and i = 3 the sum is 15 + 18 + 3 = 36, one past the last input,
        // which wraps to 0.
        for (int a = 0; a < ACT_COUNT; a++) c.profiles[i].bind[a] = (15 + 2 * a + i) % PAD_INPUT_COUNT;
        c.profiles[i].bind[ACT_AUTO] = -1;
        // Style 0 is the default, so the styles start at 1 to differ from it in each profile.
        c.profiles[i].style = 1 + i;
        snprintf(c.profiles[i].device, sizeof c.profiles[i].device, "guid%d", i);
    }
    c.profile_of[0] = 2;
    c.profile_of[1] = 3;
    // Loading a file ends with each player's bindings and style taken from the chosen profile. The
    // record must be in that state before it is saved or the final memcmp could not match, so
    // these calls come after the profiles and profile_of are set.
    config_profile_load(&c, 0);
    config_profile_load(&c, 1);

    // Every number differs from its default, and every text is set.
    config d;
    config_defaults(&d);
    // Text bytes are left out of the word-by-word check: a short text such as "guid0" leaves the
    // rest of its buffer as it was, and those words would equal the defaults.
    auto in_text = [](size_t off) {
        if (off >= offsetof(config, roms) && off < offsetof(config, roms) + CONFIG_ROMS_LEN) return true;
        if (off >= offsetof(config, device) && off < offsetof(config, device) + 2 * CONFIG_DEVICE_LEN) return true;
        for (int i = 0; i < CONFIG_PROFILES; i++) {
            // The device text lies inside each profile, so its offset is the start of the array,
            // plus i whole profiles, plus its place within one.
            size_t at = offsetof(config, profiles) + i * sizeof(pad_profile) + offsetof(pad_profile, device);
            if (off >= at && off < at + CONFIG_DEVICE_LEN) return true;
        }
        return false;
    };
    // A word of the record by the setting's key, or the section field it lies in.
    auto name_of = [](size_t off) -> std::string {
        // A table row's field is a byte offset into the record, which lets a failing offset be
        // turned back into the setting's key.
        for (int id = 0; id < SET_COUNT; id++)
            if (SETTINGS[id].field == off) return std::string("setting ") + SETTINGS[id].key;
        static const struct {
            const char* name;
            size_t at, size;
        } SECTIONS[] = {
            {"keyboard keys", offsetof(config, keys), sizeof(config::keys)},
            {"gamepad buttons", offsetof(config, pad), sizeof(config::pad)},
            {"shortcut keys", offsetof(config, hotkey_keys), sizeof(config::hotkey_keys)},
            {"shortcut buttons", offsetof(config, hotkey_pad), sizeof(config::hotkey_pad)},
            {"gamepad styles", offsetof(config, style), sizeof(config::style)},
            {"profiles", offsetof(config, profiles), sizeof(config::profiles)},
            {"players' profiles", offsetof(config, profile_of), sizeof(config::profile_of)},
        };
        // Fields outside the table are reported by section and word index: an offset 8 bytes into
        // the keyboard keys gives "keyboard keys word 2".
        for (const auto& s : SECTIONS)
            if (off >= s.at && off < s.at + s.size)
                return std::string(s.name) + " word " + std::to_string((off - s.at) / 4);
        return "word at offset " + std::to_string(off);
    };
    // A number added to the record but not set above stops the test here, under its name or
    // offset. The step of 4 relies on the record being made of 32-bit words outside its texts. The
    // words are copied out with memcpy so that the record is not read through a pointer of another
    // type.
    for (size_t off = 0; off < sizeof c; off += 4)
        if (!in_text(off)) {
            int32_t x, y;
            memcpy(&x, (const char*)&c + off, 4);
            memcpy(&y, (const char*)&d + off, 4);
            ASSERT_NE(x, y) << name_of(off);
        }

    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    config r;
    config_defaults(&r);
    ASSERT_EQ(config_load(&r, path.c_str()), 0);
    // Comparing raw bytes covers every field at once, including the unused ends of the texts, so
    // the reader must leave those as they were.
    EXPECT_EQ(memcmp(&r, &c, sizeof c), 0);
    EXPECT_EQ(r.scale, 7);
    EXPECT_STREQ(r.profiles[3].device, "guid3");
    // Player 2 is on profile index 3, so its active binding must come from there.
    EXPECT_EQ(r.pad[1][ACT_B], c.profiles[3].bind[ACT_B]);
}

TEST_F(ConfigFile, TheWrittenFileReadsAsItIsSpecified)
{
    config c;
    config_defaults(&c);
    // 0 is an unbound key, and it is written as an empty value, as the "up=" line below shows.
    c.keys[0][ACT_UP] = 0;
    c.keys[0][ACT_DOWN] = 600;   // no name: written empty, read back unbound
    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    std::string s = read_back();
    // Searching backwards from position 0 makes this a test of how the file begins, with the
    // comment lines and the first settings in their exact order.
    EXPECT_EQ(s.rfind("; Korvan 4 (native port): settings. Rewritten on exit.\n\n[video]\n; scale: initial "
                      "window size (x 224 lines)\nscale=3\nfullscreen=0\n",
                      0),
              0u);
    // The newlines around each piece make it match whole lines only, and a piece with several
    // lines also fixes their order and the blank lines between them.
    for (const char* line : {"\naspect=4:3\n", "\nfilter=sharp\nscanlines=0\n\n", "\ncrt=off\n",
                             "\n[audio]\nvolume=100\n\n[game]\n", "\nroms=\n", "\nautofire1=button\n",
                             "\nautofire_per_second=10\n", "\nlanguage=en\n\n[keyboard1]\nup=\ndown=\nleft=Left\n",
                             "\n[gamepad1]\n", "\nprofile=1\n", "\nprofile=2\n", "\n[gamepad_profile4]\n",
                             "\nstyle=auto\ndevice=\nup=dpup\n", "\nauto=rightshoulder\n",
                             "[shortcuts]\nmenu=Escape\n", "\n[shortcuts_gamepad]\nmenu=guide\n",
                             "\nfast_forward=righttrigger\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line;
    // "developer_menu=" and its newline are 16 characters. This is the last gamepad shortcut,
    // unbound by default, so the file ends with its empty value.
    EXPECT_EQ(s.substr(s.size() - 16), "developer_menu=\n");
    EXPECT_EQ(s.find('\r'), std::string::npos);

    config r;
    config_defaults(&r);
    ASSERT_EQ(config_load(&r, path.c_str()), 0);
    EXPECT_EQ(r.keys[0][ACT_DOWN], 0);
}

TEST_F(ConfigFile, AFailedSaveKeepsTheOldFile)
{
    config c;
    config_defaults(&c);
    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    std::string before = read_back();
    // The change makes the new text differ from the old one; without it, an overwritten file would
    // look the same as a kept one.
    c.scale = 9;
#ifndef _WIN32
    // No file can be opened at all: the temporary file is never made.
    // Windows has no such limit: there only the missing folder below.
    pid_t pid = fork();
    // The limit is lowered in a child process because it holds for the whole process, and the test
    // runner still has to open files afterwards.
    if (pid == 0) {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_NOFILE, &none);
        // _exit ends the child at once, without running exit handlers or flushing output buffers
        // copied from the parent. The result travels back as the exit status: 0 if the save
        // reported failure as it should.
        _exit(config_save(&c, path.c_str()) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a child
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_back(), before);
#endif
    EXPECT_EQ(config_save(&c, (dir + "/no/such/folder.ini").c_str()), -1);
}

TEST(ConfigReaderHelpers, KeysWordsAndPlayerSections)
{
    EXPECT_TRUE(is_key("scale", "scale", "escala"));
    EXPECT_TRUE(is_key("escala", "scale", "escala"));
    EXPECT_FALSE(is_key("Scale", "scale", "escala"));
    // A key without an older name passes nullptr, and a longer word that merely begins with the
    // key does not match.
    EXPECT_FALSE(is_key("vsync2", "vsync", nullptr));

    // The two tables run in parallel, so "suave" at index 1 gives the same value as "smooth". A
    // nullptr entry in OLD means that the value has no older word.
    static const char* const NAMES[3] = {"sharp", "smooth", "pixel"};
    static const char* const OLD[3] = {nullptr, "suave", "pixeles"};
    struct {
        const char* text;
        int want;
    } words[] = {{"SMOOTH", 1}, {"Suave", 1}, {"pixeles", 2}, {"", -1}, {"nitido", -1}, {"sharpest", -1}};
    for (const auto& w : words) EXPECT_EQ(lookup(NAMES, OLD, 3, w.text, -1), w.want) << w.text;
    // With no table of older words "suave" is unknown, and the last argument comes back as the
    // result, here 7.
    EXPECT_EQ(lookup(NAMES, nullptr, 3, "suave", 7), 7);

    struct {
        const char* section;
        int want;
    } sections[] = {{"keyboard1", 0}, {"keyboard2", 1}, {"keyboard3", -1}, {"keyboard", -1},
                    {"keyboard12", -1}, {"Keyboard1", -1}, {"teclado1", -1}};
    // A match needs the exact prefix followed by a single 1 or 2 and nothing more. The result is
    // the zero-based player index, and -1 stands for any other section.
    for (const auto& s : sections) EXPECT_EQ(player_section(s.section, "keyboard"), s.want) << s.section;
}

TEST(PadInputNames, NamesAndTheirInputs)
{
    struct {
        pad_input in;
        const char* name;
    } named[] = {{0, "a"}, {5, "guide"}, {11, "dpup"}, {26, "lefttrigger"}, {27, "righttrigger"},
                 {28, "leftstick_up"}, {35, "rightstick_right"}};
    for (const auto& k : named) {
        EXPECT_STREQ(pad_input_name(k.in), k.name) << k.in;
        EXPECT_EQ(pad_input_from_name(k.name), k.in) << k.name;
    }
    // Going from number to name and back must return the same number, which also rules out two
    // inputs sharing a name. The ASSERT stops at a missing name before the line below streams it
    // into a message.
    for (pad_input in = 0; in < PAD_INPUT_COUNT; in++) {
        ASSERT_NE(pad_input_name(in), nullptr) << in;
        EXPECT_EQ(pad_input_from_name(pad_input_name(in)), in) << pad_input_name(in);
    }
    // These are the numbers just outside the valid range on either side; -1 is also the value of
    // an unbound input, so it has no name.
    EXPECT_EQ(pad_input_name(-1), nullptr);
    EXPECT_EQ(pad_input_name(36), nullptr);
    EXPECT_EQ(pad_input_from_name("LEFTSTICK_UP"), 28);
    EXPECT_EQ(pad_input_from_name(""), -1);
    EXPECT_EQ(pad_input_from_name(nullptr), -1);
    EXPECT_EQ(pad_input_from_name("leftx"), -1) << "a stick axis is no input";
    EXPECT_EQ(pad_input_from_name("nonsense"), -1);
}

// A settings file that the SDL2 edition's own writer made, its keys bound to
// media keys (golden/sdl2_media_keys.ini), read by this edition: a key SDL3
// renamed keeps its binding, one SDL3 has no scancode for is unbound, and
// the file is written again with SDL3's names.
TEST(SettingsFileOfSdl2, MediaKeysKeepTheirBindings)
{
    struct key_case {
        const char* section;
        const char* key;
        int (*get)(const config&);
        const char* sdl2_name;   // as the fixture holds it
        int want;                // SDL3's scancode, 0 for unbound
        const char* written;
    } cases[] = {
        {"keyboard1", "up", F(keys[0][ACT_UP]), "AudioNext", SDL_SCANCODE_MEDIA_NEXT_TRACK, "MediaTrackNext"},
        {"keyboard1", "down", F(keys[0][ACT_DOWN]), "AudioPrev", SDL_SCANCODE_MEDIA_PREVIOUS_TRACK,
         "MediaTrackPrevious"},
        {"keyboard1", "left", F(keys[0][ACT_LEFT]), "AudioStop", SDL_SCANCODE_MEDIA_STOP, "MediaStop"},
        {"keyboard1", "right", F(keys[0][ACT_RIGHT]), "AudioPlay", SDL_SCANCODE_MEDIA_PLAY_PAUSE, "MediaPlayPause"},
        {"keyboard1", "a", F(keys[0][ACT_A]), "AudioMute", SDL_SCANCODE_MUTE, "Mute"},
        {"keyboard1", "b", F(keys[0][ACT_B]), "AudioRewind", SDL_SCANCODE_MEDIA_REWIND, "MediaRewind"},
        {"keyboard1", "c", F(keys[0][ACT_C]), "AudioFastForward", SDL_SCANCODE_MEDIA_FAST_FORWARD,
         "MediaFastForward"},
        {"keyboard1", "d", F(keys[0][ACT_D]), "MediaSelect", SDL_SCANCODE_MEDIA_SELECT, "MediaSelect"},
        {"keyboard1", "start", F(keys[0][ACT_START]), "WWW", 0, ""},
        {"keyboard1", "coin", F(keys[0][ACT_COIN]), "Mail", 0, ""},
        {"keyboard1", "auto", F(keys[0][ACT_AUTO]), "Calculator", 0, ""},
        {"keyboard2", "up", F(keys[1][ACT_UP]), "Computer", 0, ""},
        {"keyboard2", "down", F(keys[1][ACT_DOWN]), "BrightnessDown", 0, ""},
        {"keyboard2", "left", F(keys[1][ACT_LEFT]), "BrightnessUp", 0, ""},
        {"keyboard2", "right", F(keys[1][ACT_RIGHT]), "DisplaySwitch", 0, ""},
        {"keyboard2", "a", F(keys[1][ACT_A]), "KBDIllumToggle", 0, ""},
        {"keyboard2", "b", F(keys[1][ACT_B]), "KBDIllumDown", 0, ""},
        {"keyboard2", "c", F(keys[1][ACT_C]), "KBDIllumUp", 0, ""},
        {"keyboard2", "d", F(keys[1][ACT_D]), "Eject", SDL_SCANCODE_MEDIA_EJECT, "Eject"},
        {"keyboard2", "start", F(keys[1][ACT_START]), "2", SDL_SCANCODE_2, "2"},
        {"shortcuts", "menu", F(hotkey_keys[HK_MENU]), "Escape", SDL_SCANCODE_ESCAPE, "Escape"},
        {"shortcuts", "fast_forward", F(hotkey_keys[HK_FAST_FORWARD]), "App1", 0, ""},
        {"shortcuts", "screenshot", F(hotkey_keys[HK_SCREENSHOT]), "App2", 0, ""},
    };
    // KP_GOLDEN_DIR is a string literal that the compiler joins to the file name, so it must be
    // defined as a quoted path.
    const std::string fixture = KP_GOLDEN_DIR "/sdl2_media_keys.ini";
    const std::string old_text = read_file(fixture);
    config c;
    config_defaults(&c);
    ASSERT_EQ(config_load(&c, fixture.c_str()), 0);
    // The result is saved to a scratch path, which keeps the fixture as it was for later runs.
    std::string path = scratch_path("sdl3_media_keys.ini"), v;
    ASSERT_EQ(config_save(&c, path.c_str()), 0);
    const std::string new_text = read_file(path);
    // Each row is followed through three stages: the name in the old file, the scancode after
    // loading and the name in the new file. AudioNext, for example, becomes the next-track
    // scancode and is written as MediaTrackNext.
    for (const key_case& k : cases) {
        SCOPED_TRACE(std::string("[") + k.section + "] " + k.key + "=" + k.sdl2_name);
        // This checks the table against the fixture before the reader is judged, so a row that no
        // longer matches the file is reported as such.
        ASSERT_STREQ(value_in(old_text, k.section, k.key, &v), k.sdl2_name) << "the fixture";
        EXPECT_EQ(k.get(c), k.want) << "read";
        // An unbound key expects "" and not nullptr: its line must still be in the new file, with
        // nothing after the '='.
        EXPECT_STREQ(value_in(new_text, k.section, k.key, &v), k.written) << "written";
    }
}
