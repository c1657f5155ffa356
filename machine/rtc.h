// The serial calendar chip: a 4-bit command register, a 48-bit shift
// register, a BCD clock (seconds, minutes, hours, day, month/weekday, year)
// and a TP output of several rates.
//
// The 68000 writes DATA (bit 0), CLK (bit 1) and STB (bit 2) to
// 0x380050-0x38005F and reads DATA and TP as bits 7 and 6 of 0x320001.
// Bits shift DATA -> command register -> shift register -> DATA output on
// each CLK rising edge; STB latches the command. Commands: 0 register hold
// (DATA 1 Hz, TP 64 Hz), 1 shift, 2 time set, 3 time read, 4-7 TP at 64,
// 256, 2048, 4096 Hz, 8-11 TP at 1, 10, 30, 60 s. The clock counts
// emulated time: 12,000,000 CPU cycles a second.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct state_cursor;

// Saved raw in states: the layout is fixed at 96 bytes.
struct rtc_state {
    uint8_t shift[6];           // bit 0 of byte 0 is DATA in shift mode
    uint8_t cmd_shift;
    uint8_t time[6];            // BCD s, m, h, day; month << 4 | weekday; BCD year
    uint8_t command;
    uint8_t clk, stb;
    uint8_t data_in;
    uint8_t reserved0[7];
    int64_t tp_start, tp_half;  // TP square wave; half 0 = stopped
    uint32_t tp_level;
    uint32_t reserved1;
    int64_t data_start, data_half;
    uint32_t data_level;
    uint32_t hold;              // 1: DATA shows the 1 Hz wave, 0: bit 0 of shift
    int64_t time_base;          // CPU cycle of the last whole second counted
    uint32_t running;
    uint32_t fixed;             // set by vx_rtc_set; survives vx_rtc_init
    uint8_t reserved2[8];
};

static_assert(sizeof(rtc_state) == 96, "the calendar block is 96 bytes");
static_assert(offsetof(rtc_state, time) == 7 && offsetof(rtc_state, data_in) == 16 &&
                  offsetof(rtc_state, tp_start) == 24 && offsetof(rtc_state, tp_level) == 40 &&
                  offsetof(rtc_state, data_start) == 48 && offsetof(rtc_state, data_level) == 64 &&
                  offsetof(rtc_state, hold) == 68 && offsetof(rtc_state, time_base) == 72 &&
                  offsetof(rtc_state, running) == 80 && offsetof(rtc_state, fixed) == 84,
              "the calendar block is saved raw: its layout is fixed");

void vx_rtc_init(void);
void vx_rtc_write(uint8_t bits);    // bit 0 DATA, bit 1 CLK, bit 2 STB
int vx_rtc_tp(void);
int vx_rtc_data(void);
void vx_rtc_set(int year, int month, int day, int weekday, int hour, int minute, int second);
void vx_rtc_state(state_cursor* c);

extern rtc_state vx_rtc;
