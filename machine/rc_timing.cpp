// Timing corrections on top of the 68000 core's base counts.
#include "machine/rc_timing.h"

// Base of an indexed mode plus the index register and displacement.
static uint32_t indexed(uint32_t base, uint16_t ext, const uint32_t d[8], const uint32_t a[8])
{
    // Bits 15-12 of the extension word pick the index register (8-15 are A0-A7), bit 11 clear
    // takes only its low word, signed, and the low byte is a signed displacement. With 0x10FE and
    // D1 = 0x0001FFFF the index is -1 and the displacement -2: base - 3.
    uint32_t reg = ext >> 12;
    uint32_t idx = reg < 8 ? d[reg] : a[reg - 8];
    if (!(ext & 0x800)) idx = (uint32_t)(int32_t)(int16_t)idx;
    return base + (uint32_t)(int32_t)(int8_t)(ext & 0xFF) + idx;
}

uint16_t rc_cycles_source_w(uint16_t opcode, uint32_t ext_addr, const uint32_t d[8],
                            const uint32_t a[8], rc_read16_fn read16, int* known)
{
    uint32_t mode = (opcode >> 3) & 7, reg = opcode & 7;
    uint32_t addr;
    *known = 1;
    switch (mode) {
    case 0: return (uint16_t)d[reg];
    case 2: addr = a[reg]; break;
    case 5: addr = a[reg] + (uint32_t)(int32_t)(int16_t)read16(ext_addr & 0xFFFFFF); break;
    case 6: addr = indexed(a[reg], read16(ext_addr & 0xFFFFFF), d, a); break;
    case 7:
        switch (reg) {
        case 0: addr = (uint32_t)(int32_t)(int16_t)read16(ext_addr & 0xFFFFFF); break;
        case 1:
            addr = (uint32_t)read16(ext_addr & 0xFFFFFF) << 16 | read16((ext_addr + 2) & 0xFFFFFF);
            break;
        // PC-relative modes count from the extension word itself, not from the opcode, so ext_addr
        // is the base here and in the indexed case below.
        case 2: addr = ext_addr + (uint32_t)(int32_t)(int16_t)read16(ext_addr & 0xFFFFFF); break;
        case 3: addr = indexed(ext_addr, read16(ext_addr & 0xFFFFFF), d, a); break;
        case 4: return read16(ext_addr & 0xFFFFFF);
        default: *known = 0; return 0;
        }
        break;
    default: *known = 0; return 0;
    }
    return read16(addr & 0xFFFFFF);
}

int rc_divu_time(uint32_t dividend, uint16_t divisor)
{
    // The quotient would not fit 16 bits, so the division stops early. A zero divisor would land
    // here too; rc_timing_correction sorts it out before the call.
    if ((dividend >> 16) >= divisor) return 10;
    uint32_t h = (uint32_t)divisor << 16;
    int k = 38;
    // Replays the shift-and-subtract loop for 15 quotient bits. A step adds nothing when a 1 is
    // shifted out, 1 when the subtraction fits and 2 when it does not. Dividend 0 by 1 adds 2 each
    // time: k = 68, 136 cycles.
    for (int i = 0; i < 15; i++) {
        uint32_t top = dividend >> 31;
        dividend <<= 1;
        if (top) {
            // The bit shifted out stands for 2^32, so the remainder is surely above h and the
            // wrapped subtraction is right.
            dividend -= h;
        } else {
            k += 2;
            if (dividend >= h) {
                dividend -= h;
                k -= 1;
            }
        }
    }
    return 2 * k;
}

int rc_divs_time(int32_t dividend, int16_t divisor)
{
    int k = 6 + (dividend < 0);
    // Negating as unsigned keeps 0x80000000 defined.
    uint32_t ud = dividend < 0 ? 0u - (uint32_t)dividend : (uint32_t)dividend;
    uint32_t us = divisor < 0 ? (uint32_t)(-(int32_t)divisor) : (uint32_t)divisor;
    if ((ud >> 16) >= us) return 2 * (k + 2);
    uint32_t q = ud / us;
    k += 55;
    if (divisor >= 0) k += dividend >= 0 ? -1 : 1;
    // Each 0 in quotient bits 15-1 costs one step; bit 0 does not count. For 100 / 7 the quotient
    // 14 has 12 zeros there: k = 6 + 55 - 1 + 12 = 72, 144 cycles.
    for (int bit = 1; bit < 16; bit++)
        if (!((q >> bit) & 1)) k++;
    return 2 * k;
}

int rc_muls_correction(uint16_t source)
{
    // P: bit changes of the 16-bit source with a 0 below bit 0.
    uint32_t s = source;
    int p = __builtin_popcount(((s << 1) ^ s) & 0xFFFF);
    // Q: the same over the sign-extended source, up to its highest set bit.
    uint32_t x = (uint32_t)(int32_t)(int16_t)source;
    int q = __builtin_popcount(x ^ (x << 1));
    // A positive source has one extra change just above its highest set bit, which is taken off.
    // Source 1 gives P = 2 and Q = 1, so 2 cycles; 0xFFFF gives 1 and 1, so none.
    if (x && !(x >> 31)) q -= 1;
    return 2 * (p - q);
}

int rc_timing_correction(uint16_t opcode, uint32_t pc, const uint32_t d[8], const uint32_t a[8],
                         rc_read16_fn read16)
{
    uint32_t mode = (opcode >> 3) & 7;
    // The mask drops the register number in bits 11-9 and the addressing mode in bits 5-0.
    switch (opcode & 0xF1C0) {
    case 0xD1C0:   // ADDA.L
    case 0x91C0:   // SUBA.L
    case 0x8080:   // OR.L <ea>,Dn
    case 0x9080:   // SUB.L
    case 0xC080:   // AND.L
    case 0xD080:   // ADD.L
        return mode < 2 ? 2 : 0;
    case 0xC1C0: {   // MULS.W
        int known;
        uint16_t s = rc_cycles_source_w(opcode, pc + 2, d, a, read16, &known);
        return known ? rc_muls_correction(s) : 0;
    }
    case 0x80C0: {   // DIVU.W
        int known;
        uint16_t s = rc_cycles_source_w(opcode, pc + 2, d, a, read16, &known);
        // A zero divisor raises the exception instead of running the loop, so nothing is
        // corrected.
        if (!known || !s) return 0;
        return rc_divu_time(d[(opcode >> 9) & 7], s) - 140;
    }
    case 0x81C0: {   // DIVS.W
        int known;
        uint16_t s = rc_cycles_source_w(opcode, pc + 2, d, a, read16, &known);
        if (!known || !s) return 0;
        return rc_divs_time((int32_t)d[(opcode >> 9) & 7], (int16_t)s) - 158;
    }
    default: break;
    }
    // Bit 14 is left out of the mask, so one test takes both the SUBA and the ADDA line.
    if ((opcode & 0xB1FF) == 0x90FC) return -2;   // ADDA.W/SUBA.W #imm,An
    if ((opcode & 0xFFF8) == 0x0280) return 2;    // ANDI.L #imm,Dn
    if ((opcode & 0xF1F8) == 0x5048) return 4;    // ADDQ.W #q,An
    switch (opcode & 0xFFF8) {
    case 0x0840: case 0x0880: case 0x08C0:        // BCHG/BCLR/BSET #n,Dn
        // On a data register the bit number counts modulo 32, so its bit 4 alone tells the upper
        // half from the lower, which is 2 cycles quicker. Number 35 means bit 3 and gives -2.
        return (read16((pc + 2) & 0xFFFFFF) & 0x10) ? 0 : -2;
    default: break;
    }
    switch (opcode & 0xF1F8) {
    case 0x0140: case 0x0180: case 0x01C0:        // BCHG/BCLR/BSET Dm,Dn
        return (d[(opcode >> 9) & 7] & 0x10) ? 0 : -2;
    default: break;
    }
    return 0;
}
