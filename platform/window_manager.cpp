#include "platform/window_manager.h"

#include <string.h>

#if defined(KP_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// A window named by a property that is gone raises BadWindow, which is an
// answer here, not a fault.
static int ignore_error(Display*, XErrorEvent*) { return 0; }

// The window the property names, 0 for none.
static Window window_named(Display* d, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && n == 1)
        found = reinterpret_cast<Window*>(data)[0];   // format 32 comes as longs
    if (data) XFree(data);
    return found;
}

static bool lists_atom(Display* d, Window root, Atom list, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, root, list, 0, 4096, False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < n && !found; i++) found = reinterpret_cast<Atom*>(data)[i] == wanted;
    if (data) XFree(data);
    return found;
}

bool platform_fullscreen_answered(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || strcmp(driver, "x11") != 0) return true;
    SDL_PropertiesID p = SDL_GetWindowProperties(window);
    Display* d = static_cast<Display*>(SDL_GetPointerProperty(p, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    if (!d) return true;
    Window root = RootWindow(d, (int)SDL_GetNumberProperty(p, SDL_PROP_WINDOW_X11_SCREEN_NUMBER, 0));
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    XSync(d, False);
    XErrorHandler earlier = XSetErrorHandler(ignore_error);
    // A running window manager's own window names itself too (EWMH).
    Window wm = window_named(d, root, check);
    bool running = wm && window_named(d, wm, check) == wm;
    XSync(d, False);
    XSetErrorHandler(earlier);
    return running && lists_atom(d, root, XInternAtom(d, "_NET_SUPPORTED", False),
                                 XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
}

// SDL 3.2 on X11 stops taking the window's size from the X server while it
// waits for the window manager's frame to come back after full screen; when
// it missed the frame's change (evilwm, a window made full screen as it
// maps), it waits for ever and keeps drawing at the full-screen size. A
// change of _NET_FRAME_EXTENTS ends that wait: the property is appended
// nothing, which changes no value but is a change to SDL. The size it
// missed is then given again, through a size one row taller, as SDL counts
// only a size that differs from the last the X server told it.
void platform_window_size_mend(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || strcmp(driver, "x11") != 0) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) return;
    SDL_PropertiesID p = SDL_GetWindowProperties(window);
    Display* d = static_cast<Display*>(SDL_GetPointerProperty(p, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    Window xw = (Window)SDL_GetNumberProperty(p, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    if (!d || !xw) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, xw, &a)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == a.width && h == a.height) return;
    XChangeProperty(d, xw, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeAppend, nullptr,
                    0);
    XSync(d, False);
    SDL_PumpEvents();
    SDL_SetWindowSize(window, a.width, a.height + 1);
    SDL_SyncWindow(window);
    SDL_SetWindowSize(window, a.width, a.height);
    SDL_SyncWindow(window);
}
#else
bool platform_fullscreen_answered(SDL_Window*) { return true; }
void platform_window_size_mend(SDL_Window*) {}
#endif
