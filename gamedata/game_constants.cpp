// The constants of the build that come with the supported copy of the game.
//
// Every value marked SUPPLIED comes from the supported copy itself and is not
// known to this source tree; a builder who owns the copy regenerates this file
// from it. Until then the digests are absent and nothing can verify.
#include "gamedata/rom_set.h"

#include <stddef.h>

#define SUPPLIED NULL

static const game_desc GAME = {
    "korvan4",
    "Korvan 4",
    "korvan-port",
    "5820461937",
    {},  // no Zarnet layout for this game
    {
        {"p1.bin", 0x500000, SUPPLIED},
        {"c1.bin", 0x3000000, SUPPLIED},
        {"s2.bin", 0x80000, SUPPLIED},
        {"m1.bin", 0x90000, SUPPLIED},
        {"v1.bin", 0x1000000, SUPPLIED},
    },
    SUPPLIED,   // gog_program_sha256
    NULL,       // MAME rows: SUPPLIED
    0,
    P2_BANK_PLAIN,
    FIX_BANKS_PER_LINE,
};

const game_desc* const vx_game = &GAME;
