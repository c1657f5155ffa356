// The game picture in the window: placed for the aspect and integer-scale
// settings, drawn through one of the three filters or the CRT filter, with
// scanlines; then the notice box. Overlays (boss bar, debug, menus) are
// drawn by their modules between the picture and the notice box.
#pragma once
#include "platform/sdl.h"

struct loop_state;

// This pass's game rect, computed by picture_draw (also on boot passes).
extern SDL_FRect picture_rect;

// Blacks the output where the picture does not cover it and, unless the
// pass was a boot pass, draws the picture.
void picture_draw(const loop_state* L);
// Presents the pass; `overlays`: something besides the picture, its boss
// bar and the notice box was drawn (the debug overlay, a menu, the sound
// page). A pass of the picture alone after one sends only its changed rows.
void picture_present(bool overlays);
// The window was exposed: its pixels are drawn and sent whole next pass.
void picture_expose(void);
// The notice box while a notice is current; whether it drew it.
bool picture_notice(void);
// The notice_until of the notice drawn last (0: none yet): a notice drawn
// is one the player was shown.
extern uint64_t picture_notice_drawn;
// Releases the enlarged picture of the sharp path.
void picture_destroy(void);
