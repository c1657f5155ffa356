// The settings table against golden data written once from the table as it
// first stood: the default file, an older file rewritten, and the digests of
// records with every field at random and of files of random lines read. A
// setting added later is left out of the comparison (its own test covers
// it): the golden files name the keys they know, records draw each setting's
// value from a generator of that key's own, and the files written lose the
// lines of the new rows before they are compared.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "services/config_file.h"
#include "services/config_table.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"

namespace {

const std::string GOLDEN = KP_GOLDEN_DIR;

std::string saved(const config& c, const char* name)
{
    std::string path = scratch_path(name);
    EXPECT_EQ(config_save(&c, path.c_str()), 0);
    return read_file(path);
}

// The keys of the golden default file's plain settings.
const std::set<std::string>& known_keys(void)
{
    static std::set<std::string> keys;
    if (!keys.empty()) return keys;
    std::string text = read_file(GOLDEN + "/default.ini");
    for (int id = 0; id < SET_COUNT; id++) {
        std::string line = std::string("\n") + SETTINGS[id].key + "=";
        if (golden_writing() || text.find(line) != std::string::npos) keys.insert(SETTINGS[id].key);
    }
    return keys;
}

bool known(int id) { return known_keys().count(SETTINGS[id].key) != 0; }

// A written file without the lines of the rows the golden data does not know.
std::string without_new_rows(std::string text, const config& c)
{
    for (int id = 0; id < SET_COUNT; id++) {
        if (known(id)) continue;
        const setting_row& r = SETTINGS[id];
        std::string one = saved(c, "one.ini");
        size_t at = one.find(std::string("\n") + r.key + "=");
        if (at == std::string::npos) continue;
        size_t end = one.find('\n', at + 1) + 1;
        if (r.after) end += strlen(r.after);
        size_t begin = at + 1;
        if (r.comment) begin -= strlen(r.comment);
        std::string chunk = one.substr(begin, end - begin);
        size_t in = text.find(chunk);
        if (in != std::string::npos) text.erase(in, chunk.size());
    }
    return text;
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
    const uint32_t seed = (uint32_t)rng();
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        std::mt19937 own(seed ^ (uint32_t)golden_hash(r.key));
        if (r.kind == SETTING_TEXT)
            random_text(own, (char*)setting_field(&c, id), (size_t)r.hi);
        else
            *setting_field(&c, id) = std::uniform_int_distribution<int>(r.lo - 3, r.hi + 3)(own);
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

// A record as text: the known settings by key, then the sections' fields.
std::string record_text(const config& c)
{
    std::string t;
    for (int id = 0; id < SET_COUNT; id++) {
        if (!known(id)) continue;
        t += SETTINGS[id].key;
        t += '=';
        if (SETTINGS[id].kind == SETTING_TEXT)
            t.append((const char*)setting_field(&c, id), (size_t)SETTINGS[id].hi);
        else
            t += std::to_string(*setting_field(&c, id));
        t += '\n';
    }
    auto ints = [&](const int32_t* v, size_t n) {
        for (size_t i = 0; i < n; i++) t += std::to_string(v[i]) + ",";
        t += '\n';
    };
    ints(&c.keys[0][0], 2 * ACT_COUNT);
    ints(&c.pad[0][0], 2 * ACT_COUNT);
    ints(c.hotkey_keys, HK_COUNT);
    ints(c.hotkey_pad, HK_COUNT);
    t.append(&c.device[0][0], sizeof c.device);
    ints(c.style, 2);
    for (const pad_profile& pr : c.profiles) {
        ints(pr.bind, ACT_COUNT);
        ints(&pr.style, 1);
        t.append(pr.device, sizeof pr.device);
    }
    ints(c.profile_of, 2);
    return t;
}

// The golden file NAME: compared with, or written when writing.
void expect_golden(const std::string& name, const std::string& got)
{
    if (golden_writing()) {
        write_file(GOLDEN + "/" + name, got);
        return;
    }
    EXPECT_EQ(got, read_file(GOLDEN + "/" + name)) << name;
}

// Digests by setting: "key digest" lines, each over every case's text of
// that setting, and one line for the rest, so that a difference names its key.
struct digests {
    std::map<std::string, uint64_t> by_key;
    void add(const std::string& key, const std::string& text)
    {
        auto it = by_key.try_emplace(key, golden_hash("")).first;
        it->second = golden_hash(text + "\n", it->second);
    }
    void expect(const std::string& name)
    {
        if (golden_writing()) {
            std::string text;
            for (const auto& [key, h] : by_key) text += key + " " + golden_hex(h) + "\n";
            write_file(GOLDEN + "/" + name, text);
            return;
        }
        std::map<std::string, std::string> want = golden_lines(read_file(GOLDEN + "/" + name));
        for (const auto& [key, h] : by_key) EXPECT_EQ(golden_hex(h), want[key]) << "setting " << key << " in " << name;
        for (const auto& [key, h] : want)
            EXPECT_TRUE(by_key.count(key)) << "setting " << key << " of " << name << " has no row";
    }
};

// The line a setting's key writes in a file ("key=value"), "" for none.
std::string key_line(const std::string& text, const char* key)
{
    size_t at = text.find(std::string("\n") + key + "=");
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(SettingsTable, TheDefaultsAreWrittenAsBefore)
{
    config c;
    config_defaults(&c);
    std::string got = without_new_rows(saved(c, "new.ini"), c);
    ASSERT_FALSE(got.empty());
    expect_golden("default.ini", got);
}

// A file of the older names and words, and values out of range, rewritten.
TEST(SettingsTable, AnOlderFileIsRewrittenAsBefore)
{
    config c;
    config_defaults(&c);
    ASSERT_EQ(config_load(&c, (GOLDEN + "/older.ini").c_str()), 0);
    expect_golden("older_rewritten.ini", without_new_rows(saved(c, "new.ini"), c));
}

TEST(SettingsTable, RandomRecordsAreWrittenAsBefore)
{
    std::mt19937 rng(2814);
    digests d;
    for (int i = 0; i < 300; i++) {
        config c = random_record(rng);
        std::string text = without_new_rows(saved(c, "new.ini"), c);
        for (int id = 0; id < SET_COUNT; id++)
            if (known(id)) d.add(SETTINGS[id].key, key_line(text, SETTINGS[id].key));
        d.add("(file)", text);
        // What the table writes, the table reads back: writing it again gives the same bytes.
        config back;
        config_defaults(&back);
        ASSERT_EQ(config_load(&back, scratch_path("new.ini").c_str()), 0);
        std::string again = saved(back, "again.ini");
        config twice;
        config_defaults(&twice);
        ASSERT_EQ(config_load(&twice, scratch_path("again.ini").c_str()), 0);
        ASSERT_EQ(saved(twice, "twice.ini"), again) << "record " << i;
    }
    d.expect("records_written.txt");
}

// A line of a file: a known key of the table (by its name, its older name
// or in capitals) or of the player sections, with a value that may be a
// number, a word of any list, an older word or junk; now and then a section line.
std::string random_line(std::mt19937& rng, const std::vector<int>& rows)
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
    const setting_row& r = SETTINGS[rows[(size_t)pick((int)rows.size())]];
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
    std::vector<int> rows;
    for (int id = 0; id < SET_COUNT; id++)
        if (known(id)) rows.push_back(id);
    std::mt19937 rng(2815);
    std::string path = scratch_path("read.ini");
    digests d;
    for (int i = 0; i < 400; i++) {
        std::string text;
        int lines = (int)(rng() % 40);
        for (int k = 0; k < lines; k++) text += random_line(rng, rows) + "\n";
        write_file(path, text);
        config got;
        if (i % 2)
            got = random_record(rng);
        else
            config_defaults(&got);
        ASSERT_EQ(config_load(&got, path.c_str()), 0);
        for (int id = 0; id < SET_COUNT; id++)
            if (known(id)) d.add(SETTINGS[id].key, key_line("\n" + record_text(got), SETTINGS[id].key));
        d.add("(record)", record_text(got));
    }
    d.expect("files_read.txt");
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
