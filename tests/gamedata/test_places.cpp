// The install search with a fake operating system: files, registry, drives
// and environment all in memory.
#include <gtest/gtest.h>
#include <ctype.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gamedata/places.h"
#include "gamedata/places_os.h"
#include "tests/support/streams.h"
#include "tests/support/test_env.h"

namespace {

std::set<std::string> files;                  // every existing path
std::map<std::string, std::string> texts;     // text files
std::map<std::string, std::string> env;
std::map<std::string, std::string> registry;  // "hive|key|value" -> data
uint32_t drive_mask;
std::map<char, uint32_t> drive_types;

// Windows compares file names without regard to case, takes "/" for a
// backslash and a run of separators for one, and ignores one at the end.
std::string win_name(const std::string& path)
{
    std::string out;
    for (char c : path) {
        c = c == '/' ? '\\' : (char)tolower((unsigned char)c);
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

int fake_exists(const char* p)
{
    for (const std::string& f : files)
        if (win_name(f) == win_name(p)) return 1;
    return 0;
}

int fake_list(const char* path, void (*fn)(void*, const char*), void* ctx)
{
    std::string prefix = win_name(path) + "\\";
    std::set<std::string> names;
    for (const std::string& f : files) {
        std::string name = win_name(f);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // The tests write files with single backslashes: the entry's own
        // spelling starts at the same place in f.
        size_t at = prefix.size();
        names.insert(f.substr(at, f.find('\\', at) - at));
    }
    if (names.empty() && !fake_exists(path)) return -1;
    for (const std::string& n : names) fn(ctx, n.c_str());
    return 0;
}

FILE* fake_open(const char* path)
{
    for (auto& [name, text] : texts)
        if (win_name(name) == win_name(path)) return text_reader(text);
    return nullptr;
}

const char* fake_env(const char* name)
{
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

int fake_reg(int hive, const char* key, const char* value, char* out, int32_t size)
{
    auto it = registry.find(std::to_string(hive) + "|" + key + "|" + value);
    if (it == registry.end()) return -1;
    snprintf(out, size, "%s", it->second.c_str());
    return 0;
}

int fake_subkey(int hive, const char* key, uint32_t index, char* out, int32_t size)
{
    std::string prefix = std::to_string(hive) + "|" + key + "\\";
    std::set<std::string> subs;
    for (auto& [k, v] : registry)
        if (k.compare(0, prefix.size(), prefix) == 0) subs.insert(k.substr(prefix.size(), k.find('|', prefix.size()) - prefix.size()));
    if (index >= subs.size()) return -1;
    snprintf(out, size, "%s", std::next(subs.begin(), index)->c_str());
    return 0;
}

uint32_t fake_drives() { return drive_mask; }
uint32_t fake_drive_type(const char* root) { return drive_types[root[0]]; }

const places_os FAKE = {'\\', fake_exists, fake_list, fake_open, fake_env,
                        fake_reg, fake_subkey, fake_drives, fake_drive_type};

// An install folder holding the PC release's program file.
void install(const std::string& dir) { files.insert(dir + "\\Data\\rom\\p1.bin"); }

const char* const GAMES = "SOFTWARE\\WOW6432Node\\Synthetic Store\\Games";

class Places : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.clear();
        texts.clear();
        env.clear();
        registry.clear();
        drive_mask = 0;
        drive_types.clear();
        places_os_use(&FAKE);
    }
    void TearDown() override { places_os_use(nullptr); }
    std::vector<std::string> run(int32_t max = PLACES_MAX)
    {
        char out[PLACES_MAX][PLACE_PATH_SIZE];
        int32_t n = game_places("C:\\kp\\", out, max);
        return std::vector<std::string>(out, out + n);
    }
};

TEST_F(Places, FoldersNextToTheProgram)
{
    files.insert("C:\\kp\\game");
    files.insert("C:\\kp\\roms");
    EXPECT_EQ(run(), (std::vector<std::string>{"C:\\kp\\game", "C:\\kp\\roms"}));
    EXPECT_EQ(run(1), (std::vector<std::string>{"C:\\kp\\game"}));
    EXPECT_TRUE(run(0).empty());
}

TEST_F(Places, StoreRecordsSteamAndDrivesInOrderWithoutDuplicates)
{
    install("D:\\Store\\Korvan 4");
    install("D:\\Store\\Other");
    install("E:\\SteamLib\\steamapps\\common\\Korvan 4");
    install("C:\\Steam\\steamapps\\common\\Korvan4");
    files.insert("C:\\Steam\\steamapps\\common\\.hidden\\Data\\rom\\p1.bin");
    install("C:\\GOG Games\\Korvan 4");
    install("F:\\Games\\Korvan 4");
    install("G:\\Korvan 4");
    // The store's own record by product id, and a record found by its name.
    registry[std::string("0|") + GAMES + "\\5820461937|path"] = "D:\\Store\\Korvan 4";
    registry[std::string("0|") + GAMES + "\\111|gameName"] = "Korvan 4 Deluxe";
    registry[std::string("0|") + GAMES + "\\111|path"] = "d:\\store\\KORVAN 4";  // the same place
    registry[std::string("0|") + GAMES + "\\222|gameName"] = "Something else";
    registry[std::string("0|") + GAMES + "\\222|path"] = "D:\\Store\\Other";
    registry[std::string("0|") + GAMES + "\\333|gameName"] = "korvan 4";  // case matters
    registry[std::string("0|") + GAMES + "\\333|path"] = "D:\\Store\\Other";
    registry["1|Software\\Valve\\Steam|SteamPath"] = "C:\\Steam";
    texts["C:\\Steam\\steamapps\\libraryfolders.vdf"] =
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"E:\\\\SteamLib\"\n\t}\n"
        "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\GOG Games\"\n\t}\n}\n";
    drive_mask = (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    drive_types = {{'C', DRIVE_KIND_FIXED}, {'F', DRIVE_KIND_REMOVABLE}, {'G', 5 /* CD-ROM */}, {'H', 4 /* network */}};
    install("H:\\Korvan 4");
    EXPECT_EQ(run(), (std::vector<std::string>{
                         "D:\\Store\\Korvan 4",
                         "C:\\Steam\\steamapps\\common\\Korvan4",
                         "E:\\SteamLib\\steamapps\\common\\Korvan 4",
                         "C:\\GOG Games\\Korvan 4",
                         "F:\\Games\\Korvan 4",
                     }));
}

TEST_F(Places, SteamRootFromTheEnvironmentReplacesTheRegistry)
{
    install("C:\\Steam\\steamapps\\common\\A");
    install("X:\\Mine\\steamapps\\common\\B");
    registry["1|Software\\Valve\\Steam|SteamPath"] = "C:\\Steam";
    env["QM_STEAM_ROOT"] = "X:\\Mine";
    EXPECT_EQ(run(), (std::vector<std::string>{"X:\\Mine\\steamapps\\common\\B"}));
}

TEST_F(Places, StoreFolderWithoutTheProgramIsNotListed)
{
    files.insert("D:\\Empty\\Data\\rom\\c1.bin");
    registry[std::string("0|") + GAMES + "\\5820461937|path"] = "D:\\Empty";
    EXPECT_TRUE(run().empty());
}

TEST_F(Places, AtMostMaxPlaces)
{
    for (int i = 0; i < 20; i++) install("C:\\Steam\\steamapps\\common\\g" + std::to_string(100 + i));
    env["QM_STEAM_ROOT"] = "C:\\Steam";
    std::vector<std::string> got = run();
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[15], "C:\\Steam\\steamapps\\common\\g115");
}

// Steam's registry value spells its root in lower case with forward slashes;
// its library file names the same root as Windows shows it, and another
// library with a separator at the end, whose install a store record names
// in a third spelling.
TEST_F(Places, SteamRootSpelledTwoWaysIsListedOnce)
{
    install("C:\\Program Files (x86)\\Steam\\steamapps\\common\\Korvan 4");
    install("D:\\SteamLibrary\\steamapps\\common\\Korvan 4");
    registry["1|Software\\Valve\\Steam|SteamPath"] = "c:/program files (x86)/steam";
    texts["C:\\Program Files (x86)\\Steam\\steamapps\\libraryfolders.vdf"] =
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n\t}\n"
        "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\\\\\"\n\t}\n}\n";
    registry[std::string("0|") + GAMES + "\\5820461937|path"] = "d:/steamlibrary/steamapps/common/korvan 4/";
    EXPECT_EQ(run(), (std::vector<std::string>{
                         "d:/steamlibrary/steamapps/common/korvan 4/",
                         "c:/program files (x86)/steam\\steamapps\\common\\Korvan 4",
                     }));
}

// Two store records by name, each naming a folder: one place or two.
TEST_F(Places, SpellingsOfOneFolder)
{
    struct row {
        const char* what;
        const char* first;
        const char* second;
        size_t places;
    };
    static const row ROWS[] = {
        {"case", "D:\\Store\\Korvan 4", "d:\\STORE\\korvan 4", 1},
        {"forward slashes", "D:/Store/Korvan 4", "D:\\Store\\Korvan 4", 1},
        {"mixed separators", "D:\\Store/Korvan 4", "d:/store\\korvan 4", 1},
        {"doubled separator", "D:\\\\Store\\Korvan 4", "D:\\Store\\Korvan 4", 1},
        {"separator at the end", "D:\\Store\\Korvan 4\\", "D:\\Store\\Korvan 4", 1},
        {"slash at the end", "D:\\Store\\Korvan 4", "D:/Store/Korvan 4/", 1},
        {"other folder", "D:\\Store\\Korvan 4", "D:\\Store\\Korvan 44", 2},
        {"other drive", "D:\\Store\\Korvan 4", "E:\\Store\\Korvan 4", 2},
        {"separator is not a letter", "D:\\Store\\Korvan 4", "D:\\Store\\Korvan_4", 2},
    };
    for (const row& r : ROWS) {
        SetUp();
        for (const char* dir : {r.first, r.second}) {
            std::string clean = win_name(dir);
            files.insert(clean + "\\data\\rom\\p1.bin");
        }
        registry[std::string("0|") + GAMES + "\\1|gameName"] = "Korvan 4";
        registry[std::string("0|") + GAMES + "\\1|path"] = r.first;
        registry[std::string("0|") + GAMES + "\\2|gameName"] = "Korvan 4";
        registry[std::string("0|") + GAMES + "\\2|path"] = r.second;
        std::vector<std::string> want = {r.first, r.second};
        want.resize(r.places);
        EXPECT_EQ(run(), want) << r.what;
    }
}

// Elsewhere than Windows the system's own layer has no registry or drives.
// On Windows the machine's own would find its Steam and store installs:
// there the case reads the system's files and environment, and a registry
// and drives of its own, which hold nothing.
TEST_F(Places, OnThisSystemTheRegistryAndDrivesFindNothing)
{
#ifdef _WIN32
    places_os own = PLACES_SYSTEM;
    own.reg_string = fake_reg;
    own.reg_subkey = fake_subkey;
    own.drives = fake_drives;
    own.drive_type = fake_drive_type;
    places_os_use(&own);
#else
    places_os_use(nullptr);
#endif
    char out[PLACES_MAX][PLACE_PATH_SIZE];
    env_unset("QM_STEAM_ROOT");
    EXPECT_EQ(game_places("/nonexistent/", out, PLACES_MAX), 0);
}

}  // namespace
