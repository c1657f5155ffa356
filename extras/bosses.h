// Boss tracking: finds bosses among the game's objects once a frame and
// follows up to eight of them, for the boss bar.
//
// The walk goes along the game's circular object list from its sentinel
// (the profile's object_list), at most 400 objects, and stops at the first
// pointer outside the game's object area. A new object is a boss when the
// routine address at +0 lies in a row of the profile's boss table, it is
// not dying, its health is at least boss_min_hp, and it is not a part that
// shares its parent's health. Reads work RAM only.
//
//   bossbar_frame();                 // after each frame
//   int i = bossbar_current();       // the slot to show, -1 for none
#pragma once
#include <stdint.h>

#include "gamedata/game_profile.h"

enum { BOSS_SLOTS = 8 };

struct boss_slot {
    uint32_t addr;          // the object; 0 = free
    const boss_row* row;
    int32_t max_hp;         // highest health seen, at least the row's full_hp
    int32_t hp;
    int32_t engaged;        // it lost health after 30 frames tracked
    int32_t gone;           // 0 alive and present, else frames since death or vanishing
    int32_t tracked;        // frames tracked
    uint64_t hit_frame;     // frame counter at the latest drop that counted
};

extern boss_slot boss_slots[BOSS_SLOTS];

// The boss bar's figures, kept between pictures (extras/bossbar_draw.h).
struct bossbar_figures {
    float shown;          // displayed health fraction, eased; below 0 = nothing shown yet
    float trail;          // trailing damage fraction, eased more slowly
    int shown_slot;       // the slot they belong to
    uint64_t shown_at;    // frame counter when that slot was first shown
};
extern bossbar_figures bossbar_fig;

int bossbar_supported(void);
// Clears the slots and the bar's shown figures.
void bossbar_reset(void);
void bossbar_frame(void);
// Engaged, not gone more than 90 frames, latest hit first, lower slot on a tie.
int bossbar_current(void);
// Harness aid: every present live boss becomes engaged now.
void bossbar_test_engage(void);
// "name 101000 hp/max" with " dead" once gone; "" with no boss shown.
const char* bossbar_describe(void);
