// The settings file's plain settings as one table, a row per key in the
// order the file holds them: the defaults, the reader and the writer walk it,
// and the menu's items name the row they edit. The per-player and per-profile
// sections (keys, gamepads, profiles, shortcuts) are loops of their own.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "services/config.h"

enum setting_kind : uint8_t {
    SETTING_FLAG,    // any number, stored as 1 above 0, else 0
    SETTING_RANGE,   // a number clamped to lo-hi
    SETTING_WORDS,   // a word of the list, its index stored
    SETTING_TEXT,    // a text of the field's size
};

// The rows, in file order.
enum setting_id : int {
    SET_SCALE, SET_FULLSCREEN, SET_ASPECT, SET_FILTER, SET_SCANLINES, SET_VSYNC, SET_INTEGER_SCALE,
    SET_CRT, SET_CRT_CURVE,
    SET_VOLUME,
    SET_TURBO, SET_SLOT, SET_ROMS, SET_AUTOFIRE1, SET_AUTOFIRE2, SET_AUTOFIRE_PER_SECOND, SET_DEBUG,
    SET_DEVMODE, SET_RUMBLE, SET_START_SCREEN, SET_BLOOD, SET_FOCUS_PAUSE, SET_FAST_BOOT, SET_BOSS_BAR,
    SET_RUNAHEAD, SET_GAMEPAD_HIDES_CURSOR, SET_LANGUAGE,
    SET_COUNT,
    SET_NONE = -1
};

struct setting_row {
    setting_id id;             // the row's id, which the build checks against its place
    const char* section;
    const char* section_old;   // the older Spanish name, NULL for none
    const char* key;
    const char* key_old;
    size_t field;              // offsetof(config, ...)
    setting_kind kind;
    int32_t lo, hi;            // the range; words: 0 and count - 1; a text: 0 and its size
    const char* const* words;  // the file's words, index for index
    const char* const* words_old;
    const char* const* menu_words;   // the menu's words (English), index for index; NULL for none
    int32_t init;              // the default; texts start empty
    const char* comment;       // the lines written above the key, NULL for none
    const char* after;         // written after the key's line, NULL for nothing
};

extern const setting_row SETTINGS[];

// The row's field in the record (the first character for a text).
inline int32_t* setting_field(config* c, int id)
{
    return (int32_t*)((char*)c + SETTINGS[id].field);
}
inline const int32_t* setting_field(const config* c, int id)
{
    return (const int32_t*)((const char*)c + SETTINGS[id].field);
}
// The number of values a flag, range or word list takes: hi + 1 from 0.
inline int32_t setting_values(int id) { return SETTINGS[id].hi + 1; }
// A value moved by step within the row's range lo-hi, wrapping both ways.
inline int32_t setting_wrap(int id, int32_t v, int step)
{
    int32_t n = SETTINGS[id].hi - SETTINGS[id].lo + 1, r = (v - SETTINGS[id].lo + step) % n;
    return SETTINGS[id].lo + (r < 0 ? r + n : r);
}
