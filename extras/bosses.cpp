/*
 * Finds bosses by walking the game's linked object list in RAM and keeps their health history in
 * boss_slots. bossbar_frame() matches listed objects to slots, takes a slot for a new candidate,
 * updates it, then ages the slots whose object died or vanished. bossbar_current() picks from the
 * result, so it depends on bossbar_frame() having run for the frame. The slots hold state across
 * frames, and bossbar_reset() empties them together with the drawing figures.
 */
#include "extras/bosses.h"

#include <stdio.h>
#include <string.h>

#include "extras/extras_ram.h"

boss_slot boss_slots[BOSS_SLOTS];
bossbar_figures bossbar_fig = {-1.0f, -1.0f, -1, 0};

enum : uint32_t {
    OBJECTS_FROM = 0x100000,
    OBJECTS_TO = 0x10EFFF,      // inclusive
    // Bounds the walk, so a list whose links loop without reaching the head still ends.
    MAX_OBJECTS = 400,
    ENGAGE_AFTER = 30,          // frames tracked before a drop counts
    REUSE_AFTER = 90,           // frames gone before the slot can be taken
    CLEAR_AFTER = 690,
    HP_LIMIT = 0x7000,          // health at or above it is not health
    DEFAULT_MIN_HP = 1000,
};

static bool in_objects(uint32_t a) { return a >= OBJECTS_FROM && a <= OBJECTS_TO; }

int bossbar_supported(void) { return profile_current()->object_list != 0 && profile_supported(); }

void bossbar_reset(void)
{
    memset(boss_slots, 0, sizeof boss_slots);
    bossbar_fig.shown = bossbar_fig.trail = -1.0f;
    bossbar_fig.shown_slot = -1;
}

// Where the profile marks health as signed, a negative word such as 0xFFFF counts as 0.
static int32_t health(const game_profile_desc* p, uint32_t obj)
{
    uint16_t h = ram16(obj + p->hp_offset);
    return p->hp_signed && (h & 0x8000) ? 0 : h;
}

// Both ends of a code range are included, and the first matching row wins.
static const boss_row* boss_row_of(const game_profile_desc* p, uint32_t code)
{
    if (!p->bosses) return nullptr;
    for (int i = 0; i < p->boss_count; i++)
        if (code >= p->bosses[i].code_from && code <= p->bosses[i].code_to) return &p->bosses[i];
    return nullptr;
}

static void update(boss_slot& s, int32_t h, uint8_t state)
{
    if (h > s.max_hp && h < (int32_t)HP_LIMIT) s.max_hp = h;
    // Compares with the previous frame's health, so it must run before s.hp is overwritten. The
    // counter is tested before it is raised: a drop counts from the 31st update on.
    if (h < s.hp && s.tracked >= (int32_t)ENGAGE_AFTER) {
        s.engaged = 1;
        s.hit_frame = vx.frame;
    }
    s.tracked++;
    s.hp = h;
    // A boss first seen at 1200 whose row gives 3000 starts with the bar at 40%.
    if (s.row->full_hp > s.max_hp) s.max_hp = s.row->full_hp;
    // Bit 7 of the state byte means dead. Setting gone also ends the slot's match with the object,
    // so later frames no longer update it.
    if (state & 0x80) {
        s.hp = 0;
        if (s.gone == 0) s.gone = 1;
    }
}

// A new object that may be a boss; the slot index it took, or -1.
static int take(const game_profile_desc* p, uint32_t obj, int32_t h, uint8_t state)
{
    const boss_row* row = boss_row_of(p, ram32(obj));
    uint32_t min_hp = p->boss_min_hp ? p->boss_min_hp : (uint32_t)DEFAULT_MIN_HP;
    if (!row || (state & 0x80) || (uint32_t)h < min_hp || (uint32_t)h >= HP_LIMIT) return -1;
    uint32_t parent = ram32(obj + 12);
    if (parent != p->object_list && in_objects(parent) &&
        ram16(parent + p->hp_offset) == (uint32_t)h)
        return -1;   // a part of a boss, sharing its health
    for (int i = 0; i < BOSS_SLOTS; i++) {
        boss_slot& s = boss_slots[i];
        // A dead boss keeps its slot for as long as bossbar_current() may still pick it, so a
        // newcomer cannot replace a bar that is fading out.
        if (s.addr != 0 && s.gone <= (int32_t)REUSE_AFTER) continue;
        s = {};
        s.addr = obj;
        s.row = row;
        s.max_hp = s.hp = h;
        return i;
    }
    return -1;
}

void bossbar_frame(void)
{
    if (!bossbar_supported()) return;
    const game_profile_desc* p = profile_current();
    bool seen[BOSS_SLOTS] = {};
    // The head is itself a node with its link at offset 4; coming back to it ends the walk, as
    // does a null or out-of-range pointer.
    uint32_t obj = ram32(p->object_list + 4);
    for (uint32_t n = 0; obj != 0 && obj != p->object_list && in_objects(obj) && n < MAX_OBJECTS;
         n++, obj = ram32(obj + 4)) {
        int32_t h = health(p, obj);
        uint8_t state = ram8(obj + p->state_offset);
        int i = 0;
        while (i < BOSS_SLOTS && !(boss_slots[i].addr == obj && boss_slots[i].gone == 0)) i++;
        // An object refused here is tried again next frame, so one that found the slots full can
        // still get in later.
        if (i == BOSS_SLOTS && (i = take(p, obj, h, state)) < 0) continue;
        seen[i] = true;
        update(boss_slots[i], h, state);
    }
    for (int i = 0; i < BOSS_SLOTS; i++) {
        boss_slot& s = boss_slots[i];
        if (!s.addr) continue;
        if (!seen[i] && s.gone == 0) {
            s.gone = 1;
            if (s.engaged) s.hp = 0;   // hurt, then gone: beaten
        } else if (s.gone != 0 && s.gone++ >= (int32_t)CLEAR_AFTER) {
            s = {};
        }
    }
}

int bossbar_current(void)
{
    int best = -1;
    for (int i = 0; i < BOSS_SLOTS; i++) {
        const boss_slot& s = boss_slots[i];
        if (!s.addr || !s.engaged || s.gone > (int32_t)REUSE_AFTER) continue;
        // The most recently hurt boss wins; on a tie the lower slot stays.
        if (best < 0 || s.hit_frame > boss_slots[best].hit_frame) best = i;
    }
    return best;
}

void bossbar_test_engage(void)
{
    for (boss_slot& s : boss_slots)
        if (s.addr && !s.gone) {
            s.engaged = 1;
            s.hit_frame = vx.frame;
        }
}

// The text lives in a static buffer that the next call with a boss overwrites; without a boss the
// result is an empty string.
const char* bossbar_describe(void)
{
    static char text[96];
    int i = bossbar_current();
    if (i < 0) return "";
    const boss_slot& s = boss_slots[i];
    snprintf(text, sizeof text, "%s %06X %d/%d%s", s.row->name ? s.row->name : "boss", s.addr, s.hp,
             s.max_hp, s.gone ? " dead" : "");
    return text;
}
