// The sound driver's tables and the player's own data per sound.
//
// The game's sound list, mode commands (each with the sound page's tab) and
// stop sequence come from the profile, or from the built-in defaults when
// the profile has none. Per (mode row, command) the player may keep a name
// and a rumble level; both live in "sounds.ini", rewritten whole on every
// change. A mode row r (0-3) is the index of its command in the mode table.
#pragma once
#include <stdint.h>

#include "gamedata/game_profile.h"
#include "platform/sdl.h"

enum { SOUND_LEVEL_AUTO = -1, SOUND_MAX_MODES = 4, SOUND_STOP_MAX = 16 };

struct sound_user_data {
    char path[1100];
    char* names[SOUND_MAX_MODES][256];   // owned copies, NULL = none
    int8_t rumble[SOUND_MAX_MODES][256];  // -1 auto, 0 off, 1 light, 2 medium, 3 strong
};
extern sound_user_data sound_user;

extern const char* const VIB_NAME[4];   // the level words, "off" .. "strong"

// The mode table in use and its row count (1-4).
int sound_modes(const sound_mode** rows);
// The first mode row with this command, or -1.
int sound_mode_row(uint8_t command);
// The tab of a mode command, or -1 when it is not in the table.
int sound_mode_tab(uint8_t command);
// The stop sequence in use; its length (cut to max bytes).
int sound_stop(const uint8_t** bytes, int max);
// The game's sound rows and their count.
const sound_row* sound_rows(int* count);
// The first row with this mode and command, or NULL.
const sound_row* sound_find(uint8_t mode, uint8_t command);

// Remembers the window for the page's text input and the file's path, sets
// every level to auto and reads the file when it exists. -1 when the path
// does not fit (nothing is read, and nothing will be written), else 0.
int sounds_init(SDL_Window* window, const char* path);
// Writes the file whole; -1 when it cannot be written.
int user_save(void);
// 1 once after a write of the file failed (the window says so).
int sounds_take_write_failed(void);
// Drops every user name and level (tests, and a fresh start).
void sounds_forget(void);
// Parses one line of the file into the user data; section is the current
// section, updated by a header line.
void sounds_parse_line(const char* line, char* section, int section_size);

// The name shown for a sound; results of the table and the fallback live in
// static buffers until the next call.
const char* sound_name(uint8_t mode, uint8_t command);
const char* builtin_name(const char* name);
