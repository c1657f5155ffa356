// Cheats: the running game changed through its work RAM, at the addresses
// of the game profile.
//
// Three means: forced reads (entries 1-4 of vx_forced_read make a word read
// with some bits set without writing it: the debug DIP switches, developer
// mode, a kept form); pokes (direct byte writes, each one logged while the
// poke log is open); and calls of the game's own routines (spawns, weapon
// gifts), queued here and made by cheats_frame() at the game's idle point.
//
// Every setter that changes the game answers 0 and writes nothing unless
// profile_supported() and the in-game test of its player hold. Main thread
// only, between emulated frames. Players are 0 and 1 (bit 0 of the argument).
//
//   cheats_dips = 0x8001; cheats_apply();      // DIP bits read as set
//   cheats_input(&vx.p1_joy, &vx.p1_sys);      // before each frame
//   vx_run_frame();
//   cheats_frame();                            // after it
#pragma once
#include <stdint.h>
#include <stdio.h>

// Set by the menu, the host's game modes and the harness; cheats_apply()
// turns them into forced reads.
extern uint16_t cheats_dips;      // debug DIP bits forced on
extern int cheats_devmode;        // developer mode 0/1
extern FILE* cheats_spawn_log;    // the poke log, NULL = off

// Start-mission requests, carried out by cheats_frame().
extern int cheats_start_mission;          // mission byte sent to at the game's start; 0 = off
extern int cheats_start_mission_once;     // one-shot request: mission byte, -1 = none
extern int cheats_start_section_once;     // its section byte, -1 = none
extern uint64_t cheats_mission_from;      // frame from which the one-shot is armed; 0 = never

// Names of the soldiers of a profile without names of its own.
extern const char* const CHEATS_SOLDIER_NAME[4];

void cheats_apply(void);                  // rewrites forced-read entries 1-4
int cheats_in_game(int player);
int cheats_weapons(void);
const char* cheats_weapon_name(int i);
int cheats_give_weapon(int player, int weapon);
void poke8(uint32_t offset, uint8_t value);     // work RAM at offset & 0xFFFF, logged
void poke16(uint32_t offset, uint16_t value);   // high byte first
int cheats_form(int player);
uint8_t normal_form(int player);
int cheats_set_bombs(int player, int n);        // held to 0-99
int cheats_set_lives(int player, int n);        // held to 0-9
const char* cheats_soldier_name(int i);
int cheats_soldier(int player);                 // 0-3, as the menu shows it
int cheats_set_soldier(int player, int i);
int cheats_set_form(int player, int code);
int cheats_spawn_type(int type);                // next to player 1
int cheats_spawn_vehicle(int i);
void cheats_dev_menu(void);                     // the input that opens the developer menu
// Before each frame, with player 1's input and system bytes: adds the
// developer-menu script's bits.
void cheats_input(uint8_t* joy, uint8_t* sys);

// After each frame: start-mission requests, the queued spawn and weapon gift
// (at the idle point only), the kept forms.
void cheats_frame(void);
// Runs a routine of the game on the 68000 between frames: `data` goes to the
// stack area below SP (A0 points at it), A5 the game's base, the 1,024 bytes
// below SP restored afterwards. 0, with nothing written, when SP is not in
// work RAM with 1,024 bytes below it; else 1.
int call_game(uint32_t address, const uint32_t d[8], uint32_t a[8], const uint8_t* data,
              uint32_t len);

// Everything back as at start-up: queues empty, flags and requests off,
// forced-read entries 1-5 disabled. The poke log is left as it is.
void cheats_reset(void);
