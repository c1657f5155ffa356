// The whole machine with the sound program busy (every FM, SSG and ADPCM
// channel playing, both YM2610 timers interrupting), and one state save
// plus load of that machine.
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "tests/support/sound_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double seconds(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void bench_machine_sound(void)
{
    if (!sound_boot_busy()) {
        fprintf(stderr, "bench_machine: the sound cartridge images are missing\n");
        return;
    }
    static int16_t audio[2 * 4096];
    for (int i = 0; i < 10; i++) vx_run_frame();
    const int frames = 1200;
    double t0 = seconds();
    for (int i = 0; i < frames; i++) {
        vx_run_frame();
        vx_audio_read(audio, 4096);
    }
    double fps = frames / (seconds() - t0);

    const int rounds = 200;
    double best = 1e9;
    for (int r = 0; r < rounds; r++) {
        double t1 = seconds();
        uint64_t size = 0;
        uint8_t* blob = vx_state_save(&size);
        int loaded = blob ? vx_state_load(blob, size) : -1;
        free(blob);
        double t = seconds() - t1;
        if (loaded == 0 && t < best) best = t;
    }
    printf("machine+sound: %.0f fps\n", fps);
    printf("state save+load: %.0f us\n", best * 1e6);
}
