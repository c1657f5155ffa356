/*
 * Holds the definitions of the handles and settings the front end shares, and answers three small
 * questions from them.
 */
#include "frontend/window_handles.h"

#include <stdio.h>

#include "gamedata/file_io.h"
#include "services/config.h"

char pref_dir[PREF_DIR_SIZE];
uint8_t pref_none;
const char* pref_read_only;
char cfg_path[PREF_PATH_SIZE];
SDL_Window* window;
SDL_Renderer* render;
SDL_AudioStream* audio;
SDL_Gamepad* pads[2];
uint64_t boot_until;
uint64_t power_on_frame;
uint8_t quit;
uint8_t no_wait;

bool pref_file(char (&path)[PREF_PATH_SIZE], const char* name)
{
    if (pref_none) return false;
    int n = snprintf(path, sizeof path, "%s%s", pref_dir, name);
    // snprintf returns the length it needed, so a path that was cut answers false.
    return n >= 0 && n < (int)sizeof path;
}

bool path_exists(const char* path) { return gd_kind(path, nullptr) != GD_KIND_NONE; }

bool fe_vsync(void) { return cfg.vsync && !no_wait; }
