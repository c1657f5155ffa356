// The interrupt sampling table against the function it replaced, which
// stays here as the reference: every opcode word, every instruction length
// that the conditional rows tell apart.
#include "machine/scheduler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The sampling point as the scheduler computed it before the table.
int64_t reference_point(uint16_t ir, int64_t S, int64_t F)
{
    // Source mode and register, then the operation field in bits 6-8 and its low two bits as the
    // size. S is the cycle the instruction starts, F the one it ends.
    int m = (ir >> 3) & 7, r = ir & 7, opm = (ir >> 6) & 7, size = (ir >> 6) & 3;
    bool imm = m == 7 && r == 4;
    switch (ir >> 12) {
    case 0x0: {
        if ((ir & 0xFFF8) == 0x0C80) return F - 2;                                      // CMPI.L #,Dn
        if ((ir & 0xFFF8) == 0x0800 || (ir & 0xF1F8) == 0x0100 || (ir & 0xF1FF) == 0x013C) return F - 2;
        uint16_t bi = ir & 0xFFF8;
        // Counted from S, because changing a bit in a register takes longer for bits 16-31; a
        // point relative to F would move with the bit number.
        if (bi == 0x0840 || bi == 0x0880 || bi == 0x08C0) return S + 8;
        uint16_t bd = ir & 0xF1F8;
        if (bd == 0x0140 || bd == 0x0180 || bd == 0x01C0) return S + 4;
        break;
    }
    case 0x1:
        if (m == 0 && ((ir >> 6) & 7) == 0) return S;
        break;
    case 0x2:
    case 0x3:
        if (m < 2 && ((ir >> 6) & 7) < 2) return S;
        break;
    case 0x4: {
        bool unary = (ir & 0xF900) == 0x4000 && m == 0;                                 // NEGX CLR NEG NOT Dn
        // Register forms that sample at once. Size 3 is kept out of the unary group because those
        // words encode other instructions, such as the move from SR on the F - 2 line below.
        if (ir == 0x4E71 || (ir & 0xFFF0) == 0x4E60 || (ir & 0xF1F8) == 0x41D0 || (ir & 0xFFF8) == 0x4840 ||
            (ir & 0xFFF8) == 0x4880 || (ir & 0xFFF8) == 0x48C0 || (ir & 0xFFF8) == 0x4AC0 ||
            (unary && size < 2) || ((ir & 0xFF00) == 0x4A00 && size < 3 && m == 0))
            return S;
        if ((ir & 0xF1F8) == 0x41F0 || (ir & 0xF1FF) == 0x41FB) return F - 6;
        if ((ir & 0xFFF8) == 0x40C0 || (ir & 0xFFF8) == 0x4800 || (unary && size == 2)) return F - 2;
        break;
    }
    case 0x5:
        // The length tells the outcome: a false condition takes 4 cycles and samples at S, a true
        // one takes 6 and samples at S + 4.
        if ((ir & 0xF0F8) == 0x50C0) return F - S > 5 ? F - 2 : S;                     // Scc Dn
        if (size < 2 && m == 0) return S;                                               // ADDQ, SUBQ .B/.W Dn
        break;
    case 0x6:
        // A short branch not taken lasts 8 cycles and samples at S. A zero displacement byte means
        // the word form and 0x61 is BSR; both go on to F - 4, as does a taken branch: 10 - 4 = 6.
        if ((ir & 0xFF) != 0 && (ir & 0x0F00) != 0x0100 && F - S == 8) return S;
        break;
    case 0x7:
        return S;
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: {
        int line = ir >> 12;
        if (opm == 0 && m == 0) return S;
        if (opm == 1 && m < 2) return S;
        // Long operations: compares and memory sources sample at F - 2, while register and
        // immediate sources fall through to F - 4.
        if (opm == 2) {
            if (line == 0xB) return F - 2;
            if (line != 0xB && m >= 2 && !imm) return F - 2;
            break;
        }
        if (line == 0xB && (opm == 3 || opm == 7)) return F - 2;
        if ((line == 0x9 || line == 0xD) && opm == 7 && m >= 2 && !imm) return F - 2;
        if ((line == 0xC || line == 0x8) && (opm == 3 || opm == 7)) {
            if (m == 0) return line == 0xC ? S + 4 : S;
            // Multiply and divide times depend on the operands, so the point is counted from S, by
            // addressing mode. The 16 is left for absolute long: a divide from there samples at S
            // + 16 - 4 = S + 12.
            int k = 16;
            if (m == 2 || m == 3 || imm) k = 8;
            else if (m == 4) k = 10;
            else if (m == 5 || (m == 7 && (r == 0 || r == 2))) k = 12;
            else if (m == 6 || (m == 7 && r == 3)) k = 14;
            return line == 0xC ? S + k : S + k - 4;
        }
        if (line == 0x8 && opm == 4 && m == 0) return F - 2;
        if (line == 0xC && ((opm == 4 && m == 0) || ((opm == 5 || opm == 6) && m < 2))) return F - 2;
        if (line == 0xB && (opm == 4 || opm == 5) && m == 0) return S;
        if ((line == 0x9 || line == 0xD) && (opm == 4 || opm == 5) && m == 0) return S;
        break;
    }
    case 0xE:
        // Register shifts grow with the count but sample at a fixed S + 4; size 3 marks the memory
        // shifts, which take F - 4.
        if (size != 3) return S + 4;
        break;
    default:
        break;
    }
    return F - 4;
}

TEST(SamplingTable, EqualsTheFormerFunctionOnEveryOpcodeWord)
{
    const int64_t S = 1000;
    int differ = 0;
    for (uint32_t ir = 0; ir < 65536; ir++)
        for (int64_t length = 0; length <= 40; length++) {
            int64_t want = reference_point((uint16_t)ir, S, S + length);
            int64_t got = vx_sample_point((uint16_t)ir, S, S + length);
            // The && counts mismatches only, and just the first ten are printed; the total is
            // checked at the end.
            if (got != want && differ++ < 10)
                ADD_FAILURE() << std::hex << "opcode " << ir << std::dec << ", " << length << " cycles ("
                              << vx_sample_row((uint16_t)ir) << "): " << got - S << " after S, not "
                              << want - S;
        }
    EXPECT_EQ(differ, 0);
}

TEST(SamplingTable, RowsNameTheirInstructions)
{
    struct {
        uint16_t ir;
        const char* row;
        int length, point;   // point relative to S
    } CASES[] = {
        {0x4E71, "NOP", 4, 0},
        {0x0C80, "CMPI.L #,Dn", 14, 12},
        {0x51C8, "the rest", 10, 6},          // DBF Dn is not an Scc
        {0x57C0, "Scc Dn", 6, 4},
        {0x57C0, "Scc Dn", 4, 0},
        {0x6602, "Bcc.S", 8, 0},
        {0x6602, "Bcc.S", 10, 6},
        {0x6102, "BSR", 18, 14},
        {0xC0FC, "MUL #", 42, 8},
        {0x81F9, "DIV abs.L", 150, 12},
        {0xE348, "shift, rotate Dn", 8, 4},
        {0xA000, "the rest", 34, 30},
    };
    for (const auto& c : CASES) {
        EXPECT_STREQ(vx_sample_row(c.ir), c.row) << std::hex << c.ir;
        EXPECT_EQ(vx_sample_point(c.ir, 100, 100 + c.length) - 100, c.point) << std::hex << c.ir;
    }
}

}  // namespace
