// Frames per second of the whole machine on a heavy scene: the cartridge's
// busy main loop, 96 full-height sprites on every line and a full fix layer.
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/video.h"
#include "machine/vx.h"
#include "tests/support/machine_fixture.h"

#include <stdio.h>
#include <time.h>

static double now(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static cart_script heavy_scene(void)
{
    cart_script s;
    std::vector<uint16_t> pal;
    for (int i = 0; i < 4096; i++) pal.push_back((uint16_t)(i * 0x1111 + 7));
    s.palette(0, pal);
    for (int n = 0; n < 96; n++) {
        std::vector<uint16_t> map;
        for (int e = 0; e < 32; e++) map.insert(map.end(), {(uint16_t)(n * 32 + e), (uint16_t)((n & 15) << 8 | (n & 3))});
        s.vram((uint16_t)(n * 64), 1, map);
        // Height 32: on every line; spread over the width, overlapping.
        s.vram((uint16_t)(0x8000 + n), 0x200, {0x0FFF, 0x0020, (uint16_t)(((n * 3) % 320) << 7)});
    }
    std::vector<uint16_t> fix;
    for (int i = 0; i < 40 * 32; i++) fix.push_back((uint16_t)((i & 15) << 12 | (1 + i % 4000)));
    s.vram(0x7000, 1, fix);
    return s;
}

// The best of several rounds, as for the renderer below: every round runs
// the same scene, the rounds only filter out other load on the machine.
static double machine_fps(int turbo, int rounds, int frames)
{
    cart_boot(heavy_scene(), CART_BUSY);
    cpu_turbo = turbo;
    for (int i = 0; i < 10; i++) vx_run_frame();
    double best = 0;
    for (int r = 0; r < rounds; r++) {
        double t0 = now();
        for (int i = 0; i < frames; i++) vx_run_frame();
        double fps = frames / (now() - t0);
        if (fps > best) best = fps;
    }
    cpu_turbo = 0;
    return best;
}

void bench_machine_sound(void);   // bench_sound.cpp

int main(void)
{
    if (!cart_load(cart_script{}, 0)) {
        fprintf(stderr, "bench_machine: the test cartridge images are missing\n");
        return 1;
    }
    double fps0 = machine_fps(0, 5, 300);
    double fps2 = machine_fps(2, 5, 100);

    // The renderer alone: every line event of a frame on the same scene.
    cart_boot(heavy_scene(), CART_BUSY);
    for (int i = 0; i < 10; i++) vx_run_frame();
    // The fastest of many rounds: the scene is the worst case, the rounds
    // only filter out other load on the machine.
    double best = 1e9;
    const int rounds = 300;
    for (int r = 0; r < rounds; r++) {
        double t0 = now();
        for (int line = 0; line < VX_FRAME_LINES; line++) vx_video_line_start(line);
        double t = now() - t0;
        if (t < best) best = t;
    }
    printf("machine: %.0f fps\n", fps0);
    printf("machine turbo2: %.0f fps\n", fps2);
    printf("renderer: %.0f us/frame\n", best * 1e6);
    bench_machine_sound();
    cart_free();
    return 0;
}
