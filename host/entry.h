// The program's entry: the command line decides between the window program
// and the developer tools (the ROM tools and the headless runner).
#pragma once

struct run_options;

// The whole program behind SDL_main; returns the process exit code.
int entry_run(int argc, char** argv);
// Starts the emulated machine: the runtime once per process, the calendar
// from --date, then power-on.
void machine_start(const run_options* o);
// 1 when the native routines may run the loaded program; never in this build.
int machine_recompiled(void);
