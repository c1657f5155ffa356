// Presenting only what changed. The software renderer's present sends the
// whole window to the display each frame (on X11 the server copies every
// pixel of it); when the caller knows which parts of the window changed
// since the last present, only those are sent.
#pragma once

#include "platform/sdl.h"

// Presents the renderer's frame with only the n rectangles (window pixels)
// sent to the display: n 0 sends nothing. Where that cannot be done (not the
// software renderer on a window, a target set, vsync, a logical size) it is
// SDL_RenderPresent. 1: sent as rectangles; 0: presented whole (or failed).
int platform_present_rects(SDL_Renderer* renderer, const SDL_Rect* rects, int n);
