// What the input module asks of the modules around it: the menus and their
// control capture, the sound page, the front-end operations, the notice and
// the screenshot, and the window it toggles. Each is defined by its own
// module; the input tests define doubles of their own.
#pragma once
#include <stdint.h>

#include "host/platform/sdl.h"

#include "menu/menu_input.h"

// No navigation: what an input that navigates nothing maps to.
constexpr int NAV_NONE = -1;

// The menus.
int menu_open(void);
void menu_navigate(int code);
void menu_pause(void);
void menu_set_gamepad(int on);
void menu_mouse_move(float x, float y);
void menu_mouse_click(float x, float y);
void menu_mouse_wheel(float dy);
// Control rebinding: a key or gamepad input being captured.
int menu_capturing(void);
void menu_capture_key(int scancode);
void menu_capture_button(int code);

// The sound page.
int sounds_open(void);
int sounds_editing(void);
void sounds_edit_key(int scancode);
void sounds_text(const char* utf8);
void sounds_navigate(int code);

// Front-end operations.
void fe_state_save(void);
int fe_state_load(void);
void fe_dev_menu(void);
void fe_notify(const char* format, ...) __attribute__((format(printf, 1, 2)));
void screenshot(void);

// The window program's own state.
extern SDL_Window* window;
extern SDL_Renderer* render;
extern SDL_Gamepad* pads[2];
extern uint8_t no_wait;
