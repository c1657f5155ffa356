/*
 * Draws single scanlines from hand-written video memory and compares them pixel by pixel with
 * colours worked out from the tile images. A test fills vram, through sprite() or directly, and
 * line() runs the two line starts that list and draw the line. The expected row comes from
 * sprite_pixel or fix_pixel, looked up in the palette that SetUp writes. The machine state vx, the
 * settings in vx_dbg and the images in vx_roms are shared globals, so a loop over cases clears or
 * overwrites what the case before left there.
 */
#include "gamedata/rom_set.h"
#include "machine/bus.h"
#include "machine/scheduler.h"
#include "machine/video.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <string.h>

// Not a grey, unlike palette entries 0-255 as SetUp writes them, so an undrawn pixel cannot pass
// for one of theirs.
static const uint32_t BACKDROP = 0xFF102030;

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The images are loaded before power-on; palette and debug settings are written after it,
        // so that nothing done at power-on can replace them.
        roms_for_render();
        vx_power_on();
        // Entry i becomes the grey i for i up to 255, which gives every pen of the low palettes
        // its own colour: palette 1 is 0x101010 to 0x1F1F1F.
        for (int i = 0; i < 4096; i++) vx.argb[i] = 0xFF000000u | (uint32_t)i * 0x10101;
        vx.argb[4095] = BACKDROP;
        vx_dbg = vx_debug{};
    }
    void TearDown() override
    {
        // Tests switch on boxes or hide layers here; without the reset that would carry over.
        vx_dbg = vx_debug{};
        cart_free();
    }

    // Sprite n: top screen line y, height in tiles, tile t + entry for each entry.
    static void sprite(int n, int x, int y, int height, int hshrink = 15, int vshrink = 255, bool chain = false,
                       uint32_t tile = 100, uint16_t attr = 0x0100)
    {
        // The defaults 15 and 255 make 0x0FFF, a sprite at full size.
        vx.vram[0x8000 + n] = (uint16_t)(hshrink << 8 | vshrink);
        // The position counts down from 512: y = 40 stores 472, which with height 1 gives 0xEC01.
        // Bit 6 chains the sprite to the one before it.
        vx.vram[0x8200 + n] = (uint16_t)(((0x200 - y) & 0x1FF) << 7 | (chain ? 0x40 : 0) | height);
        // Nine bits of x, so positions wrap at 512: 500 stands for -12.
        vx.vram[0x8400 + n] = (uint16_t)((x & 0x1FF) << 7);
        // Each sprite owns 64 words, a pair per entry. The first word has the low 16 bits of the
        // tile number; attr carries the palette in its high byte, tile bits 16-19 in bits 4-7,
        // animation in bits 3 and 2, and the flips in bits 1 and 0.
        for (int e = 0; e < 32; e++) {
            vx.vram[n * 64 + 2 * e] = (uint16_t)(tile + e);
            vx.vram[n * 64 + 2 * e + 1] = attr;
        }
    }
    static const uint32_t* line(int s)
    {
        vx_video_line_start(s);
        // The start of line s makes its sprite list and the start of the next line draws from that
        // list, so both calls are needed before the row can be read.
        vx_video_line_start(s + 1);
        return vx.frame_argb + (s - 16) * VX_WIDTH;
    }
    // Pen 0 is transparent; the other pens index 16 entries per palette.
    static uint32_t colour(int pal, unsigned c) { return c ? vx.argb[pal * 16 + c] : BACKDROP; }
};

TEST_F(Render, HorizontalPositions)
{
    // Screen x of each tile column, -1 where it is not drawn.
    struct { int x; int first_screen_x; int first_column; int columns; } cases[] = {
        {0, 0, 0, 16}, {100, 100, 0, 16}, {304, 304, 0, 16}, {310, 310, 0, 10}, {319, 319, 0, 1},
        {320, 0, 0, 0}, {496, 0, 0, 0}, {500, 0, 12, 4}, {511, 0, 1, 15}, {497, 0, 15, 1},
    };
    // At x = 500 the sprite begins 12 pixels left of the screen, so columns 12-15 land on pixels
    // 0-3. At 310 only 10 columns fit before the right edge at 320, and 496 (-16) leaves nothing
    // visible.
    for (auto& c : cases) {
        memset(vx.vram, 0, sizeof vx.vram);
        sprite(0, c.x, 40, 1);
        const uint32_t* row = line(40);
        uint32_t expect[VX_WIDTH];
        for (auto& p : expect) p = BACKDROP;
        for (int k = 0; k < c.columns; k++)
            expect[c.first_screen_x + k] = colour(1, sprite_pixel(100, 0, c.first_column + k));
        for (int px = 0; px < VX_WIDTH; px++) ASSERT_EQ(row[px], expect[px]) << "x " << c.x << " px " << px;
    }
}

TEST_F(Render, RowsFlipsAndHeights)
{
    // y is the sprite's top line, s the screen line looked at.
    struct { uint16_t attr; int height, y, s; bool shown; int entry, row; bool mirror; } cases[] = {
        {0x0100, 1, 40, 40, true, 0, 0, false},    {0x0100, 1, 40, 55, true, 0, 15, false},
        {0x0100, 1, 40, 56, false, 0, 0, false},   {0x0100, 2, 40, 61, true, 1, 5, false},
        {0x0100, 0, 40, 40, false, 0, 0, false},   {0x0101, 1, 40, 43, true, 0, 3, true},
        {0x0102, 1, 40, 43, true, 0, 12, false},   {0x0103, 2, 40, 57, true, 1, 14, true},
        {0x0100, 32, 40, 140, true, 6, 4, false},
        // Height 32 spans all 512 lines; the lower half is the upper one mirrored.
        {0x0100, 32, 312, 100, true, 18, 12, false},
    };
    for (auto& c : cases) {
        memset(vx.vram, 0, sizeof vx.vram);
        sprite(3, 64, c.y, c.height, 15, 255, false, 200, c.attr);
        const uint32_t* row = line(c.s);
        for (int j = 0; j < 16; j++) {
            uint32_t want = c.shown ? colour(1, sprite_pixel(200 + c.entry, c.row, c.mirror ? 15 - j : j)) : BACKDROP;
            ASSERT_EQ(row[64 + j], want) << "attr " << c.attr << " line " << c.s << " col " << j;
        }
        // The pixels next to columns 64-79 must stay untouched.
        EXPECT_EQ(row[63], BACKDROP);
        EXPECT_EQ(row[80], BACKDROP);
    }
}

TEST_F(Render, OnlyNinetySixSpritesALine)
{
    // 100 one-pixel sprites (shrink 0 draws tile column 8 alone) side by side.
    uint32_t tile = 0;
    while (!sprite_pixel(tile, 0, 8)) tile++;
    // A step of 3 leaves a gap after each sprite, so a sprite drawn too wide shows up at n * 3 +
    // 1.
    for (int n = 0; n < 100; n++) sprite(n, n * 3, 50, 1, 0, 255, false, tile);
    const uint32_t* row = line(50);
    for (int n = 0; n < 100; n++) {
        uint32_t want = n < 96 ? colour(1, sprite_pixel(tile, 0, 8)) : BACKDROP;
        EXPECT_EQ(row[n * 3], want) << n;
        EXPECT_EQ(row[n * 3 + 1], BACKDROP) << n;
    }
    // The list fills in sprite order: its 96th entry names sprite 95, and a zero follows, so
    // sprites 96-99 are the ones dropped.
    EXPECT_EQ(vx.vram[0x8600 + 95], 95);
    EXPECT_EQ(vx.vram[0x8600 + 96], 0);
}

TEST_F(Render, ChainFollowsThePreviousWidth)
{
    // Shrink 0 makes sprite 10 one pixel wide, so the chained sprite starts at 50 + 1 = 51. It
    // keeps its own shrink of 15 and covers 51-66.
    sprite(10, 50, 60, 1, 0, 255, false, 300);
    sprite(11, 0, 0, 0, 15, 0, true, 400);   // y, height and v come from sprite 10
    const uint32_t* row = line(60);
    EXPECT_EQ(row[50], colour(1, sprite_pixel(300, 0, 8)));
    for (int j = 0; j < 16; j++) EXPECT_EQ(row[51 + j], colour(1, sprite_pixel(400, 0, j))) << j;
    EXPECT_EQ(row[67], BACKDROP);
}

TEST_F(Render, ShrinkMasks)
{
    // Bit 15 stands for tile column 0, and a mask has h + 1 bits set. 0x0080 keeps column 8 alone;
    // 0x0888 keeps columns 4, 8 and 12.
    const uint16_t masks[16] = {0x0080, 0x0880, 0x0888, 0x2888, 0x288A, 0x2A8A, 0x2AAA, 0xAAAA,
                                0xAAEA, 0xBAEA, 0xBAEB, 0xBBEB, 0xBBEF, 0xFBEF, 0xFBFF, 0xFFFF};
    for (int h = 0; h < 16; h++) {
        memset(vx.vram, 0, sizeof vx.vram);
        sprite(1, 20, 30, 1, h, 255, false, 500);
        // Chained to sprite 1, so its first column marks where the shrunk width ends.
        sprite(2, 0, 0, 0, 15, 0, true, 600);
        const uint32_t* row = line(30);
        int px = 20;
        for (int j = 0; j < 16; j++) {
            if (masks[h] & (0x8000 >> j)) {
                ASSERT_EQ(row[px++], colour(1, sprite_pixel(500, 0, j))) << h << " " << j;
            }
        }
        // Checks the table itself: shrink h must leave h + 1 columns.
        ASSERT_EQ(px, 20 + h + 1);
        EXPECT_EQ(row[px], colour(1, sprite_pixel(600, 0, 0))) << h;
    }
}

TEST_F(Render, VerticalShrinkAndRepeat)
{
    // v = 15: 16 rows per half, the zoom table maps row r to source row 16 r.
    sprite(4, 80, 20, 1, 15, 15, false, 700);
    const uint32_t* row = line(25);
    int src = 5 * 256 / 16;
    for (int j = 0; j < 16; j++) EXPECT_EQ(row[80 + j], colour(1, sprite_pixel(700 + (src >> 4), src & 15, j)));
    EXPECT_EQ(line(36)[80], BACKDROP);   // past the shrunk height of 16 lines

    // Height 33 and more repeats the shrunk column every 2v + 2 lines.
    memset(vx.vram, 0, sizeof vx.vram);
    sprite(4, 80, 20, 40, 15, 15, false, 700);
    const uint32_t* at25 = line(25);
    // Copied, since at25 points into the frame that the next calls draw in.
    std::vector<uint32_t> first(at25, at25 + VX_WIDTH);
    const uint32_t* again = line(25 + 32);
    for (int px = 0; px < VX_WIDTH; px++) ASSERT_EQ(again[px], first[px]) << px;
    // The second 16 lines of each repeat are the first 16 mirrored.
    const uint32_t* mirrored = line(20 + 16 + 10);   // r = 26 -> 31 - 26 = 5, flipped
    // Mirroring turns both the entry and the row: source row 80 becomes entry 31 - 5 = 26, row 15
    // - 0 = 15.
    for (int j = 0; j < 16; j++)
        EXPECT_EQ(mirrored[80 + j], colour(1, sprite_pixel(700 + 31 - (src >> 4), 15 - (src & 15), j)));
}

TEST_F(Render, AutoAnimation)
{
    // Attribute bit 3 puts the low three counter bits into the tile number, bit 2 the low two: 13
    // & 7 = 5 gives 805, and 6 & 3 = 2 gives 802. With the disable flag set, or neither bit, tile
    // 800 stays.
    struct { uint16_t attr; uint8_t counter; uint8_t disable; uint32_t tile; } cases[] = {
        {0x0108, 5, 0, 805}, {0x0108, 13, 0, 805}, {0x0104, 6, 0, 802}, {0x010C, 3, 0, 803},
        {0x0108, 5, 1, 800}, {0x0100, 5, 0, 800},
    };
    for (auto& c : cases) {
        memset(vx.vram, 0, sizeof vx.vram);
        sprite(0, 8, 100, 1, 15, 255, false, 0, c.attr);
        // Every entry gets tile 800, whose low three bits are clear, so the counter bits show
        // directly in the expected number.
        for (int e = 0; e < 32; e++) vx.vram[2 * e] = 800;
        vx.anim_counter = c.counter;
        vx.anim_disable = c.disable;
        const uint32_t* row = line(100);
        for (int j = 0; j < 16; j++) ASSERT_EQ(row[8 + j], colour(1, sprite_pixel(c.tile, 0, j))) << c.attr << " " << j;
    }
}

TEST_F(Render, TilesBeyondTheImageAreSkipped)
{
    // The last tile that exists must still be drawn, which pins the limit from below.
    sprite(0, 8, 100, 1, 15, 255, false, CART_TILES - 1);
    sprite(1, 40, 100, 1, 15, 255, false, 0, 0x01F0);   // tile bits 19-16 set: far beyond
    const uint32_t* row = line(100);
    for (int j = 0; j < 16; j++) {
        EXPECT_EQ(row[8 + j], colour(1, sprite_pixel(CART_TILES - 1, 0, j)));
        EXPECT_EQ(row[40 + j], BACKDROP);
    }
}

TEST_F(Render, OnlySpriteFiveAndHiddenLayers)
{
    sprite(5, 30, 70, 1);
    // The fix map runs down the columns, 32 words each: column 20 is pixel 160, and row 70 / 8 =
    // 8. The word 0x2005 means palette 2, tile 5.
    vx.vram[0x7000 + 32 * 20 + 70 / 8] = 0x2005;   // one fix tile on the line
    const uint32_t* row = line(70);
    uint32_t expect[VX_WIDTH];
    for (auto& p : expect) p = BACKDROP;
    for (int j = 0; j < 16; j++) expect[30 + j] = colour(1, sprite_pixel(100, 0, j));
    for (int x = 0; x < 8; x++)
        if (unsigned k = fix_pixel(vx_roms.fix_bios, 5, 70 & 7, x)) expect[160 + x] = vx.argb[2 * 16 + k];
    for (int px = 0; px < VX_WIDTH; px++) ASSERT_EQ(row[px], expect[px]) << px;
    // With both bits set neither sprites nor fix tiles are drawn, and the backdrop alone is left.
    vx_dbg.layers = 3;
    row = line(70);
    for (int px = 0; px < VX_WIDTH; px++) ASSERT_EQ(row[px], BACKDROP) << px;
}

TEST_F(Render, DebugBoxesStopAtTheLastSprite)
{
    vx_dbg.enabled = 1;
    // Start from inverted, empty boxes, so the values checked below must come from drawing.
    for (auto& b : vx_dbg.boxes_now) b = vx_box{1, 0, 1, 0};
    sprite(7, 500, 40, 1, 3);
    line(40);
    line(41);
    EXPECT_EQ(vx_dbg.boxes_now[7].x0, -12);
    EXPECT_EQ(vx_dbg.boxes_now[7].x1, -9);
    EXPECT_EQ(vx_dbg.boxes_now[7].y0, 24);
    EXPECT_EQ(vx_dbg.boxes_now[7].y1, 25);
    // A list entry may name sprites up to 511: drawn from its words, no box kept.
    vx.vram[0x8000 + 511] = 0x0FFF;
    vx.vram[0x8200 + 511] = 0x0020;   // height 32
    vx.vram[0x8400 + 511] = 10 << 7;
    // The attribute words are left at zero, hence palette 0 in the check. With one tile in every
    // entry, only 80 & 15 picks the row.
    for (int e = 0; e < 32; e++) vx.vram[511 * 64 + 2 * e] = 100;
    vx_video_line_start(80);
    vx.vram[0x8600] = 511;
    vx_video_line_start(81);
    const uint32_t* row = vx.frame_argb + (80 - 16) * VX_WIDTH;
    for (int j = 0; j < 16; j++) EXPECT_EQ(row[10 + j], colour(0, sprite_pixel(100, 80 & 15, j)));
}

TEST_F(Render, FixLayer)
{
    // BIOS fix tiles, fix_source 0.
    for (int c = 0; c < 40; c++) vx.vram[0x7000 + 32 * c + 12] = (uint16_t)(0x3000 | (c * 37));
    const uint32_t* row = line(12 * 8 + 5);
    for (int c = 0; c < 40; c++)
        for (int x = 0; x < 8; x++) {
            unsigned k = fix_pixel(vx_roms.fix_bios, c * 37, 5, x);
            ASSERT_EQ(row[8 * c + x], k ? vx.argb[3 * 16 + k] : BACKDROP) << c << " " << x;
        }
}

TEST_F(Render, FixBanks)
{
    // Game fix image of 16,384 tiles; rows pick their bank from the markers.
    vx.fix_source = 1;
    vx.vram[0x7000 + 32 * 3 + 10] = 0x1005;
    // The bank is stored inverted: bank 1 selects tiles from (3 - 1) * 4096, and bank 3 those from
    // 0. With no marker the tile comes from 3 * 4096.
    struct { int marker_entry; uint16_t bank; int R; uint32_t tile; } cases[] = {
        {-1, 0, 10, 3 * 4096 + 5}, {0, 1, 10, 2 * 4096 + 5}, {3, 3, 10, 0 * 4096 + 5}, {7, 2, 10, 1 * 4096 + 5},
        {8, 1, 10, 2 * 4096 + 5}, {9, 1, 10, 3 * 4096 + 5},   // entry 9 lies past row R - 2
    };
    for (auto& c : cases) {
        // vram is not cleared between cases, so an old marker would still choose the bank.
        for (int i = 0; i < 64; i++) vx.vram[0x7500 + i] = vx.vram[0x7580 + i] = 0;
        if (c.marker_entry >= 0) {
            vx.vram[0x7500 + 2 * c.marker_entry] = 0x0200;
            vx.vram[0x7580 + 2 * c.marker_entry] = (uint16_t)(0xFF00 | c.bank);
        }
        const uint32_t* row = line(c.R * 8 + 2);
        for (int x = 0; x < 8; x++) {
            unsigned k = fix_pixel(vx_roms.fix_game, c.tile, 2, x);
            ASSERT_EQ(row[24 + x], k ? vx.argb[16 + k] : BACKDROP) << c.marker_entry << " " << x;
        }
    }
}

TEST_F(Render, GameFixImageEmptyOrOddSized)
{
    vx.fix_source = 1;
    for (int c = 0; c < 40; c++) vx.vram[0x7000 + 32 * c + 10] = (uint16_t)(0x1000 | (c * 100));
    uint32_t size = vx_roms.fix_game_size;
    vx_roms.fix_game_size = 0;   // a set without game fix tiles
    const uint32_t* row = line(82);
    for (int px = 0; px < VX_WIDTH; px++) ASSERT_EQ(row[px], BACKDROP) << px;
    vx_roms.fix_game_size = 2000 * 32;   // not a power of two: tiles 2000 and up are skipped
    row = line(82);
    for (int c = 0; c < 40; c++) {
        // The number is masked with the tile count less one even for this size: column 1 asks for
        // tile 100, and 100 & 1999 is 68.
        uint32_t tile = (c * 100) & (2000 - 1);
        for (int x = 0; x < 8; x++) {
            unsigned k = tile < 2000 ? fix_pixel(vx_roms.fix_game, tile, 2, x) : 0;
            ASSERT_EQ(row[8 * c + x], k ? vx.argb[16 + k] : BACKDROP) << c;
        }
    }
    // Put back so that the changed size does not outlast the test.
    vx_roms.fix_game_size = size;
}

TEST_F(Render, CaptureDrawsChosenSpritesAlone)
{
    sprite(2, 10, 40, 1);
    sprite(3, 60, 40, 1, 15, 255, false, 900);
    // Filled with a value that is neither 0 nor a palette colour used here, so a pixel the capture
    // leaves unwritten is noticed.
    std::vector<uint32_t> dst(VX_WIDTH * VX_HEIGHT, 0x12345678);
    vx_video_capture_sprites(dst.data(), 3, 3);
    const uint32_t* row = dst.data() + (40 + 3 - 16) * VX_WIDTH;
    for (int j = 0; j < 16; j++) {
        unsigned c = sprite_pixel(900, 3, j);
        // A transparent pixel is 0 in a capture, not the backdrop colour. Sprite 2 lies outside
        // the chosen range and leaves 0 as well.
        EXPECT_EQ(row[60 + j], c ? vx.argb[16 + c] : 0u);
        EXPECT_EQ(row[10 + j], 0u);
    }
}
