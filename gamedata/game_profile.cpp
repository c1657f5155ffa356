#include "gamedata/game_profile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/digest.h"
#include "gamedata/env.h"
#include "gamedata/game_constants.h"
#include "gamedata/game_content.h"
#include "gamedata/profile_seam.h"
#include "gamedata/rom_set.h"

// The table order is part of the digest; it is not sorted.
static const profile_window WINDOWS[19] = {
    {0x000868, 0x000882}, {0x001BF4, 0x001C7C}, {0x001E26, 0x001E52}, {0x003170, 0x0031AC},
    {0x0775A6, 0x0775B4}, {0x0A8444, 0x0A84CC}, {0x0A8E5A, 0x0A8E96}, {0x00A746, 0x00A76C},
    {0x0B9C9C, 0x0B9D1C}, {0x0B9D2E, 0x0B9D4C}, {0x0B9FB4, 0x0B9FE2}, {0x0BA182, 0x0BA18C},
    {0x0BA5D6, 0x0BA5F0}, {0x0BA8DC, 0x0BA8F8}, {0x0C4BC0, 0x0C4BD0}, {0x0C522E, 0x0C5446},
    {0x081D0E, 0x081E08}, {0x067A26, 0x067A76}, {0x007E26, 0x007E4A},
};

static const uint8_t FORM_EVENTS[8] = {0x01, 0x02, 0x03, 0x04, 0x07, 0x08, 0x13, 0x14};
static const uint8_t SOLDIER_INTERNAL[4] = {0, 3, 1, 2};

// The names come with the supported copy (game_constants.cpp).
static const boss_row BOSSES[9] = {
    {0x16500, 0x167A0, 0, vx_boss_names[0]},    {0x6DF00, 0x6EC80, 0, vx_boss_names[1]},
    {0x6B600, 0x6BD10, 5000, vx_boss_names[2]}, {0x110E0, 0x111D0, 3000, vx_boss_names[3]},
    {0x13C40, 0x13F40, 750, vx_boss_names[4]},  {0x60800, 0x60EC0, 500, vx_boss_names[5]},
    {0x70D70, 0x71150, 2800, vx_boss_names[6]}, {0x72020, 0x72450, 2800, vx_boss_names[7]},
    {0x73070, 0x73960, 6400, vx_boss_names[8]},
};

static const rush_step RUSH[7] = {
    {0, 3, 1}, {1, 2, 1}, {2, 3, 1}, {3, 6, 1}, {4, 5, 1}, {5, 9, 1}, {5, 10, 1},
};

static const sound_mode SOUND_MODES[3] = {{0x08, 0}, {0x1A, 1}, {0x18, 2}};
static const uint8_t SOUND_STOP[7] = {0x03, 0x0A, 0xA0, 0x08, 0x20, 0x07, 0x20};

// The sound rows (KORVAN4_SOUNDS) come with the supported copy, beside the
// other supplied constants.

const game_profile_desc game_profile = {
    /* title */ "KORVAN 4",
    /* subtitle */ "",
    WINDOWS,
    19,
    VX_PROFILE_WINDOWS_SHA256,
    VEHICLES,
    6,
    KORVAN4_SOUNDS,
    &KORVAN4_SOUND_COUNT,
    /* rumble_table */ NULL,
    0,
    SOUND_MODES,
    3,
    SOUND_STOP,
    7,
    /* idle_pc */ 0x1E26, 0x1E30,
    /* logic_frames_addr */ 0x96,
    /* dips_addr */ 0x10F000,
    /* devmode_addr */ 0x10FE80, 0x10F002,
    /* in_game */ 0, 0,
    /* player_block */ 0x10EDEA,
    /* player_objects */ {0x100CBC, 0x100D6C},
    /* soldier_object_offset */ 0,
    /* form_offset */ 0x92,
    /* fat_timer_value */ 0x780,
    /* keep_form addr, pc_from, pc_to */ 0, 0, 0,
    /* keep_form_value */ 0,
    /* spawn_routine, spawn_a6 */ 0x84B32, 0x100C0C,
    /* vehicle_spawn_dx, spawn_dy */ 112, 0,
    /* soldier_addr */ {0x100A88, 0x100B38},
    /* lives_addr */ {0x100A89, 0x100B39},
    /* weapon byte, ammo, object tables */ 0xC5230, 0xC5232, 0,
    /* blood_addr, blood_mask */ 0x10FD92, 0xFF00,
    /* start_mission addr, mask */ 0x10FD8E, 0xFF00,
    /* logo first, last, sprite, tile, max frames */ 33, 52, 274, 0x1CABF, 2600,
    /* boot_frames */ 301,
    /* section_word */ 0x10ED62,
    /* mission_count */ 6,
    /* mission_byte */ 0x100BCC,
    /* score_bcd */ 0x1066D8,
    /* dip_masks */ {0x8000, 0x0004, 0x0008, 0x0001, 0x6080, 0x0100, 0x1800, 0x0010, 0x0002, 0x0200},
    /* player_stride, player_word_stride */ 16, 16,
    /* weapon_clear, weapon_byte, weapon, bombs, ammo offsets */ 2, 3, 4, 7, 12,
    /* weapon_count */ 19,
    WEAPONS,
    /* weapon byte, ammo strides */ 10, 10,
    /* weapon_object_offset */ 0x94,
    /* previous_weapon_offset */ 5,
    /* give_weapon_routine */ 0xC52EC,
    /* soldier_mapped */ 1,
    SOLDIERS,
    SOLDIER_INTERNAL,
    /* owner_offset */ 0x80,
    /* dev_menu_input */ 1,
    FORMS,
    5,
    /* normal_form, form_gfx, form_weapon, form_kind tables */ 0, 0xC508A, 0xC5032, 0xC5022,
    /* form_gfx_mul a, b */ 2, 10,
    FORM_EVENTS,
    /* fat_kind */ 1,
    /* fat_timer_offset */ 8,
    /* form_help */
    FORM_HELP,
    /* forms_from_normal_only */ 1,
    /* spawn_header */ {0x08, 0x0A, 0xFF, 0x00},
    /* spawn type, x, y positions */ 8, 4, 6,
    /* camera_addr */ 0x10ECA2,
    /* object_pos_offset */ 60,
    /* weapon_spawn_type */ 0,
    /* item_spawn_dx */ 0,
    /* weapon_spawn_params */ NULL,
    /* object_list */ 0x100C0C,
    /* hp_offset, state_offset, boss_min_hp */ 78, 91, 400,
    /* hp_signed */ 1,
    BOSSES,
    9,
    RUSH,
    7,
    /* rush_weapon */ 5,
};

int profile_windows_digest(const game_profile_desc* p, const uint8_t* program, uint32_t size,
                           char hex[65])
{
    uint64_t total = 0;
    for (int32_t i = 0; i < p->window_count; i++) {
        const profile_window* w = &p->windows[i];
        if (w->end < w->start || w->end > size) return -1;
        total += w->end - w->start;
    }
    uint8_t* joined = (uint8_t*)malloc(total ? total : 1);
    uint64_t at = 0;
    if (joined) {
        for (int32_t i = 0; i < p->window_count; i++) {
            const profile_window* w = &p->windows[i];
            memcpy(joined + at, program + w->start, w->end - w->start);
            at += w->end - w->start;
        }
    }
    // Without memory the digest is over nothing, which never matches.
    uint8_t digest[32];
    sha256(joined, at, digest);
    free(joined);
    hex_string(digest, 32, hex);
    return 0;
}

const game_profile_desc* profile_in_use = &game_profile;

const game_profile_desc* profile_current(void) { return profile_in_use; }

// The answer is kept with the profile and the program it belongs to: the
// load serial changes with every load and free, so a new program at a reused
// address is never taken for the old one.
static struct {
    int valid;
    const game_profile_desc* profile;
    uint32_t serial;
    const uint8_t* program;
    uint32_t size;
    int answer;
} cache;

int profile_supported(void)
{
    const game_profile_desc* p = profile_in_use;
    if (!vx_roms.program || p->window_count <= 0) return 0;
    if (cache.valid && cache.profile == p && cache.serial == vx_roms_serial &&
        cache.program == vx_roms.program && cache.size == vx_roms.program_size)
        return cache.answer;
    char hex[65];
    int answer = 0;
    if (profile_windows_digest(p, vx_roms.program, vx_roms.program_size, hex) == 0) {
        if (gd_getenv("QM_PROFILE_HASH")) {
            printf("profile windows: %s\n", hex);
            fflush(stdout);
        }
        answer = p->windows_sha256 && strcmp(hex, p->windows_sha256) == 0;
    }
    cache.valid = 1;
    cache.profile = p;
    cache.serial = vx_roms_serial;
    cache.program = vx_roms.program;
    cache.size = vx_roms.program_size;
    cache.answer = answer;
    return answer;
}
