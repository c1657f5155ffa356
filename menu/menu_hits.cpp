// The rectangles of the last drawn menu frame that the mouse can hit, and
// the scale that turns window pixels into canvas units.
#include "menu/menu_draw.h"

menu_hit hits[MENU_HITS];
int n_hits = 0;
float K = 1.0f;

void hit_add(float x, float y, float w, float h, int kind, int index, int arg)
{
    if (n_hits >= MENU_HITS) return;
    hits[n_hits++] = {x, y, w, h, kind, index, arg};
}

const menu_hit* hit_find(float x, float y)
{
    for (int i = n_hits - 1; i >= 0; i--) {   // the topmost drawn wins
        const menu_hit& h = hits[i];
        if (x >= h.x && x <= h.x + h.w && y >= h.y && y <= h.y + h.h) return &h;
    }
    return NULL;
}
