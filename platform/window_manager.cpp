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
#else
bool platform_fullscreen_answered(SDL_Window*) { return true; }
#endif
