// The stand-in game of the synthetic copy, loaded once and booted on the
// machine, under a test profile: this game's fields with the windows digest
// that tools/gen_constants computed over the stand-in's program.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "gamedata/game_profile.h"

// The stand-in's own work RAM (tools/input_cart/ram.inc).
enum : uint32_t {
    SI_STALL = 0x100041,
    SI_SPAWNS = 0x100042,
    SI_SEEN = 0x100044,
    SI_SPAWNED = 0x100050,
    SI_PLAYER_STATE = 0x10FDB6,
    SI_GIVE_SAVING = 0xC5300,     // the gift routine that saves its registers
    SI_NORMAL_FORMS = 0xC5000,    // 0x40 + weapon
};

// The profile the tests change; installed by standin_boot.
extern game_profile_desc test_profile;

// Loads the copy (once), puts test_profile back to this game's fields,
// powers on and runs `frames` frames (at least 2) with player 1's start
// held, so player 1 plays. False when the copy cannot load.
bool standin_boot(int frames = 2);
void standin_frames(int n);
// Makes the profile's test fail (one window byte changed) or pass again.
void standin_supported(bool yes);

uint8_t ram(uint32_t address);
uint16_t ram_w(uint32_t address);
void set_ram(uint32_t address, uint8_t v);
void set_ram_w(uint32_t address, uint16_t v);
void set_ram_l(uint32_t address, uint32_t v);
std::vector<uint8_t> ram_copy(void);
// The planted form graphics byte at index i of the table.
uint8_t form_gfx(uint32_t i);
