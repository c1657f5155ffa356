// A filled rectangle, as SDL_RenderFillRect draws it with the renderer's
// colour and blend mode. A large blended fill that the software renderer
// would draw into a window's pixels or its own surface (XRGB8888 or
// ARGB8888) is blended in place in one pass of our own, pixel for pixel what
// SDL would draw: SDL's own blends each pixel a channel at a time, and a
// dimmed full-screen page costs it half the program's time. Render targets
// keep SDL's fill: their pixels are not ours to reach.
#pragma once

#include "platform/sdl.h"

bool platform_fill_rect(SDL_Renderer* renderer, const SDL_FRect* rect);

// Whether fills on the renderer, as it stands now, are blended in place.
bool platform_fill_in_place(SDL_Renderer* renderer);
