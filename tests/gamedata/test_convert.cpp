/*
 * Checks the layout conversions byte by byte on small hand-made buffers: fix tiles, pairs of
 * sprite files packed into 4-bit pixels, and two reorderings done in place. The inputs are built
 * so that an output byte shows which input byte or bit it came from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/convert.h"

TEST(Convert, FixTileRowsComeFromTheFourGroups)
{
    uint8_t in[32], out[32];
    // Every input byte holds its own offset, so an output value names its source: row 0 reads
    // offsets 16, 24, 0 and 8, and row 7 reads 23, 31, 7 and 15.
    for (int i = 0; i < 32; i++) in[i] = (uint8_t)i;
    fix_to_zarnet(in, out, 32);
    const uint8_t WANT[8] = {16, 24, 0, 8, 17, 25, 1, 9};
    for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], WANT[i]);
    EXPECT_EQ(out[28], 23);
    EXPECT_EQ(out[29], 31);
    EXPECT_EQ(out[30], 7);
    EXPECT_EQ(out[31], 15);
    uint8_t untouched[32];
    memset(untouched, 0xAA, sizeof untouched);
    fix_to_zarnet(in, untouched, 0);
    for (uint8_t b : untouched) EXPECT_EQ(b, 0xAA);
}

struct sprite_case {
    int offset;       // byte set in the first file
    uint8_t value;
    int out_byte;     // the one output byte that is not zero
    uint8_t out_value;
};

TEST(Convert, SpritePlanesToPackedNibbles)
{
    // An output row is 8 bytes with two pixels each, the even position in the low nibble. Row 1,
    // position 7 is thus byte 8 + 3 = 11, high nibble, 0x10.
    const sprite_case CASES[] = {
        {32, 0x80, 0, 0x01},  // row 0, position 0 (column 7)
        {32, 0x01, 3, 0x10},  // row 0, position 7 (column 0)
        {0, 0x80, 4, 0x01},   // row 0, position 8 (column 15)
        {33, 0x80, 0, 0x02},  // plane 1
        {34, 0x01, 11, 0x10}, // row 1, position 7
    };
    for (const sprite_case& c : CASES) {
        // The 0xEE fill makes the test fail if the converter skips bytes that should become zero.
        std::vector<uint8_t> first(64, 0), second(64, 0), out(128, 0xEE);
        first[c.offset] = c.value;
        sprites_to_zarnet(first.data(), second.data(), 64, out.data());
        for (int i = 0; i < 128; i++) EXPECT_EQ(out[i], i == c.out_byte ? c.out_value : 0) << c.offset << " byte " << i;
    }
    std::vector<uint8_t> ones(64, 0xFF), out(128, 0);
    sprites_to_zarnet(ones.data(), ones.data(), 64, out.data());
    for (uint8_t b : out) EXPECT_EQ(b, 0xFF);
    std::vector<uint8_t> first(64, 0), second(64, 0);
    second[32] = 0x80;  // plane 2
    second[33] = 0x80;  // plane 3
    sprites_to_zarnet(first.data(), second.data(), 64, out.data());
    // Planes 2 and 3 of the same pixel give 0x04 | 0x08.
    EXPECT_EQ(out[0], 0x0C);
}

TEST(Convert, PcReorderAndWordSwapTouchWholeUnitsOnly)
{
    // Four bytes are reversed with their nibbles swapped, so 0x78 at the end becomes 0x87 in
    // front; the three left over stay as they are.
    uint8_t group[7] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    pc_sprites_reorder(group, 7);
    const uint8_t WANT[7] = {0x87, 0x65, 0x43, 0x21, 0x9A, 0xBC, 0xDE};
    for (int i = 0; i < 7; i++) EXPECT_EQ(group[i], WANT[i]);
    uint8_t words[5] = {1, 2, 3, 4, 5};
    word_swap(words, 5);
    const uint8_t SWAPPED[5] = {2, 1, 4, 3, 5};
    for (int i = 0; i < 5; i++) EXPECT_EQ(words[i], SWAPPED[i]);
}
