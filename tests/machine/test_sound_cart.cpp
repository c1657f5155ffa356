// The sound cartridge end to end: the 68000 sends commands and polls the
// replies, the Z80 program drives the YM2610, the ring fills.
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"
#include "machine/ym.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// GTEST_FAIL returns from the function it stands in, so BOOT fits only in functions that return
// void. Helpers that return a value call sound_boot themselves.
#define BOOT(script) \
    if (!sound_boot(script)) GTEST_FAIL() << "the cartridge images are missing"

void run_frames(int n)
{
    for (int i = 0; i < n; i++) vx_run_frame();
}

// Left channel of interleaved stereo.
std::vector<double> left(const std::vector<int16_t>& lr, size_t skip)
{
    // skip counts stereo frames, so the walk starts at value 2 * skip. A skip past the end gives
    // an empty vector, which measure cannot take.
    std::vector<double> out;
    for (size_t i = 2 * skip; i + 1 < lr.size(); i += 2) out.push_back(lr[i]);
    return out;
}

// Frequency from crossings of the signal's mean, and its peak-to-peak level.
struct tone {
    double hz, swing;
};

// Counts crossings of the mean instead of zero, because a constant offset would otherwise hide
// them. A cycle crosses twice: 880 crossings in 55,555 samples give 440 Hz. v must not be empty,
// since both the mean and the frequency divide by its size.
tone measure(const std::vector<double>& v)
{
    double mean = 0, lo = 1e9, hi = -1e9;
    for (double x : v) {
        mean += x;
        lo = fmin(lo, x);
        hi = fmax(hi, x);
    }
    mean /= (double)v.size();
    int crossings = 0;
    for (size_t i = 1; i < v.size(); i++)
        if ((v[i - 1] < mean) != (v[i] < mean)) crossings++;
    return {crossings / 2.0 * 55555.0 / (double)v.size(), hi - lo};
}

TEST(SoundCart, EveryCommandIsAnswered)
{
    const uint8_t commands[] = {CMD_TIMER_A, CMD_FM_ON,   CMD_SSG_ON,  CMD_ADPCM_A,   CMD_ADPCM_B,
                                CMD_BANK,    CMD_BANK + 1, CMD_BANK + 2, CMD_BANK + 3, CMD_TIMERS_OFF};
    sound_script s;
    for (uint8_t c : commands) s.command(c);
    memset(vx_notes, 0, sizeof vx_notes);
    BOOT(s);
    run_frames(20);
    const int n = sizeof commands;
    EXPECT_EQ(ram_word(DRV_SENT), n);
    // The 68000 program keeps four bytes per command: a word with the reply in its low byte, then
    // a word that stays FFFF without an answer. The Z80 answers with bit 7 flipped, so a command
    // 05 would come back as 85.
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(ram_word(DRV_RESULTS + 4 * i) & 0xFF, commands[i] ^ 0x80) << i;
        EXPECT_NE(ram_word(DRV_RESULTS + 4 * i + 2), 0xFFFF) << "no answer to " << i;
    }
    EXPECT_EQ(vx_sound.ram[Z_NMIS], n);
    EXPECT_EQ(vx_sound.ram[Z_LAST], CMD_TIMERS_OFF);
    // The bank reads: windows F000, E000, C000, 8000 at banks 21, 13, 0B, 06.
    const uint32_t first[4] = {0x21 * 0x800, 0x13 * 0x1000, 0x0B * 0x2000, 0x06 * 0x4000};
    // Bank registers are ordered from the smallest window to the largest. Bank 21 of the 0x800
    // window starts at ROM offset 0x10800, bank 06 of the 0x4000 window at 0x18000.
    const uint8_t banks[4] = {0x21, 0x13, 0x0B, 0x06};
    for (int w = 0; w < 4; w++) {
        EXPECT_EQ(vx_sound.bank[w], banks[w]);
        EXPECT_EQ(vx_sound.ram[Z_BANKED + w], sound_rom_byte(first[w])) << w;
    }
    EXPECT_EQ(vx_notes[0], 1u);
    EXPECT_EQ(vx_notes[1], 1u);
    EXPECT_EQ(vx_notes[2], 1u);
    EXPECT_EQ(vx_notes[3], 1u);
}

TEST(SoundCart, TimerInterruptsComeAtTheTimersRates)
{
    sound_script s;
    s.command(CMD_TIMER_A);
    s.command(CMD_TIMER_B);
    BOOT(s);
    // The first ten frames let both commands take effect, so the differences below hold whole
    // periods of running timers. About 560 periods of A in 60 frames stay far below a 16-bit wrap,
    // which the subtraction would not handle.
    run_frames(10);
    uint16_t a0 = z80_ram_word(Z_COUNT_A), b0 = z80_ram_word(Z_COUNT_B);
    int64_t due_a0 = vx_sound.timer_at[0], due_b0 = vx_sound.timer_at[1];
    run_frames(50);
    int64_t da = vx_sound.timer_at[0] - due_a0, db = vx_sound.timer_at[1] - due_b0;
    // Every period of each timer gave one interrupt, and one only.
    EXPECT_EQ(da, (int64_t)(z80_ram_word(Z_COUNT_A) - a0) * TIMER_A_TICKS);
    EXPECT_EQ(db, (int64_t)(z80_ram_word(Z_COUNT_B) - b0) * TIMER_B_TICKS);
    // 50 frames are 20,275,200 ticks: 469 or 470 periods of A, 52 or 53 of B.
    EXPECT_NEAR((double)da, 50.0 * 2 * (double)VX_FRAME_CYCLES, (double)TIMER_A_TICKS);
    EXPECT_NEAR((double)db, 50.0 * 2 * (double)VX_FRAME_CYCLES, (double)TIMER_B_TICKS);
}

TEST(SoundCart, ToneHasThePitchAndLevelTheProgramAsked)
{
    struct row {
        uint8_t command;
        double hz;
    };
    // Both work out to about 440 Hz: 439.96 for the FM voice and 440.14 for the SSG, whose 125000
    // is 8 MHz divided by 64.
    const row rows[] = {{CMD_FM_ON, 1038 * 8 * 8e6 / (144.0 * 1048576)}, {CMD_SSG_ON, 125000.0 / 284}};
    for (const row& r : rows) {
        sound_script s;
        s.command(r.command);
        BOOT(s);
        run_frames(60);
        tone t = measure(left(ring_take(), 5000));
        EXPECT_NEAR(t.hz, r.hz, 1.0) << std::hex << (int)r.command;
        EXPECT_GT(t.swing, 4000) << std::hex << (int)r.command;
    }
    // Volume 11 is four steps of 3 dB below 15: a quarter of the swing.
    sound_script s;
    // The swing comes from the extremes, so a few loud samples in the second take would spoil it.
    // The volume must drop after the first 25 frames and within the 5000 samples skipped, a little
    // over five frames.
    s.command(CMD_SSG_ON);
    s.wait(30);
    s.command(CMD_SSG_LOW);
    BOOT(s);
    run_frames(25);
    tone loud = measure(left(ring_take(), 5000));
    run_frames(30);
    tone quiet = measure(left(ring_take(), 5000));
    EXPECT_NEAR(loud.swing / quiet.swing, 4.0, 0.8);
    EXPECT_NEAR(quiet.hz, 125000.0 / 284, 1.0);
}

// A failed boot gives 0 on both runs, and equal hashes then prove nothing; the caller's check of
// the audio length has to catch it. Hashing leaves the ring unread, so the caller can still take
// the audio.
uint64_t busy_run_hash(int frames)
{
    sound_script s;
    s.command(CMD_EVERYTHING);
    s.command(CMD_TIMER_A);
    s.wait(20);
    s.again();
    if (!sound_boot(s)) return 0;
    run_frames(frames);
    return ring_hash();
}

TEST(SoundCart, AudioIsAudibleAndTheSameOnEveryRun)
{
    uint64_t first = busy_run_hash(40);
    std::vector<int16_t> audio = ring_take();
    uint64_t second = busy_run_hash(40);
    EXPECT_EQ(first, second);
    ASSERT_GT(audio.size(), 2u * 30000);
    double energy = 0;
    for (int16_t v : audio) energy += (double)v * v;
    EXPECT_GT(sqrt(energy / (double)audio.size()), 1000.0);
}

TEST(SoundCart, AudioOffIsSilentWhileTheChipGoesOn)
{
    // The flag changes after the boot and goes back to 1 for the tests that follow. A failed boot
    // returns 0u, which the first run's check for more than 10,000 frames reports.
    auto run = [](uint32_t audio, std::vector<uint8_t>* ym, uint16_t* count) {
        sound_script s;
        s.command(CMD_EVERYTHING);
        s.command(CMD_TIMER_A);
        if (!sound_boot(s)) return 0u;
        vx_audio_enabled = audio;
        run_frames(30);
        vx_audio_enabled = 1;
        ym->resize(ym_state_size());
        ym_state_save(ym->data());
        *count = z80_ram_word(Z_COUNT_A);
        return vx_sound.ring_write;
    };
    std::vector<uint8_t> ym_on, ym_off;
    uint16_t count_on = 0, count_off = 0;
    EXPECT_GT(run(1, &ym_on, &count_on), 10000u);
    uint64_t samples = vx_sound.samples;
    EXPECT_EQ(run(0, &ym_off, &count_off), 0u);
    EXPECT_EQ(vx_sound.samples, samples);
    EXPECT_EQ(count_off, count_on);
    EXPECT_GT(count_on, 0);
    EXPECT_TRUE(ym_on == ym_off);
}

TEST(SoundCart, SoundOnlyModeAnswersAndPlaysWithThe68000StandingStill)
{
    BOOT(sound_script{});
    run_frames(3);
    ring_take();
    int64_t clock = vx_sound.clock;
    vx_sound_only_command(CMD_SSG_ON);
    int64_t cycles = vx_cpu.cycles;
    EXPECT_EQ(cycles, clock / 2);                   // moved to the sound side's time
    EXPECT_EQ(vx_sound.reply_sync, cycles + 600);
    vx_sound_only_advance(VX_FRAME_CYCLES);
    EXPECT_EQ(vx_cpu.cycles, cycles);
    EXPECT_EQ(vx_sound.reply, CMD_SSG_ON ^ 0x80);
    EXPECT_GE(vx_sound.clock, 2 * (cycles + VX_FRAME_CYCLES) - 6);
    vx_sound_only_advance(20 * VX_FRAME_CYCLES);
    // About 20 frames of audio make one crossing worth roughly 1.5 Hz, hence the wider tolerance
    // than in the pitch test above.
    tone t = measure(left(ring_take(), 0));
    EXPECT_NEAR(t.hz, 125000.0 / 284, 2.0);
    EXPECT_GT(t.swing, 4000);
    vx_sound_only_command(CMD_SSG_OFF);
    EXPECT_EQ(vx_cpu.cycles, vx_sound.clock / 2);
}

}  // namespace
