/*
 * Drives the emulated machine's bus directly with byte and word accesses and compares the results
 * with the global state in vx. No frame is run, so a test that depends on the program counter,
 * cycle count or opcode sets those fields of vx_cpu by hand. Table-driven cases run in sequence on
 * one machine, so state left by one step is often the starting point of the next. Hook results
 * travel through file statics, because the installed lambdas capture nothing.
 */
#include "machine/bus.h"

#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"

#include <gtest/gtest.h>

// The machine lives in globals, so gtest's new fixture object per test isolates nothing by itself;
// SetUp and TearDown do that.
class Bus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cart_load(cart_script{}, 0));
        vx_power_on();
    }
    void TearDown() override
    {
        // These settings sit outside vx. Left in place, a hook, watch or forced read would act on
        // the accesses of the next test.
        vx_hook_word = 0;
        vx_on_hook_write = nullptr;
        vx_watch_write = 0;
        for (auto& f : vx_forced_read) f = forced_read{};
        cart_free();
    }
};

TEST_F(Bus, VectorsComeFromTheBiosUntilTheLatchIsSet)
{
    EXPECT_EQ(bus_r16(4), 0x00C0);   // the BIOS's reset vector
    // The address alone selects the action here, the data byte being 0 in both cases: 0x3A0013
    // brings in the cartridge's vectors and 0x3A0003 the BIOS's.
    bus_w8(0x3A0013, 0);
    EXPECT_EQ(bus_r16(4), 0x0000);   // the cartridge's
    EXPECT_EQ(bus_r16(6), 0x0400);
    bus_w8(0x3A0003, 0);
    EXPECT_EQ(bus_r16(4), 0x00C0);
}

TEST_F(Bus, OnlyTheOddByteKicksTheWatchdog)
{
    int64_t before = vx.watchdog_at;
    bus_w8(0x300000, 0);
    EXPECT_EQ(vx.watchdog_at, before);
    bus_w8(0x300001, 0);
    EXPECT_EQ(vx.watchdog_at, vx_cpu.cycles + 1622011);
}

TEST_F(Bus, OddPaletteByteChangesOnlyTheLowByte)
{
    bus_w16(0x400002, 0xABCD);
    bus_w8(0x400003, 0x12);
    EXPECT_EQ(vx.palette[1], 0xAB12);
    bus_w8(0x400002, 0x34);
    EXPECT_EQ(vx.palette[1], 0x3412);
    bus_w8(0x3A001F, 0);   // palette bank 1
    bus_w16(0x400002, 0x5555);
    // Word 1 of bank 1 is entry 4096 + 1. The read below lands on it too, since 0x3FE002 modulo
    // 0x2000 is 2.
    EXPECT_EQ(vx.palette[4097], 0x5555);
    EXPECT_EQ(bus_r16(0x7FE002), 0x5555);   // 8 KiB mirrored
}

TEST_F(Bus, BankSelect)
{
    // Bit 8 of 0x0102 plays no part, so it selects the same bank as 2. Values 3 and 7 fall back to
    // the first bank.
    struct { uint16_t value; uint32_t offset; uint16_t first_word; } cases[] = {
        {0, 0x100000, 0xBA01}, {1, 0x200000, 0xBA02}, {2, 0x300000, 0xBA03},
        {3, 0x100000, 0xBA01}, {7, 0x100000, 0xBA01}, {0x0102, 0x300000, 0xBA03},
    };
    for (auto& c : cases) {
        bus_w16(0x2FFFF0, c.value);
        EXPECT_EQ(vx.p2_offset, c.offset) << c.value;
        EXPECT_EQ(bus_r16(0x200000), c.first_word) << c.value;
    }
    bus_w16(0x2FFFEE, 1);   // below the select area: unmapped
    // The last table case left this offset, so an unchanged value shows the write was not taken as
    // a bank select.
    EXPECT_EQ(vx.p2_offset, 0x300000u);
    EXPECT_EQ(vx.unmapped_writes, 1u);
}

TEST_F(Bus, ForcedReads)
{
    bus_w16(0x101234, 0x00FF);
    // The fields after the address are mask, value and an inclusive PC range: 0x00FF with mask
    // 0xF000 and value 0x5000 reads 0x50FF. A 0, 0 range still applies at 0xBFFFFE but not at
    // 0xC00400. With two entries the second works on the first's result: 0x00FF becomes 0x0011,
    // then 0x0012.
    struct { forced_read a, b; uint32_t pc; uint16_t expect; } cases[] = {
        {{1, 0x101234, 0xF000, 0x5000, 0, 0}, {}, 0x001000, 0x50FF},
        {{1, 0x101234, 0xF000, 0x5000, 0, 0}, {}, 0xBFFFFE, 0x50FF},
        {{1, 0x101234, 0xF000, 0x5000, 0, 0}, {}, 0xC00400, 0x00FF},
        {{1, 0x101234, 0xF000, 0x5000, 0x2000, 0x2010}, {}, 0x2000, 0x50FF},
        {{1, 0x101234, 0xF000, 0x5000, 0x2000, 0x2010}, {}, 0x2010, 0x50FF},
        {{1, 0x101234, 0xF000, 0x5000, 0x2000, 0x2010}, {}, 0x2012, 0x00FF},
        {{1, 0x101234, 0xF000, 0x5000, 0x2000, 0x2010}, {}, 0x1FFE, 0x00FF},
        {{0, 0x101234, 0xF000, 0x5000, 0, 0}, {}, 0x1000, 0x00FF},
        {{1, 0x101236, 0xF000, 0x5000, 0, 0}, {}, 0x1000, 0x00FF},
        // Two entries on one word, in table order.
        {{1, 0x101234, 0x00FF, 0x0011, 0, 0}, {1, 0x101234, 0x000F, 0x0002, 0, 0}, 0x1000, 0x0012},
        {{1, 0x101234, 0x0F00, 0x0300, 0, 0}, {1, 0x101234, 0x0F00, 0x0400, 0, 0}, 0x1000, 0x04FF},
    };
    for (auto& c : cases) {
        // Both slots are rewritten on each pass, so an empty b also clears the entry of an earlier
        // case.
        vx_forced_read[2] = c.a;
        vx_forced_read[4] = c.b;
        vx_cpu.pc = c.pc;
        EXPECT_EQ(bus_r16(0x101234), c.expect) << std::hex << c.pc;
        EXPECT_EQ(bus_r8(0x101235), c.expect & 0xFF);
    }
    EXPECT_EQ(ram_word(0x101234), 0x00FF);   // RAM itself untouched
}

TEST_F(Bus, BackupRamLocking)
{
    bus_w16(0xD00010, 0x1234);
    EXPECT_EQ(bus_r16(0xD00010), 0x0000);
    // A locked write is dropped, yet it does not count as unmapped.
    EXPECT_EQ(vx.unmapped_writes, 0u);
    bus_w8(0x3A001D, 0);   // unlock
    bus_w16(0xD00010, 0x1234);
    // 0xDF0011 mirrors 0xD00011, so only the low byte of 0x1234 changes.
    bus_w8(0xDF0011, 0x56);
    EXPECT_EQ(bus_r16(0xD00010), 0x1256);
    bus_w8(0x3A000D, 0);   // lock
    bus_w16(0xD00010, 0xFFFF);
    EXPECT_EQ(bus_r16(0xD00010), 0x1256);
}

TEST_F(Bus, WorkRamBytesWordsAndMirror)
{
    bus_w16(0x1F0010, 0xA1B2);
    EXPECT_EQ(bus_r16(0x100010), 0xA1B2);
    bus_w8(0x100010, 0x33);
    bus_w8(0x100011, 0x44);
    EXPECT_EQ(bus_r16(0x100011), 0x3344);   // odd word address reads the even word
    EXPECT_EQ(bus_r8(0x100010), 0x33);
    EXPECT_EQ(bus_r8(0x100011), 0x44);
}

static uint16_t hook_old, hook_new;
static int hook_calls;

TEST_F(Bus, WordHookSeesOldAndNew)
{
    vx_hook_word = 0x100100;
    vx_on_hook_write = [](uint16_t o, uint16_t n) { hook_old = o, hook_new = n, hook_calls++; };
    hook_calls = 0;
    bus_w16(0x100100, 0x1234);
    // A byte write reports whole words: 0x99 merged into 0x1234 gives 0x1299.
    bus_w8(0x100101, 0x99);
    bus_w16(0x100102, 0xFFFF);   // the next word: no call
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(hook_old, 0x1234);
    EXPECT_EQ(hook_new, 0x1299);
}

TEST_F(Bus, WriteWatchPrints)
{
    testing::internal::CaptureStdout();
    bus_w16(0x100200, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    vx_watch_write = 0x100200;
    vx_cpu.pc = 0x1234;
    testing::internal::CaptureStdout();
    bus_w8(0x100201, 0x7F);
    // The byte appears on both halves of the word, the mask tells which half is stored, and the
    // address is rounded down to even.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "W f=0 pc=001234 a=100200 v=7F7F mask=00FF\n");
}

TEST_F(Bus, UnmappedAccessesAreCounted)
{
    const uint32_t reads[] = {0x800000, 0xBFFFFE, 0xE00000, 0xFFFFFE, 0x360000, 0x3A0000, 0x3E0000};
    for (uint32_t a : reads) EXPECT_EQ(bus_r16(a), 0xFFFF) << std::hex << a;
    EXPECT_EQ(vx.unmapped_reads, 7u);
    const uint32_t writes[] = {0x000000, 0x800000, 0xC00000, 0xE00000, 0x340000, 0x360000, 0x3E0000};
    for (uint32_t a : writes) bus_w16(a, 0);
    EXPECT_EQ(vx.unmapped_writes, 7u);
    EXPECT_EQ(bus_r16(0xC00000), 0x0010);   // BIOS untouched
}

TEST_F(Bus, InputPorts)
{
    // Pressed buttons are set bits here but read as 0 on the ports: 0x81 becomes 0x7E in the high
    // byte.
    vx.p1_joy = 0x81;
    vx.p2_joy = 0x02;
    vx.p1_sys = 0x05;   // start and coin
    vx.p2_sys = 0x02;   // select
    vx.dips = 0xFE;
    struct { uint32_t address; uint16_t value; } cases[] = {
        {0x300000, 0x7EFE}, {0x310000, 0x7EFE}, {0x300080, 0xFF80}, {0x300081, 0xFF80},
        {0x340000, 0xFDFF}, {0x380000, 0xF6FF}, {0x320000, 0x001E},
    };
    for (auto& c : cases) EXPECT_EQ(bus_r16(c.address), c.value) << std::hex << c.address;
    EXPECT_EQ(bus_r8(0x300000), 0x7E);

    // In raw mode the bytes reach the ports without inversion, 0x12 reading as 0x12FF; 0xC5 loses
    // its top two bits and reads as 0x0005.
    vx.raw_mode = 1;
    const uint8_t raw[5] = {0xFE, 0x12, 0x34, 0xC5, 0x00};
    memcpy(vx.raw, raw, 5);
    struct { uint32_t address; uint16_t value; } raw_cases[] = {
        {0x300000, 0xFEFE}, {0x300080, 0xFF00}, {0x340000, 0x12FF}, {0x380000, 0x34FF}, {0x320000, 0x0005},
    };
    for (auto& c : raw_cases) EXPECT_EQ(bus_r16(c.address), c.value) << std::hex << c.address;
}

static int input_reads;

TEST_F(Bus, InputHookRunsBeforeEveryIoRead)
{
    vx_before_input_read = [] { input_reads++; };
    input_reads = 0;
    bus_r16(0x300000);
    bus_r8(0x3C0006);
    bus_r16(0x100000);
    // TearDown does not clear this hook, so the test must.
    vx_before_input_read = nullptr;
    EXPECT_EQ(input_reads, 2);
}

TEST_F(Bus, VideoRegisterByteWrites)
{
    // A low-byte write is ignored, while a high-byte write puts its byte in both halves, hence
    // 0x1212.
    write_bus(0x3C0004, 0x1234, 0x00FF);
    EXPECT_EQ(vx.vram_mod, 0);
    write_bus(0x3C0004, 0x1234, 0xFF00);
    EXPECT_EQ(vx.vram_mod, 0x1212);
    bus_w8(0x3C0005, 0x77);
    EXPECT_EQ(vx.vram_mod, 0x1212);
}

TEST_F(Bus, WriteEstimateCountsWritesOfOneInstruction)
{
    vx_cpu.cycles = 1000;
    vx_cpu.start = 980;
    struct { uint16_t ir; int64_t first, second; } cases[] = {
        {0x48E0, 988, 992},    // MOVEM to -(An): start + 8 + 4n
        {0x2080, 992, 996},    // MOVE.L: cyc - 8, then cyc - 4
        {0x3080, 996, 996},    // MOVE.W
        {0x4280, 996, 1000},   // CLR.L: long-sized
        {0x4240, 1000, 1000},  // CLR.W
    };
    for (auto& c : cases) {
        vx_cpu.ir = c.ir;
        // A new instruction count makes the next write_end call the first write again; otherwise
        // the count from the previous case would carry over.
        rc_instructions++;
        EXPECT_EQ(write_end(), c.first) << std::hex << c.ir;
        EXPECT_EQ(write_end(), c.second) << std::hex << c.ir;
    }
}
