/*
 * Defines globals the window program's parts share; all start as zero, null or empty.
 */
#include "host/window_handles.h"

char pref_dir[PREF_DIR_SIZE];
uint8_t pref_none;
uint8_t pref_in_use;
char cfg_path[PREF_PATH_SIZE];
SDL_Window* window;
SDL_Renderer* render;
SDL_AudioStream* audio;
SDL_Gamepad* pads[2];
uint64_t boot_until;
uint64_t power_on_frame;
uint8_t quit;
uint8_t no_wait;
