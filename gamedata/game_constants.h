// The constants that come with the supported copy of the game, beside the
// descriptor `vx_game`. They are defined by one source file of their own
// (game_constants.cpp, or the file a builder generates from their copy);
// the logic reaches them only through these names.
#pragma once
#include <stdint.h>

#include "gamedata/game_profile.h"
#include "gamedata/rom_set.h"

enum : uint32_t {
    SYSTEM_REGION_FIX = 0,   // BIOS fix tiles
    SYSTEM_REGION_ZOOM = 1,  // sprite zoom table
    SYSTEM_REGION_BIOS = 2,
    SYSTEM_FILE_SIZE = 128u << 10,
};

// The platform's system files, tried in table order.
extern const rom_file* const vx_system_files;
extern const int32_t vx_system_count;

// SHA-256 of the game profile's program windows, 64 lower-case hex digits;
// "" when the build does not know it (the profile then never matches).
extern const char VX_PROFILE_WINDOWS_SHA256[65];

// The store's own registry key for its install records (under
// SOFTWARE\WOW6432Node); NULL switches the store-record search off.
extern const char* const vx_store_registry_key;

// The bosses' display names, one per row of the game profile's boss table
// (9 rows); NULL shows the translated word "BOSS".
enum { VX_BOSS_NAME_COUNT = 9 };
extern const char* const vx_boss_names[VX_BOSS_NAME_COUNT];

// The game's sound table (modes, commands, lengths and built-in names), its
// own content; empty until the supported copy's rows are supplied.
extern const sound_row KORVAN4_SOUNDS[];
extern const int KORVAN4_SOUND_COUNT;
