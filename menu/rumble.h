// Gamepad rumble from the game's own sound commands. The machine's
// sound-command hook picks an effect per command from the player's level
// for that sound; after each emulated frame the strongest effect picked in
// it plays on the open gamepads. The hook also follows the driver's mode and
// keeps the sound page's Recent list.
#pragma once
#include <stdint.h>

#include "gamedata/game_profile.h"
#include "platform/sdl.h"

struct rumble_state {
    SDL_Gamepad** gamepads;
    int gamepad_count;
    int strength;            // percent; 0 or less is off
    uint8_t driver_mode;     // 0xFF none
    int has_pending;
    rumble_effect pending;
    uint64_t busy_until;     // ns
    uint32_t running_low;
};
extern rumble_state rumble_v;

extern const rumble_effect LEVEL[4];

// Where an effect goes: SDL_RumbleGamepad, or a test's recorder.
extern bool (*rumble_sink)(SDL_Gamepad* pad, uint16_t low, uint16_t high, uint32_t ms);

void rumble_init(SDL_Gamepad** gamepads, int count);
void rumble_strength(int percent);
void on_command(uint8_t command);
void rumble_frame(void);
