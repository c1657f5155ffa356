// The check data a headless run writes after each frame: sprite lists and
// captures, fingerprints, RAM dumps, the WAV and the screenshots.
#pragma once
#include <stdint.h>
#include <stdio.h>

struct run_options;

// The machine's current picture as a BMP; 0, or -1 when not written whole.
int save_bmp(const char* path);
// Creates the --wav file with its provisional header; -1 when it cannot be.
int outputs_wav_create(const char* path);
// Before the first frame: reads the output options and variables once and
// opens the fingerprint file (hooking the vblank acknowledge).
void outputs_start(const run_options* o);
// Opens a trace file into *slot (NULL when it cannot be, reported); it is
// put in place at the end of the run.
void outputs_trace_open(const char* path, FILE** slot);
// The same as the machine's opener of its Z80 trace (vx_open_z80_trace).
FILE* outputs_trace_stream(const char* path);
void fingerprint_vblank(void);
// The per-frame writers, in their order, after frame n.
void outputs_frame(uint64_t n);
// Waits for the screenshots still being written.
void outputs_wait(void);
// Completes the WAV, puts the fingerprint file and the traces in place
// (unhooking the vblank).
void outputs_end(void);
