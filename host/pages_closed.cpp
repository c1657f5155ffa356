// The menus, the control capture, the sound page and the quick save slots
// as the input module sees them while this build has none of them: never
// open, nothing captured, nothing edited, and their operations do nothing.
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

int sounds_open(void) { return 0; }
int sounds_editing(void) { return 0; }
void sounds_edit_key(int) {}
void sounds_text(const char*) {}
void sounds_navigate(int) {}

void fe_state_save(void) {}
void fe_state_load(void) {}
void fe_dev_menu(void) {}
