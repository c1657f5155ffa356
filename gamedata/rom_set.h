// The loaded copy of the game and the constant description of the game.
#pragma once
#include <stdint.h>

enum : uint32_t {
    ROM_SOURCE_NONE = 0,
    ROM_SOURCE_ZARNET = 1,
    ROM_SOURCE_MAME = 2,
    ROM_SOURCE_OLVENIC = 3,
};

enum : uint32_t {
    PROGRAM_KIND_UNKNOWN = 0,
    PROGRAM_KIND_GOG = 1,
    PROGRAM_KIND_ARCADE = 2,
};

enum : uint32_t {
    P2_BANK_NONE = 0,
    P2_BANK_PLAIN = 4,
};

enum : uint32_t {
    FIX_BANKS_NONE = 0,
    FIX_BANKS_PER_LINE = 1,
};

// Every image already in the machine's format; all buffers are owned heap blocks.
struct vx_rom_set {
    uint8_t* program;
    uint32_t program_size;
    uint8_t* bios;          // always 128 KiB
    uint8_t* fix_game;
    uint32_t fix_game_size;
    uint8_t* fix_bios;      // always 128 KiB
    uint8_t* tiles;         // 128 bytes per 16x16 tile
    uint32_t tile_count;
    uint8_t* zoom;          // always 128 KiB
    uint8_t* z80;
    uint32_t z80_size;
    uint8_t* adpcm;
    uint32_t adpcm_size;
    char path[1024];
    char description[160];
    char bios_tag[24];
    uint32_t source;
    uint32_t program_kind;
    uint32_t verified;
    uint8_t program_sha256[32];
    uint8_t bios_sha256[32];
};

// One file of a PC-release table; a NULL name marks an empty row.
struct pc_file {
    const char* name;
    uint32_t size;
    const char* sha256_hex;
};

// One file of a MAME set or of the system files.
struct rom_file {
    uint32_t region;
    uint32_t slot;
    const char* name;
    uint32_t size;
    uint32_t crc32;
    const char* sha1_hex;
    const char* tag;
};

struct game_desc {
    const char* name;
    const char* title;
    const char* project;
    const char* store_id;
    pc_file zarnet_files[8];
    pc_file olvenic_files[5];
    const char* gog_program_sha256;
    const rom_file* mame_files;
    int32_t mame_count;
    uint32_t p2_bank_kind;
    uint32_t fix_bank_type;
};

extern vx_rom_set vx_roms;

// Changes with every load and every free, so that an answer kept about one
// loaded program is never taken for the next.
extern uint32_t vx_roms_serial;
extern const game_desc* const vx_game;

// Frees every image and zeroes the record; safe on an empty record.
void vx_roms_free(vx_rom_set* set);
