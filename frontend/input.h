// Keyboard, mouse and gamepads: the events of the main loop become latched
// presses, shortcuts and menu navigation, and before each game frame both
// players' inputs become the machine's joystick and system bytes.
//
//   per pass:   input_event(&e, &paused, &step) for every polled event,
//               then input_cursor(now)
//   per frame:  input_sample()  (keyboard, gamepads, latched presses, autofire)
//
// A press is latched until the next game frame, also while a menu is open,
// so a key that goes down and up between two frames still reaches the game;
// one that a page used (a menu's navigation, a capture) is not the game's.
// Sticks and triggers press once per crossing of 16,000 and release within
// 8,000. Gamepads take the players' slots as they arrive, by the device each
// player remembers, and bring that device's profile of bindings.
#pragma once
#include <stdint.h>

#include "platform/sdl.h"
#include "services/config.h"

enum : int {
    AXIS_PRESS = 16000,     // beyond it a stick direction or trigger is pressed
    AXIS_RELEASE = 8000,    // within it an axis event releases the direction
    CURSOR_IDLE_NS = 2000000000
};

// No navigation: what an input that navigates nothing maps to.
constexpr int NAV_NONE = -1;

// The pages that take the input before the game, as the input sees them:
// the menus with their control capture, and the sound page. The shell fills
// the record (window_wire); every slot is set, and until then none of the
// pages is open. A press goes to the first of these that takes it: the key
// capture, the sound page's rename, the global shortcuts, the sound page,
// the menu, then the game (input.cpp's responder table).
struct input_page_calls {
    // The menus.
    int (*menu_open)(void);
    void (*menu_navigate)(int code);
    void (*menu_pause)(void);
    void (*menu_set_gamepad)(int on);
    void (*menu_mouse_move)(float x, float y);
    void (*menu_mouse_click)(float x, float y);
    void (*menu_mouse_wheel)(float dy);
    // Control rebinding: a key or gamepad input being captured.
    int (*menu_capturing)(void);
    void (*menu_capture_key)(int scancode);
    void (*menu_capture_button)(int code);
    // The sound page.
    int (*sounds_open)(void);
    int (*sounds_editing)(void);
    void (*sounds_edit_key)(int scancode);
    void (*sounds_text)(const char* utf8);
    void (*sounds_navigate)(int code);
};
extern input_page_calls input_pages;

// 1 when the event was one of the input events (keys, text, mouse, gamepads).
int input_event(SDL_Event* e, int* paused, uint8_t* step);
// Hides or shows the mouse cursor after the pass's events.
void input_cursor(uint64_t now);
// Before each game frame: both players' bytes into the machine record.
void input_sample(void);
// The same with a keyboard state given as SDL_GetKeyboardState's array.
void input_sample_with(const bool* keyboard);

// 1 while the shortcut is held on the keyboard or either gamepad.
int hk_held(int h);
int hk_held_with(int h, const bool* keyboard);
// Performs one shortcut.
void hotkey(int h, int* paused);
// Moves the quick-save slot by +1 or -1, wrapping within its setting's range.
void change_slot(int step);
// A gamepad press outside the game bindings: capture, shortcuts, navigation.
void on_pad(SDL_JoystickID id, int code, int* paused);

// Gamepads arriving and leaving.
void pad_arrival(SDL_JoystickID id);
void pad_removal(SDL_JoystickID id);
// Every gamepad SDL lists goes through the arrival (for pads whose arrival
// events were taken by someone else, such as the game finder).
void input_pads_scan(void);

// The navigation code of a key (scancode) and of a gamepad input; -1 for none.
int key_nav_code(int scancode);
int pad_nav_code(int code);
// 1 when a key's code applies to the menus (the sound page takes them all).
int nav_for_menus(int code);

// Module state, readable by the loop and the tests.
extern uint8_t latched[2][ACT_COUNT];
extern uint32_t auto_phase[2];
extern uint8_t pad_mode;
extern uint8_t cursor_shown;
extern uint64_t last_mouse_ns;
// Clears the latches, the autofire phases, the axis edges and the cursor state.
void input_reset(uint64_t now);
