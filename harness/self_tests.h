// The headless run's self-tests, after its frame loop: a save state must
// give the machine back exactly; every sound command is played alone and
// measured; the sound page must sound and must give the game back as it was.
// Each goes on from the machine as the one before left it.
#pragma once
#include <stdint.h>

struct run_options;

// The loop's per-frame input step, for the self-tests' own frames.
extern void (*selftest_inputs)(uint64_t frame);

// Runs n frames; one FNV-1a digest of work RAM, the picture and the audio.
uint32_t fingerprint_span(int n);
// n frames of the sound page; the mean absolute deviation of the samples.
double sounds_energy(int n);

// Each returns 0 when it passed, 1 when it failed.
int selftest_state(int frames);
int selftest_catalog(const char* path, const char* output);
int selftest_sounds(void);
// The requested tests in order; the run's exit code (0 or 1).
int selftests_run(const run_options* o);

// How one command of the catalogue is measured, a step at a time.
enum : int64_t {
    CATALOG_RATE = 55555,
    CATALOG_LOUD = 65,                   // |v| at or above: the frame is loud
    CATALOG_CAP = 2222200,               // 40 s
    CATALOG_SILENT_AFTER = 55555,        // 1 s with nothing loud
    CATALOG_ENDED_AFTER = 166666,        // 3 s quiet after the last loud frame
    CATALOG_LOOP_FROM = 2166646,         // loud this late in a capped run: a loop
};
struct catalog_measure {
    int64_t frames;   // M
    int64_t last;     // last loud frame, -1 none
    int32_t peak;
};
enum { CATALOG_GO_ON, CATALOG_CAPPED, CATALOG_SILENT, CATALOG_ENDED };
void catalog_start(catalog_measure* m);
void catalog_feed(catalog_measure* m, const int16_t* frames, uint32_t n);
// After a step's reads; yielded: the step gave frames.
int catalog_verdict(const catalog_measure* m, bool yielded);
