// The Z80's tick as an inline function, for a system whose clock loop
// should not pay a call per T-state; z80.cpp builds z80_tick from it.
// The decoder lives in z80_decode.inc, built by z80_gen.py from the machine
// cycles of each instruction; this file holds the flag arithmetic the steps
// call and the tick itself. Everything here but z80_tick_inline is the
// core's own.
#pragma once
#include "cores/z80/z80.h"

#include <string.h>

// The steps call these helpers from thousands of cases; inlined, they cost
// no call in the tick.
#define Z_INLINE inline __attribute__((always_inline))

namespace {

constexpr uint8_t CF = Z80_CF, NF = Z80_NF, PF = Z80_PF, XF = Z80_XF;
constexpr uint8_t HF = Z80_HF, YF = Z80_YF, ZF = Z80_ZF, SF = Z80_SF;
constexpr uint8_t XYF = XF | YF;
constexpr uint64_t CTRL = Z80_M1 | Z80_MREQ | Z80_IORQ | Z80_RD | Z80_WR | Z80_RFSH;

// S, Z, X and Y of a byte, and the same with even parity in P. H, V and C of
// an 8-bit sum or difference come from the carries (borrows) a ^ b ^ result
// leaves in bits 4, 7 and 8: V is the carry into bit 7 against the one out.
struct flag_tables {
    uint8_t szxy[256];
    uint8_t szpxy[256];
    uint8_t hvc[32];
    uint8_t inc[256], dec[256];   // all but C of INC and DEC, by result
};

constexpr flag_tables make_flag_tables()
{
    flag_tables t{};
    for (int v = 0; v < 256; v++) {
        int bits = 0;
        for (int b = 0; b < 8; b++) bits += (v >> b) & 1;
        t.szxy[v] = (uint8_t)((v & (SF | XYF)) | (v ? 0 : ZF));
        t.szpxy[v] = (uint8_t)(t.szxy[v] | ((bits & 1) ? 0 : PF));
    }
    for (int r = 0; r < 256; r++) {
        t.inc[r] = (uint8_t)(t.szxy[r] | ((r & 0x0F) ? 0 : HF) | (r == 0x80 ? PF : 0));
        t.dec[r] = (uint8_t)(t.szxy[r] | NF | ((r & 0x0F) == 0x0F ? HF : 0) | (r == 0x7F ? PF : 0));
    }
    for (int k = 0; k < 32; k++)
        t.hvc[k] = (uint8_t)(((k & 1) ? HF : 0) | ((((k >> 3) ^ (k >> 4)) & 1) ? PF : 0) | ((k >> 4) ? CF : 0));
    return t;
}

constexpr flag_tables FLAGS = make_flag_tables();
#define SZXY(v) FLAGS.szxy[(uint8_t)(v)]
#define SZPXY(v) FLAGS.szpxy[(uint8_t)(v)]
#define HVC(carries) FLAGS.hvc[((carries) >> 4) & 0x1F]

#define HI(x) ((uint8_t)((x) >> 8))
#define LO(x) ((uint8_t)(x))
#define SETHI(rp, v) ((rp) = (uint16_t)(((rp) & 0x00FF) | ((uint16_t)(uint8_t)(v) << 8)))
#define SETLO(rp, v) ((rp) = (uint16_t)(((rp) & 0xFF00) | (uint8_t)(v)))
#define DATA ((uint8_t)(in >> 16))
// A request held by WAIT: the same T-state again.
#define Z_WAIT if (in & Z80_WAIT) return in;

Z_INLINE void setf(z80_t* c, unsigned f)
{
    c->f = (uint8_t)f;
    c->q = (uint8_t)f;
}

Z_INLINE uint64_t mrd(uint64_t pins, uint16_t a) { return (pins & ~Z80_A_MASK) | a | Z80_MREQ | Z80_RD; }
Z_INLINE uint64_t mwr(uint64_t pins, uint16_t a, uint8_t d)
{
    return (pins & ~(Z80_A_MASK | Z80_D_MASK)) | a | ((uint64_t)d << 16) | Z80_MREQ | Z80_WR;
}
Z_INLINE uint64_t iord(uint64_t pins, uint16_t a) { return (pins & ~Z80_A_MASK) | a | Z80_IORQ | Z80_RD; }
Z_INLINE uint64_t iowr(uint64_t pins, uint16_t a, uint8_t d)
{
    return (pins & ~(Z80_A_MASK | Z80_D_MASK)) | a | ((uint64_t)d << 16) | Z80_IORQ | Z80_WR;
}
// The refresh in T3 of an M1 puts I:R on the bus; R counts in its low 7 bits.
Z_INLINE uint64_t refresh(uint64_t pins, z80_t* c)
{
    unsigned r = c->r;
    c->r = (uint8_t)(r ^ ((r ^ (r + 1)) & 0x7F));
    return (pins & ~Z80_A_MASK) | (uint16_t)((c->i << 8) | r) | Z80_MREQ | Z80_RFSH;
}

// 8-bit arithmetic on A.
Z_INLINE void alu_add(z80_t* c, uint8_t v)
{
    unsigned a = c->a, r = a + v;
    setf(c, SZXY(r) | HVC(a ^ v ^ r));
    c->a = (uint8_t)r;
}
Z_INLINE void alu_adc(z80_t* c, uint8_t v)
{
    unsigned a = c->a, r = a + v + (c->f & CF);
    setf(c, SZXY(r) | HVC(a ^ v ^ r));
    c->a = (uint8_t)r;
}
Z_INLINE void alu_sub(z80_t* c, uint8_t v)
{
    unsigned a = c->a, r = a - v;
    setf(c, SZXY(r) | NF | HVC(a ^ v ^ r));
    c->a = (uint8_t)r;
}
Z_INLINE void alu_sbc(z80_t* c, uint8_t v)
{
    unsigned a = c->a, r = a - v - (c->f & CF);
    setf(c, SZXY(r) | NF | HVC(a ^ v ^ r));
    c->a = (uint8_t)r;
}
Z_INLINE void alu_cp(z80_t* c, uint8_t v)
{
    unsigned a = c->a, r = a - v;
    // X and Y come from the operand, not the difference.
    setf(c, (SZXY(r) & ~XYF) | (v & XYF) | NF | HVC(a ^ v ^ r));
}
Z_INLINE void alu_and(z80_t* c, uint8_t v) { c->a &= v; setf(c, SZPXY(c->a) | HF); }
Z_INLINE void alu_xor(z80_t* c, uint8_t v) { c->a ^= v; setf(c, SZPXY(c->a)); }
Z_INLINE void alu_or(z80_t* c, uint8_t v) { c->a |= v; setf(c, SZPXY(c->a)); }

Z_INLINE uint8_t inc8(z80_t* c, uint8_t v)
{
    uint8_t r = (uint8_t)(v + 1);
    setf(c, (c->f & CF) | FLAGS.inc[r]);
    return r;
}
Z_INLINE uint8_t dec8(z80_t* c, uint8_t v)
{
    uint8_t r = (uint8_t)(v - 1);
    setf(c, (c->f & CF) | FLAGS.dec[r]);
    return r;
}

Z_INLINE void rlca(z80_t* c)
{
    c->a = (uint8_t)((c->a << 1) | (c->a >> 7));
    setf(c, (c->f & (SF | ZF | PF)) | (c->a & (XYF | CF)));
}
Z_INLINE void rrca(z80_t* c)
{
    unsigned cf = c->a & 1;
    c->a = (uint8_t)((c->a >> 1) | (c->a << 7));
    setf(c, (c->f & (SF | ZF | PF)) | (c->a & XYF) | cf);
}
Z_INLINE void rla(z80_t* c)
{
    unsigned cf = c->a >> 7;
    c->a = (uint8_t)((c->a << 1) | (c->f & CF));
    setf(c, (c->f & (SF | ZF | PF)) | (c->a & XYF) | cf);
}
Z_INLINE void rra(z80_t* c)
{
    unsigned cf = c->a & 1;
    c->a = (uint8_t)((c->a >> 1) | ((c->f & CF) << 7));
    setf(c, (c->f & (SF | ZF | PF)) | (c->a & XYF) | cf);
}
Z_INLINE void daa(z80_t* c)
{
    unsigned a = c->a, f = c->f, lo = a & 0x0F, diff = 0, cf = 0, hf;
    if ((f & HF) || lo > 9) diff |= 0x06;
    if ((f & CF) || a > 0x99) { diff |= 0x60; cf = CF; }
    if (f & NF) {
        hf = ((f & HF) && lo < 6) ? HF : 0;
        a = (a - diff) & 0xFF;
    } else {
        hf = lo > 9 ? HF : 0;
        a = (a + diff) & 0xFF;
    }
    c->a = (uint8_t)a;
    setf(c, SZPXY(a) | (f & NF) | cf | hf);
}
Z_INLINE void cpl(z80_t* c)
{
    c->a = (uint8_t)~c->a;
    setf(c, (c->f & (SF | ZF | PF | CF)) | HF | NF | (c->a & XYF));
}
// X and Y of SCF and CCF: from A alone after a flag-setting instruction,
// from A or F after one that left F alone.
Z_INLINE void scf(z80_t* c)
{
    setf(c, (c->f & (SF | ZF | PF)) | CF | (((c->pq ^ c->f) | c->a) & XYF));
}
Z_INLINE void ccf(z80_t* c)
{
    setf(c, ((c->f & (SF | ZF | PF | CF)) | ((c->f & CF) << 4) | (((c->pq ^ c->f) | c->a) & XYF)) ^ CF);
}
Z_INLINE void neg(z80_t* c)
{
    uint8_t v = c->a;
    c->a = 0;
    alu_sub(c, v);
}

// 16-bit arithmetic on HL, IX or IY.
Z_INLINE uint16_t add16(z80_t* c, uint16_t a, uint16_t b)
{
    unsigned r = (unsigned)a + b;
    c->wz = (uint16_t)(a + 1);
    setf(c, (c->f & (SF | ZF | PF)) | ((r >> 8) & XYF) | (((a ^ b ^ r) >> 8) & HF) | (r >> 16));
    return (uint16_t)r;
}
Z_INLINE uint16_t adc16(z80_t* c, uint16_t a, uint16_t b)
{
    unsigned r = (unsigned)a + b + (c->f & CF);
    c->wz = (uint16_t)(a + 1);
    setf(c, ((r >> 8) & (SF | XYF)) | ((r & 0xFFFF) ? 0 : ZF) | (((a ^ b ^ r) >> 8) & HF) |
                ((~(a ^ b) & (a ^ r) & 0x8000) >> 13) | ((r >> 16) & CF));
    return (uint16_t)r;
}
Z_INLINE uint16_t sbc16(z80_t* c, uint16_t a, uint16_t b)
{
    unsigned r = (unsigned)a - b - (c->f & CF);
    c->wz = (uint16_t)(a + 1);
    setf(c, ((r >> 8) & (SF | XYF)) | ((r & 0xFFFF) ? 0 : ZF) | (((a ^ b ^ r) >> 8) & HF) |
                (((a ^ b) & (a ^ r) & 0x8000) >> 13) | ((r >> 16) & CF) | NF);
    return (uint16_t)r;
}

// CB rotates and shifts.
Z_INLINE uint8_t rot_done(z80_t* c, unsigned r, unsigned cf)
{
    setf(c, SZPXY(r) | cf);
    return (uint8_t)r;
}
Z_INLINE uint8_t rot_rlc(z80_t* c, uint8_t v) { return rot_done(c, (v << 1) | (v >> 7), v >> 7); }
Z_INLINE uint8_t rot_rrc(z80_t* c, uint8_t v) { return rot_done(c, (v >> 1) | (v << 7), v & 1); }
Z_INLINE uint8_t rot_rl(z80_t* c, uint8_t v) { return rot_done(c, (v << 1) | (c->f & CF), v >> 7); }
Z_INLINE uint8_t rot_rr(z80_t* c, uint8_t v) { return rot_done(c, (v >> 1) | ((c->f & CF) << 7), v & 1); }
Z_INLINE uint8_t rot_sla(z80_t* c, uint8_t v) { return rot_done(c, v << 1, v >> 7); }
Z_INLINE uint8_t rot_sra(z80_t* c, uint8_t v) { return rot_done(c, (v >> 1) | (v & 0x80), v & 1); }
Z_INLINE uint8_t rot_sll(z80_t* c, uint8_t v) { return rot_done(c, (v << 1) | 1, v >> 7); }
Z_INLINE uint8_t rot_srl(z80_t* c, uint8_t v) { return rot_done(c, v >> 1, v & 1); }

Z_INLINE void bit_flags(z80_t* c, int n, uint8_t v, uint8_t xy)
{
    unsigned m = v & (1u << n);
    setf(c, (c->f & CF) | HF | (xy & XYF) | (m ? (m & SF) : (ZF | PF)));
}
Z_INLINE void bit_reg(z80_t* c, int n, uint8_t v) { bit_flags(c, n, v, v); }
// BIT n,(HL) and (IX+d): X and Y leak from the internal address latch.
Z_INLINE void bit_mem(z80_t* c, int n, uint8_t v) { bit_flags(c, n, v, HI(c->wz)); }

Z_INLINE uint8_t rrd(z80_t* c, uint8_t m)
{
    uint8_t r = (uint8_t)((c->a << 4) | (m >> 4));
    c->a = (uint8_t)((c->a & 0xF0) | (m & 0x0F));
    setf(c, SZPXY(c->a) | (c->f & CF));
    return r;
}
Z_INLINE uint8_t rld(z80_t* c, uint8_t m)
{
    uint8_t r = (uint8_t)((m << 4) | (c->a & 0x0F));
    c->a = (uint8_t)((c->a & 0xF0) | (m >> 4));
    setf(c, SZPXY(c->a) | (c->f & CF));
    return r;
}
Z_INLINE void ld_air(z80_t* c, uint8_t v)
{
    c->a = v;
    setf(c, SZXY(v) | (c->iff2 ? PF : 0) | (c->f & CF));
    c->p = 1;
}
Z_INLINE void in_flags(z80_t* c, uint8_t v) { setf(c, SZPXY(v) | (c->f & CF)); }
Z_INLINE void ex_af(z80_t* c)
{
    uint16_t t = c->af2;
    c->af2 = z80_af(c);
    z80_set_af(c, t);
}
Z_INLINE void exx(z80_t* c)
{
    uint16_t t;
    t = c->bc; c->bc = c->bc2; c->bc2 = t;
    t = c->de; c->de = c->de2; c->de2 = t;
    t = c->hl; c->hl = c->hl2; c->hl2 = t;
}

// Block instructions; d is +1 or -1. X and Y of LDI and CPI come from
// bits 3 and 1 of A plus the byte (less H for CPI).
Z_INLINE void ldi(z80_t* c, int d)
{
    unsigned n = c->a + c->dlatch;
    c->hl = (uint16_t)(c->hl + d);
    c->de = (uint16_t)(c->de + d);
    c->bc--;
    setf(c, (c->f & (SF | ZF | CF)) | (c->bc ? PF : 0) | (n & XF) | ((n << 4) & YF));
}
Z_INLINE void cpi(z80_t* c, int d)
{
    unsigned v = c->dlatch, r = (c->a - v) & 0xFF, hf = (c->a ^ v ^ r) & HF;
    unsigned n = r - (hf >> 4);
    c->hl = (uint16_t)(c->hl + d);
    c->wz = (uint16_t)(c->wz + d);
    c->bc--;
    setf(c, (c->f & CF) | NF | (SZXY(r) & (SF | ZF)) | hf | (c->bc ? PF : 0) | (n & XF) | ((n << 4) & YF));
}
Z_INLINE void io_flags(z80_t* c, unsigned k)
{
    uint8_t b = HI(c->bc);
    setf(c, SZXY(b) | ((c->dlatch & 0x80) ? NF : 0) | (k > 0xFF ? (HF | CF) : 0) | (SZPXY((k & 7) ^ b) & PF));
}
Z_INLINE void ini(z80_t* c, int d)
{
    SETHI(c->bc, HI(c->bc) - 1);
    c->hl = (uint16_t)(c->hl + d);
    io_flags(c, c->dlatch + ((LO(c->bc) + d) & 0xFF));
}
Z_INLINE void outi(z80_t* c, int d)
{
    c->hl = (uint16_t)(c->hl + d);
    c->wz = (uint16_t)(c->bc + d);
    io_flags(c, c->dlatch + LO(c->hl));
}
// A repeating block instruction steps back onto itself; X and Y then come
// from bits 13 and 11 of PC.
Z_INLINE void block_repeat(z80_t* c)
{
    c->pc -= 2;
    c->wz = (uint16_t)(c->pc + 1);
    setf(c, (c->f & ~XYF) | (HI(c->pc) & XYF));
}
// Repeating block I/O also carries the counter into H and P/V.
Z_INLINE void block_io_repeat(z80_t* c)
{
    block_repeat(c);
    unsigned f = c->f, b = HI(c->bc);
    if (f & CF) {
        if (c->dlatch & 0x80) {
            f ^= (SZPXY((b - 1) & 7) & PF) ^ PF;
            f = (f & ~HF) | ((b & 0x0F) == 0x00 ? HF : 0);
        } else {
            f ^= (SZPXY((b + 1) & 7) & PF) ^ PF;
            f = (f & ~HF) | ((b & 0x0F) == 0x0F ? HF : 0);
        }
    } else {
        f ^= (SZPXY(b & 7) & PF) ^ PF;
    }
    setf(c, f);
}

#define Z80_DECODE_TABLES
#include "cores/z80/z80_decode.inc"
#undef Z80_DECODE_TABLES

// A zeroed record starts at a fetch; z80_opdone() tests one range.
static_assert(S_FETCH == 0 && S_FETCH_T1 == 1 && S_HALT_T1 == 2 && S_NMI_T1 == 3, "fixed steps");

// At an instruction boundary: anything but a plain fetch to do?
Z_INLINE bool boundary(const z80_t* c, uint64_t in)
{
    if (c->nmi_pending | c->halted) return true;
    return (in & Z80_INT) && (c->iff1 & (c->ei ^ 1) & 1);
}

// The NMI edge, latched at the end of a T-state (not one held by WAIT), so
// that the boundary check sees it from the next T-state on.
Z_INLINE void latch_nmi(z80_t* c, uint64_t in)
{
    // NMI low and seen low: nothing changes (the usual case, tested first).
    if (__builtin_expect(!(in & Z80_NMI) && !c->nmi_level, 1)) return;
    if (((unsigned)(in >> 32) ^ c->nmi_level) & 1) {
        c->nmi_level ^= 1;
        c->nmi_pending |= c->nmi_level;
    }
}

// Starts an NMI response, an interrupt acknowledge, or the next fetch of a
// halted CPU; the first T-state of each.
Z_INLINE uint64_t take_start(z80_t* c, uint64_t in, uint64_t pins)
{
    bool nmi = c->nmi_pending;
    bool irq = !nmi && (in & Z80_INT) && c->iff1 && !c->ei;
    c->ei = 0;
    c->pq = c->q;
    c->q = 0;
    if (nmi || irq) {
        // Taken right after LD A,I or LD A,R, P/V reads as 0.
        if (c->p) c->f &= (uint8_t)~PF;
        c->p = 0;
        c->halted = 0;
        pins &= ~Z80_HALT;
        if (nmi) {
            c->nmi_pending = 0;
            c->iff1 = 0;
            c->step = S_NMI_T1;
            return mrd(pins, c->pc) | Z80_M1;
        }
        c->iff1 = c->iff2 = 0;
        c->step = S_ACK_T1;
        return (pins & ~Z80_A_MASK) | c->pc | Z80_M1;
    }
    c->p = 0;
    c->step = S_HALT_T1;
    return mrd(pins, c->pc) | Z80_M1 | Z80_HALT;
}

// take_start and the rest of its T-state, out of line: the tick ends in this
// call, so that nothing in the tick stays live across it.
__attribute__((noinline)) uint64_t take(z80_t* c, uint64_t in, uint64_t pins)
{
    pins = take_start(c, in, pins);
    latch_nmi(c, in);
    return pins;
}

}  // namespace

// One T-state with WAIT sampled and the NMI input followed: the rare case,
// out of line and built once, in z80.cpp (each copy of the decoder costs
// its file a minute of GCC's time).
uint64_t z80_tick_full(z80_t* c, uint64_t pins);

#ifdef Z80_TICK_FULL
__attribute__((noinline)) uint64_t z80_tick_full(z80_t* c, uint64_t pins)
{
    const uint64_t in = pins;
    pins &= ~CTRL;
    unsigned step = c->step;
    if (step >= S_COUNT) step = S_FETCH;   // a record that no tick wrote
    // Each step stores the next one itself (see z80_gen.py).
    switch (step) {
#include "cores/z80/z80_decode.inc"
    default: __builtin_unreachable();
    }
    latch_nmi(c, in);
    return pins;
}
#endif

namespace {

// One T-state, as z80_tick. With WAIT and NMI low and NMI seen low, the usual
// case, no step waits and no edge is latched: the same steps run without
// either check, and every other T-state runs in full out of line.
Z_INLINE uint64_t z80_tick_inline(z80_t* c, uint64_t pins)
{
    if (__builtin_expect((pins & (Z80_NMI | Z80_WAIT)) || c->nmi_level, 0)) return z80_tick_full(c, pins);
    const uint64_t in = pins;
    pins &= ~CTRL;
    unsigned step = c->step;
    if (__builtin_expect(step >= S_COUNT, 0)) step = S_FETCH;
#undef Z_WAIT
#define Z_WAIT
    switch (step) {
#include "cores/z80/z80_decode.inc"
    default: __builtin_unreachable();
    }
    return pins;
}
}  // namespace

#undef Z_INLINE
#undef SZXY
#undef SZPXY
#undef HVC
#undef HI
#undef LO
#undef SETHI
#undef SETLO
#undef DATA
#undef Z_WAIT
