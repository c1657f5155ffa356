/*
 * Reads recorded port values and hands them out either by frame number or by CPU time.
 * recording_read stores frame lines in an array indexed by frame and change lines in a growing
 * list. If there is a change line, the frame array is dropped, so recording_frame returns NULL
 * from then on and recording_apply supplies the values. i_change only moves forward, so a
 * recording plays once after it is loaded.
 */
#include "harness/input_recording.h"

#include "harness/text_lines.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const uint64_t RAW_GROWTH = 1024;

// Grows raws to hold frame f; 0 when the frame cannot be stored.
static int reserve_frame(input_recording* r, uint64_t f)
{
    if (f < r->n_raws) return 1;
    // Keeps both f + RAW_GROWTH and the byte count passed to realloc from overflowing on a huge
    // frame number.
    if (f > SIZE_MAX / sizeof(raw_port_frame) - RAW_GROWTH) return 0;
    uint64_t n = f + RAW_GROWTH;
    void* p = realloc(r->raws, n * sizeof(raw_port_frame));
    if (!p) return 0;
    r->raws = (raw_port_frame*)p;
    // realloc leaves the new part unset; zeroing it makes present 0 for frames that no line has
    // set.
    memset(r->raws + r->n_raws, 0, (n - r->n_raws) * sizeof(raw_port_frame));
    r->n_raws = n;
    return 1;
}

static int port_number(const char* name)
{
    static const char* const NAMES[] = {"P1", "P2", "SIS", "MON", "TEST"};
    for (int i = 0; i < 5; i++)
        if (strcmp(name, NAMES[i]) == 0) return i;
    return -1;
}

// The middle of a window in microseconds as a CPU cycle; 0 when the window is
// not a finite time that the cycle count can hold.
static int window_cycle(double from, double to, int64_t* cycle)
{
    // Counts 12 cycles per microsecond: a window from 100 to 102 has its middle at 101 and gives
    // cycle 1212.
    double c = (from + to) * 0.5 * 12.0;
    // The limit is 2^63, one past the largest int64_t, so it is refused itself while -2^63 is
    // allowed. Converting a value outside this range would be undefined.
    if (!isfinite(c) || c >= 9.2233720368547758e18 || c < -9.2233720368547758e18) return 0;
    *cycle = (int64_t)c;
    return 1;
}

static void append_change(input_recording* r, const port_change& c)
{
    if (r->n_changes == r->changes_capacity) {
        uint64_t cap = r->changes_capacity ? r->changes_capacity * 2 : 256;
        void* p = realloc(r->changes, cap * sizeof(port_change));
        // The change is dropped when memory runs out; the list keeps its old buffer and count.
        if (!p) return;
        r->changes = (port_change*)p;
        r->changes_capacity = cap;
    }
    r->changes[r->n_changes++] = c;
}

int recording_read(input_recording* r, FILE* f, uint64_t frame_limit)
{
    char line[256];
    while (read_line(f, line, sizeof line - 1)) {
        unsigned long long n;
        unsigned v[5];
        if (sscanf(line, "E %llu %x %x %x %x %x", &n, &v[0], &v[1], &v[2], &v[3], &v[4]) == 6) {
            // A line past the limit or without memory is skipped, and reading goes on.
            if (n >= frame_limit || !reserve_frame(r, n)) continue;
            r->raws[n] = {(uint8_t)v[0], (uint8_t)v[1], (uint8_t)v[2], (uint8_t)v[3], (uint8_t)v[4], 1};
            continue;
        }
        double from, to;
        char name[16];
        unsigned value;
        if (sscanf(line, "C %lf %lf %15s %x", &from, &to, name, &value) != 4) continue;
        int port = port_number(name);
        int64_t cycle;
        if (port < 0 || !window_cycle(from, to, &cycle)) continue;
        append_change(r, {cycle, port, (uint8_t)value});
    }
    if (r->n_changes) {
        free(r->raws);
        r->raws = NULL;
        r->n_raws = 0;
    }
    return ferror(f) ? -1 : 0;
}

int recording_load(input_recording* r, const char* path, uint64_t frame_limit)
{
    FILE* f = open_text_input(path);
    if (!f) {
        fprintf(stderr, "Could not open %s\n", path);
        return -1;
    }
    int bad = recording_read(r, f, frame_limit);
    fclose(f);
    if (bad) fprintf(stderr, "Could not read %s\n", path);
    return bad;
}

const raw_port_frame* recording_frame(const input_recording* r, uint64_t n)
{
    if (!r->raws || n >= r->n_raws || !r->raws[n].present) return NULL;
    return &r->raws[n];
}

void recording_apply(input_recording* r, int64_t cycles, uint8_t raw[5])
{
    // With changes at cycles 500 and then 300, nothing is applied at 400; at 500 both are, and the
    // second one's value stays if they share a port.
    while (r->i_change < r->n_changes && r->changes[r->i_change].cycle <= cycles) {
        const port_change& c = r->changes[r->i_change++];
        raw[c.port >= 0 && c.port <= 3 ? c.port : PORT_TEST] = c.value;
    }
}

void recording_free(input_recording* r)
{
    free(r->raws);
    free(r->changes);
    // Clears the counts and the position as well, leaving r empty and ready for another load.
    memset(r, 0, sizeof *r);
}
