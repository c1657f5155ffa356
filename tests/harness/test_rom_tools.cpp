// Comparing and dumping ROM sets, on small records of their own.
#include "gamedata/rom_set.h"
#include "harness/rom_tools.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The set holds bare pointers into the vectors, so it is valid only as long as this object lives,
// and a copy would still point at the original's buffers. Each region has its own fill byte, 1 to
// 8.
struct small_set {
    std::vector<uint8_t> p, bios, fix, fix_bios, tiles, zoom, z80, adpcm;
    vx_rom_set set{};

    explicit small_set(uint32_t program_size)
        : p(program_size, 1), bios(0x20000, 2), fix(64, 3), fix_bios(0x20000, 4), tiles(256, 5),
          zoom(0x20000, 6), z80(32, 7), adpcm(16, 8)
    {
        set.program = p.data();
        set.program_size = program_size;
        set.bios = bios.data();
        set.fix_game = fix.data();
        set.fix_game_size = 64;
        set.fix_bios = fix_bios.data();
        set.tiles = tiles.data();
        // Counted in tiles, not bytes: 256 bytes make two tiles of 128.
        set.tile_count = 2;
        set.zoom = zoom.data();
        set.z80 = z80.data();
        set.z80_size = 32;
        set.adpcm = adpcm.data();
        set.adpcm_size = 16;
    }
};

struct captured {
    int result;
    std::string out, err;
};

captured compare(const small_set& a, const small_set& b, const char* known)
{
    // Both captures must start before the call and be fetched after it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    captured c;
    c.result = compare_roms(&a.set, &b.set, known);
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

TEST(CompareRoms, UnequalLengthsSayWhyOnStderrOnly)
{
    // Lengths are compared before contents: with unequal program sizes no table is printed at all.
    small_set a(128), b(256);
    captured c = compare(a, b, nullptr);
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "The copies differ in size: region p has 128 bytes against 256.\n");
}

TEST(CompareRoms, KnownListDecidesWhatIsExpected)
{
    small_set a(128), b(128);
    // One byte, changed through the vector, is enough: b.set sees it because it points there.
    b.z80[5] = 0;
    // The table ends at z80: the first difference not in the list stops the comparison, so adpcm
    // has no line.
    captured c = compare(a, b, nullptr);
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.out,
              "p         identical\nbios      identical\nfix_game  identical\n"
              "fix_bios  identical\ntiles     identical\nzoom      identical\n"
              "z80       DIFFERENT\n");
    // Once listed, the difference no longer ends the run: adpcm is compared too and the result is
    // 0.
    c = compare(a, b, "z80");
    EXPECT_EQ(c.result, 0);
    EXPECT_NE(c.out.find("z80       DIFFERENT (known difference)\nadpcm     identical\n"),
              std::string::npos);
    // Names match whole: "z8" and "z800" list nothing.
    c = compare(a, b, "z8,z800");
    EXPECT_EQ(c.result, 1);
    EXPECT_EQ(c.err, "");
}

TEST(DumpRoms, EightFilesInOrder)
{
    std::string dir = fresh_dir("dump_small");
    small_set a(128);
    vx_roms = a.set;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dump_roms(dir.c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n')), dir + "/p.bin 128 bytes");
    EXPECT_EQ(std::filesystem::file_size(dir + "/tiles.bin"), 256u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/adpcm.bin"), 16u);

    testing::internal::CaptureStderr();
    // The name is far longer than usual path buffers, and the message must still give it in full.
    std::string long_folder = dir + "/" + std::string(1200, 'x');
    EXPECT_EQ(dump_roms(long_folder.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not write " + long_folder + "/p.bin\n");
    vx_roms = vx_rom_set{};   // the images belong to the test's set
}

}  // namespace
