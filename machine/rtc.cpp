/*
 * Keeps a BCD calendar and two square-wave outputs on the CPU's cycle count, behind a serial port
 * of data, clock and strobe. Nothing ticks by itself: writes and data reads first let update add
 * the whole seconds that have passed, and a wave is worked out from its start when it is read. A
 * rising clock shifts bits in, and a rising strobe runs the command they form. Time passes between
 * the calendar and the shift register only through commands 2 and 3.
 */
#include "machine/rtc.h"

#include "machine/runtime.h"
#include "machine/state.h"

#include <string.h>
#include <time.h>

rtc_state vx_rtc;
static rtc_state& rtc = vx_rtc;

enum : int64_t {
    SECOND = 12000000,          // CPU cycles
    HALF_SECOND = SECOND / 2,
};

// Full frequencies for commands 4 to 7; the half period is rounded down, so 2048 Hz flips every
// 2929 cycles.
static const int COMMAND_HZ[4] = {64, 256, 2048, 4096};
// Full periods in seconds for commands 8 to 11: 10 flips the output every 5 seconds.
static const int COMMAND_SECS[4] = {1, 10, 30, 60};
static const int DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

static inline uint8_t bcd(int v) { return (uint8_t)((v / 10) << 4 | (v % 10)); }
static inline int from_bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }
// One up in BCD; a digit already past 9 carries as 9 would.
static inline uint8_t bcd_up(uint8_t v) { return (v & 15) >= 9 ? (uint8_t)((v & 0xF0) + 0x10) : (uint8_t)(v + 1); }

// The level is the one held before start, and the wave flips it at once. From level 0 with half
// 100, cycles 0-99 after start read 1 and 100-199 read 0. A half of 0 holds the level.
static inline uint32_t wave(int64_t start, int64_t half, uint32_t level, int64_t t)
{
    if (half <= 0 || t < start) return level;
    return level ^ 1 ^ (uint32_t)(((t - start) / half) & 1);
}

static void restart_tp(int64_t now, int64_t half)
{
    // The old wave's present level must be taken before its start and half are overwritten.
    rtc.tp_level = wave(rtc.tp_start, rtc.tp_half, rtc.tp_level, now);
    rtc.tp_start = now;
    rtc.tp_half = half;
}

static void restart_data(int64_t now, int64_t half)
{
    rtc.data_level = wave(rtc.data_start, rtc.data_half, rtc.data_level, now);
    rtc.data_start = now;
    rtc.data_half = half;
}

static void next_day(void)
{
    uint8_t* t = rtc.time;
    int month = t[4] >> 4, weekday = t[4] & 15;
    // Command 2 can load any bits, so a month outside 1-12 must not index the table.
    int days = month >= 1 && month <= 12 ? DAYS_IN_MONTH[month - 1] : 31;
    // Only two year digits are kept, so every fourth year is a leap year, 00 included.
    if (month == 2 && from_bcd(t[5]) % 4 == 0) days = 29;
    // BCD values keep their order, so they compare directly: 0x28 in February of year 24 is below
    // 0x29 and goes on to the 29th.
    if (t[3] < bcd(days)) {
        t[3] = bcd_up(t[3]);
    } else {
        t[3] = 1;
        if (month < 12) {
            month++;
        } else {
            month = 1;
            t[5] = t[5] >= 0x99 ? 0 : bcd_up(t[5]);
        }
    }
    weekday = (weekday + 1) % 7;
    t[4] = (uint8_t)(month << 4 | weekday);
}

static void one_second(void)
{
    uint8_t* t = rtc.time;
    if (t[0] < 0x59) { t[0] = bcd_up(t[0]); return; }
    t[0] = 0;
    if (t[1] < 0x59) { t[1] = bcd_up(t[1]); return; }
    t[1] = 0;
    if (t[2] < 0x23) { t[2] = bcd_up(t[2]); return; }
    t[2] = 0;
    next_day();
}

static void update(int64_t now)
{
    if (now - rtc.time_base < SECOND) return;
    int64_t seconds = (now - rtc.time_base) / SECOND;
    // The base moves by whole seconds only, so the rest carries over: after 30,000,000 cycles 2
    // seconds are added and 6,000,000 cycles remain. It moves while the calendar is stopped too,
    // so stopped time is not made up later.
    rtc.time_base += seconds * SECOND;
    if (rtc.running)
        for (int64_t i = 0; i < seconds; i++) one_second();
}

void vx_rtc_write(uint8_t bits)
{
    int64_t now = vx_cpu.cycles;
    // Must come before any command, since command 3 copies the calendar and others change whether
    // it runs.
    update(now);
    rtc.data_in = bits & 1;
    // Clock and strobe act on their rising edge, against the levels of the last write. If both
    // rise in one write, the bit is shifted in before the command is taken.
    if (!rtc.clk && (bits & 2)) {
        uint8_t out = rtc.cmd_shift & 1;
        // The lowest bit is sent first: 1, 1, 0, 0 makes command 3.
        rtc.cmd_shift = (uint8_t)((bits & 1) << 3 | rtc.cmd_shift >> 1);
        if (rtc.command == 1) {
            // Under command 1 the bit leaving the command register enters the top of the 48-bit
            // chain, so the data passes through the command register first. Going upwards reads
            // each next byte before it is shifted.
            for (int i = 0; i < 5; i++) rtc.shift[i] = (uint8_t)(rtc.shift[i] >> 1 | rtc.shift[i + 1] << 7);
            rtc.shift[5] = (uint8_t)(rtc.shift[5] >> 1 | out << 7);
        }
    }
    rtc.clk = (bits >> 1) & 1;
    if (!rtc.stb && (bits & 4)) {
        uint8_t cmd = rtc.command = rtc.cmd_shift;
        // Commands 1 and 15 leave the calendar running or stopped as it was; 2 and 3 set it below.
        if (cmd == 0 || (cmd >= 4 && cmd <= 14)) rtc.running = 1;
        if (cmd == 0) {
            // While hold is set, the data output gives the one-second wave instead of the shift
            // register's lowest bit.
            rtc.hold = 1;
            restart_data(now, HALF_SECOND);
            restart_tp(now, SECOND / (2 * 64));
        } else if (cmd == 1) {
            restart_data(now, 0);
            rtc.hold = 0;
        } else if (cmd == 2) {
            rtc.running = 0;
            restart_data(now, 0);
            rtc.hold = 0;
            memcpy(rtc.time, rtc.shift, 6);
        } else if (cmd == 3) {
            rtc.running = 1;
            memcpy(rtc.shift, rtc.time, 6);
            rtc.hold = 1;
            restart_data(now, HALF_SECOND);
        } else if (cmd <= 7) {
            restart_tp(now, SECOND / (2 * COMMAND_HZ[cmd - 4]));
        } else if (cmd <= 11) {
            restart_tp(now, COMMAND_SECS[cmd - 8] * HALF_SECOND);
        }
    }
    rtc.stb = (bits >> 2) & 1;
}

int vx_rtc_tp(void) { return (int)wave(rtc.tp_start, rtc.tp_half, rtc.tp_level, vx_cpu.cycles); }

int vx_rtc_data(void)
{
    int64_t now = vx_cpu.cycles;
    update(now);
    if (!rtc.hold) return rtc.shift[0] & 1;
    return (int)wave(rtc.data_start, rtc.data_half, rtc.data_level, now);
}

void vx_rtc_set(int year, int month, int day, int weekday, int hour, int minute, int second)
{
    rtc.time[0] = bcd(second);
    rtc.time[1] = bcd(minute);
    rtc.time[2] = bcd(hour);
    rtc.time[3] = bcd(day);
    rtc.time[4] = (uint8_t)(month << 4 | weekday);
    rtc.time[5] = bcd(year % 100);
    // Makes a later vx_rtc_init keep this calendar instead of taking the host's time.
    rtc.fixed = 1;
}

// The local time of day; the reentrant call is named differently on Windows.
static void local_time(time_t t, struct tm* out)
{
#ifdef _WIN32
    localtime_s(out, &t);
#else
    localtime_r(&t, out);
#endif
}

void vx_rtc_init(void)
{
    uint8_t kept[6];
    bool fixed = rtc.fixed;
    // A fixed calendar is kept as far as it has run, not as it was first set.
    memcpy(kept, rtc.time, 6);
    memset(&rtc, 0, sizeof rtc);
    if (fixed) {
        memcpy(rtc.time, kept, 6);
        rtc.fixed = 1;
    } else {
        time_t now = time(NULL);
        struct tm tm;
        local_time(now, &tm);
        rtc.time[0] = bcd(tm.tm_sec);
        rtc.time[1] = bcd(tm.tm_min);
        rtc.time[2] = bcd(tm.tm_hour);
        rtc.time[3] = bcd(tm.tm_mday);
        rtc.time[4] = (uint8_t)((tm.tm_mon + 1) << 4 | tm.tm_wday);
        // The year counts from 1900, so 124 gives 24; the month counts from 0, hence the 1 added
        // above.
        rtc.time[5] = bcd(tm.tm_year % 100);
    }
    // Left at 0, the first update would add all the cycles run so far as calendar time.
    rtc.time_base = vx_cpu.cycles;
    rtc.running = 1;
}

// A calendar record this build could have written: 4-bit registers, 1-bit
// levels, the waves and the second count on the CPU's time line. The count
// catches up one second per pass, so its base may lag by no more than a
// few weeks of emulated time.
static bool record_ok(const state_cursor* c)
{
    // At 12,000,000 cycles a second this is about 17 days, or some 1.5 million passes of update's
    // loop.
    constexpr int64_t MAX_BEHIND = (int64_t)1 << 44;
    int64_t base = STATE_PEEK(c, rtc_state, time_base);
    if (!state_time_ok(base) || base > c->cycles + SECOND || c->cycles - base > MAX_BEHIND) return false;
    int64_t times[4] = {STATE_PEEK(c, rtc_state, tp_start), STATE_PEEK(c, rtc_state, tp_half),
                        STATE_PEEK(c, rtc_state, data_start), STATE_PEEK(c, rtc_state, data_half)};
    for (int64_t t : times)
        if (!state_time_ok(t)) return false;
    // The OR of the two is above 15 exactly when either is; the flags below are tested for 0 or 1
    // the same way.
    if ((STATE_PEEK(c, rtc_state, cmd_shift) | STATE_PEEK(c, rtc_state, command)) > 15) return false;
    return (STATE_PEEK(c, rtc_state, clk) | STATE_PEEK(c, rtc_state, stb) | STATE_PEEK(c, rtc_state, data_in) |
            STATE_PEEK(c, rtc_state, tp_level) | STATE_PEEK(c, rtc_state, data_level) | STATE_PEEK(c, rtc_state, hold) |
            STATE_PEEK(c, rtc_state, running) | STATE_PEEK(c, rtc_state, fixed)) <= 1;
}

void vx_rtc_state(state_cursor* c)
{
    if (c->checking) {
        if (c->ok && !record_ok(c)) c->ok = 0;
        // The checking pass steps over the record without touching the live calendar, even after a
        // failure.
        c->position += sizeof rtc;
        return;
    }
    vx_state_block(c, &rtc, sizeof rtc);
}
