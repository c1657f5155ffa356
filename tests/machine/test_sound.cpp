// The sound side on small Z80 programs: sample timing, the ring, the mix,
// the reply's timing, the NMI, the bank registers and the reset.
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

constexpr uint32_t ROM_SIZE = 0x20000;

uint8_t rom_pattern(uint32_t i) { return (uint8_t)(i * 7 + (i >> 8) * 13 + (i >> 13)); }

// Powers the board on with `code` at 0 and `nmi` at 0x66 of a 128 KiB Z80
// ROM; no 68000 program.
void boot(const std::vector<uint8_t>& code, const std::vector<uint8_t>& nmi = {})
{
    vx_roms_free(&vx_roms);
    vx_roms.z80_size = ROM_SIZE;
    vx_roms.z80 = static_cast<uint8_t*>(malloc(ROM_SIZE));
    for (uint32_t i = 0; i < ROM_SIZE; i++) vx_roms.z80[i] = rom_pattern(i);
    memset(vx_roms.z80, 0x00, 0x100);
    memcpy(vx_roms.z80, code.data(), code.size());
    if (!nmi.empty()) memcpy(vx_roms.z80 + 0x66, nmi.data(), nmi.size());
    vx_audio_enabled = 1;
    vx_power_on();
}

int64_t sample_tick(uint64_t j) { return (int64_t)((j * 24000000 + 55554) / 55555) + 6; }

// The board's next line event lands at cycle t.
void line_event_at(int64_t t) { vx.frame_base = t - (int64_t)vx.next_line * VX_LINE_CYCLES - vx.line_offset; }

const std::vector<uint8_t> HALT = {0xF3, 0x76};   // DI; HALT

TEST(SoundSide, SamplesFallAtTheirTicks)
{
    boot(HALT);
    run_until(438);
    EXPECT_EQ(vx_sound.samples, 0u);
    run_until(444);                                 // the Z80 clock that passes tick 439
    EXPECT_EQ(vx_sound.samples, 1u);
    EXPECT_EQ(vx_sound.next_sample, sample_tick(2));
    run_until(24000000);
    EXPECT_EQ(vx_sound.samples, 55554u);
    run_until(24000006);
    EXPECT_EQ(vx_sound.samples, 55555u);            // one second plus the 6-tick offset
    EXPECT_EQ(vx_sound.ring_write - vx_sound.ring_read, 55555u);
}

TEST(SoundSide, RingKeepsTheNewestFrames)
{
    boot(HALT);
    int16_t none[2];
    EXPECT_EQ(vx_audio_read(none, 0), 0u);
    run_until(sample_tick(70000) + 5);
    ASSERT_EQ(vx_sound.samples, 70000u);
    EXPECT_EQ(vx_sound.ring_write, 70000u);
    EXPECT_EQ(vx_sound.ring_read, 70000u - 65536u);
    std::vector<int16_t> out(2 * 70000);
    EXPECT_EQ(vx_audio_read(out.data(), 70000), 65536u);
    EXPECT_EQ(vx_audio_read(out.data(), 70000), 0u);
}

TEST(SoundSide, AudioFlagOffKeepsTheRingEmptyButTheClockRuns)
{
    boot(HALT);
    vx_audio_enabled = 0;
    run_until(sample_tick(1000) + 5);
    EXPECT_EQ(vx_sound.samples, 1000u);
    EXPECT_EQ(vx_sound.ring_write, 0u);
    vx_audio_enabled = 1;
}

TEST(SoundSide, MixClipsAndTruncates)
{
    struct row {
        int32_t fm, ssg;
        int16_t out;
    };
    const row rows[] = {
        {40000, 0, 32767}, {-40000, 0, -32768}, {0, 40000, 32767}, {0, -40000, -32768},
        {1000, 0, 980},    {-1001, 0, -980},    {0, 1000, 840},    {0, -1, 0},
        {20000, 20000, 32767}, {10000, -10000, 1400},
    };
    for (const row& r : rows) EXPECT_EQ(vx_sound_mix(r.fm, r.ssg), r.out) << r.fm << " " << r.ssg;
}

TEST(SoundSide, ReplyReadsSyncOnlyInsideTheirWindowOrBehindAnEvent)
{
    // loop: INC A; OUT (0C),A; JR loop
    boot({0x3C, 0xD3, 0x0C, 0x18, 0xFB});
    vx_cpu.cycles = 5000;
    vx_sound_command(0x42, 5000);
    EXPECT_LE(vx_sound.clock, 2 * 5000 - 7);
    EXPECT_GT(vx_sound.clock + 6, 2 * 5000 - 7);
    EXPECT_EQ(vx_sound.command, 0x42);
    EXPECT_EQ(vx_sound.pending, 1);
    EXPECT_EQ(vx_sound.reply_sync, 5600);

    struct step {
        int64_t cycles, line_event, clock_at_most;
    };
    const step steps[] = {
        {5300, 1 << 30, 10600},      // inside the window: exact
        {5600, 1 << 30, 11200},      // its last cycle
        {5700, 1 << 30, 11200},      // outside, nothing overdue: no run
        {5700, 5693, 11200},         // an event 7 cycles overdue: still none
        {5700, 5692, 2 * 5692},      // 8 cycles overdue: up to the event
    };
    for (const step& s : steps) {
        vx_cpu.cycles = s.cycles;
        line_event_at(s.line_event);
        uint8_t r = vx_sound_reply();
        EXPECT_EQ(r, vx_sound.reply);
        EXPECT_LE(vx_sound.clock, s.clock_at_most) << s.cycles;
        EXPECT_GT(vx_sound.clock + 6, s.clock_at_most) << s.cycles;
    }
}

TEST(SoundSide, EnablingTheNmiAgainTakesASecondOneForTheSameCommand)
{
    // NMI handler: count; on the first, disable and enable again before
    // reading the command; then read it, reply, RETN.
    const std::vector<uint8_t> nmi = {
        0x21, 0x00, 0xF8,    // LD HL,F800
        0x34,                // INC (HL)
        0x7E,                // LD A,(HL)
        0xFE, 0x01,          // CP 1
        0x20, 0x04,          // JR NZ,read
        0xD3, 0x18,          // OUT (18),A: NMI off
        0xD3, 0x08,          // OUT (08),A: NMI on, the command still pending
        0xDB, 0x00,          // read: IN A,(00)
        0xD3, 0x0C,          // OUT (0C),A
        0xED, 0x45,          // RETN
    };
    boot({0x31, 0xFE, 0xFF, 0xD3, 0x08, 0x76, 0x18, 0xFD}, nmi);   // LD SP,FFFE; OUT (08),A; HALT; JR -3
    run_until(1000);
    EXPECT_EQ(vx_sound.nmi_enable, 1);
    vx_cpu.cycles = 600;
    vx_sound_command(0x5A, 600);
    run_until(20000);
    EXPECT_EQ(vx_sound.ram[0], 2);
    EXPECT_EQ(vx_sound.pending, 0);
    EXPECT_EQ(vx_sound.reply, 0x5A);
    run_until(200000);
    EXPECT_EQ(vx_sound.ram[0], 2);
}

TEST(SoundSide, DisabledNmiWaitsUntilTheProgramEnablesIt)
{
    // wait: LD A,(F801); OR A; JR Z,wait; OUT (08),A; HALT; JR -3
    const std::vector<uint8_t> code = {0x31, 0xFE, 0xFF, 0x3A, 0x01, 0xF8, 0xB7, 0x28, 0xFA, 0xD3, 0x08, 0x76, 0x18, 0xFD};
    const std::vector<uint8_t> nmi = {0x21, 0x00, 0xF8, 0x34, 0xDB, 0x00, 0xED, 0x45};
    boot(code, nmi);
    vx_sound_command(0x11, 100);
    run_until(50000);
    EXPECT_EQ(vx_sound.ram[0], 0);
    EXPECT_EQ(vx_sound.pending, 1);
    vx_sound.ram[1] = 1;
    run_until(100000);
    EXPECT_EQ(vx_sound.ram[0], 1);
    EXPECT_EQ(vx_sound.pending, 0);
}

TEST(SoundSide, BankSelectReadsSetTheWindowsAndReadZero)
{
    struct row {
        uint16_t port;       // B:C
        int bank;
        uint16_t window;
        uint32_t unit;
    };
    const row rows[] = {
        {0x1E08, 0, 0xF000, 0x800}, {0x2109, 1, 0xE000, 0x1000}, {0x0B0A, 2, 0xC000, 0x2000},
        {0x060B, 3, 0x8000, 0x4000}, {0x3718, 0, 0xF7FF, 0x800},  {0x45FB, 3, 0xBFFF, 0x4000},
    };
    for (const row& r : rows) {
        // LD BC,port; IN A,(C); LD (F800),A; LD A,(window); LD (F801),A; HALT
        boot({0xF3, 0x3E, 0x77, 0x01, (uint8_t)r.port, (uint8_t)(r.port >> 8), 0xED, 0x78, 0x32, 0x00, 0xF8, 0x3A,
              (uint8_t)r.window, (uint8_t)(r.window >> 8), 0x32, 0x01, 0xF8, 0x76});
        run_until(2000);
        uint8_t b = (uint8_t)(r.port >> 8);
        EXPECT_EQ(vx_sound.bank[r.bank], b) << std::hex << r.port;
        EXPECT_EQ(vx_sound.ram[0], 0) << std::hex << r.port;
        uint32_t offset = (b * r.unit + (r.window & (r.unit - 1))) & (ROM_SIZE - 1);
        EXPECT_EQ(vx_sound.ram[1], rom_pattern(offset)) << std::hex << r.port;
    }
}

TEST(SoundSide, PowerOnBanksAndPortsOutsideTheBankRange)
{
    // IN A,(0C) with B = 55 touches no bank; then HALT.
    boot({0xF3, 0x3E, 0x77, 0x01, 0x0C, 0x55, 0xED, 0x78, 0x32, 0x00, 0xF8, 0x76});
    run_until(2000);
    const uint8_t power_on[4] = {0x1E, 0x0E, 0x06, 0x02};
    EXPECT_EQ(memcmp(vx_sound.bank, power_on, 4), 0);
    EXPECT_EQ(vx_sound.ram[0], 0);
}

TEST(SoundSide, NextEventIsTheEarlierTimerInCpuCycles)
{
    boot(HALT);
    struct row {
        int64_t a, b, event;
    };
    const row rows[] = {
        {-1, -1, INT64_MAX}, {1001, -1, 501}, {-1, 1000, 500}, {3000, 2001, 1001}, {40, 40, 20},
    };
    for (const row& r : rows) {
        vx_sound.timer_at[0] = r.a;
        vx_sound.timer_at[1] = r.b;
        EXPECT_EQ(vx_sound_next_event(), r.event);
    }
}

TEST(SoundSide, WatchdogResetKeepsMemoryLatchesAndClock)
{
    // LD A,9C; OUT (0C),A; OUT (08),A; HALT
    boot({0xF3, 0x3E, 0x9C, 0xD3, 0x0C, 0xD3, 0x08, 0x76});
    run_until(3000);
    vx_sound.ram[0x123] = 0x77;
    vx_sound.bank[2] = 0x44;
    vx_sound.command = 0x31;
    vx_sound.pending = 1;
    int64_t clock = vx_sound.clock;
    uint32_t frames = vx_sound.ring_write;
    vx_sound_reset();
    EXPECT_EQ(vx_sound.reply, 0x9C);
    EXPECT_EQ(vx_sound.ram[0x123], 0x77);
    EXPECT_EQ(vx_sound.bank[2], 0x44);
    EXPECT_EQ(vx_sound.command, 0x31);
    EXPECT_EQ(vx_sound.pending, 0);
    EXPECT_EQ(vx_sound.nmi_enable, 0);
    EXPECT_EQ(vx_sound.clock, clock);
    EXPECT_EQ(vx_sound.cpu.pc, 0);
    EXPECT_EQ(vx_sound.timer_at[0], -1);
    EXPECT_EQ(vx_sound.ring_write, frames + 1);   // the reset's own sample
}

}  // namespace
