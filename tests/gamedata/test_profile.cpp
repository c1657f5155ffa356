// The profile's test against a windows digest our tool computed from the
// synthetic program.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/game_constants.h"
#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/profile_seam.h"
#include "tests/support/gamedata_fixture.h"
#include "tests/support/test_env.h"

class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = gd_fixture("all");
        ASSERT_FALSE(dir.empty());
        char err[VX_ERROR_SIZE];
        vx_roms_free(&vx_roms);
        ASSERT_EQ(vx_roms_load(&vx_roms, (dir + "/cases/pc_ok").c_str(), err, sizeof err), 0) << err;
    }
    void TearDown() override
    {
        env_unset("QM_PROFILE_HASH");
        vx_roms_free(&vx_roms);
    }
    std::string dir;
};

TEST_F(Profile, HashIsPrintedOnceAndMatchesTheToolsTable)
{
    auto want = gd_read_pairs(dir + "/expected.txt");
    // Our tool's table and the generator's own digest agree.
    EXPECT_EQ(std::string(VX_PROFILE_WINDOWS_SHA256), want["windows"]);
    env_set("QM_PROFILE_HASH", ENV_PRESENT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(profile_supported(), 1);
    EXPECT_EQ(profile_supported(), 1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "profile windows: " + want["windows"] + "\n");
}

TEST_F(Profile, OneByteInAnyWindowMakesItFalse)
{
    EXPECT_EQ(profile_supported(), 1);
    // Outside the windows nothing matters; each window's first and last byte does.
    const uint32_t OUTSIDE[] = {0x0, 0x867, 0x882, 0xC5446, 0xFFFFF};
    for (uint32_t at : OUTSIDE) {
        std::vector<uint8_t> copy(vx_roms.program, vx_roms.program + vx_roms.program_size);
        copy[at] ^= 0xFF;
        char hex[65];
        ASSERT_EQ(profile_windows_digest(&game_profile, copy.data(), copy.size(), hex), 0);
        EXPECT_STREQ(hex, VX_PROFILE_WINDOWS_SHA256) << at;
    }
    for (int32_t w = 0; w < game_profile.window_count; w++) {
        for (uint32_t at : {game_profile.windows[w].start, game_profile.windows[w].end - 1}) {
            std::vector<uint8_t> copy(vx_roms.program, vx_roms.program + vx_roms.program_size);
            copy[at] ^= 0x01;
            char hex[65];
            ASSERT_EQ(profile_windows_digest(&game_profile, copy.data(), copy.size(), hex), 0);
            EXPECT_STRNE(hex, VX_PROFILE_WINDOWS_SHA256) << w;
        }
    }
    // Through the loaded set: the answer is for that program, and a new
    // load of a changed program is asked again.
    uint8_t* p = vx_roms.program;
    p[0x0C522E] ^= 0x01;
    vx_rom_set copy = vx_roms;
    copy.program = (uint8_t*)malloc(copy.program_size);
    memcpy(copy.program, p, copy.program_size);
    p[0x0C522E] ^= 0x01;
    vx_roms_free(&vx_roms);
    vx_roms = copy;
    vx_roms.bios = vx_roms.fix_bios = vx_roms.fix_game = vx_roms.tiles = vx_roms.zoom = nullptr;
    vx_roms.z80 = vx_roms.adpcm = nullptr;
    vx_roms_serial++;
    EXPECT_EQ(profile_supported(), 0);
}

TEST_F(Profile, ReloadAtTheSameAddressIsAskedAgain)
{
    EXPECT_EQ(profile_supported(), 1);
    // Same block, same size, new contents after a load: the serial tells.
    vx_roms.program[0x000868] ^= 0x01;
    vx_roms_serial++;
    EXPECT_EQ(profile_supported(), 0);
    vx_roms.program[0x000868] ^= 0x01;
    vx_roms_serial++;
    EXPECT_EQ(profile_supported(), 1);
}

TEST_F(Profile, ShortImageOrNoImageIsAMismatch)
{
    uint32_t size = vx_roms.program_size;
    vx_roms.program_size = 0xC5440;  // the last window runs past it
    vx_roms_serial++;
    EXPECT_EQ(profile_supported(), 0);
    vx_roms.program_size = size;
    uint8_t* p = vx_roms.program;
    vx_roms.program = nullptr;
    EXPECT_EQ(profile_supported(), 0);
    vx_roms.program = p;
}

TEST_F(Profile, AnInstalledProfileIsAskedWithItsOwnWindows)
{
    EXPECT_EQ(profile_current(), &game_profile);
    EXPECT_EQ(profile_supported(), 1);
    // The same fields with one window of its own: its digest decides, and the
    // answer kept for the built-in profile is not taken for it.
    static const profile_window one[1] = {{0x400, 0x480}};
    game_profile_desc other = game_profile;
    other.windows = one;
    other.window_count = 1;
    char hex[65];
    ASSERT_EQ(profile_windows_digest(&other, vx_roms.program, vx_roms.program_size, hex), 0);
    other.windows_sha256 = hex;
    profile_install(&other);
    EXPECT_EQ(profile_current(), &other);
    EXPECT_EQ(profile_supported(), 1);
    vx_roms.program[0x47F] ^= 0x01;   // inside its window, outside the built-in ones
    vx_roms_serial++;
    EXPECT_EQ(profile_supported(), 0);
    profile_install(nullptr);
    EXPECT_EQ(profile_current(), &game_profile);
    EXPECT_EQ(profile_supported(), 1);
    vx_roms.program[0x47F] ^= 0x01;
}
