// The 68000's one-instruction step and its register reads as inline
// functions, for an embedder that runs one instruction at a time and looks at
// PC, SR and the stopped state after each: no call per instruction. m68k.cpp
// builds m68k_execute and the register calls from the same record. Only the
// functions below are for the embedder; the record, the handler and the cycle
// tables are the core's own.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "cores/m68k/m68k.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The running CPU's registers in one flat record: r[0..7] D0-D7, r[8..15]
// A0-A7 (A7 active). Flags are kept apart, each 0 or 1, so that instructions
// store them cheaply.
typedef struct m68k_state {
    uint32_t r[16];
    uint32_t pc;
    uint32_t usp;        // user stack pointer while in supervisor state
    uint32_t ssp;        // supervisor stack pointer while in user state
    uint32_t x, n, z, v, c;
    uint32_t s, t, mask;
    uint32_t stopped;
    int reset_charge;
} m68k_state;

extern "C" m68k_state m68k_s;

// The decoder: one handler per opcode, returning the cycles it adds to the
// opcode's base count.
typedef int (*m68k_handler)(uint32_t op);
extern "C" m68k_handler m68k_handlers[65536];
extern "C" uint8_t m68k_cycle_table[65536];

// m68k_get_reg(NULL, M68K_REG_PC), M68K_REG_SR and m68k_is_stopped.
inline unsigned int m68k_pc(void) { return m68k_s.pc; }
inline unsigned int m68k_sr(void)
{
    return m68k_s.t << 15 | m68k_s.s << 13 | m68k_s.mask << 8 | m68k_s.x << 4 | m68k_s.n << 3 | m68k_s.z << 2 |
           m68k_s.v << 1 | m68k_s.c;
}
inline int m68k_stopped(void) { return m68k_s.stopped != 0; }

// SR as eight bytes, in memory order: X, N, Z, V, C, S, T (each 0 or 1) and
// the interrupt mask (0-7); for an embedder that keeps the flags as bytes
// side by side and compares or copies them as one word.
static_assert(offsetof(m68k_state, mask) == offsetof(m68k_state, x) + 28, "the flag words lie side by side");
inline uint64_t m68k_flag_bytes(void)
{
#if defined(__SSE2__)
    // The eight words, narrowed to bytes in one go.
    __m128i low = _mm_loadu_si128((const __m128i*)&m68k_s.x);
    __m128i high = _mm_loadu_si128((const __m128i*)&m68k_s.c);
    __m128i words = _mm_packs_epi32(low, high);
    return (uint64_t)_mm_cvtsi128_si64(_mm_packus_epi16(words, words));
#else
    const uint8_t b[8] = {(uint8_t)m68k_s.x, (uint8_t)m68k_s.n, (uint8_t)m68k_s.z, (uint8_t)m68k_s.v,
                          (uint8_t)m68k_s.c, (uint8_t)m68k_s.s, (uint8_t)m68k_s.t, (uint8_t)m68k_s.mask};
    uint64_t v;
    memcpy(&v, b, 8);
    return v;
#endif
}

// m68k_execute(1) without the call.
inline int m68k_execute_one(void)
{
    if (m68k_s.reset_charge | m68k_s.stopped) return m68k_execute(1);
    uint32_t op = m68k_read_memory_16(m68k_s.pc & 0xFFFFFF);
    m68k_s.pc += 2;
    int used = m68k_cycle_table[op] + m68k_handlers[op](op);
    if (used < 1 && !m68k_s.stopped) used += m68k_execute(1 - used);
    return used;
}
