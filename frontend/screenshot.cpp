// The machine's picture as a PNG file: the screenshot shortcut's and the
// resume thumbnail's.
#include <stdio.h>

#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "gamedata/file_io.h"
#include "gamedata/rom_set.h"
#include "machine/vx.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "services/png_file.h"

// Gives -1 when no surface could be made, otherwise host_save_png's own result; screenshot()
// counts only 0 as success.
int picture_save_png(const char* path)
{
    // The surface borrows vx.frame_argb without copying it, so destroying it leaves the machine's
    // picture intact. The pitch is in bytes, four per pixel.
    SDL_Surface* s = SDL_CreateSurfaceFrom(VX_WIDTH, VX_HEIGHT, SDL_PIXELFORMAT_XRGB8888, vx.frame_argb, VX_WIDTH * 4);
    if (!s) return -1;
    int r = host_save_png(s, path);
    SDL_DestroySurface(s);
    return r;
}

void screenshot(void)
{
    char folder[PREF_PATH_SIZE];
    if (!pref_file(folder, "screenshots")) {
        fe_notify("%s", tr("Could not save the screenshot"));
        return;
    }
    if (!host_write_refused(folder)) gd_make_dir(folder);
    SDL_Time now = 0;
    SDL_DateTime t = {};
    SDL_GetCurrentTime(&now);
    // True asks for local time rather than UTC.
    SDL_TimeToDateTime(now, &t, true);
    char name[SCREENSHOT_NAME_SIZE];
    bool ok = screenshot_name(name, sizeof name, folder, vx_game->name, t, path_exists) == 0;
    // Saving is tried only once a name was made; failure of either step ends in the same notice.
    if (ok) ok = picture_save_png(name) == 0;
    fe_notify("%s", ok ? tr("Screenshot saved") : tr("Could not save the screenshot"));
}
