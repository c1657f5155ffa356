// Runs the single-instruction Z80 vectors (one gzip JSON file per opcode)
// through the core's pin interface.
#pragma once
#include <stdio.h>

#include <string>

struct z80v_totals {
    long passed = 0;
    long failed = 0;
    long files = 0;
};

// Runs every *.json.gz in folder; per file, and at the end in total, prints
// "N passed, N failed" to out (null: silent). Returns -1 when the folder
// holds no vector file or one does not read.
int z80v_run_folder(const std::string& folder, z80v_totals* totals, FILE* out);
