// The window program's handles that the front-end operations act on. The
// shell opens and fills them at start-up and releases them at shutdown; the
// operations below it only read them (and `quit`, `pads` they change).
#pragma once
#include <stdint.h>

#include "platform/sdl.h"

enum : int { PREF_DIR_SIZE = 1024, PREF_PATH_SIZE = 1100 };

extern char pref_dir[PREF_DIR_SIZE];     // ends with a separator; "" with pref_none: none
extern uint8_t pref_none;                // 1: no folder, or one that did not fit; no user file is read or written
// Why this copy writes nothing in the folder (another copy holds it, or no
// lock could be had there): an English sentence, null when the folder is ours.
extern const char* pref_read_only;
extern char cfg_path[PREF_PATH_SIZE];
extern SDL_Window* window;
extern SDL_Renderer* render;
extern SDL_AudioStream* audio;           // none with --no-audio or without a device
extern SDL_Gamepad* pads[2];
extern uint64_t boot_until;              // the hidden boot runs while the frame counter is below it
extern uint64_t power_on_frame;
extern uint8_t quit;                     // ends the loop after the current pass
extern uint8_t no_wait;                  // no vsync and no pacing

// The path of the file NAME in the preferences folder; false when there is
// no folder or the path does not fit.
bool pref_file(char (&path)[PREF_PATH_SIZE], const char* name);
// Something (a file, a folder) is at the path.
bool path_exists(const char* path);
// Vsync is in force: the setting, unless the self-test runs without waiting.
bool fe_vsync(void);
