// The main loop of the window program, one pass per displayed frame:
//
//   loop_events      window events (input events join here)
//   loop_frames      how many emulated frames this pass runs
//   loop_run         the hidden boot, or n game frames
//   loop_audio       the sample ring into the audio stream
//   (run-ahead joins here, after the frames and before the picture)
//   picture_draw     the picture and what lies over it, then present
//   loop_wait        pacing when the display does not pace the loop
//
// A game frame is game_frame_before (input bytes), vx_run_frame, then
// game_frame_after (the per-frame looks at the game); modules that read or
// drive the game join at those two points.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "services/loop_math.h"

struct loop_state {
    double hz;                  // the display's refresh rate
    uint8_t hz_given;           // QM_HZ names the rate: it stands as given
    present_meter presents;     // the rate the presents come at, with vsync
    double pace_hz;             // the rate this pass is paced by (pacing_hz)
    uint64_t start_ns;          // the loop's start, for the summary and QM_QUIT_AFTER
    uint64_t start_frame;       // the frame counter then
    double quit_after;          // seconds; 0 = run until quit
    uint64_t prev_ns;           // the previous pass's time stamp
    uint64_t carry;             // remainder of the frame count with vsync
    uint64_t schedule;          // start of the current pass on the board-frame schedule
    int paused;                 // the player's pause
    uint8_t step;               // one frame wanted while paused
    uint8_t focus_paused;       // the window lost focus and the focus pause applies
    // This pass.
    uint64_t now;
    int n;                      // emulated frames to run
    uint8_t fast_forward;       // the shortcut is held (set while the events are read)
    uint8_t boot_pass;          // the hidden boot ran: no picture, audio discarded
    uint8_t game_frame_ran;
    // Totals.
    uint64_t passes;
    uint64_t audio_passes, queue_sum, queue_empty, drops;
};

extern loop_state loop;


void loop_begin(loop_state* L);
void loop_events(loop_state* L);
void loop_frames(loop_state* L);
void loop_run(loop_state* L);
void game_frame(loop_state* L);
void loop_audio(loop_state* L);
void loop_wait(loop_state* L);
// The display's rate read again, for the operations' full-screen changes.
void loop_display_changed(void);
// When set, called first in every pass: a test's actions on the main thread.
extern void (*loop_test_hook)(void);
// One whole pass; the loop is `while (!quit) loop_pass(&loop);`.
void loop_pass(loop_state* L);
// The "pacing:" and "audio:" lines for the trace file.
void loop_summary(const loop_state* L, uint64_t now, FILE* out);
