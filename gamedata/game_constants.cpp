// The constants of the build that come with the supported copy of the game.
//
// Every value marked SUPPLIED comes from the supported copy itself and is not
// known to this source tree; a builder who owns the copy generates this file
// from it with tools/gen_constants (see README.md). Until then the digests
// are absent and nothing can verify.
#include "gamedata/game_constants.h"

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
    NULL,       // MAME rows: names, CRC-32 and SHA-1 SUPPLIED
    0,
    P2_BANK_PLAIN,
    FIX_BANKS_PER_LINE,
};

const game_desc* const vx_game = &GAME;

// Names and digests SUPPLIED; a row without a SHA-1 matches no file.
#define BIOS_ROW {2, 0, SUPPLIED, 0x20000, 0, SUPPLIED, SUPPLIED}
static const rom_file SYSTEM[32] = {
    {0, 0, "sfix.sfix", 0x20000, 0, SUPPLIED, NULL},
    {0, 0, "sfix.sfix", 0x20000, 0, SUPPLIED, NULL},
    {1, 0, "000-lo.lo", 0x20000, 0, SUPPLIED, NULL},
    BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW,
    BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW,
    BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW,
    BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW, BIOS_ROW,
};

const rom_file* const vx_system_files = SYSTEM;
const int32_t vx_system_count = 32;

const char VX_PROFILE_WINDOWS_SHA256[65] = "";  // SUPPLIED

const char* const vx_store_registry_key = SUPPLIED;

// The bosses' names are the game's own content, SUPPLIED with the copy; the
// numbered names stand in for them until then.
const char* const vx_boss_names[VX_BOSS_NAME_COUNT] = {
    "BOSS 1", "BOSS 2", "BOSS 3", "BOSS 4", "BOSS 5", "BOSS 6", "BOSS 7", "BOSS 8", "BOSS 9",
};

// The game's 319 sound rows (19 of mode 0x08, 90 of 0x1A, 210 of 0x18):
// SUPPLIED; no row until they are.
const sound_row KORVAN4_SOUNDS[1] = {{0, 0, 0, SUPPLIED}};
const int KORVAN4_SOUND_COUNT = 0;
