// Boss tracking on object lists planted in the stand-in's work RAM (the
// machine does not run: only the planted bytes are there).
#include <gtest/gtest.h>

#include "extras/bosses.h"
#include "machine/vx.h"
#include "standin.h"

// HP and STATE are offsets into an object, which also holds its routine's address at 0, the next
// object at 4 and its parent at 12.
enum : uint32_t {
    LIST = 0x100C0C,                 // the profile's sentinel
    BOSS_CODE = 0x16500,             // inside the first boss row (full_hp 0)
    BIG_CODE = 0x6B600,              // the row with full_hp 5000
    OTHER_CODE = 0x20000,            // in no row
    HP = 78,
    STATE = 91,
};

// The sentinel as parent stands for an object with no parent.
struct planted {
    uint32_t addr, code;
    uint16_t hp;
    uint32_t parent = LIST;
    uint8_t state = 0;
};

// The list: sentinel -> objects in order -> sentinel.
static void plant(const std::vector<planted>& objects)
{
    // An empty list is the sentinel pointing at itself. Objects planted earlier keep their bytes
    // in RAM but are no longer linked.
    set_ram_l(LIST + 4, objects.empty() ? LIST : objects[0].addr);
    for (size_t i = 0; i < objects.size(); i++) {
        const planted& o = objects[i];
        set_ram_l(o.addr, o.code);
        set_ram_l(o.addr + 4, i + 1 < objects.size() ? objects[i + 1].addr : LIST);
        set_ram_l(o.addr + 12, o.parent);
        set_ram_w(o.addr + HP, o.hp);
        set_ram(o.addr + STATE, o.state);
    }
}

// The frame number goes up before the tracking runs, so a hit seen in the last frame has hit_frame
// equal to vx.frame on return.
static void frames(int n)
{
    for (int i = 0; i < n; i++) {
        vx.frame++;
        bossbar_frame();
    }
}

// Counts bosses that are gone too, until their slot is cleared.
static int slots_used(void)
{
    int n = 0;
    for (const boss_slot& s : boss_slots) n += s.addr != 0;
    return n;
}

class Bosses : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot(0));
        bossbar_reset();
        vx.frame = 1000;
    }
};

TEST_F(Bosses, WhatIsTakenAsABoss)
{
    struct first_sight {
        const char* what;
        std::vector<planted> objects;
        int count;           // slots taken
        uint32_t first;      // the address in slot 0
    };
    // Each limit is tried from both sides: 0x167A0 is still in the row and 0x167A1 is not, 400 is
    // enough health and 399 is not. A child counts as a part when its health equals its parent's,
    // so 1000 beside 1000 fills one slot, and 900 beside 1000 fills two.
    const first_sight cases[] = {
        {"a boss", {{0x101000, BOSS_CODE, 1000}}, 1, 0x101000},
        {"the row's last address", {{0x101000, 0x167A0, 1000}}, 1, 0x101000},
        {"past the row", {{0x101000, 0x167A1, 1000}}, 0, 0},
        {"no boss routine", {{0x101000, OTHER_CODE, 1000}}, 0, 0},
        {"below boss_min_hp", {{0x101000, BOSS_CODE, 399}}, 0, 0},
        {"at boss_min_hp", {{0x101000, BOSS_CODE, 400}}, 1, 0x101000},
        {"health 0x7000 is no health", {{0x101000, BOSS_CODE, 0x7000}}, 0, 0},
        {"dying already", {{0x101000, BOSS_CODE, 1000, LIST, 0x80}}, 0, 0},
        {"a part sharing its parent's health",
         {{0x101000, BOSS_CODE, 1000}, {0x101100, BOSS_CODE, 1000, 0x101000}}, 1, 0x101000},
        {"a child with health of its own",
         {{0x101000, BOSS_CODE, 1000}, {0x101100, BOSS_CODE, 900, 0x101000}}, 2, 0x101000},
        {"a parent outside the objects", {{0x101100, BOSS_CODE, 1000, 0x10F000}}, 1, 0x101100},
    };
    for (const first_sight& c : cases) {
        bossbar_reset();
        plant(c.objects);
        frames(1);
        EXPECT_EQ(slots_used(), c.count) << c.what;
        EXPECT_EQ(boss_slots[0].addr, c.first) << c.what;
        if (c.first) {
            EXPECT_EQ(boss_slots[0].tracked, 1) << c.what;
        }
    }
}

TEST_F(Bosses, ABossWithAPartIsFollowedAndEngaged)
{
    plant({{0x101000, BOSS_CODE, 1000}, {0x101100, BOSS_CODE, 1000, 0x101000}});
    // The drop to 900 comes in the 30th tracked frame and does not engage; the drop to 800 comes
    // in the 31st and does. Boss and part are changed together, since a part is known by having
    // its parent's health.
    frames(29);
    set_ram_w(0x101000 + HP, 900);
    set_ram_w(0x101100 + HP, 900);
    frames(1);
    EXPECT_EQ(bossbar_current(), -1) << "a drop within the first 30 tracked frames";
    EXPECT_EQ(slots_used(), 1) << "the part is never a boss of its own";
    set_ram_w(0x101000 + HP, 800);
    set_ram_w(0x101100 + HP, 800);
    frames(1);
    ASSERT_EQ(bossbar_current(), 0);
    EXPECT_EQ(boss_slots[0].hp, 800);
    EXPECT_EQ(boss_slots[0].max_hp, 1000);
    EXPECT_EQ(boss_slots[0].hit_frame, vx.frame);
    EXPECT_STREQ(bossbar_describe(), "BOSS 1 101000 800/1000");
    // The dying bit: health 0 and gone, shown dead for 90 frames.
    set_ram(0x101000 + STATE, 0x80);
    frames(1);
    EXPECT_EQ(boss_slots[0].hp, 0);
    EXPECT_STREQ(bossbar_describe(), "BOSS 1 101000 0/1000 dead");
    // With the frame of the death as the first, this makes 89 and the boss is still shown; the
    // next frame is the 90th and ends it.
    frames(88);
    EXPECT_EQ(bossbar_current(), 0);
    frames(1);
    EXPECT_EQ(bossbar_current(), -1);
    EXPECT_STREQ(bossbar_describe(), "");
}

// 0x7100 is above the range taken as health, so the highest stays 6000. 0x8100 is negative as a
// signed word and reads 0; with hp_signed off it is 33024. The next standin_boot undoes the change
// to the profile.
TEST_F(Bosses, HealthRules)
{
    plant({{0x101000, BIG_CODE, 1000}});
    frames(1);
    EXPECT_EQ(boss_slots[0].max_hp, 5000) << "the row's full health";
    set_ram_w(0x101000 + HP, 6000);
    frames(1);
    EXPECT_EQ(boss_slots[0].max_hp, 6000) << "a higher health raises it";
    set_ram_w(0x101000 + HP, 0x7100);
    frames(1);
    EXPECT_EQ(boss_slots[0].max_hp, 6000) << "not health";
    set_ram_w(0x101000 + HP, 0x8100);
    frames(1);
    EXPECT_EQ(boss_slots[0].hp, 0) << "negative health reads 0";
    test_profile.hp_signed = 0;
    frames(1);
    EXPECT_EQ(boss_slots[0].hp, 0x8100);
}

TEST_F(Bosses, VanishingWithAndWithoutAHit)
{
    plant({{0x101000, BOSS_CODE, 1000}, {0x102000, BOSS_CODE, 1200}});
    frames(30);
    // The drop falls in the 31st tracked frame, so slot 0 is engaged when the list empties, while
    // slot 1 was not hurt.
    set_ram_w(0x101000 + HP, 700);
    frames(1);
    plant({});
    frames(1);
    EXPECT_EQ(boss_slots[0].gone, 1);
    EXPECT_EQ(boss_slots[0].hp, 0) << "hurt, then gone: beaten";
    EXPECT_EQ(boss_slots[1].gone, 1);
    EXPECT_EQ(boss_slots[1].hp, 1200) << "gone unhurt keeps its health";
    // The slot is cleared 690 frames later; a new boss can take it after 90.
    frames(89);
    plant({{0x103000, BOSS_CODE, 1000}, {0x104000, BOSS_CODE, 1000}});
    frames(1);
    EXPECT_EQ(boss_slots[2].addr, 0x103000u) << "slots 0 and 1 are gone only 90 frames";
    frames(1);
    plant({{0x103000, BOSS_CODE, 1000}, {0x104000, BOSS_CODE, 1000}, {0x105000, BOSS_CODE, 1000}});
    frames(1);
    EXPECT_EQ(boss_slots[0].addr, 0x105000u) << "past 90 frames gone the slot is taken";
    bossbar_reset();
    plant({{0x101000, BOSS_CODE, 1000, LIST, 0}});
    frames(1);
    set_ram(0x101000 + STATE, 0x80);
    frames(1);
    plant({});
    // With the frame of the death this makes 689, so the slot is still held; the next frame clears
    // it.
    frames(688);
    EXPECT_EQ(boss_slots[0].addr, 0x101000u);
    frames(1);
    EXPECT_EQ(boss_slots[0].addr, 0u) << "cleared 690 frames after the death";
}

// In each case the first object is a good boss and its changed pointer cuts off the second. One
// slot therefore shows that the walk kept what it had found and stopped there, even where the
// object points at itself.
TEST_F(Bosses, BrokenListsEndTheWalk)
{
    struct broken {
        const char* what;
        uint32_t next_of_first;   // where the first object points
        int tracked;
    };
    const broken cases[] = {
        {"a next pointer past the objects", 0x10F000, 1},
        {"a pointer into the program", 0x001000, 1},
        {"a null pointer", 0, 1},
        {"the sentinel", LIST, 1},
        {"a loop that misses the sentinel", 0x101000, 1},
    };
    for (const broken& c : cases) {
        bossbar_reset();
        plant({{0x101000, BOSS_CODE, 1000}, {0x102000, BOSS_CODE, 1000}});
        set_ram_l(0x101000 + 4, c.next_of_first);
        frames(1);
        EXPECT_EQ(slots_used(), c.tracked) << c.what;
    }
    bossbar_reset();
    set_ram_l(LIST + 4, 0x10F000);   // the list's first object outside the range
    frames(1);
    EXPECT_EQ(slots_used(), 0);
}

TEST_F(Bosses, FourHundredObjectsAtMost)
{
    // 399 plain objects, then a boss as the 400th and a boss as the 401st, then a loop.
    std::vector<planted> objects;
    // Objects are 0x60 = 96 bytes apart, enough to keep the state byte at 91 inside its own
    // object. Index 399 is the 400th object, at 0x10A5A0, and must be the one boss found. The loop
    // back to the first object keeps the sentinel from ending the walk.
    for (uint32_t i = 0; i < 401; i++)
        objects.push_back({0x101000 + i * 0x60, i >= 399 ? BOSS_CODE : OTHER_CODE,
                           (uint16_t)(i == 399 ? 1000 : i == 400 ? 1100 : 100)});
    plant(objects);
    set_ram_l(objects.back().addr + 4, objects[0].addr);
    frames(1);
    ASSERT_EQ(slots_used(), 1);
    EXPECT_EQ(boss_slots[0].addr, objects[399].addr);
}

TEST_F(Bosses, TheLatestHitIsShownTheLowerSlotOnATie)
{
    plant({{0x101000, BOSS_CODE, 1000}, {0x102000, BOSS_CODE, 1000}, {0x103000, BOSS_CODE, 1000}});
    // Gets past the frames in which a drop does not engage; the list's order gives the bosses
    // slots 0, 1 and 2.
    frames(30);
    set_ram_w(0x102000 + HP, 900);
    set_ram_w(0x103000 + HP, 900);
    frames(1);
    EXPECT_EQ(bossbar_current(), 1) << "hit in the same frame: the lower slot";
    set_ram_w(0x103000 + HP, 800);
    frames(1);
    EXPECT_EQ(bossbar_current(), 2) << "hit later";
    set_ram_w(0x101000 + HP, 500);
    frames(1);
    EXPECT_EQ(bossbar_current(), 0);
    bossbar_test_engage();
    EXPECT_EQ(bossbar_current(), 0) << "all engaged now: a tie, the lowest slot";
}

TEST_F(Bosses, ANinthBossIsNotTracked)
{
    std::vector<planted> objects;
    for (uint32_t i = 0; i < 9; i++) objects.push_back({0x101000 + i * 0x100, BOSS_CODE, 1000});
    plant(objects);
    frames(1);
    EXPECT_EQ(slots_used(), 8);
    for (const boss_slot& s : boss_slots) EXPECT_NE(s.addr, objects[8].addr);
}

TEST_F(Bosses, NothingWhileUnsupported)
{
    plant({{0x101000, BOSS_CODE, 1000}});
    standin_supported(false);
    frames(1);
    EXPECT_EQ(bossbar_supported(), 0);
    EXPECT_EQ(slots_used(), 0);
    // Support comes back before the profile is changed, so that each zero below has a single
    // cause: no object list, then no boss rows.
    standin_supported(true);
    test_profile.object_list = 0;
    frames(1);
    EXPECT_EQ(slots_used(), 0);
    test_profile.object_list = LIST;
    test_profile.boss_count = 0;
    frames(1);
    EXPECT_EQ(slots_used(), 0);
}
