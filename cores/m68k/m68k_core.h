// Internal state and addressing helpers of the 68000 core, shared by the
// instruction handlers and the public calls. Not for the embedding program.
#pragma once
#include <stdint.h>

#include "cores/m68k/m68k_inline.h"

void m68k_build_tables(void);

#define M68_D(i) (m68k_s.r[(i)])
#define M68_A(i) (m68k_s.r[8 + (i)])
#define M68_SP (m68k_s.r[15])

#define M68_INLINE inline __attribute__((always_inline))

// Memory, on 24-bit addresses.
M68_INLINE uint32_t m68_rd8(uint32_t a) { return m68k_read_memory_8(a & 0xFFFFFF); }
M68_INLINE uint32_t m68_rd16(uint32_t a) { return m68k_read_memory_16(a & 0xFFFFFF); }
M68_INLINE uint32_t m68_rd32(uint32_t a) { return m68k_read_memory_32(a & 0xFFFFFF); }
M68_INLINE void m68_wr8(uint32_t a, uint32_t v) { m68k_write_memory_8(a & 0xFFFFFF, v & 0xFF); }
M68_INLINE void m68_wr16(uint32_t a, uint32_t v) { m68k_write_memory_16(a & 0xFFFFFF, v & 0xFFFF); }
M68_INLINE void m68_wr32(uint32_t a, uint32_t v) { m68k_write_memory_32(a & 0xFFFFFF, v); }

M68_INLINE uint32_t m68_fetch16(void)
{
    uint32_t v = m68_rd16(m68k_s.pc);
    m68k_s.pc += 2;
    return v;
}

M68_INLINE uint32_t m68_fetch32(void)
{
    uint32_t v = m68_rd32(m68k_s.pc);
    m68k_s.pc += 4;
    return v;
}

M68_INLINE uint32_t m68_get_sr(void) { return m68k_sr(); }

M68_INLINE void m68_set_ccr(uint32_t v)
{
    m68k_s.x = (v >> 4) & 1;
    m68k_s.n = (v >> 3) & 1;
    m68k_s.z = (v >> 2) & 1;
    m68k_s.v = (v >> 1) & 1;
    m68k_s.c = v & 1;
}

// Changing S swaps A7 with the stored pointer of the other state.
M68_INLINE void m68_set_sr(uint32_t v)
{
    uint32_t s = (v >> 13) & 1;
    if (s != m68k_s.s) {
        if (s) {
            m68k_s.usp = M68_SP;
            M68_SP = m68k_s.ssp;
        } else {
            m68k_s.ssp = M68_SP;
            M68_SP = m68k_s.usp;
        }
        m68k_s.s = s;
    }
    m68k_s.t = (v >> 15) & 1;
    m68k_s.mask = (v >> 8) & 7;
    m68_set_ccr(v);
}

// Group 1 and 2 exception: 6-byte frame (PC, SR) on the supervisor stack.
void m68k_exception(uint32_t vector, uint32_t return_pc);
