// What the cheats' two halves share: the queues, the kept forms and the
// readers of the program's tables (work RAM's are in extras_ram.h).
#pragma once
#include <stdint.h>

#include "extras/extras_ram.h"
#include "gamedata/game_profile.h"
#include "gamedata/rom_set.h"
#include "machine/hooks.h"
#include "machine/vx.h"

extern int keep_fat[2];
extern int give_player, give_weapon;
extern int spawn_type, spawn_param;

static inline const game_profile_desc* prof(void) { return profile_current(); }

// A byte of a program table. The index comes from work RAM, which the game
// (or a poke) may have filled with anything: outside the image it reads 0.
static inline uint8_t rom8(uint32_t table, uint32_t index)
{
    uint64_t at = (uint64_t)table + index;
    return vx_roms.program && at < vx_roms.program_size ? vx_roms.program[at] : 0;
}
static inline uint16_t rom16(uint32_t table, uint32_t index)
{
    return (uint16_t)(rom8(table, index) << 8 | rom8(table, index + 1));
}

// The player's block and the form byte of the player's object.
static inline uint32_t player_base(int p)
{
    return prof()->player_block + (uint32_t)p * prof()->player_stride;
}
static inline uint32_t form_at(int p) { return prof()->player_objects[p] + prof()->form_offset; }
// The player's weapon, 0 when it is not one of the profile's.
static inline uint32_t current_weapon(int p)
{
    uint8_t w = ram8(player_base(p) + prof()->weapon_offset);
    return (int32_t)w < prof()->weapon_count ? w : 0;
}
// One record of the poke log.
void log_poke(uint32_t offset, uint8_t value);
