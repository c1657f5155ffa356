// Runs the single-instruction 68000 test vectors against the core over a
// flat 16 MiB memory of its own (this module defines the memory callbacks).
#pragma once
#include <stdint.h>
#include <stdio.h>

struct vectors_totals {
    uint64_t passed, failed, skipped;
    uint64_t timed, timing_match;   // tests whose cycle count was compared, and matches
};

// Runs every "*.json.bin" file of the folder, in name order, printing one line
// per group to out (and the failing tests' differences when verbose). Returns
// -1 when the folder holds no readable vector file, else 0.
int vectors_run_folder(const char* folder, FILE* out, int verbose, vectors_totals* totals);
