// The install search on Windows itself (run under Wine by places_wine.sh):
// the system's registry, drives and folders, no fake. The driver maps the
// drives K: (fixed), L: (removable), M: (CD-ROM) and N: (network) to
// folders it fills with installs of the synthetic copy; this program writes
// the registry values as the store and Steam do, runs the search and reads
// what it lists. Names outside ASCII go through every system call.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gamedata/places.h"

namespace {

std::wstring wide(const std::string& s)
{
    wchar_t w[2048];
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w, 2048), 0) << s;
    return w;
}

// The store's installer is a 32-bit program: its records land in the
// 32-bit view (SOFTWARE\WOW6432Node to a 64-bit program).
const wchar_t* const STORE_GAMES = L"SOFTWARE\\Synthetic Store\\Games";
const wchar_t* const STEAM = L"Software\\Valve\\Steam";

void set_value(HKEY hive, REGSAM view, const std::wstring& key, const wchar_t* name, const std::string& data)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(hive, key.c_str(), 0, NULL, 0, KEY_WRITE | view, NULL, &k, NULL), ERROR_SUCCESS);
    std::wstring w = wide(data);
    EXPECT_EQ(RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)w.c_str(), (DWORD)((w.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

void store_record(REGSAM view, const char* id, const char* game_name, const std::string& path)
{
    std::wstring key = std::wstring(STORE_GAMES) + L"\\" + wide(id);
    set_value(HKEY_LOCAL_MACHINE, view, key, L"gameName", game_name);
    set_value(HKEY_LOCAL_MACHINE, view, key, L"path", path);
}

void clear_registry()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, STEAM);
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY k;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &k) == ERROR_SUCCESS) {
            RegDeleteTreeW(k, L"Synthetic Store");
            RegCloseKey(k);
        }
    }
}

std::vector<std::string> search()
{
    char out[PLACES_MAX][PLACE_PATH_SIZE];
    int32_t n = game_places("Z:\\nonexistent\\", out, PLACES_MAX);
    return std::vector<std::string>(out, out + n);
}

// What the drives alone give: C: and Z: (the prefix's own) hold none.
const std::vector<std::string> DRIVE_PLACES = {"K:\\Games\\Korvan 4", "L:\\GOG Games\\Korvan 4"};

class PlacesWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver's drives, or nothing here means anything.
        ASSERT_EQ(GetDriveTypeW(L"K:\\"), (UINT)DRIVE_FIXED) << "run through tests/gamedata/places_wine.sh";
        ASSERT_EQ(GetDriveTypeW(L"L:\\"), (UINT)DRIVE_REMOVABLE);
        ASSERT_EQ(GetDriveTypeW(L"M:\\"), (UINT)DRIVE_CDROM);
        ASSERT_EQ(GetDriveTypeW(L"N:\\"), (UINT)DRIVE_REMOTE);
        _wputenv(L"QM_STEAM_ROOT=");
        clear_registry();
    }
    void TearDown() override { clear_registry(); }

    // The store's record by the game's id (under a name the title is not
    // in) and one by its name; one of another game, one without the program
    // file and one in the 64-bit view, none of which is listed. Steam's
    // root as Steam writes it, lower case with "/".
    static void registry_as_installed()
    {
        store_record(KEY_WOW64_32KEY, "5820461937", "Korvan IV", "K:\\Bibliothèque\\Korvan 4");
        store_record(KEY_WOW64_32KEY, "1207664643", "Korvan 4 — Édition Deluxe", "K:\\Autre\\Korvan 4 Deluxe");
        store_record(KEY_WOW64_32KEY, "1111111111", "Other Game", "K:\\Autre\\Other Game");
        store_record(KEY_WOW64_32KEY, "2222222222", "Korvan 4", "K:\\Autre\\Empty");
        store_record(KEY_WOW64_64KEY, "3333333333", "Korvan 4", "K:\\Autre\\Vue 64");
        set_value(HKEY_CURRENT_USER, 0, STEAM, L"SteamPath", "k:/steam");
    }
};

TEST_F(PlacesWindows, TheDrivesAloneGiveTheirInstallFolders) { EXPECT_EQ(search(), DRIVE_PLACES); }

// Steam's root and the first library of its library file are one folder,
// spelled two ways: listed once, as the registry spells it.
TEST_F(PlacesWindows, StoreRecordsSteamAndDrives)
{
    registry_as_installed();
    std::vector<std::string> want = {
        "K:\\Bibliothèque\\Korvan 4",
        "K:\\Autre\\Korvan 4 Deluxe",
        "k:/steam\\steamapps\\common\\Korvan 4",
        "L:\\Bibliothèque Steam\\steamapps\\common\\Kōrvan Ⅳ",
    };
    want.insert(want.end(), DRIVE_PLACES.begin(), DRIVE_PLACES.end());
    EXPECT_EQ(search(), want);
}

TEST_F(PlacesWindows, SteamRootFromTheEnvironmentReplacesTheRegistry)
{
    registry_as_installed();
    ASSERT_EQ(_wputenv(L"QM_STEAM_ROOT=L:\\Bibliothèque Steam"), 0);
    std::vector<std::string> want = {
        "K:\\Bibliothèque\\Korvan 4",
        "K:\\Autre\\Korvan 4 Deluxe",
        "L:\\Bibliothèque Steam\\steamapps\\common\\Kōrvan Ⅳ",
    };
    want.insert(want.end(), DRIVE_PLACES.begin(), DRIVE_PLACES.end());
    EXPECT_EQ(search(), want);
}

// One library spelled "k:/été" and "K:\\Été": one folder to Windows,
// which compares names case-blind in every script, so listed once. A
// library past MAX_PATH is searched as any other.
TEST_F(PlacesWindows, OneFolderInTwoCasesOutsideAsciiAndOnePastMaxPath)
{
    ASSERT_EQ(_wputenv(L"QM_STEAM_ROOT=k:/été"), 0);
    std::string long_root = "K:\\Long";
    for (int i = 1; i <= 7; i++)
        long_root += "\\carpeta " + std::to_string(i) + " de un nombre bastante largo para la ruta " + std::to_string(i);
    ASSERT_GT(long_root.size(), 300u);
    std::vector<std::string> want = {"k:/été\\steamapps\\common\\Korvan 4",
                                     long_root + "\\steamapps\\common\\Korvan 4"};
    want.insert(want.end(), DRIVE_PLACES.begin(), DRIVE_PLACES.end());
    EXPECT_EQ(search(), want);
}

}  // namespace
