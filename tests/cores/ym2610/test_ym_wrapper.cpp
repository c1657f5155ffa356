// The wrapper's calls over the one chip, with the sound side played here.
#include <gtest/gtest.h>

#include <vector>

#include "machine/ym.h"

namespace {
// Holds the last request the chip made through the callbacks below, per timer, where -1 means
// stopped. The callbacks stand outside the unnamed namespace because the wrapper must link to
// them.
int32_t g_timer_clocks[2];
uint32_t g_irq;
uint32_t g_busy_requests;
}  // namespace

void vx_ym_timer(uint32_t timer, int32_t clocks) { g_timer_clocks[timer & 1] = clocks; }
void vx_ym_busy_until(uint32_t) { g_busy_requests++; }
uint32_t vx_ym_busy() { return 0; }
void vx_ym_irq(uint32_t state) { g_irq = state; }
// Adds the page number so that 256-byte pages differ: address 0 gives 0x00 and 0x100 gives 0x01.
// The same address always gives the same byte, which the replay after a state load relies on.
uint8_t vx_ym_rom(uint32_t address) { return uint8_t(address * 7 + (address >> 8)); }

namespace {

void w(uint32_t reg, uint8_t v)
{
    // Bit 8 of reg picks the port pair: 0x128 sends address 0x28 to port 2 and the value to port
    // 3.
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
    // Keeps timer A's load and enable bits and adds its flag reset, which must also drop the IRQ.
    w(0x27, 0x15);
    EXPECT_EQ(g_irq, 0u);
    ym_reset();
    EXPECT_EQ(g_timer_clocks[0], -1);
}

TEST(ym_wrapper, StateSaveAndLoadContinueMidNote)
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
    int32_t out[3];
    for (int i = 0; i < 500; i++) ym_generate(out);

    std::vector<uint8_t> blob(ym_state_size());
    ASSERT_GT(blob.size(), 0u);
    ym_state_save(blob.data());
    std::vector<int32_t> first;
    for (int i = 0; i < 2000; i++) {
        ym_generate(out);
        first.insert(first.end(), out, out + 3);
    }
    ym_reset();  // something else happens in between
    ym_state_load(blob.data(), uint32_t(blob.size()));
    for (int i = 0; i < 2000; i++) {
        ym_generate(out);
        ASSERT_EQ(out[0], first[3 * i]) << i;
        ASSERT_EQ(out[1], first[3 * i + 1]) << i;
        ASSERT_EQ(out[2], first[3 * i + 2]) << i;
    }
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
    // Both runs start from the same saved state and differ only in the clocks given here, 16
    // against 0, so a change in out[2] with out[0] equal shows that only the SSG moved.
    ym_ssg_clock(16);  // half a tone period: the square wave flips
    ym_generate(a);
    ym_state_load(blob.data(), uint32_t(blob.size()));
    ym_ssg_clock(0);
    ym_generate(b);
    EXPECT_NE(a[2], b[2]);
    EXPECT_EQ(a[0], b[0]);
}

}  // namespace
