// Who gives the window full screen. SDL 3.2 on X11 only asks the window
// manager for it (_NET_WM_STATE_FULLSCREEN); on a bare X server, or under a
// window manager that does not offer it, nobody answers and the window
// stays as it was. Elsewhere the system itself gives it.
#pragma once

#include "platform/sdl.h"

// True when asking SDL for full screen makes it: not on X11, or on X11 with
// a running window manager that offers full screen. A mark that an ended
// window manager left on the root window does not count.
bool platform_fullscreen_answered(SDL_Window* window);

// After full screen: where SDL's size of the window is not the X window's,
// SDL is made to take the X window's again (see window_manager.cpp).
void platform_window_size_mend(SDL_Window* window);
