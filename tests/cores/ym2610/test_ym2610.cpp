// The YM2610 core's behaviour that the reference scripts leave open: timer
// periods and mode bits, busy, status and flag reads, the absent channels,
// and a save and restore in the middle of a note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cores/ym2610/ym2610.h"

namespace {

struct recorder : ymfm::ymfm_interface {
    std::vector<std::string> events;
    bool busy = false;
    bool irq = false;
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x10000, 0x37);

    void ymfm_set_timer(uint32_t t, int32_t clocks) override
    {
        events.push_back("timer " + std::to_string(t) + " " + std::to_string(clocks));
    }
    void ymfm_set_busy_end(uint32_t clocks) override { events.push_back("busy " + std::to_string(clocks)); }
    bool ymfm_is_busy() override { return busy; }
    void ymfm_update_irq(bool asserted) override
    {
        irq = asserted;
        events.push_back(std::string("irq ") + (asserted ? "1" : "0"));
    }
    uint8_t ymfm_external_read(ymfm::access_class, uint32_t a) override { return a < rom.size() ? rom[a] : 0; }
    void expire(uint32_t t) { m_engine->engine_timer_expired(t); }
};

struct chip_fixture : ::testing::Test {
    recorder rec;
    ymfm::ym2610 chip{rec, 0x36};

    void SetUp() override
    {
        chip.set_fidelity(2);
        chip.update_prescale();
        chip.reset();
        rec.events.clear();
    }
    void w(uint32_t reg, uint8_t v)
    {
        chip.write(reg & 0x100 ? 2 : 0, uint8_t(reg));
        chip.write(reg & 0x100 ? 3 : 1, v);
    }
    // Writes without the busy lines, to see a write's other requests.
    std::vector<std::string> requests_of(uint32_t reg, uint8_t v)
    {
        rec.events.clear();
        w(reg, v);
        std::vector<std::string> out;
        for (auto& e : rec.events)
            if (e.rfind("busy", 0) != 0) out.push_back(e);
        return out;
    }
    ymfm::output_data gen(int n = 1)
    {
        ymfm::output_data o{};
        for (int i = 0; i < n; i++) chip.generate(&o);
        return o;
    }
    void patch_fm(uint32_t choffs)
    {
        for (uint32_t op = 0; op < 16; op += 4) {
            w(0x30 + choffs + op, 0x01);
            w(0x40 + choffs + op, op == 12 ? 0x00 : 0x7f);
            w(0x50 + choffs + op, 0x1f);
            w(0x60 + choffs + op, 0x00);
            w(0x70 + choffs + op, 0x00);
            w(0x80 + choffs + op, 0x0f);
        }
        w(0xb0 + choffs, 0x07);
        w(0xb4 + choffs, 0xc0);
        w(0xa4 + choffs, 0x22);
        w(0xa0 + choffs, 0x69);
    }
};

TEST_F(chip_fixture, TimerPeriodsInChipClocks)
{
    struct {
        uint32_t ta;
        uint32_t tb;
    } cases[] = {{0, 0}, {1, 1}, {0x3ff, 0xff}, {0x200, 0x80}, {0x155, 0x2a}};
    for (auto c : cases) {
        SCOPED_TRACE("TA " + std::to_string(c.ta) + " TB " + std::to_string(c.tb));
        w(0x27, 0x00);
        w(0x24, uint8_t(c.ta >> 2));
        w(0x25, uint8_t(c.ta & 3));
        w(0x26, uint8_t(c.tb));
        // No output has been made, so timer B's prescaler phase is 0.
        std::vector<std::string> expect = {"timer 1 " + std::to_string(16 * (256 - c.tb) * 144),
                                           "timer 0 " + std::to_string((1024 - c.ta) * 144)};
        EXPECT_EQ(requests_of(0x27, 0x03), expect);
    }
}

TEST_F(chip_fixture, TimerBFirstPeriodFollowsThePrescalerPhase)
{
    w(0x26, 0xff);
    gen(21);  // 21 mod 16 = 5 outputs into the prescaler's count
    EXPECT_EQ(requests_of(0x27, 0x02), (std::vector<std::string>{"timer 1 " + std::to_string(11 * 144), "timer 0 -1"}));
}

TEST_F(chip_fixture, LoadBitsStartStopAndNeverRestart)
{
    w(0x24, 0xff);
    w(0x25, 0x03);
    EXPECT_EQ(requests_of(0x27, 0x01), (std::vector<std::string>{"timer 1 -1", "timer 0 144"}));
    // A running timer is not restarted; a clear load bit stops its timer.
    EXPECT_EQ(requests_of(0x27, 0x05), (std::vector<std::string>{"timer 1 -1"}));
    EXPECT_EQ(requests_of(0x27, 0x00), (std::vector<std::string>{"timer 1 -1", "timer 0 -1"}));
    // Each expiry asks again at once with a full period.
    w(0x27, 0x01);
    rec.events.clear();
    rec.expire(0);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"timer 0 144"}));
}

TEST_F(chip_fixture, EnableAndResetBitsDriveFlagsAndIrq)
{
    w(0x27, 0x03);  // both running, flags disabled
    rec.expire(0);
    rec.expire(1);
    EXPECT_EQ(chip.read(0), 0x00);
    EXPECT_FALSE(rec.irq);

    w(0x27, 0x0f);
    rec.expire(0);
    EXPECT_EQ(chip.read(0), 0x01);
    EXPECT_TRUE(rec.irq);
    rec.expire(1);
    EXPECT_EQ(chip.read(0), 0x03);

    // Clearing an enable bit leaves a set flag; the reset bits clear them.
    w(0x27, 0x03);
    EXPECT_EQ(chip.read(0), 0x03);
    w(0x27, 0x13);
    EXPECT_EQ(chip.read(0), 0x02);
    EXPECT_TRUE(rec.irq);
    w(0x27, 0x23);
    EXPECT_EQ(chip.read(0), 0x00);
    EXPECT_FALSE(rec.irq);
}

TEST_F(chip_fixture, BusyAfterDataWritesOnly)
{
    struct {
        uint32_t port;
        uint8_t value;
        bool busy;
    } cases[] = {
        {0, 0x30, false}, {1, 0x01, true},  // first half: address, then data
        {3, 0x01, false},                   // second-half data with a first-half address
        {2, 0x30, false}, {3, 0x01, true},  // second half
        {1, 0x01, false},                   // first-half data with a second-half address
        {0, 0x0e, false}, {1, 0x55, true},  // a register that does nothing still takes time
    };
    for (auto c : cases) {
        rec.events.clear();
        chip.write(c.port, c.value);
        EXPECT_EQ(rec.events, c.busy ? std::vector<std::string>{"busy 192"} : std::vector<std::string>{})
            << "port " << c.port << " value " << int(c.value);
    }
    rec.busy = true;
    EXPECT_EQ(chip.read(0), 0x80);
    rec.busy = false;
    EXPECT_EQ(chip.read(0), 0x00);
}

TEST_F(chip_fixture, PortOneReads)
{
    for (uint32_t r = 0; r < 14; r++) w(r, uint8_t(0xa0 + r));
    struct {
        uint32_t addr;
        uint8_t value;
    } cases[] = {{0x00, 0xa0}, {0x07, 0xa7}, {0x0d, 0xad}, {0x0e, 0xff}, {0x0f, 0xff},
                 {0xff, 0x01}, {0x10, 0x00}, {0x28, 0x00}, {0x1ff, 0x00}};
    for (auto c : cases) {
        chip.write(c.addr & 0x100 ? 2 : 0, uint8_t(c.addr));
        EXPECT_EQ(chip.read(1), c.value) << "address " << c.addr;
    }
    EXPECT_EQ(chip.read(3), 0x00);
}

TEST_F(chip_fixture, EndFlagsAndFlagControl)
{
    // ADPCM-A channel 2 and ADPCM-B, each playing one 256-byte block.
    w(0x101, 0x3f);
    w(0x112, 0x00);
    w(0x11a, 0x00);
    w(0x122, 0x00);
    w(0x12a, 0x00);
    w(0x100, 0x04);
    w(0x12, 0x00);
    w(0x13, 0x00);
    w(0x14, 0x00);
    w(0x15, 0x00);
    w(0x19, 0xff);
    w(0x1a, 0xff);
    w(0x10, 0x80);
    EXPECT_EQ(chip.read(2), 0x00);
    gen(2000);
    EXPECT_EQ(chip.read(2), 0x84);

    // A set bit of 0x1C clears its flag and hides it until cleared again.
    w(0x1c, 0x04);
    EXPECT_EQ(chip.read(2), 0x80);
    w(0x100, 0x04);
    gen(2000);
    EXPECT_EQ(chip.read(2), 0x80);
    w(0x1c, 0x00);
    EXPECT_EQ(chip.read(2), 0x84);

    // A dump ends a channel without a flag; a new ADPCM-B start clears its flag.
    w(0x1c, 0xbf);
    w(0x1c, 0x00);
    w(0x100, 0x04);
    gen(10);
    w(0x100, 0x84);
    gen(2000);
    w(0x10, 0x80);
    gen(1);
    EXPECT_EQ(chip.read(2), 0x00);
}

TEST_F(chip_fixture, AbsentChannelsStaySilent)
{
    for (uint32_t choffs : {0x000u, 0x100u}) patch_fm(choffs);
    w(0x28, 0xf0);  // channel 1
    w(0x28, 0xf4);  // channel 4
    for (int i = 0; i < 500; i++) {
        ymfm::output_data o = gen();
        ASSERT_EQ(o.data[0], 0);
        ASSERT_EQ(o.data[1], 0);
    }
    patch_fm(0x001);
    w(0x28, 0xf1);  // channel 2 is wired
    int32_t peak = 0;
    for (int i = 0; i < 500; i++) peak = std::max(peak, gen().data[0]);
    EXPECT_GT(peak, 1000);
}

TEST_F(chip_fixture, SaveRestoreMidNoteContinuesIdentically)
{
    w(0x22, 0x0c);  // LFO on
    patch_fm(0x002);
    w(0xb6, 0xf5);
    w(0x62, 0x80);
    w(0x28, 0xf2);
    w(0x07, 0x30);
    w(0x00, 0x40);
    w(0x08, 0x10);
    w(0x0b, 0x30);
    w(0x0d, 0x0e);
    w(0x101, 0x3f);
    w(0x128, 0x00);
    w(0x120, 0x40);
    w(0x100, 0x01);
    w(0x14, 0x10);
    w(0x19, 0x9a);
    w(0x1a, 0x65);
    w(0x1b, 0xff);
    w(0x10, 0x90);
    gen(777);

    std::vector<uint8_t> blob;
    ymfm::ymfm_saved_state saver(blob, true);
    chip.save_restore(saver);

    std::vector<ymfm::output_data> first(3000);
    for (auto& o : first) chip.generate(&o);

    recorder rec2;
    ymfm::ym2610 other(rec2, 0x36);
    ymfm::ymfm_saved_state loader(blob, false);
    other.save_restore(loader);
    for (size_t i = 0; i < first.size(); i++) {
        ymfm::output_data o;
        other.generate(&o);
        ASSERT_EQ(o.data[0], first[i].data[0]) << "output " << i;
        ASSERT_EQ(o.data[1], first[i].data[1]) << "output " << i;
        ASSERT_EQ(o.data[2], first[i].data[2]) << "output " << i;
    }
    EXPECT_NE(first[2999].data[0], 0);
}

}  // namespace
