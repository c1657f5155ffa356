// Boss Rush: the phase machine through the write hook, and once through a
// real word write of the 68000's bus.
#include <gtest/gtest.h>

#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "machine/bus.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "standin.h"

enum : uint32_t { SECTION = 0x10ED62 };

class BossRush : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot(0));
        bossrush_stop();
    }
    void TearDown() override { bossrush_stop(); }
    // The game writes the word: RAM changes, then the hook sees old and new.
    static void game_writes(uint16_t v)
    {
        uint16_t old = ram_w(SECTION);
        set_ram_w(SECTION, v);
        vx_on_hook_write(old, v);
    }
};

TEST_F(BossRush, StartsAtTheFirstRowAndWatchesTheWord)
{
    EXPECT_EQ(bossrush_supported(), 1);
    bossrush_start();
    EXPECT_EQ(vx_hook_word, SECTION);
    EXPECT_EQ(cheats_start_mission_once, 0);
    EXPECT_EQ(cheats_start_section_once, 3);
    EXPECT_EQ(bossrush_total(), 7);
    EXPECT_EQ(bossrush_phase(), 0);
}

TEST_F(BossRush, ThePhasesThroughEveryRow)
{
    bossrush_start();
    struct write {
        uint16_t value;
        int phase, row, event;    // after the write; event as bossrush_frame reads it
        uint16_t word;            // the word in RAM afterwards
    };
    const write writes[] = {
        {0x0003, 0, 0, 0, 0x0003},   // the run's first boss section begins
        {0x0004, 0, 0, 0, 0x0004},   // another section: nothing
        {0x0003, 0, 0, 0, 0x0003},
        {0x01FF, 0, 0, 0, 0x01FF},   // a section of another mission ends: nothing
        {0x0003, 0, 0, 0, 0x0003},
        {0x00FF, 1, 0, 0, 0x00FF},   // the boss section ended
        {0x00FF, 1, 0, 0, 0x00FF},   // the same again changes nothing
        {0x0004, 2, 1, 1, 0x0102},   // the next begins: the run jumps to row 1
        {0x0103, 2, 1, 0, 0x0103},   // same mission, another section: nothing
        {0x02FF, 2, 1, 0, 0x02FF},   // another mission ends: nothing in phase 2
        {0x01FF, 1, 1, 0, 0x01FF},
        {0x0103, 2, 2, 1, 0x0203},
        {0x02FF, 1, 2, 0, 0x02FF},
        {0x0204, 2, 3, 1, 0x0306},
        {0x03FF, 1, 3, 0, 0x03FF},
        {0x0307, 2, 4, 1, 0x0405},
        {0x04FF, 1, 4, 0, 0x04FF},
        {0x0406, 2, 5, 1, 0x0509},
        {0x05FF, 1, 5, 0, 0x05FF},
        {0x050A, 2, 6, 1, 0x050A},
        {0x05FF, 1, 6, 0, 0x05FF},
        {0x050B, -1, -1, 2, 0x050B},  // past the last row: cleared
    };
    int defeated = 0;
    for (const write& w : writes) {
        if (w.event) defeated++;
        game_writes(w.value);
        SCOPED_TRACE(testing::Message() << "write " << std::hex << w.value);
        EXPECT_EQ(bossrush_phase(), w.phase);
        EXPECT_EQ(bossrush_row(), w.row);
        EXPECT_EQ(ram_w(SECTION), w.word);
        EXPECT_EQ(bossrush_frame(), w.event);
        EXPECT_EQ(bossrush_defeated(), defeated);
    }
    EXPECT_EQ(bossrush_frame(), 0) << "once";
    EXPECT_EQ(vx_hook_word, 0u);
    EXPECT_EQ(bossrush_running(), 0);
}

TEST_F(BossRush, OneEventWaitsAndALaterOneReplacesIt)
{
    bossrush_start();
    for (uint16_t v : {0x0003, 0x00FF, 0x0004}) game_writes(v);   // event 1
    EXPECT_EQ(bossrush_running(), 0);
    game_writes(0x01FF);
    EXPECT_EQ(bossrush_running(), 1);
    game_writes(0x0104);                                              // event 1 again
    EXPECT_EQ(bossrush_frame(), 1);
    EXPECT_EQ(bossrush_frame(), 0);
    EXPECT_EQ(bossrush_defeated(), 2);
}

TEST_F(BossRush, StopKeepsTheCount)
{
    bossrush_start();
    for (uint16_t v : {0x0003, 0x00FF, 0x0004}) game_writes(v);
    bossrush_stop();
    EXPECT_EQ(vx_hook_word, 0u);
    EXPECT_EQ(cheats_start_section_once, -1);
    EXPECT_EQ(bossrush_defeated(), 1);
    bossrush_on_write(0x02FF, 0x0203);   // no longer active
    EXPECT_EQ(bossrush_defeated(), 1);
    EXPECT_EQ(ram_w(SECTION), 0x0102);
}

TEST_F(BossRush, NothingWithoutRowsOrWord)
{
    test_profile.rush_step_count = 0;
    EXPECT_EQ(bossrush_supported(), 0);
    bossrush_start();
    EXPECT_EQ(vx_hook_word, 0u);
    EXPECT_EQ(bossrush_total(), 0);
    EXPECT_EQ(cheats_start_mission_once, -1);
    test_profile.rush_step_count = 7;
    test_profile.section_word = 0;
    EXPECT_EQ(bossrush_supported(), 0);
    test_profile.section_word = SECTION;
    standin_supported(false);
    EXPECT_EQ(bossrush_supported(), 0);
    standin_supported(true);
}

TEST_F(BossRush, TheBusCallsTheHookOnAWordAndAByteWrite)
{
    bossrush_start();
    set_ram_w(SECTION, 0x0003);
    bus_w16(SECTION, 0x00FF);
    EXPECT_EQ(bossrush_phase(), 1);
    bus_w8(SECTION + 1, 0x04);   // the low byte alone: the hook sees the word
    EXPECT_EQ(bossrush_phase(), 2);
    EXPECT_EQ(ram_w(SECTION), 0x0102) << "the next row, written past the bus";
    EXPECT_EQ(bossrush_frame(), 1);
}
