// The runtime's timing corrections of the 68000 core's counts.
//
// The core counts each instruction by its own convention; adding the
// correction for the opcode gives the real 68000's time. Both calls work on
// the registers as they stand before the instruction runs and read memory
// only through the word-read function given, so the vector runner and the
// machine's runtime share them.
#pragma once
#include <stdint.h>

// Word read on a 24-bit address (the caller's bus).
typedef uint16_t (*rc_read16_fn)(uint32_t address);

// Correction in cycles for the instruction `opcode` at address `pc` (its
// first extension word is at pc + 2); d and a are D0-D7 and A0-A7.
int rc_timing_correction(uint16_t opcode, uint32_t pc, const uint32_t d[8], const uint32_t a[8],
                         rc_read16_fn read16);

// The word source operand of a MULS, MULU, DIVU or DIVS whose first extension
// word is at ext_addr. Sets *known to 0 (and returns 0) for the modes whose
// source the timing model leaves unknown: An, (An)+, -(An), the rest of mode 7.
uint16_t rc_cycles_source_w(uint16_t opcode, uint32_t ext_addr, const uint32_t d[8],
                            const uint32_t a[8], rc_read16_fn read16, int* known);

// Exact cycle times of the division loops (without the EA time).
int rc_divu_time(uint32_t dividend, uint16_t divisor);
int rc_divs_time(int32_t dividend, int16_t divisor);
// 2 x (P - Q) for a MULS.W source: the core's multiply count is one step short
// for sources 1 to 0x7FFF.
int rc_muls_correction(uint16_t source);
