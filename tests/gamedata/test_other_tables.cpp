// The same loader and profile linked with other constants: the default ones
// of this tree (nothing known, so nothing verifies and MAME sets are off),
// and a table made from a MAME set alone whose program is tagged "arcade".
#include <gtest/gtest.h>

#include <string>

#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "tests/support/gamedata_fixture.h"

struct table_case {
    const char* path;
    int result;
    const char* text;  // description on success, else the message
};

TEST(OtherTables, LoadsAndProfile)
{
    GD_REQUIRE_FIXTURE(dir, "all");
#if GD_TABLES_ARCADE
    // No gog_program_sha256: never a GOG program; no PC digests: unverified.
    const table_case CASES[] = {
        {"mame_loose", 0, "MAME set, arcade program, BIOS vx-bios1"},
        {"pc_ok", 0, "PC release files (Olvenic), unknown program, BIOS vx-bios1 (unverified)"},
    };
    const int supported = 1;  // the windows came from the MAME program
#else
    const table_case CASES[] = {
        {"pc_ok", -1, "GOG copy found, without the Vantor system files (sfix.sfix, 000-lo.lo, a KVX BIOS). "
                      "Copy vantor.zip, MAME's Vantor BIOS set, next to the game."},
        {"only_vantor", -1, nullptr},
    };
    const int supported = 0;
#endif
    for (const table_case& c : CASES) {
        std::string path = dir + "/cases/" + c.path;
        SCOPED_TRACE(path);
        char err[VX_ERROR_SIZE];
        vx_roms_free(&vx_roms);
        int r = vx_roms_load(&vx_roms, path.c_str(), err, sizeof err);
        ASSERT_EQ(r, c.result) << err;
        if (r == 0) {
            EXPECT_STREQ(vx_roms.description, c.text);
            EXPECT_EQ(profile_supported(), supported);
        } else {
            std::string want = c.text ? c.text : "No Korvan 4 files found in " + path;
            EXPECT_EQ(std::string(err), want);
        }
    }
    vx_roms_free(&vx_roms);
}
