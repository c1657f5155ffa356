// The cost of run-ahead at its setting 2: one pass of state save, two
// frames and state load, on the sound cartridge with every FM, SSG and
// ADPCM channel playing and both YM2610 timers interrupting. Then a quick
// save and a quick load through a slot file of a scratch folder, written
// whole and forced to the disk as the player's saves are.
#include "frontend/frontend.h"
#include "host/runahead.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "services/config.h"
#include "services/notice.h"
#include "shell/window.h"
#include "tests/support/files.h"
#include "tests/support/sound_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double seconds(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

int main(void)
{
    if (!sound_boot_busy()) {
        fprintf(stderr, "bench_host: the sound cartridge images are missing\n");
        return 1;
    }
    vx_audio_enabled = 1;
    static int16_t audio[2 * 4096];
    for (int i = 0; i < 30; i++) {
        vx_run_frame();
        vx_audio_read(audio, 4096);
    }
    // The best of several rounds: every round does the same work, the rounds
    // only filter out other load on the machine.
    const int rounds = 5, passes = 60;
    double best = 1e9;
    for (int r = 0; r < rounds; r++) {
        double t0 = seconds();
        for (int i = 0; i < passes; i++)
            if (runahead_frames(2) != 1) {
                fprintf(stderr, "bench_host: the state did not load back\n");
                return 1;
            }
        double t = (seconds() - t0) / passes;
        if (t < best) best = t;
    }
    printf("runahead2: %.0f us/pass\n", best * 1e6);

    std::string dir = temp_folder("bench_host_");
    if (dir.empty() || dir.size() + 2 > PREF_DIR_SIZE) {
        fprintf(stderr, "bench_host: no scratch folder\n");
        return 1;
    }
    snprintf(pref_dir, sizeof pref_dir, "%s/", dir.c_str());
    config_defaults(&cfg);
    cfg.slot = 1;
    const int slot_passes = 20;
    best = 1e9;
    for (int r = 0; r < rounds; r++) {
        double t0 = seconds();
        for (int i = 0; i < slot_passes; i++) {
            fe_state_save();
            fe_state_load();
            if (strcmp(notice, "State loaded from slot 1") != 0) {
                fprintf(stderr, "bench_host: %s\n", notice);
                return 1;
            }
        }
        double t = (seconds() - t0) / slot_passes;
        if (t < best) best = t;
    }
    char path[PREF_PATH_SIZE];
    snprintf(path, sizeof path, "%sstate_1.bin", pref_dir);
    unlink(path);
    rmdir(dir.c_str());
    printf("slot save+load: %.0f us\n", best * 1e6);
    return 0;
}
