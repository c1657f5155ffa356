// The menu's items by name, in id order, and the table that gives each its
// id, label, kind, the setting it edits (whose row holds the value words),
// the operation a change applies and its help text. Pages list these ids; do_action, value, label
// and help_en look them up here.
#pragma once
#include <stdint.h>

#include "services/config_table.h"

enum menu_item : int {
    ITEM_PLAY, ITEM_CONTINUE, ITEM_SAVE_GAME, ITEM_LOAD_GAME, ITEM_SETTINGS, ITEM_SOUNDS, ITEM_EXTRAS,
    ITEM_BACK_TO_START, ITEM_QUIT, ITEM_GAME_MODES, ITEM_SAVES, ITEM_RESUME,
    // The game modes' cards.
    ITEM_ARCADE, ITEM_MISSION_MODE, ITEM_BOSS_RUSH,
    // The results of a run.
    ITEM_SCORE, ITEM_TIME, ITEM_CONTINUES_USED, ITEM_BEST_SCORE, ITEM_BOSSES_DEFEATED, ITEM_BEST_TIME,
    ITEM_RESULTS_BACK,
    // The records.
    ITEM_RECORDS, ITEM_RECORD_RUSH_TIME, ITEM_RECORD_RUSH_BOSSES, ITEM_RECORD_ARCADE_SCORE,
    ITEM_RECORD_ARCADE_MISSION,
    ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_8 = ITEM_RECORD_MISSION_1 + 7,
    // The mission grid.
    ITEM_MISSION_1, ITEM_MISSION_8 = ITEM_MISSION_1 + 7,
    // The settings tabs.
    ITEM_INTEGER_SCALE, ITEM_WINDOW_SIZE, ITEM_FOCUS_PAUSE, ITEM_FAST_BOOT, ITEM_BOSS_BAR, ITEM_RUNAHEAD,
    ITEM_GAMEPAD_HIDES_CURSOR, ITEM_LANGUAGE, ITEM_FULLSCREEN, ITEM_VSYNC, ITEM_ASPECT, ITEM_FILTER,
    ITEM_SCANLINES, ITEM_CRT, ITEM_CRT_CURVE, ITEM_VOLUME, ITEM_RUMBLE, ITEM_SLOWDOWN, ITEM_BLOOD,
    ITEM_AUTOFIRE_P1, ITEM_AUTOFIRE_P2, ITEM_AUTOFIRE_SPEED, ITEM_START_SCREEN,
    // The controls tabs: the player, the gamepad rows, then a header over the
    // eleven player actions and one over the twelve shortcuts.
    ITEM_BIND_PLAYER, ITEM_GAMEPAD, ITEM_PROFILE, ITEM_GAMEPAD_TYPE,
    ITEM_GAME_CONTROLS,
    ITEM_ACTION_FIRST, ITEM_ACTION_LAST = ITEM_ACTION_FIRST + ACT_COUNT - 1,
    ITEM_SHORTCUTS,
    ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST = ITEM_HOTKEY_FIRST + HK_COUNT - 1,
    ITEM_RESTORE_DEFAULTS,
    // Extras.
    ITEM_DEBUG_PANEL, ITEM_SERVICE_MENU, ITEM_RESET, ITEM_CHEATS, ITEM_DEBUG,
    // The cheats page.
    ITEM_START_MISSION, ITEM_CHEAT_PLAYER, ITEM_WEAPON, ITEM_VEHICLE, ITEM_BOMBS, ITEM_LIVES, ITEM_SOLDIER,
    ITEM_FORM, ITEM_INVINCIBLE, ITEM_INFINITE_BOMBS, ITEM_INFINITE_AMMO, ITEM_D_KILLS_ALL,
    // The debug page.
    ITEM_DEVMODE, ITEM_DEV_MENU, ITEM_COLLISION_BOXES, ITEM_GAME_INFO, ITEM_GROUND_LINES, ITEM_CPU_LOAD,
    ITEM_PA_POINT, ITEM_PAUSE_ANYWHERE,
    ITEM_COUNT
};

// The results' and records' rows the extras feed.
enum : int {
    ITEM_RESULT_FIRST = ITEM_SCORE, ITEM_RESULT_LAST = ITEM_BEST_TIME,
    ITEM_RECORD_FIRST = ITEM_RECORD_RUSH_TIME, ITEM_RECORD_LAST = ITEM_RECORD_MISSION_8,
    // The DIP cheats: the cheats page's four, then the debug page's six.
    ITEM_DIP_CHEAT_FIRST = ITEM_INVINCIBLE, ITEM_DIP_CHEAT_LAST = ITEM_D_KILLS_ALL,
    ITEM_DIP_DEBUG_FIRST = ITEM_COLLISION_BOXES, ITEM_DIP_DEBUG_LAST = ITEM_PAUSE_ANYWHERE,
};

inline bool item_in(int item, int first, int last) { return item >= first && item <= last; }
// The rows that rebind an input: the player actions and the shortcuts.
inline bool control_row(int item)
{
    return item_in(item, ITEM_ACTION_FIRST, ITEM_ACTION_LAST) || item_in(item, ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST);
}
// The rows the cursor skips.
inline bool header_row(int item) { return item == ITEM_GAME_CONTROLS || item == ITEM_SHORTCUTS; }
// The DIP cheat rows; their dip_masks entry counts from 0 over both pages.
inline int dip_entry(int item)
{
    if (item_in(item, ITEM_DIP_CHEAT_FIRST, ITEM_DIP_CHEAT_LAST)) return item - ITEM_DIP_CHEAT_FIRST;
    if (item_in(item, ITEM_DIP_DEBUG_FIRST, ITEM_DIP_DEBUG_LAST))
        return item - ITEM_DIP_DEBUG_FIRST + (ITEM_DIP_CHEAT_LAST - ITEM_DIP_CHEAT_FIRST + 1);
    return -1;
}
// The mask of a DIP cheat row in the game's profile, 0 for other rows.
uint16_t menu_dip_mask(int item);
// The mission (1-8) of a record or grid row, 0 for other rows.
inline int item_mission(int item)
{
    if (item_in(item, ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_8)) return item - ITEM_RECORD_MISSION_1 + 1;
    if (item_in(item, ITEM_MISSION_1, ITEM_MISSION_8)) return item - ITEM_MISSION_1 + 1;
    return 0;
}

// What an item is, which picks its general path through do_action and value.
enum item_kind : uint8_t {
    KIND_PAGE,      // accept opens the row's page
    KIND_COMMAND,   // accept runs the row's operation, closing the menu first when the row says so
    KIND_TOGGLE,    // any direction flips the setting; Yes / No
    KIND_CYCLE,     // the setting steps by s through its values, wrapping; its word
    KIND_PERCENT,   // steps of 10 within 0-100, accept wraps past 100 to 0; "%d%%"
    KIND_READOUT,   // a value only
    KIND_CONTROL,   // accept captures an input
    KIND_HEADER,    // a caption the cursor skips
    KIND_SPECIAL,   // its own code in the special cases
};

// When a row marks the run as not clean for the records.
enum item_taint : uint8_t { TAINT_NONE, TAINT_ACCEPT, TAINT_ALWAYS };

struct menu_page;

struct item_row {
    int id;                      // the row's menu_item, which the build checks against its place
    const char* name;            // the id's name, for messages and tests
    const char* label;           // English; "?" where label builds the text
    item_kind kind;
    int setting;                 // the settings row it edits, SET_NONE for none
    bool words_tr;               // a cycle's words (its setting's menu words) pass through tr
    void (*apply)(void);         // run after a change (a command's operation), NULL for none
    const menu_page* page;       // what a page row opens
    bool closes;                 // a command closes the menu before its operation
    const char* off_word;        // a percent's value at 0, NULL for "0%"
    item_taint taint;
    const char* help;            // English; NULL for none or a help text of its own
};

extern const item_row ITEMS[];

// The points of the window program's start-up at which settings act, in
// start-up order: after the settings are read, before the machine starts,
// once it runs, once the window is open, once the audio stream is open.
enum settings_moment : uint8_t {
    AT_SETTINGS_READ, AT_MACHINE_START, AT_MACHINE_READY, AT_WINDOW_OPEN, AT_AUDIO_OPEN
};
// Applies the settings that act at that moment, through the functions the
// items apply after a change.
void menu_settings_apply(settings_moment when);

// The gamepad type's words, index for index with STYLE_NAME.
extern const char* const STYLE_WORD[5];
