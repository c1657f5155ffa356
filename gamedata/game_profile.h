// Where things are inside the ported game: work-RAM and routine addresses,
// object offsets, frame counts and small content tables. Valid only while
// profile_supported() says the loaded program is the version it was made
// for. A field of 0 or NULL switches its feature off.
#pragma once
#include <stdint.h>

struct profile_window {
    uint32_t start, end;  // program-ROM byte offsets, end exclusive
};

struct cheat_choice {
    uint32_t code;
    const char* name;
};

struct boss_row {
    uint32_t code_from, code_to;  // inclusive range of the object's routine
    int32_t full_hp;              // 0 = the highest health seen
    const char* name;             // NULL = "BOSS"
};

struct rush_step {
    uint8_t mission, section, bosses;
};

struct sound_row {
    uint8_t mode, command;
    int16_t length;  // tenths of a second, -1 loops
    const char* name;
};

struct sound_mode {
    uint8_t command;
    uint8_t tab;  // 0 music, 1 effects, 2 voices
};

struct rumble_effect {
    uint16_t low, high, ms;
};

struct sound_rumble {
    uint8_t command, spare;
    rumble_effect effect;
};

struct game_profile_desc {
    const char* title;
    const char* subtitle;
    const profile_window* windows;
    int32_t window_count;
    const char* windows_sha256;
    const cheat_choice* vehicles;
    int32_t vehicle_count;
    const sound_row* sounds;
    const int* sound_count;
    const sound_rumble* rumble_table;
    int32_t rumble_count;
    const sound_mode* sound_modes;
    int32_t sound_mode_count;
    const uint8_t* sound_stop;
    int32_t sound_stop_len;
    uint32_t idle_pc_from, idle_pc_to;
    uint32_t logic_frames_addr;
    uint32_t dips_addr;
    uint32_t devmode_addr_a, devmode_addr_b;
    uint32_t in_game_addr, in_game_value;
    uint32_t player_block;
    uint32_t player_objects[2];
    uint32_t soldier_object_offset;
    uint32_t form_offset;
    uint16_t fat_timer_value;
    uint32_t keep_form_addr, keep_form_pc_from, keep_form_pc_to;
    uint16_t keep_form_value;
    uint32_t spawn_routine, spawn_a6;
    int32_t vehicle_spawn_dx, spawn_dy;
    uint32_t soldier_addr[2];
    uint32_t lives_addr[2];
    uint32_t weapon_byte_table, weapon_ammo_table, weapon_object_table;
    uint32_t blood_addr;
    uint16_t blood_mask;
    uint32_t start_mission_addr;
    uint16_t start_mission_mask;
    uint32_t logo_sprite_first, logo_sprite_last, logo_sprite, logo_tile, logo_max_frames;
    uint32_t boot_frames;
    uint32_t section_word;
    int32_t mission_count;
    uint32_t mission_byte;
    uint32_t score_bcd;
    uint16_t dip_masks[10];
    uint32_t player_stride, player_word_stride;
    uint32_t weapon_clear_offset, weapon_byte_offset, weapon_offset, bombs_offset, ammo_offset;
    int32_t weapon_count;
    const char* const* weapons;
    uint32_t weapon_byte_stride, weapon_ammo_stride;
    uint32_t weapon_object_offset;
    uint32_t previous_weapon_offset;
    uint32_t give_weapon_routine;
    int32_t soldier_mapped;
    const char* const* soldiers;
    const uint8_t* soldier_codes;
    uint32_t owner_offset;
    int32_t dev_menu_input;
    const cheat_choice* forms;
    int32_t form_count;
    uint32_t normal_form_table, form_gfx_table, form_weapon_table, form_kind_table;
    uint8_t form_gfx_mul_a, form_gfx_mul_b;
    const uint8_t* form_events;
    uint8_t fat_kind;
    uint32_t fat_timer_offset;
    const char* form_help;
    int32_t forms_from_normal_only;
    uint8_t spawn_header[4];
    uint8_t spawn_type_pos, spawn_x_pos, spawn_y_pos;
    uint32_t camera_addr;
    uint32_t object_pos_offset;
    uint32_t weapon_spawn_type;
    int32_t item_spawn_dx;
    const uint8_t* weapon_spawn_params;
    uint32_t object_list;
    uint16_t hp_offset, state_offset, boss_min_hp;
    uint8_t hp_signed;
    const boss_row* bosses;
    int32_t boss_count;
    const rush_step* rush_steps;
    int32_t rush_step_count;
    int32_t rush_weapon;
};

extern const game_profile_desc game_profile;

// The profile every reader uses: the built-in game_profile. Only tests put
// another one in its place (gamedata/profile_seam.h).
const game_profile_desc* profile_current(void);

// 1 when the loaded program (vx_roms) is the version the current profile knows.
// The answer is kept for the loaded program and computed again after the
// next load. With QM_PROFILE_HASH set, the digest is printed when computed.
int profile_supported(void);

// The windows' digest over a program image (in the machine's byte order) as
// hex text; -1 when a window lies past the image's end.
int profile_windows_digest(const game_profile_desc* p, const uint8_t* program, uint32_t size,
                           char hex[65]);
