// The settings table against the reader and writer it replaced: the same
// bytes for the defaults and for records with every field at random, in and
// out of range; the same record from files of random lines.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>

#include "host/config_file.h"
#include "host/config_table.h"
#include "reference_config_file.h"
#include "tests/support/files.h"

namespace {

std::string saved(int (*save)(const config*, const char*), const config& c, const char* name)
{
    std::string path = scratch_path(name);
    EXPECT_EQ(save(&c, path.c_str()), 0);
    return read_file(path);
}

// A text of up to n characters from a small alphabet that holds blanks,
// line breaks and the characters a line gives meaning to.
void random_text(std::mt19937& rng, char* dst, size_t cap)
{
    static const char ABC[] = "ab Z/.=;#[]\t\r\n-_0";
    size_t n = std::uniform_int_distribution<size_t>(0, cap)(rng);
    for (size_t i = 0; i < n; i++) dst[i] = ABC[rng() % (sizeof ABC - 1)];
    if (n < cap) dst[n] = 0;   // n == cap leaves a field without its terminator
}

config random_record(std::mt19937& rng)
{
    config c;
    config_defaults(&c);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        if (r.kind == SETTING_TEXT)
            random_text(rng, (char*)setting_field(&c, id), (size_t)r.hi);
        else
            *setting_field(&c, id) = any(r.lo - 3, r.hi + 3);
    }
    for (int p = 0; p < 2; p++) {
        for (int a = 0; a < ACT_COUNT; a++) {
            c.keys[p][a] = any(-2, 600);
            c.pad[p][a] = any(-3, 40);
        }
        random_text(rng, c.device[p], sizeof c.device[p]);
        c.style[p] = any(-1, 6);
        c.profile_of[p] = any(0, CONFIG_PROFILES - 1);
    }
    for (pad_profile& pr : c.profiles) {
        for (int32_t& b : pr.bind) b = any(-3, 40);
        pr.style = any(-1, 6);
        random_text(rng, pr.device, sizeof pr.device);
    }
    for (int h = 0; h < HK_COUNT; h++) {
        c.hotkey_keys[h] = any(-2, 600);
        c.hotkey_pad[h] = any(-3, 40);
    }
    return c;
}

TEST(SettingsTable, TheDefaultsAreWrittenAsBefore)
{
    config c;
    config_defaults(&c);
    std::string want = saved(ref::ref_config_save, c, "ref.ini");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(saved(config_save, c, "new.ini"), want);
}

TEST(SettingsTable, RandomRecordsAreWrittenAsBefore)
{
    std::mt19937 rng(2814);
    for (int i = 0; i < 300; i++) {
        config c = random_record(rng);
        std::string want = saved(ref::ref_config_save, c, "ref.ini");
        ASSERT_EQ(saved(config_save, c, "new.ini"), want) << "record " << i;
        // What the table writes, the table reads back: writing it again gives the same bytes.
        config back;
        config_defaults(&back);
        ASSERT_EQ(config_load(&back, scratch_path("new.ini").c_str()), 0);
        std::string again = saved(config_save, back, "again.ini");
        config twice;
        config_defaults(&twice);
        ASSERT_EQ(config_load(&twice, scratch_path("again.ini").c_str()), 0);
        ASSERT_EQ(saved(config_save, twice, "twice.ini"), again) << "record " << i;
    }
}

// A line of a file: a key of the table (by its name, its older name or in
// capitals) or of the player sections, with a value that may be a number, a
// word of any list, an older word or junk; now and then a section line.
std::string random_line(std::mt19937& rng)
{
    static const char* const SECTIONS[] = {"video", "audio", "game", "juego", "Video", "keyboard1",
                                           "teclado2", "gamepad1", "mando2", "gamepad_profile3",
                                           "shortcuts", "shortcuts_gamepad", "nothing"};
    static const char* const VALUES[] = {"", "0", "1", "-1", "2", "3x", "16", "40", "100", "-5", "+7",
                                         "x", "on", "4:3", "SQUARE", "pixeles", "Nitido", "suave", "tv",
                                         "soft", "button", "boton", "Disparo", "no", "fire", "7.5", "5",
                                         "10", "es", "EN", "xbox", "Left", "a", "dpup", "lefttrigger",
                                         "  spaced value  ", "/roms/k4.zip"};
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    if (pick(8) == 0) return std::string("[") + SECTIONS[pick(13)] + "]";
    const setting_row& r = SETTINGS[pick(SET_COUNT)];
    std::string key;
    switch (pick(5)) {
    case 0: key = r.key_old ? r.key_old : r.key; break;
    case 1: key = r.key; key[0] = (char)(key[0] - 32); break;
    case 2: key = ACTION_KEY[pick(ACT_COUNT)]; break;
    case 3: key = HOTKEY_KEY[pick(HK_COUNT)]; break;
    default: key = r.key; break;
    }
    return key + (pick(2) ? " = " : "=") + VALUES[pick(37)];
}

TEST(SettingsTable, RandomFilesAreReadAsBefore)
{
    std::mt19937 rng(2815);
    std::string path = scratch_path("read.ini");
    for (int i = 0; i < 400; i++) {
        std::string text;
        int lines = (int)(rng() % 40);
        for (int k = 0; k < lines; k++) text += random_line(rng) + "\n";
        write_file(path, text);
        config want, got;
        if (i % 2)
            want = random_record(rng);
        else
            config_defaults(&want);
        got = want;
        ASSERT_EQ(ref::ref_config_load(&want, path.c_str()), 0);
        ASSERT_EQ(config_load(&got, path.c_str()), 0);
        ASSERT_EQ(memcmp(&want, &got, sizeof want), 0) << "file " << i << ":\n" << text;
    }
}

TEST(SettingsTable, EveryRowHasItsDefaultWithinItsBounds)
{
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        SCOPED_TRACE(r.key);
        ASSERT_NE(r.section, nullptr);
        if (r.kind != SETTING_TEXT) {
            EXPECT_GE(r.init, r.lo);
            EXPECT_LE(r.init, r.hi);
        }
        if (r.kind == SETTING_WORDS) {
            EXPECT_NE(r.words, nullptr);
            EXPECT_EQ(r.lo, 0);
        }
    }
}

}  // namespace
