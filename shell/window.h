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
// The handles of frontend/window_handles.h are the program's, shared by its
// parts (the loop, the picture, the finder) and by the operations below it;
// the picture's texture is the shell's own. They live for the whole run.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "platform/sdl.h"

struct run_options;

extern SDL_Texture* tex;                 // the game picture, 320x224 ARGB8888, streaming

int window_run(const run_options* o);
// Sets the slots through which the operations and the input reach the menus
// (the results page, the start page's run, the pages that take the input).
// window_run does it first; tests that drive those modules without it call it.
void window_wire(void);

// Start-up steps, each usable on its own (the tests call them).
// The preferences folder from QM_PREF, the "save" folder beside the program
// (base, "" when unknown) or SDL's per-user folder. One that does not fit
// pref_dir is refused with a message, and so is none at all (QM_PREF empty,
// SDL's folder unavailable): pref_none is then set.
void pref_dir_resolve(const char* base);
// The sentence that says why this copy writes nothing in its preferences
// folder for a result of host_folder_lock (services/file_write.h), in
// English; null for a lock held.
const char* pref_lock_sentence(int lock_result);
// The game data: the path of the options alone, else the remembered path,
// then each place of the install search; the finder when nothing loads.
// 1 when a copy is in vx_roms.
int find_roms(const run_options* o, const char* base);
// The setting `roms` := the absolute form of a path that loaded (unchanged
// when it does not fit).
void remember_roms(const char* path);
// The error the finder shows when nothing loads: the options' path's, else
// the first failing place's, else none. Written by find_roms.
extern char find_roms_error[1200];
// sram.bin into the machine's backup RAM: a short file zeroes it.
void sram_read(void);
// The backup RAM into sram.bin (through a temporary file). -1 on failure.
int sram_write(void);
// A save state's file into a new block (free()): a regular file no longer
// than a state. HOST_READ_OK (services/file_read.h) with *data set, or why not.
int state_file_read(const char* path, void** data, size_t* size);

// The refresh rate: QM_HZ, else the window's display's, else 60.
double refresh_rate(void);
// A shortcut's key as the start-up hint names it: SDL's name cut to 31
// bytes ("" when SDL has none), "-" for an unbound key.
void shortcut_key_name(char out[32], int scancode);

// The game finder (its own small window): 1 when a copy was loaded.
int ask_for_game(char* error);
void on_folder_chosen(void* userdata, const char* const* filelist, int filter);
// The finder's message line by line: the length of the first line of s in
// n characters, and where the next begins. A line break ends a line; a
// longer text breaks at its last space that fits, a word too wide for a line
// of its own (a long path) after its last path separator that fits, else at
// the edge. The spaces at a break are dropped.
size_t finder_line(const char* s, size_t n, const char** rest);
