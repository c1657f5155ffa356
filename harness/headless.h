// The headless run: N emulated frames without a window, with scripted or
// recorded input, writing check data and event lines for automated checks.
//
// SDL_main loads the game data, calls headless_prepare before power-on,
// starts the machine, then returns headless_run's result as the exit code.
#pragma once

struct run_options;

// Before power-on: reads the script or recording (2 when it cannot be
// used, reported), then creates the WAV file (1 when it cannot be, reported)
// and sets the audio switch. 0 when the run may start; only then may other
// outputs be opened.
int headless_prepare(const run_options* o);
// The frame loop and its summary. 0, or 1 when an output could not be
// written (each named on stderr).
int headless_run(const run_options* o);
// The signal (SIGINT, SIGTERM) that stopped the run after its frame, else
// 0: the caller, once its own end is written, raises it at its default, so
// that the program ends as by the signal.
int headless_interrupted(void);
// The vblank-independent hook that replays a recording's timed changes.
void changes_apply(void);
