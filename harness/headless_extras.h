// The game extras of a headless run: mission progress (QM_PROGRESS),
// Boss Rush (QM_BOSSRUSH), boss tracking (QM_BOSSBAR) and records
// (QM_RECORDS), each with its event lines on the standard output.
#pragma once
#include <stdint.h>

// Before the run: QM_BOSSRUSH starts a Boss Rush.
void headless_extras_start(void);
// Before the run, after the input files: the progress and records files.
void headless_extras_load(void);
// Frame n, after the cheats: progress, then (after the state save) Boss
// Rush, boss tracking and records.
void headless_extras_progress(uint64_t n);
void headless_extras_after(uint64_t n);
