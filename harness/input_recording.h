// The input recording of a headless run: raw port values from a real session.
//
// Frame lines "E frame p1 p2 sis mon test" set the five raw ports before that
// frame; change lines "C from_us to_us PORT value" set one port at a machine
// time (the middle of the window). When a recording holds change lines, only
// they are used.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum { PORT_P1 = 0, PORT_P2 = 1, PORT_SIS = 2, PORT_MON = 3, PORT_TEST = 4 };

struct raw_port_frame {
    uint8_t p1, p2, sis, mon, test;
    uint8_t present;     // 1 when a frame line set this frame
};

struct port_change {
    int64_t cycle;       // 68000 cycle at which the value takes effect
    int32_t port;
    uint8_t value;
};

struct input_recording {
    raw_port_frame* raws;    // indexed by frame number
    uint64_t n_raws;
    port_change* changes;    // in file order
    uint64_t n_changes;
    uint64_t changes_capacity;
    uint64_t i_change;       // next change not yet applied
};

// Reads the file into r (empty before), in one pass, so a pipe serves as
// well as a file. Frame lines for frames at or beyond frame_limit can never
// apply and are not stored. Returns 0, or -1 when the file is not a regular
// file or a pipe, cannot be opened or fails while read (reported on stderr).
int recording_load(input_recording* r, const char* path, uint64_t frame_limit);
// The same over an open stream, without messages; -1 on a read error.
int recording_read(input_recording* r, FILE* f, uint64_t frame_limit);
// The frame line of frame n, or NULL when none set it.
const raw_port_frame* recording_frame(const input_recording* r, uint64_t n);
// Applies, in file order, every change due by the given CPU time to raw
// (P1, P2, SIS, MON, TEST); a later change holds back the ones after it.
void recording_apply(input_recording* r, int64_t cycles, uint8_t raw[5]);
void recording_free(input_recording* r);
