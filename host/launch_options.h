// The launch options: the command line read into one record.
//
// The parser only reads; the entry decides what runs. The names of the two
// trace files come back in launch_traces; the entry opens them only once
// every check before the first frame has passed, so a refused command line
// or --version leaves earlier traces as they were.
#pragma once
#include <stdint.h>
#include <stdio.h>

struct run_options {
    const char* roms;          // game folder, zip or file; NULL = not given
    int scale;                 // window scale; 0 = keep the stored setting
    int headless;
    int empty_sram;
    int turbo;                 // 0-2; negative = keep the stored setting
    int frames;
    const char* screenshots;
    const char* output;
    const char* script;
    const char* wav;
    const char* inputs;
    const char* fingerprints;
    const char* dump;
    int no_audio;
    int test_state;
    const char* sound_catalog;
    int test_sounds;
    int blood;
    int year, month, day, hour, minute, second, weekday;
    int date_set;
};

// The files of --trace and --trace-io; NULL when not given.
struct launch_traces {
    const char* trace;
    const char* trace_io;
    int64_t trace_from;        // CPU cycles, inclusive
    int64_t trace_to;
};

enum launch_result {
    LAUNCH_RUN = 0,            // the record is complete
    LAUNCH_VERSION = 1,        // --version was reached
    LAUNCH_BAD = 2,            // bad command line
};

// A fresh record: everything zero, turbo -1.
void launch_defaults(run_options* o);
// Reads argv[1..argc-1] into o (which launch_defaults prepared) and t.
launch_result launch_parse(int argc, char** argv, run_options* o, launch_traces* t);
void launch_print_usage(FILE* f);
void launch_print_version(FILE* f);
