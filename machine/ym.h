// The one YM2610 of the sound board, as plain functions for the sound side.
//
// The chip runs at 8 MHz with FM channels 1, 2, 4 and 5 wired; each
// ym_generate is one output at 55,555 Hz. Its requests for time, busy
// state, the IRQ line and sample-ROM bytes come back through the vx_ym_
// functions below, which the sound side provides; clock counts there are
// YM2610 input clocks.
#pragma once
#include <stdint.h>

void ym_reset();
void ym_ssg_clock(int n);
uint8_t ym_read(uint32_t port);
void ym_write(uint32_t port, uint8_t value);
void ym_timer_expired(uint32_t timer);
void ym_generate(int32_t out[3]);
uint32_t ym_state_size();
void ym_state_save(void* dst);
// A YM block comes from a file that may be damaged: 0 when it has exactly
// this build's length and every value in it is one the chip could hold, -1
// otherwise. The check restores into a spare chip; the live one is untouched.
int ym_state_check(const void* src, uint32_t size);
// Restores the chip from a block that passes ym_state_check (0); refuses any
// other (-1) and leaves the chip as it was.
int ym_state_load(const void* src, uint32_t size);

// Provided by the sound side.
void vx_ym_timer(uint32_t timer, int32_t clocks);  // clocks < 0: stop the timer
void vx_ym_busy_until(uint32_t clocks);
uint32_t vx_ym_busy();
void vx_ym_irq(uint32_t state);
uint8_t vx_ym_rom(uint32_t address);
