// The window program: start-up, the main loop, the picture and shutdown.
//
//   window_run(&options)   // from the entry; returns the process exit code
//
// Start-up finds the preferences folder, reads the settings, finds the
// player's copy (or opens the game finder), starts the machine with its
// backup RAM, opens the window, the fonts and the audio stream, and runs the
// loop until `quit`. Shutdown writes the backup RAM and the settings and
// releases everything in reverse.
//
// The state below is the program's own, shared by its parts (the loop, the
// picture, the notices, the finder) and by the modules that hook into the
// loop. It lives for the whole run.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "host/frontend.h"
#include "host/platform/sdl.h"

struct run_options;

enum : int { PREF_DIR_SIZE = 1024, PREF_PATH_SIZE = 1100 };

extern char pref_dir[PREF_DIR_SIZE];     // ends with a separator; "" = the working folder
extern char cfg_path[PREF_PATH_SIZE];
extern SDL_Window* window;
extern SDL_Renderer* render;
extern SDL_Texture* tex;                 // the game picture, 320x224 ARGB8888, streaming
extern SDL_AudioStream* audio;           // none with --no-audio or without a device
extern SDL_Gamepad* pads[2];
extern uint64_t boot_until;              // the hidden boot runs while the frame counter is below it
extern uint64_t power_on_frame;
extern uint8_t quit;                     // ends the loop after the current pass
extern uint8_t no_wait;                  // no vsync and no pacing

int window_run(const run_options* o);

// Start-up steps, each usable on its own (the tests call them).
// The preferences folder from QM_PREF, the "save" folder beside the program
// (base, "" when unknown) or SDL's per-user folder.
void pref_dir_resolve(const char* base);
// The game data: the path of the options alone, else the remembered path,
// then each place of the install search; the finder when nothing loads.
// 1 when a copy is in vx_roms.
int find_roms(const run_options* o, const char* base);
// The error the finder shows when nothing loads: the options' path's, else
// the first failing place's, else none. Written by find_roms.
extern char find_roms_error[1200];
// sram.bin into the machine's backup RAM: a short file zeroes it.
void sram_read(void);
// The backup RAM into sram.bin (through a temporary file). -1 on failure.
int sram_write(void);
// A save state's file into a new block (free()): a regular file no longer
// than a state. HOST_READ_OK (host/file_read.h) with *data set, or why not.
int state_file_read(const char* path, void** data, size_t* size);

// The refresh rate: QM_HZ, else the window's display's, else 60.
double refresh_rate(void);

// The game finder (its own small window): 1 when a copy was loaded.
int ask_for_game(char* error);
void on_folder_chosen(void* userdata, const char* const* filelist, int filter);

// Saves the machine's picture under the preferences folder's "screenshots".
void screenshot(void);
