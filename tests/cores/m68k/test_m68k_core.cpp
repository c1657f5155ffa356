// What the vectors leave out: register access, stopped state, reset charge,
// exception frames and costs, and the DIVS overflow of 0x80000000 by -1.
#include <gtest/gtest.h>
#include <string.h>

#include "cores/m68k/m68k.h"
#include "cores/m68k/m68k_inline.h"

// Backs the whole 24-bit address space that the core sees through the m68k_read and m68k_write
// callbacks below, so an address beyond it wraps by masking: 0x01000010 lands on 0x000010. Bytes
// lie in big-endian order, high byte first. The tests poke code and vectors through the same
// callbacks, which keeps both sides agreed on the layout.
static uint8_t ram[1 << 24];

extern "C" {
unsigned int m68k_read_memory_8(unsigned int a) { return ram[a & 0xFFFFFF]; }
unsigned int m68k_read_memory_16(unsigned int a) { return ram[a & 0xFFFFFF] << 8 | ram[(a + 1) & 0xFFFFFF]; }
// Built from two word reads, the one at the lower address giving the high half: bytes 12 34 56 78
// read as 0x12345678. The mask is applied per byte, so a long at 0xFFFFFE takes its low half from
// address 0.
unsigned int m68k_read_memory_32(unsigned int a) { return m68k_read_memory_16(a) << 16 | m68k_read_memory_16(a + 2); }
void m68k_write_memory_8(unsigned int a, unsigned int v) { ram[a & 0xFFFFFF] = (uint8_t)v; }
void m68k_write_memory_16(unsigned int a, unsigned int v)
{
    ram[a & 0xFFFFFF] = (uint8_t)(v >> 8);
    ram[(a + 1) & 0xFFFFFF] = (uint8_t)v;
}
void m68k_write_memory_32(unsigned int a, unsigned int v)
{
    m68k_write_memory_16(a, v >> 16);
    m68k_write_memory_16(a + 2, v);
}
}

static void poke16(uint32_t a, uint16_t v) { m68k_write_memory_16(a, v); }
static void poke32(uint32_t a, uint32_t v) { m68k_write_memory_32(a, v); }
static uint32_t reg(int id) { return m68k_get_reg(nullptr, id); }

static const uint32_t SSP = 0x8000, CODE = 0x1000, HANDLER = 0x4000;

class M68kCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears only the first 64 KiB, which holds the vectors, code, handlers and stacks used
        // here. A test that writes above 0x10000 would leave its bytes for the next one.
        memset(ram, 0, 0x10000);
        poke32(0, SSP);
        poke32(4, CODE);
        // Gives every vector from 2 to 63 its own address, 16 bytes apart, so the PC after an
        // exception tells which vector was taken: vector 8 leads to 0x4080.
        for (int v = 2; v < 64; v++) poke32(v * 4, HANDLER + v * 16);
        m68k_init();
        m68k_set_cpu_type(M68K_CPU_TYPE_68000);
        m68k_pulse_reset();
        // Uses up the reset charge, which runs no instruction. Without this call the first run()
        // of a test would return 40 and leave its instruction unexecuted.
        m68k_execute(1);
    }
    // Places the words at CODE and runs one instruction from there.
    int run(std::initializer_list<uint16_t> words)
    {
        uint32_t a = CODE;
        for (uint16_t w : words) {
            poke16(a, w);
            a += 2;
        }
        m68k_set_reg(M68K_REG_PC, CODE);
        m68k_clear_stopped();
        // A budget of one cycle is spent by the first instruction, so exactly one runs and its
        // full cost comes back. After an exception the PC therefore still stands at the handler's
        // first word.
        return m68k_execute(1);
    }
};

TEST_F(M68kCore, ResetReadsVectorsAndChargesFortyCycles)
{
    poke32(0, 0x00FFFF00);
    poke32(4, 0x00002000);
    poke16(0x2000, 0x4E71);   // NOP
    // Starts from user state with mask 0, so that the 0x2700 checked below must come from the
    // reset itself.
    m68k_set_reg(M68K_REG_SR, 0x0000);
    m68k_pulse_reset();
    EXPECT_EQ(reg(M68K_REG_A7), 0x00FFFF00u);
    EXPECT_EQ(reg(M68K_REG_PC), 0x2000u);
    EXPECT_EQ(reg(M68K_REG_SR) & 0xFF00, 0x2700u);
    EXPECT_EQ(m68k_execute(1), 40);
    EXPECT_EQ(reg(M68K_REG_PC), 0x2000u) << "the reset charge runs no instruction";
    EXPECT_EQ(m68k_execute(1), 4);
    EXPECT_EQ(reg(M68K_REG_PC), 0x2002u);
}

TEST_F(M68kCore, RegisterIds)
{
    // Writes all registers before reading any back, each with a value made from its id, so two ids
    // that shared storage would show up as a wrong value.
    for (int id = M68K_REG_D0; id <= M68K_REG_PC; id++) m68k_set_reg(id, 0x11110000u + id);
    for (int id = M68K_REG_D0; id <= M68K_REG_PC; id++) EXPECT_EQ(reg(id), 0x11110000u + id) << id;
    EXPECT_EQ(reg(M68K_REG_ISP), 0x11110000u + M68K_REG_A7) << "supervisor: A7 is the ISP";
    m68k_set_reg(M68K_REG_SR, 0x271F);
    EXPECT_EQ(reg(M68K_REG_SR), 0x271Fu);
}

TEST_F(M68kCore, InlineReadsGiveWhatTheCallsGive)
{
    for (uint32_t sr = 0; sr < 0x10000; sr++) {
        m68k_set_reg(M68K_REG_SR, sr);
        // Keeps the bits a 68000 implements: T (15), S (13), the interrupt mask (10 to 8) and X N
        // Z V C (4 to 0). The others must read as zero, so 0xFFFF comes back as 0xA71F.
        uint32_t want = sr & 0xA71F;
        ASSERT_EQ(m68k_sr(), want);
        uint8_t b[8];
        uint64_t bytes = m68k_flag_bytes();
        memcpy(b, &bytes, 8);
        // One byte per field in memory order. SR 0x2705 gives 0, 0, 1, 0, 1 for X N Z V C, then S
        // 1, T 0 and mask 7.
        const uint8_t expect[8] = {uint8_t(want >> 4 & 1),  uint8_t(want >> 3 & 1),  uint8_t(want >> 2 & 1),
                                   uint8_t(want >> 1 & 1),  uint8_t(want & 1),       uint8_t(want >> 13 & 1),
                                   uint8_t(want >> 15 & 1), uint8_t(want >> 8 & 7)};
        ASSERT_EQ(memcmp(b, expect, 8), 0) << "SR " << want << ": X N Z V C S T mask";
    }
    // The loop ends with SR 0xA71F, so trace has to be turned off before single instructions are
    // counted.
    m68k_set_reg(M68K_REG_SR, 0x2700);
    poke16(CODE, 0x4E71);   // NOP
    poke16(CODE + 2, 0x4E72);   // STOP #$2000
    poke16(CODE + 4, 0x2000);
    m68k_set_reg(M68K_REG_PC, CODE);
    EXPECT_EQ(m68k_execute_one(), 4);
    EXPECT_EQ(m68k_pc(), CODE + 2);
    EXPECT_EQ(m68k_execute_one(), 4);
    EXPECT_TRUE(m68k_stopped());
    EXPECT_EQ(m68k_execute_one(), 1) << "stopped: nothing runs";
}

TEST_F(M68kCore, SettingSrSwapsTheStacks)
{
    m68k_set_reg(M68K_REG_A7, 0x5000);
    m68k_set_reg(M68K_REG_USP, 0x6000);
    EXPECT_EQ(reg(M68K_REG_A7), 0x5000u);
    EXPECT_EQ(reg(M68K_REG_USP), 0x6000u);

    m68k_set_reg(M68K_REG_SR, 0x0000);   // to user state
    EXPECT_EQ(reg(M68K_REG_A7), 0x6000u);
    EXPECT_EQ(reg(M68K_REG_USP), 0x6000u);
    EXPECT_EQ(reg(M68K_REG_ISP), 0x5000u);

    // In user state A7 is the USP, so this write must touch only the saved supervisor pointer; the
    // return to supervisor below brings it into A7.
    m68k_set_reg(M68K_REG_ISP, 0x5100);   // stored while user
    m68k_set_reg(M68K_REG_USP, 0x6100);   // the live A7
    EXPECT_EQ(reg(M68K_REG_A7), 0x6100u);

    m68k_set_reg(M68K_REG_SR, 0x2000);   // back to supervisor
    EXPECT_EQ(reg(M68K_REG_A7), 0x5100u);
    EXPECT_EQ(reg(M68K_REG_USP), 0x6100u);
    m68k_set_reg(M68K_REG_SR, 0x2700);   // S unchanged: no swap
    EXPECT_EQ(reg(M68K_REG_A7), 0x5100u);
}

TEST_F(M68kCore, StopEntersTheStoppedStateUntilCleared)
{
    EXPECT_EQ(run({0x4E72, 0x2010}), 4);   // STOP #$2010
    EXPECT_TRUE(m68k_is_stopped());
    EXPECT_EQ(reg(M68K_REG_SR), 0x2010u);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    m68k_execute(1);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4) << "no instruction runs while stopped";
    m68k_clear_stopped();
    EXPECT_FALSE(m68k_is_stopped());
}

TEST_F(M68kCore, StopInUserStateIsAPrivilegeViolation)
{
    m68k_set_reg(M68K_REG_SR, 0x0000);
    EXPECT_EQ(run({0x4E72, 0x2000}), 34);
    EXPECT_FALSE(m68k_is_stopped());
    EXPECT_EQ(reg(M68K_REG_PC), HANDLER + 8 * 16);
}

struct exception_case {
    const char* what;
    uint16_t words[2];
    uint32_t d0, d1;
    uint16_t sr;          // SR before
    uint32_t vector;
    // 2 or 4 when the frame points past the instruction, 0 when it points at the instruction
    // itself, as for privilege violations, illegal opcodes and lines A and F.
    uint32_t pushed_pc;   // offset from CODE
    uint16_t pushed_ccr;  // flags as the instruction left them
    int cycles;
};

TEST_F(M68kCore, ExceptionFramesAndCosts)
{
    const exception_case CASES[] = {
        {"TRAP #5", {0x4E45}, 0, 0, 0x2300, 37, 2, 0, 34},
        {"TRAP #15 from user state", {0x4E4F}, 0, 0, 0x0000, 47, 2, 0, 34},
        {"TRAPV with V set", {0x4E76}, 0, 0, 0x2002, 7, 2, 0x02, 34},
        {"CHK D1,D0 below zero", {0x4181}, 0xFFFF, 10, 0x2000, 6, 2, 0x08, 40},
        {"CHK D1,D0 above the bound", {0x4181}, 100, 10, 0x2000, 6, 2, 0, 38},
        {"DIVU D1,D0 by zero", {0x80C1}, 1000, 0, 0x200F, 5, 2, 0, 38},
        {"DIVS #0,D0", {0x81FC, 0x0000}, 1000, 0, 0x2000, 5, 4, 0, 42},
        {"MOVE #imm,SR from user state", {0x46FC, 0x2700}, 0, 0, 0x0000, 8, 0, 0, 34},
        {"RTE from user state", {0x4E73}, 0, 0, 0x0000, 8, 0, 0, 34},
        {"ILLEGAL", {0x4AFC}, 0, 0, 0x2000, 4, 0, 0, 34},
        {"MOVEC, not a 68000 instruction", {0x4E7A, 0x0801}, 0, 0, 0x2000, 4, 0, 0, 34},
        {"line A", {0xA123}, 0, 0, 0x2000, 10, 0, 0, 34},
        {"line F", {0xF000}, 0, 0, 0x2000, 11, 0, 0, 34},
        {"line F F623", {0xF623}, 0, 0, 0x2000, 11, 0, 0, 34},
    };
    for (const exception_case& c : CASES) {
        // Every row needs fresh memory and registers, since the previous one left a frame on the
        // stack and the PC in a handler.
        SetUp();
        m68k_set_reg(M68K_REG_SR, c.sr | 0x8000);   // the trace bit, cleared by the exception
        m68k_set_reg(M68K_REG_USP, 0x9000);
        // Set after SR, because the state decides where the value goes: into A7 in supervisor
        // rows, into the saved pointer in user rows. Both then push their frame from SSP.
        m68k_set_reg(M68K_REG_ISP, SSP);
        m68k_set_reg(M68K_REG_D0, c.d0);
        m68k_set_reg(M68K_REG_D1, c.d1);
        int used = run({c.words[0], c.words[1]});
        EXPECT_EQ(used, c.cycles) << c.what;
        EXPECT_EQ(reg(M68K_REG_PC), HANDLER + c.vector * 16) << c.what;
        EXPECT_EQ(reg(M68K_REG_A7), SSP - 6) << c.what;
        EXPECT_EQ(reg(M68K_REG_USP), 0x9000u) << c.what;
        // The frame is six bytes, SR at 0x7FFA and PC at 0x7FFC. The pushed SR still has the trace
        // bit: the TRAPV row pushes 0xA002.
        EXPECT_EQ(m68k_read_memory_16(SSP - 6), ((c.sr & 0xFF00) | 0x8000u | c.pushed_ccr)) << c.what << ": SR pushed";
        EXPECT_EQ(m68k_read_memory_32(SSP - 4), CODE + c.pushed_pc) << c.what << ": PC pushed";
        // Entry sets S, clears T and keeps the interrupt mask, so the TRAP #5 row, which began at
        // 0xA300, ends at 0x2300.
        EXPECT_EQ(reg(M68K_REG_SR) & 0xFF00, (c.sr & 0x0700) | 0x2000u) << c.what;
    }
}

TEST_F(M68kCore, DivsOfMinimumByMinusOneOverflows)
{
    m68k_set_reg(M68K_REG_SR, 0x2000);
    m68k_set_reg(M68K_REG_D0, 0x80000000);
    // DIVS takes the low word as signed, so 0xFFFF is -1. The quotient would be +2147483648, far
    // beyond a signed 16-bit result.
    m68k_set_reg(M68K_REG_D1, 0xFFFF);
    EXPECT_EQ(run({0x81C1}), 158);   // DIVS D1,D0: the core's fixed count
    EXPECT_EQ(reg(M68K_REG_D0), 0x80000000u) << "the destination is left alone";
    EXPECT_EQ(reg(M68K_REG_SR) & 0x1F, 0x0Au) << "N and V set, Z and C clear";
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
}

TEST_F(M68kCore, MultiplyAndDivideCountConventions)
{
    m68k_set_reg(M68K_REG_D0, 3);
    m68k_set_reg(M68K_REG_D1, 0x0F0F);
    EXPECT_EQ(run({0xC0C1}), 38 + 2 * 8);   // MULU D1,D0: 2 per set bit
    m68k_set_reg(M68K_REG_D1, 0x0001);
    EXPECT_EQ(run({0xC1C1}), 38 + 2);       // MULS: one change up to the highest set bit
    m68k_set_reg(M68K_REG_D1, 0xFFFF);
    EXPECT_EQ(run({0xC1C1}), 38 + 2);
    m68k_set_reg(M68K_REG_D1, 0x5555);
    // 0x5555 alternates from bit 0 to bit 14. Counting from an assumed 0 below bit 0 that makes 15
    // changes, hence 68 cycles.
    EXPECT_EQ(run({0xC1C1}), 38 + 2 * 15);
    m68k_set_reg(M68K_REG_D0, 100);
    m68k_set_reg(M68K_REG_D1, 7);
    EXPECT_EQ(run({0x80C1}), 140);          // DIVU D1,D0
    // The remainder goes in the high word and the quotient in the low word: 100 / 7 is 14,
    // remainder 2.
    EXPECT_EQ(reg(M68K_REG_D0), (2u << 16) | 14u);
}
