// The calendar chip: its serial port, the BCD clock's rollovers, the TP
// rates, and the 68000 reading and setting it through the port.
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>
#include <string.h>

#include <array>

namespace {

using six = std::array<uint8_t, 6>;
// In 68000 cycles, the unit of vx_cpu.cycles.
constexpr int64_t SECOND = 12000000;

// Bit 0 is data and bit 1 the clock. Data is put out while the clock is low and held through the
// rise and fall, so it is steady at either edge.
void pulse(int bit)
{
    vx_rtc_write((uint8_t)bit);
    vx_rtc_write((uint8_t)(bit | 2));
    vx_rtc_write((uint8_t)bit);
}

void command(int c)
{
    // Least significant bit first: command 3 is sent as 1, 1, 0, 0. The pulse on bit 2 afterwards
    // makes the chip carry it out.
    for (int i = 0; i < 4; i++) pulse((c >> i) & 1);
    vx_rtc_write(4);
    vx_rtc_write(0);
}

// Time read, shift mode, then 48 bits, each read before the pulse that
// moves the next one out.
six read_time(void)
{
    // Command 3 copies the time into the shift register; command 1 then lets the clock move it
    // out. In the other order there would be no fresh time to shift.
    command(3);
    command(1);
    six t{};
    for (int i = 0; i < 48; i++) {
        t[i / 8] |= (uint8_t)(vx_rtc_data() << (i % 8));
        pulse(0);
    }
    return t;
}

// The date is set before power-on and survives it; the tests then move time by writing
// vx_cpu.cycles.
void power_on_at(int year, int month, int day, int weekday, int h, int m, int s)
{
    vx_rtc_set(year, month, day, weekday, h, m, s);
    vx_power_on();
}

TEST(Calendar, OutputsAreLowUntilACommandStartsThem)
{
    power_on_at(2024, 6, 1, 6, 12, 0, 0);
    // Time alone must start no wave, so the levels are looked at over several seconds.
    for (int64_t t : {(int64_t)0, (int64_t)1000, 5 * SECOND}) {
        vx_cpu.cycles = t;
        EXPECT_EQ(vx_rtc_data(), 0);
        EXPECT_EQ(vx_rtc_tp(), 0);
    }
}

TEST(Calendar, TimeShiftsOutLeastSignificantBitFirst)
{
    power_on_at(2024, 2, 28, 3, 23, 59, 58);
    // Bytes run from seconds up to the year. The fifth holds the month in its high nibble and the
    // weekday in its low one: 0x23 is February, weekday 3.
    EXPECT_EQ(read_time(), (six{0x58, 0x59, 0x23, 0x28, 0x23, 0x24}));
}

TEST(Calendar, SecondsRollOverInBcd)
{
    struct row {
        int year, month, day, weekday, h, m, s;
        int64_t seconds;
        six after;
    };
    // The leap year test must use the decimal year: 0x10 taken as plain binary is 16, a multiple
    // of 4, but year 10 is not. Year 99 rolls over to 00, which counts as a leap year.
    const row rows[] = {
        {2024, 2, 28, 3, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x29, 0x24, 0x24}},   // leap year
        {2025, 2, 28, 5, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x01, 0x36, 0x25}},
        {2010, 2, 28, 0, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x01, 0x31, 0x10}},   // 0x10 is no leap year
        {2000, 2, 28, 1, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x29, 0x22, 0x00}},
        {2099, 12, 31, 4, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x01, 0x15, 0x00}},
        {2019, 12, 31, 2, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x01, 0x13, 0x20}},
        {2024, 4, 30, 2, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x01, 0x53, 0x24}},
        {2024, 6, 19, 3, 23, 59, 59, 1, {0x00, 0x00, 0x00, 0x20, 0x64, 0x24}},
        {2024, 6, 1, 6, 12, 34, 9, 1, {0x10, 0x34, 0x12, 0x01, 0x66, 0x24}},
        {2024, 6, 1, 6, 12, 34, 55, 7, {0x02, 0x35, 0x12, 0x01, 0x66, 0x24}},
        {2024, 6, 1, 6, 9, 59, 59, 1, {0x00, 0x00, 0x10, 0x01, 0x66, 0x24}},
        {2024, 6, 1, 6, 12, 0, 0, 3600, {0x00, 0x00, 0x13, 0x01, 0x66, 0x24}},
    };
    for (const row& r : rows) {
        power_on_at(r.year, r.month, r.day, r.weekday, r.h, r.m, r.s);
        // The extra half second puts the read in the middle of a second, away from the tick.
        vx_cpu.cycles = r.seconds * SECOND + SECOND / 2;
        EXPECT_EQ(read_time(), r.after) << r.year << "-" << r.month << "-" << r.day;
    }
}

TEST(Calendar, FixedDateSurvivesPowerOnAndKeepsItsCurrentTime)
{
    power_on_at(2030, 1, 2, 3, 4, 5, 6);
    vx_cpu.cycles = 5 * SECOND;
    read_time();
    vx_power_on();
    // 04:05:06 plus the 5 seconds run before power-on: they are neither lost nor counted twice.
    EXPECT_EQ(read_time(), (six{0x11, 0x05, 0x04, 0x02, 0x13, 0x30}));
}

TEST(Calendar, TimeSetStopsTheClockUntilTheNextTimeRead)
{
    power_on_at(2024, 6, 1, 6, 12, 0, 0);
    // The month nibble is 9 and the weekday 2, so the fifth byte is 0x92.
    const six wanted = {0x45, 0x30, 0x08, 0x17, 0x92, 0x31};
    command(1);
    for (int i = 0; i < 48; i++) pulse((wanted[i / 8] >> (i % 8)) & 1);
    for (int i = 0; i < 4; i++) pulse((2 >> i) & 1);   // the command follows the data
    vx_rtc_write(4);
    vx_rtc_write(0);
    // These 3 seconds must vanish. The read that follows starts the clock again, and only the 2
    // seconds after it count: 0x45 becomes 0x47.
    vx_cpu.cycles += 3 * SECOND;
    EXPECT_EQ(read_time(), wanted);                     // stopped while set
    vx_cpu.cycles += 2 * SECOND;
    six later = wanted;
    later[0] = 0x47;
    EXPECT_EQ(read_time(), later);
}

TEST(Calendar, TpAndDataRunAtTheCommandsRates)
{
    struct row {
        int command;
        int64_t half;
    };
    // Half periods in cycles, cut to whole ones: command 5 is 256 Hz, 12000000 / 512 = 23437.5,
    // kept as 23437. Commands 8 to 11 have periods of 1, 10, 30 and 60 seconds.
    const row rows[] = {
        {0, 93750},        {4, 93750},         {5, 23437},          {6, 2929},          {7, 1464},
        {8, 6000000},      {9, 60000000},      {10, 180000000},     {11, 360000000},
    };
    for (const row& r : rows) {
        power_on_at(2024, 6, 1, 6, 12, 0, 0);
        // A start away from cycle 0 shows that the wave is counted from the command.
        vx_cpu.cycles = 1000;
        command(r.command);
        int64_t t0 = vx_cpu.cycles;
        // One cycle before each edge and the edge itself: high for the first half period, low for
        // the second, then high again.
        const int64_t at[] = {t0, t0 + r.half - 1, t0 + r.half, t0 + 2 * r.half - 1, t0 + 2 * r.half};
        const int level[] = {1, 1, 0, 0, 1};
        for (int i = 0; i < 5; i++) {
            vx_cpu.cycles = at[i];
            EXPECT_EQ(vx_rtc_tp(), level[i]) << "command " << r.command << " at +" << at[i] - t0;
        }
    }
    // Register hold: DATA is the 1 Hz wave.
    power_on_at(2024, 6, 1, 6, 12, 0, 0);
    command(0);
    int64_t t0 = vx_cpu.cycles;
    vx_cpu.cycles = t0 + SECOND / 2 - 1;
    EXPECT_EQ(vx_rtc_data(), 1);
    vx_cpu.cycles = t0 + SECOND / 2;
    EXPECT_EQ(vx_rtc_data(), 0);
}

TEST(Calendar, The68000ReadsAndSetsItThroughItsPort)
{
    sound_script s;
    s.rtc_read(0);
    s.wait(120);   // 2.03 s
    s.rtc_read(1);
    // Same byte order as read_time; the month nibble is hexadecimal, so December is 0xC.
    const uint8_t set[6] = {0x30, 0x15, 0x21, 0x24, 0xC2, 0x27};
    s.rtc_set(set);
    s.rtc_read(2);
    vx_rtc_set(2024, 2, 28, 3, 23, 59, 57);
    ASSERT_TRUE(sound_boot(s));
    // Enough frames for the 120 of the wait and the calendar commands around it.
    for (int i = 0; i < 125; i++) vx_run_frame();
    six got[3];
    for (int n = 0; n < 3; n++)
        for (int i = 0; i < 6; i++) got[n][i] = vx.work_ram[(DRV_CALENDAR + 6 * n + i) & 0xFFFF];
    EXPECT_EQ(got[0], (six{0x57, 0x59, 0x23, 0x28, 0x23, 0x24}));
    EXPECT_EQ(got[1], (six{0x59, 0x59, 0x23, 0x28, 0x23, 0x24}));
    // Reads back exactly what was set, without a second added.
    EXPECT_EQ(got[2], (six{0x30, 0x15, 0x21, 0x24, 0xC2, 0x27}));
}

}  // namespace
