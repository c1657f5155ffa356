/*
 * Stands in for the menus, the sound page and the front-end operations, so the input module can
 * run without a window or a game. Pages are reached through the input_pages table, while the fe_
 * functions, screenshot and machine_recompiled replace the real ones by name at link time. Calls
 * go into dbl as text in the order they happen, and the questions about open pages are answered
 * from its flags. A test calls doubles_reset first, sets the flags it needs, sends input and
 * compares calls_text.
 */
#include "doubles.h"

#include <stdarg.h>
#include <stdio.h>

#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/window_handles.h"
#include "services/config.h"
#include "services/notice.h"

double_state dbl;

// Declared ahead because doubles_reset calls it, while its body needs the page functions defined
// further down.
static void install(void);

// Clears the log, the notices and all flags. Flags must therefore be set after this call, not
// before.
void doubles_reset(void)
{
    dbl = double_state{};
    install();
}

std::string calls_text(void)
{
    std::string s;
    for (const std::string& c : dbl.calls) s += (s.empty() ? "" : " ") + c;
    return s;
}

static void log(const char* name, int arg)
{
    dbl.calls.push_back(std::string(name) + "(" + std::to_string(arg) + ")");
}
static void log(const char* name)
{
    dbl.calls.push_back(name);
}

// The pages, given to the input through input_pages.
static int menu_is_open(void) { return dbl.menu_open; }
static void menu_navigate(int code) { log("menu_navigate", code); }
static void menu_pause(void) { log("menu_pause"); }
// Not logged, so a call of it does not show up in the exact texts the tests compare.
static void menu_set_gamepad(int) {}
// Packs both coordinates into the single argument of the log: 12 and 34 become 12034. Fractions
// are cut, and y has to stay between 0 and 999 for the number to be readable.
static void menu_mouse_move(float x, float y) { log("menu_mouse_move", (int)x * 1000 + (int)y); }
static void menu_mouse_click(float x, float y) { log("menu_mouse_click", (int)x * 1000 + (int)y); }
static void menu_mouse_wheel(float dy) { log("menu_mouse_wheel", (int)dy); }
static int menu_capturing(void) { return dbl.capturing; }
static void menu_capture_key(int scancode) { log("menu_capture_key", scancode); }
static void menu_capture_button(int code) { log("menu_capture_button", code); }
static int sounds_is_open(void) { return dbl.sounds_open; }
static int sounds_editing(void) { return dbl.editing; }
static void sounds_edit_key(int scancode) { log("sounds_edit_key", scancode); }
static void sounds_text(const char* utf8) { dbl.calls.push_back(std::string("sounds_text(") + utf8 + ")"); }
static void sounds_navigate(int code) { log("sounds_navigate", code); }
void fe_state_save(void) { log("fe_state_save"); }
int fe_state_load(void)
{
    log("fe_state_load");
    return 1;
}
void fe_dev_menu(void) { log("fe_dev_menu"); }
void fe_fullscreen(int on)
{
    log("fe_fullscreen", on);
    // The setting has to follow the call, because the next toggle works from cfg.fullscreen.
    // Without it F11 could not undo Alt+Return.
    cfg.fullscreen = on;
}
void screenshot(void) { log("screenshot"); }
// Notices are kept apart from the call log, so a message does not disturb a comparison of calls.
// Text beyond 255 characters is cut.
void fe_notify(const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    dbl.notices.push_back(text);
}
int machine_recompiled(void) { return 0; }

static void install(void)
{
    input_pages = {.menu_open = menu_is_open,
                   .menu_navigate = menu_navigate,
                   .menu_pause = menu_pause,
                   .menu_set_gamepad = menu_set_gamepad,
                   .menu_mouse_move = menu_mouse_move,
                   .menu_mouse_click = menu_mouse_click,
                   .menu_mouse_wheel = menu_mouse_wheel,
                   .menu_capturing = menu_capturing,
                   .menu_capture_key = menu_capture_key,
                   .menu_capture_button = menu_capture_button,
                   .sounds_open = sounds_is_open,
                   .sounds_editing = sounds_editing,
                   .sounds_edit_key = sounds_edit_key,
                   .sounds_text = sounds_text,
                   .sounds_navigate = sounds_navigate};
}
