#include "platform/display_lost.h"

#if defined(KP_X11)
#include <X11/Xlib.h>

static void (*lost_save)(void);
static XIOErrorHandler earlier;
static bool installed;

static int on_io_error(Display* display)
{
    void (*save)(void) = lost_save;
    lost_save = nullptr;   // once, also when the save itself meets the error
    if (save) save();
    // Xlib's own handler says why and ends the process; Xlib ends it anyway
    // when a handler returns.
    return earlier ? earlier(display) : 0;
}

void display_lost_hook(void (*save)(void))
{
    lost_save = save;
    if (save && !installed) {
        earlier = XSetIOErrorHandler(on_io_error);
        installed = true;
    }
}
#else
// Without X the display's end comes as a quit event, or not at all.
void display_lost_hook(void (*)(void)) {}
#endif
