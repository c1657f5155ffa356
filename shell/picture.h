// The game picture in the window: placed for the aspect and integer-scale
// settings, drawn through one of the three filters or the CRT filter, with
// scanlines; then the notice box. Overlays (boss bar, debug, menus) are
// drawn by their modules between the picture and the notice box.
#pragma once
#include "platform/sdl.h"

struct loop_state;

// This pass's game rect, computed by picture_draw (also on boot passes).
extern SDL_FRect picture_rect;

// Clears the output and, unless the pass was a boot pass, draws the picture.
void picture_draw(const loop_state* L);
// The notice box while a notice is current; whether it drew it.
bool picture_notice(void);
// The notice_until of the notice drawn last (0: none yet): a notice drawn
// is one the player was shown.
extern uint64_t picture_notice_drawn;
// Releases the enlarged picture of the sharp path.
void picture_destroy(void);
