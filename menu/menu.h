// The in-game menu's model: a stack of pages, each a constant list of item
// ids (menu/menu_item.h) with a layout; the rows a page shows are recomputed from the
// profile, the extras and the settings whenever they are needed. The items'
// behaviour (value texts, help texts, actions) and control rebinding live
// here too. No drawing: menu/menu_draw.h draws what this holds.
//
//   menu_start();                 // the start page as the only level
//   menu_navigate(NAV_DOWN);      // from keys, pads, the wheel, the footer
//   int rows[32]; int n = page_ops(m.stack[m.depth], rows);
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "frontend/menu_input.h"

enum page_layout : int {
    LAYOUT_MAIN = 0,       // start and pause pages
    LAYOUT_LIST = 1,
    LAYOUT_CARDS = 2,      // game modes
    LAYOUT_MISSIONS = 3,   // mission grid
};

struct menu_page {
    const char* title;     // English; drawn through tr
    const int* items;      // item ids
    int count;
    int layout;
    int is_settings_tab;
};

enum { MENU_LEVELS = 6, MENU_ROWS = 32 };

struct menu_state {
    const menu_page* stack[MENU_LEVELS];
    int cursor[MENU_LEVELS];     // the selected visible row, per level
    int scroll[MENU_LEVELS];     // the first visible row, kept by the list drawing
    int depth;                   // -1 = closed
    int capture;                 // the control row awaiting input, -1 = none
    uint64_t capture_deadline;   // SDL ms tick at which a gamepad capture gives up
};

extern menu_state m;

extern const menu_page P_START, P_PAUSE, P_RESULTS, P_RUSH_RESULTS, P_MODES, P_MISSIONS, P_SAVES,
    P_EXTRAS, P_RECORDS, P_CHEATS, P_DEBUG, P_VIDEO, P_AUDIO, P_GAME, P_KEYBOARD, P_GAMEPAD, P_SYSTEM;
extern const menu_page* const SETTINGS_TABS[6];

extern int last_tab;        // the settings tab "Settings" opens
extern int gamepad_hints;   // the footer shows gamepad caps

void menu_start(void);
void menu_pause(void);
int menu_arcade_results(void);   // the results page; returns the cursor row
int menu_open(void);
int menu_game_runs(void);        // the game runs (without input) behind the start page
void menu_set_gamepad(int on);
// A new level with the page, refused at the sixth.
void menu_push(const menu_page* page);
int page_ops(const menu_page* page, int rows[MENU_ROWS]);
void menu_navigate(int code);
// x and y in window pixels; the drawing's hit list decides what they hit.
void menu_mouse_move(float x, float y);
void menu_mouse_click(float x, float y);
void menu_mouse_wheel(float dy);
// The item's label in the menu language (27-42: a static buffer).
const char* label(int item);

// --- Items ---

extern int bind_player;     // whose controls the controls tabs show
extern int cheat_player;
extern int cheat_weapon;
extern int cheat_vehicle;
extern int cheat_lives;
extern int arc_choice;      // index into ARC_CONTINUES
extern const int ARC_CONTINUES[5];

// dir 0 = accept, -1 / +1 = change.
void do_action(int item, int dir);
void value(int item, char* buf, size_t size);
const char* help_en(int item);   // English; the caller translates
int form_index(void);
void time_text(uint64_t frames, char* buf, size_t size);

// --- Control rebinding ---

int menu_capturing(void);
void menu_capture_key(int scancode);
void menu_capture_button(int input);   // a pad_input
void bind_clear(int item);
void bind_defaults(void);
// The gamepad tab's capture time-out, checked by each drawing of the menu.
void menu_capture_timeout(void);
