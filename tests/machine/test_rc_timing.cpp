// Timing corrections of the runtime, over a small memory of their own.
#include <gtest/gtest.h>

#include "machine/rc_timing.h"

// Sized so that the 12-bit addresses passed by read16 index exactly 0x800 words.
static uint16_t mem[0x800];   // words at addresses 0x000-0xFFF

// Masking to 12 bits keeps any address inside mem, and the shift drops bit 0, so an odd address
// reads the word it lies in.
static uint16_t read16(uint32_t a) { return mem[(a & 0xFFF) >> 1]; }

struct correction_case {
    const char* what;
    uint16_t opcode;
    uint16_t ext;     // the word after the opcode
    uint32_t d0, d1;
    int want;
};

TEST(RcTiming, CorrectionTable)
{
    // In the opcodes ending in 0xC1, D1 is the source and D0 the destination. Divide rows leave
    // the subtraction visible: 2 * 68 - 140 is -4. Bit rows turn on the bit number: 3 wants -2, 17
    // and 20 want 0.
    const correction_case CASES[] = {
        {"DIVU 0x00010000 by 1 overflows", 0x80C1, 0, 0x00010000, 1, 10 - 140},
        {"DIVU 0 by 1 runs 15 slow rounds", 0x80C1, 0, 0, 1, 2 * 68 - 140},
        {"DIVU by 0", 0x80C1, 0, 1234, 0, 0},
        {"DIVS by 0", 0x81C1, 0, 1234, 0, 0},
        {"DIVS 0x80000000 by -1 overflows", 0x81C1, 0, 0x80000000, 0xFFFF, 2 * (7 + 2) - 158},
        {"DIVU #imm source", 0x80FC, 1, 0, 0, 2 * 68 - 140},
        {"MULS by 1", 0xC1C1, 0, 5, 0x0001, 2},
        {"MULS by 0x7FFF", 0xC1C1, 0, 5, 0x7FFF, 2},
        {"MULS by 0xFFFF", 0xC1C1, 0, 5, 0xFFFF, 0},
        {"MULS by 0x8000", 0xC1C1, 0, 5, 0x8000, 0},
        {"MULS by 0", 0xC1C1, 0, 5, 0x0000, 0},
        {"MULS (A0)+ source unknown", 0xC1D8, 0, 5, 1, 0},
        {"BSET #17,D0", 0x08C0, 17, 0, 0, 0},
        {"BSET #3,D0", 0x08C0, 3, 0, 0, -2},
        {"BCLR D1,D0 bit 3", 0x0380, 0, 0, 3, -2},
        {"BCHG D1,D0 bit 20", 0x0340, 0, 0, 20, 0},
        {"ADD.L D1,D0", 0xD081, 0, 0, 0, 2},
        {"ADD.L (A0),D0", 0xD090, 0, 0, 0, 0},
        {"ADDA.L A1,A0", 0xD1C9, 0, 0, 0, 2},
        {"ADDA.W #imm,A0", 0xD0FC, 0, 0, 0, -2},
        {"SUBA.W #imm,A0", 0x90FC, 0, 0, 0, -2},
        {"ANDI.L #imm,D0", 0x0280, 0, 0, 0, 2},
        {"ADDQ.W #1,A0", 0x5248, 0, 0, 0, 4},
        {"ADDQ.L #1,A0", 0x5288, 0, 0, 0, 0},
        {"MOVE.L D1,D0", 0x2001, 0, 0, 0, 0},
    };
    for (const correction_case& c : CASES) {
        // The instruction also lies in memory so that an immediate can be fetched at 0x102. In the
        // DIVU #imm row that word is 1 while D1 is 0: a divisor taken from D1 would give the 0 of
        // a division by zero, not -4.
        mem[0x100 >> 1] = c.opcode;
        mem[0x102 >> 1] = c.ext;
        uint32_t d[8] = {c.d0, c.d1};
        uint32_t a[8] = {0x200};
        // As a MULS source this 1 would earn 2, like the row with D1 = 1. The (A0)+ row wants 0,
        // which shows that the word is not used.
        mem[0x200 >> 1] = 1;
        EXPECT_EQ(rc_timing_correction(c.opcode, 0x100, d, a, read16), c.want) << c.what;
    }
}

struct source_case {
    const char* what;
    uint16_t opcode;
    uint16_t ext;
    int known;
    uint16_t want;
};

TEST(RcTiming, SourceOperandModes)
{
    // A0 = 0x300, D1 = 0x10004 (as an index word: 4); the words past the
    // extension words hold their own address.
    for (uint32_t w = 0x106; w < 0x380; w += 2) mem[w >> 1] = (uint16_t)w;
    // The indexed row adds A0, D1 and the low extension byte: 0x300 + 4 + 2 = 0x306. PC modes
    // start from the extension word: 0x102 + 4 + 0x10 = 0x116.
    const source_case CASES[] = {
        {"Dn low word", 0xC1C1, 0, 1, 0x0004},
        {"(An)", 0xC1D0, 0, 1, 0x300},
        {"d16(An)", 0xC1E8, 0x0010, 1, 0x310},
        {"d8(An,D1.W)", 0xC1F0, 0x1002, 1, 0x306},
        {"abs.W", 0xC1F8, 0x0320, 1, 0x320},
        {"d16(PC) from the extension word", 0xC1FA, 0x0200, 1, 0x302},
        {"d8(PC,D1.W)", 0xC1FB, 0x1010, 1, 0x116},
        {"#imm", 0xC1FC, 0xBEEF, 1, 0xBEEF},
        {"An", 0xC1C8, 0, 0, 0},
        {"(An)+", 0xC1D8, 0, 0, 0},
        {"-(An)", 0xC1E0, 0, 0, 0},
    };
    uint32_t d[8] = {0, 0x10004};
    uint32_t a[8] = {0x300};
    for (const source_case& c : CASES) {
        mem[0x102 >> 1] = c.ext;
        mem[0x104 >> 1] = 0;
        // Neither valid answer, so a call that leaves known unwritten fails.
        int known = -1;
        uint16_t v = rc_cycles_source_w(c.opcode, 0x102, d, a, read16, &known);
        EXPECT_EQ(known, c.known) << c.what;
        if (c.known) {
            EXPECT_EQ(v, c.want) << c.what;
        }
    }
}
