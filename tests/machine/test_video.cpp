/*
 * Writes the palette and video registers through the bus and compares the resulting fields of vx
 * with known values. The fixture loads the ROMs before it powers the video on, and frees the
 * cartridge afterwards. Within a test the table rows share one machine state, so a row first sets
 * what its check depends on.
 */
#include "machine/video.h"

#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        roms_for_render();
        vx_power_on();
    }
    void TearDown() override { cart_free(); }
};

TEST_F(Video, ColourLevels)
{
    // The columns are normal, normal with bit 15 of the colour set, shadow, and shadow with that
    // bit: row 31 gives the 0xFF, 0xFB, 0x8E and 0x8D seen in PaletteConversion.
    struct { int level; uint8_t v[4]; } rows[] = {
        {0, {0, 0, 0, 0}}, {1, {8, 8, 4, 4}}, {16, {138, 136, 77, 76}}, {31, {255, 251, 142, 141}},
    };
    for (auto& r : rows)
        for (int i = 0; i < 4; i++) EXPECT_EQ(vx_level[r.level][i], r.v[i]) << r.level << " " << i;
}

TEST_F(Video, PaletteConversion)
{
    // A level is four bits plus a separate lowest bit: 0x4F00 has red 15 in bits 11-8 and bit 14
    // set, so 15 * 2 + 1 = 31.
    struct { uint16_t word; uint32_t normal, shadow; } cases[] = {
        {0x7FFF, 0xFFFFFFFF, 0xFF8E8E8E},
        {0xFFFF, 0xFFFBFBFB, 0xFF8D8D8D},
        {0x0000, 0xFF000000, 0xFF000000},
        {0x4F00, 0xFFFF0000, 0xFF8E0000},   // red 31 only
        {0x0010, 0xFF000E00, 0xFF000800},   // green level 2 (bits 7-4 = 1)
        {0x1000, 0xFF000008, 0xFF000004},   // blue level 1 (LSB bit alone)
    };
    for (auto& c : cases) {
        // A colour takes two bytes, so byte offset 0x10 is entry 8; one write fills both tables.
        bus_w16(0x400010, c.word);
        EXPECT_EQ(vx.argb[8], c.normal) << std::hex << c.word;
        EXPECT_EQ(vx.argb_shadow[8], c.shadow) << std::hex << c.word;
    }
}

TEST_F(Video, VramAddressStepping)
{
    struct { uint16_t start, mod; int writes; uint16_t end; } cases[] = {
        {0x8000, 1, 0x800, 0x8000},   // the upper area wraps inside 0x8000-0x87FF
        {0x7FFF, 1, 1, 0x0000},       // the lower area wraps inside 0x0000-0x7FFF
        {0x0010, 0x20, 3, 0x0070},
        {0x87FF, 2, 1, 0x8001},
        {0xFFFF, 0, 1, 0x87FF},       // bit 15 set: masked to the upper area
    };
    for (auto& c : cases) {
        bus_w16(0x3C0004, c.mod);
        bus_w16(0x3C0000, c.start);
        for (int i = 0; i < c.writes; i++) bus_w16(0x3C0002, (uint16_t)i);
        EXPECT_EQ(vx.vram_addr, c.end) << std::hex << c.start;
    }
    bus_w16(0x3C0000, 0x0100);
    bus_w16(0x3C0004, 1);
    bus_w16(0x3C0002, 0xAAAA);
    bus_w16(0x3C0002, 0xBBBB);
    bus_w16(0x3C0000, 0x0100);
    // Both reads give the word at 0x0100: reading does not step the address as writing does.
    EXPECT_EQ(bus_r16(0x3C0000), 0xAAAA);
    EXPECT_EQ(bus_r16(0x3C0002), 0xAAAA);
    EXPECT_EQ(bus_r16(0x3C0004), 1);
    EXPECT_EQ(vx.vram[0x101], 0xBBBB);
}

TEST_F(Video, LineCounterRegister)
{
    vx.anim_counter = 0x0D;
    struct { int64_t at; uint16_t value; } cases[] = {
        {6, 0x8005}, {6 + 767, 0x8005}, {6 + 768, 0x8085},
        {6 + 255 * 768, 0xFF85}, {6 + 256 * 768, 0x7C05}, {6 + 263 * 768, 0x7F85}, {6 + 270 * 768, 0x7F85},
    };
    for (auto& c : cases) {
        vx_cpu.cycles = vx.frame_base + c.at;
        EXPECT_EQ(vx_video_read(3), c.value) << c.at;
    }
}

static int acks;

TEST_F(Video, AcknowledgeClearsTheNamedLevels)
{
    vx_on_vblank_ack = [] { acks++; };
    // Bit 0 clears reset, bit 1 the timer and bit 2 vblank, which also calls the hook. The level
    // is the highest one still pending: reset 3, timer 2, vblank 1.
    struct { uint16_t value; uint8_t reset, timer, vblank; int hook; uint32_t level; } cases[] = {
        {0x0004, 1, 1, 0, 1, 3}, {0x0001, 0, 1, 1, 0, 2}, {0x0002, 1, 0, 1, 0, 3}, {0x0007, 0, 0, 0, 1, 0},
        {0x0003, 0, 0, 1, 0, 1},
    };
    for (auto& c : cases) {
        vx.irq_reset = vx.irq_timer = vx.irq_vblank = 1;
        acks = 0;
        bus_w16(0x3C000C, c.value);
        EXPECT_EQ(vx.irq_reset, c.reset);
        EXPECT_EQ(vx.irq_timer, c.timer);
        EXPECT_EQ(vx.irq_vblank, c.vblank);
        EXPECT_EQ(acks, c.hook);
        EXPECT_EQ(rc_irq_level, c.level);
    }
    vx_on_vblank_ack = nullptr;
}

TEST_F(Video, AnimationCounter)
{
    // The counter steps once in speed + 1 ticks, the first tick included: at speed 2, ticks 1, 4
    // and 7 step it, so nine ticks give 3.
    struct { uint8_t speed; int ticks; uint8_t counter; } cases[] = {{0, 5, 5}, {2, 9, 3}, {2, 1, 1}};
    for (auto& c : cases) {
        bus_w16(0x3C0006, (uint16_t)(c.speed << 8 | 0x08));
        vx.anim_counter = 0;
        vx.anim_timer = 0;
        for (int i = 0; i < c.ticks; i++) vx_video_anim_tick();
        EXPECT_EQ(vx.anim_counter, c.counter) << (int)c.speed;
        EXPECT_EQ(vx.anim_disable, 1);
    }
}

TEST_F(Video, TimerReloadDoesNotOverflow)
{
    vx_cpu.cycles = 1000;
    bus_w16(0x3C0006, 0x0020);
    bus_w16(0x3C0008, 0xFFFF);
    EXPECT_EQ(vx.timer_at, -1);   // the high word alone starts nothing
    bus_w16(0x3C000A, 0xFFFF);
    // The delay is (reload + 1) * 2 cycles, here 2^33, which needs 64-bit arithmetic.
    EXPECT_EQ(vx.timer_at, 1000 + 2 * (int64_t)0xFFFFFFFF + 2);
    bus_w16(0x3C0006, 0x0000);
    bus_w16(0x3C000A, 0x0001);
    EXPECT_EQ(vx.timer_reload, 0xFFFF0001u);
    // With control bit 5 clear, the low word changes the reload value but leaves the running timer
    // alone.
    EXPECT_EQ(vx.timer_at, 1000 + 2 * (int64_t)0xFFFFFFFF + 2);
}
