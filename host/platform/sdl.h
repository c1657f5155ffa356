// The one SDL header of the project: SDL3 itself where it is installed,
// otherwise SDL3's names and meanings supplied on top of SDL2 by this module.
// Everything above host/platform includes this file and nothing else of SDL.
#pragma once

#if defined(KP_SDL3)
#include <SDL3/SDL.h>
#else
#include "host/platform/sdl3_api.h"
using namespace kp3;
#endif
