/*
 * Checks that vx_roms_free leaves a record all zero bytes, whether it was empty or held images,
 * and that the game descriptor carries the expected hardware settings.
 */
#include "gamedata/rom_set.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

static bool all_zero(const vx_rom_set& s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s);
    for (size_t i = 0; i < sizeof s; i++)
        if (p[i]) return false;
    return true;
}

TEST(RomSet, FreeOnEmptyRecordKeepsItZero)
{
    vx_rom_set s;
    // memset clears the padding too, which all_zero reads along with the fields; an initializer
    // need not clear it.
    memset(&s, 0, sizeof s);
    vx_roms_free(&s);
    EXPECT_TRUE(all_zero(s));
}

TEST(RomSet, FreeReleasesImagesAndZeroes)
{
    vx_rom_set s;
    memset(&s, 0, sizeof s);
    s.program = static_cast<uint8_t*>(malloc(1 << 20));
    s.program_size = 1 << 20;
    s.bios = static_cast<uint8_t*>(malloc(128 << 10));
    s.source = ROM_SOURCE_OLVENIC;
    strcpy(s.path, "/somewhere");
    vx_roms_free(&s);
    EXPECT_TRUE(all_zero(s));
}

TEST(RomSet, DescriptorHardwareSettings)
{
    EXPECT_EQ(vx_game->p2_bank_kind, P2_BANK_PLAIN);
    EXPECT_EQ(vx_game->fix_bank_type, FIX_BANKS_PER_LINE);
    EXPECT_STREQ(vx_game->name, "korvan4");
}
