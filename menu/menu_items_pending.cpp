// Weak stand-ins for the items' behaviour until it is linked in: accepting
// does nothing and the controls tabs show player 1.
#include "menu/menu.h"

__attribute__((weak)) int bind_player = 0;
__attribute__((weak)) void do_action(int, int) {}
