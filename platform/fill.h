// A filled rectangle, as SDL_RenderFillRect draws it with the renderer's
// colour and blend mode. A large blended fill on the window of the software
// renderer is blended in place in one pass of our own, pixel for pixel what
// SDL would draw: SDL's own blends each pixel a channel at a time, and a
// dimmed full-screen page costs it half the program's time.
#pragma once

#include "platform/sdl.h"

bool platform_fill_rect(SDL_Renderer* renderer, const SDL_FRect* rect);
