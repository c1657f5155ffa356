// Work RAM as the extras read it: 68000 addresses, big-endian.
#pragma once
#include <stdint.h>

#include "gamedata/game_profile.h"
#include "machine/vx.h"

enum : uint32_t { PLAYER_STATE = 0x10FDB6 };   // one byte per player, 1 = playing

static inline uint8_t ram8(uint32_t a) { return vx.work_ram[a & 0xFFFF]; }
static inline uint16_t ram16(uint32_t a) { return (uint16_t)(ram8(a) << 8 | ram8(a + 1)); }
static inline uint32_t ram32(uint32_t a) { return (uint32_t)ram16(a) << 16 | ram16(a + 2); }
// The player (0/1) is in the game: state 1 (playing) or 2.
static inline bool player_in_game(int player)
{
    uint8_t s = ram8(PLAYER_STATE + (uint32_t)player);
    return s == 1 || s == 2;
}
