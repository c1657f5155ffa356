// The menus and the control capture as the input module and the main loop
// see them while this build has none of them: never open, nothing
// captured, and their operations do nothing. The sound page is menu/'s own.
#include "host/input_calls.h"

int menu_open(void) { return 0; }
int menu_game_runs(void) { return 0; }
void menu_navigate(int) {}
void menu_pause(void) {}
void menu_set_gamepad(int) {}
void menu_mouse_move(float, float) {}
void menu_mouse_click(float, float) {}
void menu_mouse_wheel(float) {}
int menu_capturing(void) { return 0; }
void menu_capture_key(int) {}
void menu_capture_button(int) {}

// The results page, until the menus are built.
#include "menu/menu.h"

int menu_arcade_results(void) { return 0; }
