// Interrupts, HALT, instruction boundaries and the saved record: what the
// single-instruction vectors do not reach.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "cores/z80/z80.h"

namespace {

// A bare system: 64 KiB of RAM, an INT and an NMI line, a vector byte.
struct sys {
    z80_t cpu;
    uint64_t pins = 0;
    uint8_t mem[65536] = {};
    uint8_t vector = 0xFF;
    bool irq = false, nmi = false;
    int waits = 0;          // WAIT held for this many T-states after the next memory read
    int acks = 0;
    long ticks = 0;

    sys()
    {
        pins = z80_init(&cpu);
        z80_reset(&cpu);
        cpu.sp = 0x8000;
        cpu.pc = 0x100;
    }
    void load(uint16_t at, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes) mem[at++] = b;
    }
    uint64_t tick()
    {
        pins &= ~(Z80_INT | Z80_NMI | Z80_WAIT);
        if (irq) pins |= Z80_INT;
        if (nmi) pins |= Z80_NMI;
        if (waits > 0 && (pins & Z80_MREQ) && (pins & Z80_RD) && !(pins & Z80_M1)) {
            waits--;
            pins |= Z80_WAIT;
        }
        pins = z80_tick(&cpu, pins);
        ticks++;
        uint16_t a = z80_get_addr(pins);
        if (pins & Z80_MREQ) {
            if (pins & Z80_RD) pins = z80_set_data(pins, mem[a]);
            else if (pins & Z80_WR) mem[a] = z80_get_data(pins);
        } else if ((pins & Z80_IORQ) && (pins & Z80_M1)) {
            acks++;
            pins = z80_set_data(pins, vector);
        }
        return pins;
    }
    // T-states until z80_opdone() is next true: from one instruction start to
    // the next, an interrupt response between them included.
    int to_opdone()
    {
        int n = 0;
        do {
            tick();
            n++;
        } while (!z80_opdone(&cpu) && n < 1000);
        return n;
    }
    uint16_t stack_word() const { return (uint16_t)(mem[cpu.sp] | mem[(uint16_t)(cpu.sp + 1)] << 8); }
};

TEST(Z80, InterruptModesTakeTheirTStatesAndTarget)
{
    struct row {
        uint8_t im, vector;
        int tstates;
        uint16_t target;
    } rows[] = {
        {0, 0xFF, 13, 0x0038},   // RST 38 from the bus
        {0, 0xCF, 13, 0x0008},   // RST 08 from the bus
        {1, 0x00, 13, 0x0038},
        {2, 0x34, 19, 0x5678},   // table at I:vector
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "IM " << (int)r.im << " vector " << (int)r.vector);
        sys s;
        s.cpu.im = r.im;
        s.cpu.i = 0x12;
        s.load(0x1234, {0x78, 0x56});
        s.cpu.iff1 = s.cpu.iff2 = 1;
        s.vector = r.vector;
        s.irq = true;
        // The acknowledge is no instruction boundary: opdone stays false
        // through it and the pushes, until the handler's first fetch.
        int n = 0;
        do {
            s.tick();
            n++;
            if (n == 3) {
                EXPECT_EQ(s.pins & (Z80_M1 | Z80_IORQ), Z80_M1 | Z80_IORQ);
            }
        } while (!z80_opdone(&s.cpu) && n < 100);
        EXPECT_EQ(n - 1, r.tstates);
        EXPECT_EQ(s.acks, 1);
        EXPECT_EQ(z80_get_addr(s.pins), r.target);
        EXPECT_EQ(s.pins & (Z80_M1 | Z80_MREQ | Z80_RD), Z80_M1 | Z80_MREQ | Z80_RD);
        EXPECT_EQ(s.stack_word(), 0x100);
        EXPECT_EQ(s.cpu.iff1, 0);
        EXPECT_EQ(s.cpu.iff2, 0);
    }
}

TEST(Z80, NmiTakesElevenTStatesKeepsIff2AndIsAnEdge)
{
    sys s;
    s.cpu.iff1 = 0;   // NMI does not care
    s.cpu.iff2 = 1;
    s.nmi = true;
    // The edge counts from the next T-state on: the NOP at 0x100 runs first.
    EXPECT_EQ(s.to_opdone(), 1);
    // The NMI response starts with an opcode fetch: a boundary for opdone.
    EXPECT_EQ(s.to_opdone(), 4);
    EXPECT_EQ(z80_get_addr(s.pins), 0x101);
    EXPECT_EQ(s.to_opdone(), 11);
    EXPECT_EQ(s.cpu.pc, 0x66);
    EXPECT_EQ(s.stack_word(), 0x101);
    EXPECT_EQ(s.cpu.iff1, 0);
    EXPECT_EQ(s.cpu.iff2, 1);
    // The line held high raises no second NMI; a new edge does.
    for (int i = 0; i < 40; i++) s.tick();
    EXPECT_EQ(s.cpu.sp, 0x7FFE);
    s.nmi = false;
    s.tick();
    s.nmi = true;
    while (s.cpu.pc != 0x67 || !z80_opdone(&s.cpu)) {
        s.tick();
        if (s.ticks > 200) break;
    }
    EXPECT_EQ(s.cpu.sp, 0x7FFC);
}

TEST(Z80, DroppedNmiIsNotTaken)
{
    sys s;
    s.load(0x100, {0x21, 0x00, 0x00});   // LD HL,0: 10 T
    s.tick();
    s.nmi = true;
    s.tick();
    z80_drop_nmi(&s.cpu);
    s.to_opdone();
    EXPECT_EQ(s.cpu.pc, 0x103);
    EXPECT_EQ(s.cpu.sp, 0x8000);
}

TEST(Z80, EiDelaysTheInterruptByOneInstruction)
{
    sys s;
    s.cpu.im = 1;
    s.load(0x100, {0xFB, 0x00, 0x00});   // EI, NOP
    s.irq = true;
    EXPECT_EQ(s.to_opdone(), 1);        // EI fetched
    EXPECT_EQ(s.to_opdone(), 4);        // NOP fetched: no interrupt right after EI
    EXPECT_EQ(z80_get_addr(s.pins), 0x101);
    EXPECT_EQ(s.to_opdone(), 4 + 13);   // after the NOP: acknowledge, then the handler
    EXPECT_EQ(s.cpu.pc, 0x38);
    EXPECT_EQ(s.stack_word(), 0x102);
}

TEST(Z80, HaltRefetchesUntilAnInterruptAndReturnsPastIt)
{
    for (bool by_nmi : {false, true}) {
        SCOPED_TRACE(by_nmi ? "NMI" : "INT");
        sys s;
        s.cpu.im = 1;
        s.cpu.iff1 = s.cpu.iff2 = 1;
        s.load(0x100, {0x76});
        uint8_t r0 = s.cpu.r;
        EXPECT_EQ(s.to_opdone(), 1);
        for (int i = 0; i < 3; i++) {
            // Each halted M1 is 4 T, a boundary, with HALT out and R counting.
            EXPECT_EQ(s.to_opdone(), 4);
            EXPECT_TRUE(s.pins & Z80_HALT);
            EXPECT_EQ(s.cpu.pc, 0x101);
        }
        s.to_opdone();
        EXPECT_EQ((uint8_t)(s.cpu.r - r0), 4);
        (by_nmi ? s.nmi : s.irq) = true;
        if (by_nmi) {
            EXPECT_EQ(s.to_opdone(), 4);    // the NMI response's own fetch
            EXPECT_EQ(s.to_opdone(), 11);
        } else {
            EXPECT_EQ(s.to_opdone(), 4 + 13);
        }
        EXPECT_FALSE(s.pins & Z80_HALT);
        EXPECT_EQ(s.cpu.pc, by_nmi ? 0x66 : 0x38);
        EXPECT_EQ(s.stack_word(), 0x101);
    }
}

TEST(Z80, RetnAndRetiRestoreIff1BeforeTheInterruptCheck)
{
    for (uint8_t op : {0x45, 0x4D, 0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        for (bool irq : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ED " << std::hex << (int)op << (irq ? " with INT" : ""));
            sys s;
            s.cpu.im = 1;
            s.cpu.iff1 = 0;
            s.cpu.iff2 = 1;
            s.cpu.sp = 0x7FFE;
            s.load(0x7FFE, {0x34, 0x12});
            s.load(0x100, {0xED, op});
            s.irq = irq;
            s.to_opdone();
            int n = 0, end_at = -1;
            do {
                if (z80_retn_end(&s.cpu)) {
                    EXPECT_EQ(end_at, -1);
                    end_at = n;
                }
                s.tick();
                n++;
            } while (!z80_opdone(&s.cpu) && n < 100);
            EXPECT_EQ(end_at, 12);   // before the 14th and last T-state
            if (!irq) {
                EXPECT_EQ(n, 14);
                EXPECT_EQ(s.cpu.iff1, 1);
                EXPECT_EQ(s.cpu.pc, 0x1234);
            } else {
                // The pending INT is taken right after the return.
                EXPECT_EQ(n, 14 + 13);
                EXPECT_EQ(s.cpu.pc, 0x38);
                EXPECT_EQ(s.stack_word(), 0x1234);
            }
        }
    }
}

TEST(Z80, WaitStretchesAMemoryRead)
{
    sys s;
    s.load(0x100, {0x3A, 0x00, 0x20});   // LD A,(0x2000): 13 T
    s.mem[0x2000] = 0x5A;
    s.to_opdone();
    s.waits = 2;                         // on the first operand read
    EXPECT_EQ(s.to_opdone(), 13 + 2);
    EXPECT_EQ(s.cpu.a, 0x5A);
    EXPECT_EQ(s.cpu.pc, 0x103);
}

TEST(Z80, RecordCopiedMidInstructionContinuesIdentically)
{
    sys s;
    // A loop of memory, ALU, block and stack work.
    s.load(0x100, {0x21, 0x00, 0x20,       // LD HL,0x2000
                   0x06, 0x20,             // LD B,0x20
                   0x7E, 0x80, 0x77,       // LD A,(HL); ADD A,B; LD (HL),A
                   0xDD, 0x34, 0x05,       // INC (IX+5)
                   0x23, 0x10, 0xF8,       // INC HL; DJNZ
                   0x11, 0x00, 0x30, 0x01, 0x10, 0x00, 0xED, 0xB0,  // LD DE,0x3000; LD BC,16; LDIR
                   0xE5, 0xE3, 0xE1,       // PUSH HL; EX (SP),HL; POP HL
                   0xC3, 0x00, 0x01});     // JP 0x100
    s.cpu.ix = 0x2800;
    for (int i = 0; i < 1237; i++) s.tick();
    while (z80_opdone(&s.cpu) || s.cpu.step == 0) s.tick();
    auto copy = std::make_unique<sys>();
    memcpy(copy->mem, s.mem, sizeof s.mem);
    copy->pins = s.pins;
    uint8_t raw[sizeof(z80_t)];
    memcpy(raw, &s.cpu, sizeof raw);
    memcpy(&copy->cpu, raw, sizeof raw);
    for (int i = 0; i < 5000; i++) ASSERT_EQ(s.tick(), copy->tick()) << "T-state " << i;
    EXPECT_EQ(memcmp(&s.cpu, &copy->cpu, sizeof(z80_t)), 0);
    EXPECT_EQ(memcmp(s.mem, copy->mem, sizeof s.mem), 0);
}

}  // namespace

namespace {

TEST(Z80, RecordWithAStepNoTickWroteResumesAtAFetch)
{
    sys s;
    s.cpu.step = 0xFFFF;   // e.g. a damaged saved state
    s.tick();
    EXPECT_TRUE(z80_opdone(&s.cpu));
    EXPECT_EQ(z80_get_addr(s.pins), 0x100);
}

}  // namespace
