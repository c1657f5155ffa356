// End-to-end runs of the test cartridge on the whole machine.
#include "gamedata/rom_set.h"
#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/video.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

static uint32_t program_long(uint32_t a)
{
    const uint8_t* p = vx_roms.program + a;
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

static uint32_t argb_of(uint16_t w)
{
    int r = ((w >> 8) & 15) * 2 + ((w >> 14) & 1);
    int g = ((w >> 4) & 15) * 2 + ((w >> 13) & 1);
    int b = (w & 15) * 2 + ((w >> 12) & 1);
    int d = w >> 15;
    return 0xFF000000u | vx_level[r][d] << 16 | vx_level[g][d] << 8 | vx_level[b][d];
}

static bool same_context(const rc_cpu& x, const rc_cpu& y)
{
    return memcmp(x.d, y.d, sizeof x.d) == 0 && memcmp(x.a, y.a, sizeof x.a) == 0 && x.pc == y.pc &&
           x.usp == y.usp && x.ssp == y.ssp && rc_sr(&x) == rc_sr(&y) && x.cycles == y.cycles &&
           x.stopped == y.stopped && x.ir == y.ir && x.start == y.start;
}

class Cart : public ::testing::Test {
protected:
    void TearDown() override
    {
        cpu_turbo = 0;
        rc_trace = nullptr;
        vx_hook_word = 0;
        vx_on_hook_write = nullptr;
        for (auto& f : vx_forced_read) f = forced_read{};
        cart_free();
    }
};

TEST_F(Cart, BootsThroughTheBiosAndCountsFrames)
{
    ASSERT_TRUE(cart_boot(cart_script{}, 0));
    EXPECT_EQ(vx_cpu.pc, 0xC00400u);   // the BIOS's reset vector
    int64_t last = 0;
    for (int f = 1; f <= 6; f++) {
        vx_run_frame();
        EXPECT_EQ(vx.frame, (uint64_t)f);
        // The STOP loop wakes exactly at events, so each frame is 202,752 cycles.
        EXPECT_EQ(vx_cpu.cycles - last, 202752);
        last = vx_cpu.cycles;
    }
    EXPECT_EQ(vx.vector_latch, 1);
    // The vblank of a frame comes after its end: five handled in six frames.
    EXPECT_EQ(ram_long(CART_FRAMES), 5u);
    EXPECT_EQ(ram_long(CART_PASSES), 6u);                // one STOP pass per interrupt, plus the first
    EXPECT_EQ(ram_word(CART_VLINE) >> 7, 0x1F0u);        // the handler runs during line 240
    EXPECT_EQ(vx.resets, 0u);
}

TEST_F(Cart, BusyProgramEndsFramesAtInstructionBoundaries)
{
    ASSERT_TRUE(cart_boot(cart_script{}, CART_BUSY));
    for (int f = 1; f <= 4; f++) {
        vx_run_frame();
        int64_t over = vx_cpu.cycles - (int64_t)f * 202752;
        EXPECT_GE(over, 0);
        EXPECT_LT(over, 160);
    }
    EXPECT_EQ(ram_long(CART_FRAMES), 3u);
    EXPECT_GT(ram_long(CART_PASSES), 100u);
}

static uint32_t vblank_entry;
static std::vector<int64_t> entries;

TEST_F(Cart, VblankInterruptTimeAndCost)
{
    for (int turbo = 0; turbo <= 2; turbo++) {
        ASSERT_TRUE(cart_boot(cart_script{}, 0));
        cpu_turbo = turbo;
        vblank_entry = program_long(0x64);
        entries.clear();
        rc_trace = [](rc_cpu* cpu) {
            if (cpu->pc == vblank_entry) entries.push_back(cpu->cycles);
        };
        for (int f = 0; f < 5; f++) vx_run_frame();
        rc_trace = nullptr;
        ASSERT_EQ(entries.size(), 4u);
        for (size_t i = 0; i < entries.size(); i++) {
            // Raised at 184,349 into the frame; STOP samples 4 cycles later; the
            // acknowledge waits for the E clock.
            int64_t raised = 18432 + (int64_t)i * 202752 + 184349;
            int64_t k = (raised + 4) % 10;
            int64_t cost = ((k < 7 ? 10 : 20) - k + 45) >> turbo;
            EXPECT_EQ(entries[i], raised + 4 + cost) << "turbo " << turbo << " frame " << i;
        }
    }
}

TEST_F(Cart, TimerChangesTheBackdropEverySixteenLines)
{
    cart_script s;
    s.palette(4095, {0x0000});
    s.write_word(0x3C0006, 0x00B0);   // interrupt, start on reload write, repeat
    s.write_word(0x3C0008, 0);
    s.write_word(0x3C000A, 16 * 384 - 1);   // 2R + 2 = 16 lines
    std::vector<uint16_t> colours;
    for (int i = 0; i < 64; i++) colours.push_back((uint16_t)(0x0100 * (i & 15) + 0x0010 * (i >> 4) + 0x0003));
    ASSERT_TRUE(cart_boot(s, 0, colours));
    for (int f = 0; f < 3; f++) vx_run_frame();
    // Rows fall in bands of one colour from the table, in table order; every
    // band between the first and the last is 16 rows.
    int band_start = 0, index = -1;
    for (int y = 0; y < VX_HEIGHT; y++) {
        uint32_t px = vx.frame_argb[y * VX_WIDTH];
        for (int x = 0; x < VX_WIDTH; x++) ASSERT_EQ(vx.frame_argb[y * VX_WIDTH + x], px) << y;
        int found = -1;
        for (int i = 0; i < 64; i++)
            if (argb_of(colours[i]) == px) found = i;
        ASSERT_GE(found, 0) << "row " << y;
        if (index < 0) {
            index = found;
            continue;
        }
        if (found != index) {
            EXPECT_EQ(found, (index + 1) & 63) << "row " << y;
            if (band_start > 0) {
                EXPECT_EQ(y - band_start, 16) << "row " << y;
            }
            band_start = y;
            index = found;
        }
    }
    EXPECT_GT(band_start, 0);
    EXPECT_EQ(vx.irq_timer, 0);
}

TEST_F(Cart, WatchdogResetsAProgramThatStopsKicking)
{
    cart_script s;
    s.vram(0x1234, 1, {0xBEEF});
    ASSERT_TRUE(cart_boot(s, CART_NO_KICK));
    testing::internal::CaptureStderr();
    for (int f = 0; f < 7; f++) vx_run_frame();
    EXPECT_EQ(vx.resets, 0u);
    vx_run_frame();
    vx_run_frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vx.resets, 1u);
    unsigned pc = 0;
    int used = 0;
    ASSERT_EQ(sscanf(err.c_str(), "watchdog: machine reset (frame 8, PC %6X)\n%n", &pc, &used), 1) << err;
    EXPECT_EQ((size_t)used, err.size()) << err;
    EXPECT_EQ(err.size(), strlen("watchdog: machine reset (frame 8, PC 000000)\n")) << err;
    EXPECT_LT(pc, 0x1000u);   // in the cartridge's idle loop
    // RAM, VRAM and the frame timing survive; the program booted again.
    EXPECT_EQ(vx.vram[0x1234], 0xBEEF);
    EXPECT_EQ(ram_long(CART_FRAMES), 7u);   // the eighth vblank fell after the reset
    EXPECT_EQ(vx.line_offset, -1);
    EXPECT_EQ(vx.vector_latch, 1);
    EXPECT_EQ(vx.frame, 9u);
    EXPECT_EQ(ram_long(CART_PASSES), 9u);   // the reboot's idle loop counts on
}

TEST_F(Cart, CallsRoutinesAndRestoresTheContext)
{
    ASSERT_TRUE(cart_boot(cart_script{}, 0));
    vx_run_frame();
    vx_run_frame();
    rc_cpu before = vx_cpu;
    uint64_t frame = vx.frame;
    uint32_t d[8] = {5, 7, 0, 0, 0, 0, 0, 0};
    uint32_t a[8] = {0x100300, 0, 0, 0, 0, 0, 0, 0x10E000};

    EXPECT_EQ(vx_call68k(CART_ADD_STORE, d, a, 100), 1);
    EXPECT_EQ(ram_long(0x100300), 12u);
    EXPECT_TRUE(same_context(vx_cpu, before));

    EXPECT_EQ(vx_call68k(CART_SPIN, d, a, 1000), 0);
    EXPECT_TRUE(same_context(vx_cpu, before));
    EXPECT_EQ(vx_call68k(CART_POP_OUT, d, a, 1000), 0);
    EXPECT_TRUE(same_context(vx_cpu, before));

    a[7] = 0x10D000;
    EXPECT_EQ(vx_call68k(CART_ADD_STORE, d, a, 0), 0);
    EXPECT_EQ(ram_word(0x10CFFC), 0x000F);
    EXPECT_EQ(ram_word(0x10CFFE), 0xFFFE);
    EXPECT_TRUE(same_context(vx_cpu, before));
    EXPECT_EQ(vx.frame, frame);

    // The run goes on as if nothing happened.
    vx_run_frame();
    EXPECT_EQ(vx.frame, frame + 1);
    EXPECT_EQ(vx_cpu.cycles, before.cycles + 202752);
}

// A hook that reads the registers in the middle of an instruction (here the
// vblank acknowledge of a MOVEM, which sets its address register after the
// write) changes nothing of what the instruction does.
TEST_F(Cart, RegistersReadInsideAnInstructionStayTheCores)
{
    ASSERT_TRUE(cart_boot(cart_script{}, 0));
    vx_run_frame();
    static const uint8_t code[] = {0x48, 0xA0, 0x80, 0x00,   // movem.w d0,-(a0)
                                   0x22, 0x88,               // move.l a0,(a1)
                                   0x4E, 0x75};              // rts
    memcpy(vx.work_ram + 0x400, code, sizeof code);
    static int acks;
    acks = 0;
    vx_on_vblank_ack = [] {
        rc_sync();
        acks++;
    };
    uint32_t d[8] = {4, 0, 0, 0, 0, 0, 0, 0};
    uint32_t a[8] = {0x3C000E, 0x100300, 0, 0, 0, 0, 0, 0x10E000};
    EXPECT_EQ(vx_call68k(0x100400, d, a, 100), 1);
    vx_on_vblank_ack = nullptr;
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(ram_long(0x100300), 0x3C000Cu);
}

TEST_F(Cart, BankSwitchBackupLockForcedReadAndHook)
{
    cart_script s;
    s.read_word(0x200000, 0);
    s.write_word(0x2FFFF0, 1);
    s.read_word(0x200000, 1);
    s.write_word(0x2FFFF0, 3);   // beyond the image: back to the first bank
    s.read_word(0x200000, 2);
    s.write_word(0xD00000, 0x1111);
    s.read_word(0xD00000, 3);
    s.write_byte(0x3A001D, 0);
    s.write_word(0xD00000, 0x2222);
    s.write_byte(0x3A000D, 0);
    s.write_word(0xD00000, 0x3333);
    s.read_word(0xD00000, 4);
    s.write_word(0x100400, 0x1234);
    s.read_word(0x100400, 5);
    ASSERT_TRUE(cart_boot(s, 0));
    vx_forced_read[1] = forced_read{1, 0x100400, 0xFF00, 0xAB00, 0, 0};
    static uint16_t seen_old, seen_new;
    vx_hook_word = 0x100400;
    vx_on_hook_write = [](uint16_t o, uint16_t n) { seen_old = o, seen_new = n; };
    vx_run_frame();
    const uint16_t want[6] = {0xBA01, 0xBA02, 0xBA01, 0x0000, 0x2222, 0xAB34};
    for (int i = 0; i < 6; i++) EXPECT_EQ(ram_word(CART_READS + 2 * i), want[i]) << i;
    EXPECT_EQ(seen_old, 0x0000);
    EXPECT_EQ(seen_new, 0x1234);
    EXPECT_EQ(ram_word(0x100400), 0x1234);
}

// A loaded state sets the P2 offset and the vector latch without a bus write;
// the program's reads follow them all the same.
TEST_F(Cart, ProgramReadsFollowBankAndLatchSetFromOutside)
{
    ASSERT_TRUE(cart_boot(cart_script{}, 0));
    vx_run_frame();
    const uint8_t routine[] = {0x32, 0x90, 0x4E, 0x75};   // move.w (a0),(a1); rts
    memcpy(vx_roms.program + 0x0F0000, routine, sizeof routine);
    struct { uint32_t p2_offset; uint8_t latch; uint32_t address; uint16_t want; } cases[] = {
        {0x100000, 1, 0x200000, 0xBA01}, {0x300000, 1, 0x200000, 0xBA03}, {0x200000, 1, 0x200000, 0xBA02},
        {0x200000, 0, 0x000004, 0x00C0}, {0x200000, 1, 0x000004, 0x0000},
    };
    uint32_t d[8] = {};
    uint32_t a[8] = {0, 0x100300, 0, 0, 0, 0, 0, 0x10E000};
    for (auto& c : cases) {
        vx.p2_offset = c.p2_offset;
        vx.vector_latch = c.latch;
        a[0] = c.address;
        ASSERT_EQ(vx_call68k(0x0F0000, d, a, 10), 1);
        EXPECT_EQ(ram_word(0x100300), c.want) << std::hex << c.p2_offset << " " << c.address;
    }
}

// A scene of sprites and fix tiles written by the program through the video
// registers, and the picture computed here from the same data.
struct scene_sprite {
    int n, x, y, height;
    bool chain;
    uint16_t tile;
    uint16_t attr;
    int h = 15;
};

static const scene_sprite SCENE[] = {
    {1, 16, 40, 2, false, 10, 0x0100},
    {2, 0, 0, 0, true, 50, 0x0201},    // chained to 1, mirrored
    {3, 500, 60, 1, false, 90, 0x0302},   // wraps to the left edge, upside down
    {4, 200, 512, 32, false, 120, 0x0100},   // the whole height of the screen
    {5, 100, 150, 1, false, 160, 0x0208},   // eight-frame auto-animation
};

static void scene_script(cart_script& s)
{
    std::vector<uint16_t> pal;
    for (int i = 16; i < 64; i++) pal.push_back((uint16_t)(0x1000 + i * 0x0123));
    s.palette(16, pal);
    s.palette(4095, {0x0222});
    auto put = [&](int n, int x, int y, int height, bool chain, uint16_t tile, uint16_t attr, int h) {
        std::vector<uint16_t> map;
        for (int e = 0; e < 32; e++) map.insert(map.end(), {(uint16_t)(tile + e), attr});
        s.vram((uint16_t)(n * 64), 1, map);
        s.vram((uint16_t)(0x8000 + n), 0x200, {(uint16_t)(h << 8 | 0xFF), (uint16_t)(((0x200 - y) & 0x1FF) << 7 | (chain ? 0x40 : 0) | height),
                                            (uint16_t)((x & 0x1FF) << 7)});
    };
    for (auto& sp : SCENE) put(sp.n, sp.x, sp.y, sp.height, sp.chain, sp.tile, sp.attr, sp.h);
    // 100 one-pixel sprites on lines 200-215.
    for (int i = 0; i < 100; i++) put(10 + i, i * 3, 200, 1, false, 1000, 0x0100, 0);
    // Fix row 25 from the game's tiles, in the bank the marker names.
    for (int c = 0; c < 40; c++) s.vram((uint16_t)(0x7000 + 32 * c + 25), 1, {(uint16_t)(0x3000 | (c + 1))});
    s.vram(0x7500, 0x80, {0x0200, 0xFF02});   // marker 0: bank 2
    s.write_byte(0x3A001B, 0);   // game fix tiles
}

static uint32_t scene_colour(int index) { return argb_of(index == 4095 ? 0x0222 : (uint16_t)(0x1000 + index * 0x0123)); }

static void expected_picture(std::vector<uint32_t>& out)
{
    uint32_t pal[4096];
    for (int i = 0; i < 4096; i++) pal[i] = scene_colour(i);
    out.assign(VX_WIDTH * VX_HEIGHT, pal[4095]);
    auto plot = [&](int s, int x, uint32_t c) {
        x &= 0x1FF;
        if (x < VX_WIDTH && s >= 16 && s < 240) out[(s - 16) * VX_WIDTH + x] = c;
    };
    for (int s = 16; s < 240; s++) {
        int prev_x = 0;
        for (auto& sp : SCENE) {
            const scene_sprite& head = sp.chain ? SCENE[0] : sp;
            int x = sp.chain ? prev_x + 16 : sp.x;
            prev_x = x;
            int d = (s - head.y) & 0x1FF;
            if (head.height < 32 && d >= head.height * 16) continue;
            int entry = d >> 4, row = d & 15;
            if (d >= 256) entry = 31 - (255 - (d & 255)) / 16, row = 15 - (255 - (d & 255)) % 16;
            if (sp.attr & 2) row = 15 - row;
            uint32_t tile = sp.tile + entry;
            if (sp.attr & 8) tile = (tile & ~7u) + (vx.anim_counter & 7);
            for (int j = 0; j < 16; j++) {
                unsigned c = sprite_pixel(tile, row, (sp.attr & 1) ? 15 - j : j);
                if (c) plot(s, x + j, pal[(sp.attr >> 8) * 16 + c]);
            }
        }
        if (s >= 200 && s < 216)
            for (int i = 0; i < 95; i++) {   // sprite 4 takes one of the 96 places
                unsigned c = sprite_pixel(1000, s - 200, 8);
                if (c) plot(s, i * 3, pal[16 + c]);
            }
        if (s / 8 == 25)
            for (int c = 0; c < 40; c++)
                for (int x = 0; x < 8; x++) {
                    unsigned k = fix_pixel(vx_roms.fix_game, 4096 + c + 1, s & 7, x);
                    if (k) out[(s - 16) * VX_WIDTH + 8 * c + x] = pal[3 * 16 + k];
                }
    }
}

TEST_F(Cart, PictureMatchesTheScene)
{
    cart_script s;
    scene_script(s);
    ASSERT_TRUE(cart_boot(s, 0));
    for (int f = 0; f < 4; f++) vx_run_frame();
    EXPECT_NE(vx.anim_counter & 7, 0);
    std::vector<uint32_t> want;
    expected_picture(want);
    int wrong = 0;
    for (int i = 0; i < VX_WIDTH * VX_HEIGHT; i++)
        if (vx.frame_argb[i] != want[i] && wrong++ < 10)
            ADD_FAILURE() << "pixel " << i % VX_WIDTH << "," << i / VX_WIDTH << std::hex << " " << vx.frame_argb[i]
                          << " != " << want[i];
    EXPECT_EQ(wrong, 0);
}

TEST_F(Cart, TwoRunsAreIdentical)
{
    cart_script s;
    scene_script(s);
    std::vector<uint8_t> ram[2], vram[2];
    std::vector<uint32_t> picture[2];
    for (int run = 0; run < 2; run++) {
        ASSERT_TRUE(cart_boot(s, CART_BUSY));
        for (int f = 0; f < 5; f++) vx_run_frame();
        ram[run].assign(vx.work_ram, vx.work_ram + sizeof vx.work_ram);
        vram[run].assign((uint8_t*)vx.vram, (uint8_t*)vx.vram + sizeof vx.vram);
        picture[run].assign(vx.frame_argb, vx.frame_argb + VX_WIDTH * VX_HEIGHT);
    }
    EXPECT_TRUE(ram[0] == ram[1]);
    EXPECT_TRUE(vram[0] == vram[1]);
    EXPECT_TRUE(picture[0] == picture[1]);
}
