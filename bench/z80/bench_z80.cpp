// bench_z80 [FILE.com]: T-states per second of the Z80 core through its pin
// interface, running the instruction exerciser for a fixed budget.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "tools/z80_zex/zex_run.h"

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : std::string(KP_SHARED_DIR) + "/testdata/zex/zexdoc.com";
    static uint8_t com[0xEF00];
    long n = zex_load(path.c_str(), com, sizeof com);
    if (n < 0) {
        fprintf(stderr, "bench_z80: cannot read %s\n", path.c_str());
        return 1;
    }
    // Three runs over the same first stretch of the program; the best one
    // counts, since the machine is shared with other work.
    const uint64_t budget = 1000000000ull;
    double best = 0;
    for (int run = 0; run < 3; run++) {
        timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        zex_result r = zex_run(com, (size_t)n, budget, nullptr, nullptr);
        clock_gettime(CLOCK_MONOTONIC, &t1);
        double s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) * 1e-9;
        double rate = (double)r.ticks / s / 1e6;
        printf("zexdoc: %llu T-states in %.3f s (%.0f MT-states/s)\n", (unsigned long long)r.ticks, s, rate);
        if (rate > best) best = rate;
    }
    printf("z80: %.0f MT-states/s\n", best);
    return 0;
}
