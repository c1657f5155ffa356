// Stand-ins for the mode cards, the mission grid and the control diagrams
// while they are not built: the pages draw nothing of them.
#include "menu/menu_draw.h"

void draw_cards(void) {}
void draw_missions(void) {}
void draw_controls_panel(float, float, float, float, int) {}
const char* pad_label(int) { return nullptr; }
int pad_use(int, const char**) { return 0; }
