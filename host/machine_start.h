// The emulated machine's start, shared by the window program, the headless
// run and the developer's panel.
#pragma once

struct run_options;

// Starts the emulated machine: the runtime once per process, the calendar
// from --date, then power-on.
void machine_start(const run_options* o);
// 1 when the native routines may run the loaded program; never in this build.
int machine_recompiled(void);
