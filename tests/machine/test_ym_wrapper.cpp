// The wrapper's calls over the one chip, with the sound side played here.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/ym.h"
#include "tests/support/ym_state_layout.h"

#include <new>

#include <stdlib.h>

// Every allocation of the program counted, so a test can tell whether a
// stretch of code allocates.
static unsigned long g_allocations;
void* operator new(size_t n)
{
    g_allocations++;
    if (void* p = malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {
int32_t g_timer_clocks[2];
uint32_t g_irq;
uint32_t g_busy_requests;
}  // namespace

void vx_ym_timer(uint32_t timer, int32_t clocks) { g_timer_clocks[timer & 1] = clocks; }
void vx_ym_busy_until(uint32_t) { g_busy_requests++; }
uint32_t vx_ym_busy() { return 0; }
void vx_ym_irq(uint32_t state) { g_irq = state; }
uint8_t vx_ym_rom(uint32_t address) { return uint8_t(address * 7 + (address >> 8)); }

namespace {

void w(uint32_t reg, uint8_t v)
{
    ym_write(reg & 0x100 ? 2 : 0, uint8_t(reg));
    ym_write(reg & 0x100 ? 3 : 1, v);
}

TEST(ym_wrapper, TimersReachTheSoundSideAndExpiriesTheChip)
{
    ym_reset();
    EXPECT_EQ(g_timer_clocks[0], -1);
    EXPECT_EQ(g_timer_clocks[1], -1);
    w(0x24, 0x00);
    w(0x25, 0x00);
    w(0x27, 0x05);
    EXPECT_EQ(g_timer_clocks[0], 1024 * 144);
    ym_timer_expired(0);
    EXPECT_EQ(g_irq, 1u);
    EXPECT_EQ(ym_read(0), 0x01);
    w(0x27, 0x15);
    EXPECT_EQ(g_irq, 0u);
    ym_reset();
    EXPECT_EQ(g_timer_clocks[0], -1);
}

// A note on FM channel 2 with feedback, ADPCM-A channel 0 and ADPCM-B
// playing, an SSG tone and timer A running, 500 outputs in.
void play_everything()
{
    ym_reset();
    for (uint32_t op = 0; op < 16; op += 4) {
        w(0x31 + op, 0x02);
        w(0x41 + op, 0x10);
        w(0x51 + op, 0x1f);
        w(0x81 + op, 0x0f);
    }
    w(0xb1, 0x3c);
    w(0xa5, 0x22);
    w(0xa1, 0x69);
    w(0x28, 0xf1);
    w(0x08, 0x0f);
    w(0x101, 0x3f);
    w(0x120, 0x20);
    w(0x100, 0x01);
    w(0x11, 0xc0);
    w(0x15, 0x01);
    w(0x19, 0x00);
    w(0x1a, 0x40);
    w(0x1b, 0xff);
    w(0x10, 0x80);
    w(0x27, 0x05);
    int32_t out[3];
    for (int i = 0; i < 500; i++) ym_generate(out);
}

std::vector<uint8_t> ym_saved()
{
    std::vector<uint8_t> blob(ym_state_size());
    ym_state_save(blob.data());
    return blob;
}

TEST(ym_wrapper, StateSaveAndLoadContinueMidNote)
{
    play_everything();
    int32_t out[3];
    std::vector<uint8_t> blob = ym_saved();
    ASSERT_GT(blob.size(), 0u);
    EXPECT_EQ(ym_state_check(blob.data(), uint32_t(blob.size())), 0);
    std::vector<int32_t> first;
    for (int i = 0; i < 2000; i++) {
        ym_generate(out);
        first.insert(first.end(), out, out + 3);
    }
    ym_reset();  // something else happens in between
    ASSERT_EQ(ym_state_load(blob.data(), uint32_t(blob.size())), 0);
    for (int i = 0; i < 2000; i++) {
        ym_generate(out);
        ASSERT_EQ(out[0], first[3 * i]) << i;
        ASSERT_EQ(out[1], first[3 * i + 1]) << i;
        ASSERT_EQ(out[2], first[3 * i + 2]) << i;
    }
}

// Run-ahead saves and loads the chip every pass: after the first time
// neither allocates.
TEST(ym_wrapper, StateSaveAndLoadAllocateNothingOnceWarm)
{
    play_everything();
    std::vector<uint8_t> blob(ym_state_size());
    ym_state_save(blob.data());
    ASSERT_EQ(ym_state_load(blob.data(), uint32_t(blob.size())), 0);
    unsigned long before = g_allocations;
    for (int pass = 0; pass < 3; pass++) {
        ym_state_save(blob.data());
        ASSERT_EQ(ym_state_load(blob.data(), uint32_t(blob.size())), 0);
    }
    EXPECT_EQ(g_allocations, before);
}

TEST(ym_wrapper, SsgClockStepsTheSsgAlone)
{
    ym_reset();
    w(0x07, 0x3e);  // tone A only
    w(0x00, 0x10);
    w(0x08, 0x0f);
    std::vector<uint8_t> blob(ym_state_size());
    ym_state_save(blob.data());
    int32_t a[3], b[3];
    ym_ssg_clock(16);  // half a tone period: the square wave flips
    ym_generate(a);
    ym_state_load(blob.data(), uint32_t(blob.size()));
    ym_ssg_clock(0);
    ym_generate(b);
    EXPECT_NE(a[2], b[2]);
    EXPECT_EQ(a[0], b[0]);
}

// --- damaged blocks -------------------------------------------------------------

bool all_in_range(const std::vector<uint8_t>& b)
{
    for (const auto& f : ym_layout::fields())
        if (!ym_layout::in_range(b, f)) return false;
    return true;
}

// Loads a block the check accepted and runs it on: a block the chip takes
// must be one it can play without reading outside its tables.
void load_and_run(const std::vector<uint8_t>& b, int outputs)
{
    ASSERT_EQ(ym_state_load(b.data(), uint32_t(b.size())), 0);
    ASSERT_TRUE(ym_saved() == b) << "the load changed what it was given";
    int32_t out[3];
    for (int i = 0; i < outputs; i++) {
        ym_generate(out);
        if (i % 16 == 0) ym_timer_expired(uint32_t(i / 16) & 1);
        ym_read(uint32_t(i) & 3);
    }
    ym_write(1, 0x55);  // through whatever address the latch holds
}

TEST(ym_wrapper, StateCheckFollowsEveryValuesRange)
{
    ASSERT_EQ(ym_state_size(), ym_layout::SIZE) << "the layout must follow the core's save order";
    play_everything();
    const std::vector<uint8_t> busy = ym_saved();
    ym_reset();
    EXPECT_EQ(ym_state_check(ym_saved().data(), ym_layout::SIZE), 0);
    const std::vector<uint8_t> live = ym_saved();

    for (const auto& f : ym_layout::fields()) {
        for (int64_t v : {f.lo, f.hi}) {
            std::vector<uint8_t> b = busy;
            ym_layout::set(b, f, v);
            EXPECT_EQ(ym_state_check(b.data(), uint32_t(b.size())), 0) << f.what << " = " << v;
        }
        for (int64_t v : {f.lo - 1, f.hi + 1, f.hi + 1000, int64_t(INT32_MIN)}) {
            if (!ym_layout::representable(f, v) || (v >= f.lo && v <= f.hi)) continue;
            std::vector<uint8_t> b = busy;
            ym_layout::set(b, f, v);
            EXPECT_EQ(ym_state_check(b.data(), uint32_t(b.size())), -1) << f.what << " = " << v;
            EXPECT_EQ(ym_state_load(b.data(), uint32_t(b.size())), -1) << f.what << " = " << v;
            ASSERT_TRUE(ym_saved() == live) << f.what << " = " << v << ": the chip changed";
        }
    }
    // Only this build's length: the restore would make zeros of what is missing.
    EXPECT_EQ(ym_state_check(busy.data(), ym_layout::SIZE - 1), -1);
    std::vector<uint8_t> longer = busy;
    longer.push_back(0);
    EXPECT_EQ(ym_state_check(longer.data(), uint32_t(longer.size())), -1);
    EXPECT_EQ(ym_state_load(longer.data(), uint32_t(longer.size())), -1);
    EXPECT_EQ(ym_state_check(nullptr, ym_layout::SIZE), -1);
    EXPECT_TRUE(ym_saved() == live);
}

TEST(ym_wrapper, RandomBlocksAreTakenOnlyWhenEveryValueIsInRange)
{
    ASSERT_EQ(ym_state_size(), ym_layout::SIZE);
    play_everything();
    const std::vector<uint8_t> busy = ym_saved();
    const auto fields = ym_layout::fields();
    std::mt19937 rng(2610);
    int taken = 0, refused = 0;
    for (int i = 0; i < 4000; i++) {
        std::vector<uint8_t> b = busy;
        if (i < 1000) {
            for (auto& x : b) x = uint8_t(rng());  // bytes of the right length
        } else {
            // A few damaged bytes or values in a good block.
            for (int n = 1 + int(rng() % 3); n > 0; n--) {
                if (rng() & 1)
                    b[rng() % b.size()] = uint8_t(rng());
                else
                    ym_layout::set(b, fields[rng() % fields.size()], int64_t(rng() % 0x20000) - 0x1000);
            }
        }
        const std::vector<uint8_t> before = ym_saved();
        bool expect = all_in_range(b);
        int got = ym_state_check(b.data(), uint32_t(b.size()));
        ASSERT_EQ(got == 0, expect) << "blob " << i;
        if (got == 0) {
            taken++;
            load_and_run(b, 64);
        } else {
            refused++;
            ASSERT_EQ(ym_state_load(b.data(), uint32_t(b.size())), -1);
            ASSERT_TRUE(ym_saved() == before) << "blob " << i << ": the chip changed";
        }
    }
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 1000);
}

TEST(ym_wrapper, AnyBlockOfInRangeValuesPlays)
{
    ASSERT_EQ(ym_state_size(), ym_layout::SIZE);
    const auto fields = ym_layout::fields();
    std::mt19937 rng(1985);
    for (int i = 0; i < 500; i++) {
        // Free bytes at random, every checked value at random within its
        // range, often at one of its ends.
        std::vector<uint8_t> b(ym_layout::SIZE);
        for (auto& x : b) x = uint8_t(rng());
        for (const auto& f : fields) {
            uint32_t pick = rng() % 4;
            int64_t v = pick == 0 ? f.lo : pick == 1 ? f.hi : f.lo + int64_t(rng() % uint64_t(f.hi - f.lo + 1));
            ym_layout::set(b, f, v);
        }
        ASSERT_EQ(ym_state_check(b.data(), uint32_t(b.size())), 0) << "blob " << i;
        load_and_run(b, 256);
    }
}

}  // namespace
