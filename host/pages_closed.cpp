// The menus, the control capture and the quick save slots as the input
// module sees them while this build has none of them: never open, nothing
// captured, and their operations do nothing. The sound page is menu/'s own.
#include "host/input_calls.h"

int menu_open(void) { return 0; }
void menu_navigate(int) {}
void menu_pause(void) {}
void menu_set_gamepad(int) {}
void menu_mouse_move(float, float) {}
void menu_mouse_click(float, float) {}
void menu_mouse_wheel(float) {}
int menu_capturing(void) { return 0; }
void menu_capture_key(int) {}
void menu_capture_button(int) {}

void fe_state_save(void) {}
void fe_state_load(void) {}
void fe_dev_menu(void) {}
