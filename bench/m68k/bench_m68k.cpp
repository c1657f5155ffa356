// bench_m68k [FOLDER]: runs bench.bin on the 68000 core over a flat 16 MiB
// memory, one m68k_execute(1) per instruction as the runtime calls it, and
// checks the checksums and instruction counts its README lists.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>

#include "cores/m68k/m68k.h"

// Backs the core's memory callbacks with one flat array and steps the program until its own frame
// counter reaches the last milestone. The program reports through fixed addresses that main reads
// after each step: the frame number at 0xFF0000, the checksum at 0xFF0004 and an exception status
// at 0xFF0008. Speed is worked out from the cycles the core returns and the wall time of the loop.
// The four bytes past 16 MiB keep a 32-bit access at 0xFFFFFF inside the array, because only the
// start address is masked.
static uint8_t ram[(1 << 24) + 4];

extern "C" {
// The mask keeps 24 address bits, so 0xFFFF0000 and 0xFF0000 reach the same byte.
unsigned int m68k_read_memory_8(unsigned int a) { return ram[a & 0xFFFFFF]; }
unsigned int m68k_read_memory_16(unsigned int a)
{
    uint16_t v;
    // memcpy allows odd addresses; the swap turns the stored bytes 12 34, which a little-endian
    // host loads as 0x3412, into 0x1234.
    memcpy(&v, ram + (a & 0xFFFFFF), 2);
    return __builtin_bswap16(v);
}
unsigned int m68k_read_memory_32(unsigned int a)
{
    uint32_t v;
    memcpy(&v, ram + (a & 0xFFFFFF), 4);
    return __builtin_bswap32(v);
}
void m68k_write_memory_8(unsigned int a, unsigned int v) { ram[a & 0xFFFFFF] = (uint8_t)v; }
void m68k_write_memory_16(unsigned int a, unsigned int v)
{
    uint16_t w = __builtin_bswap16((uint16_t)v);
    memcpy(ram + (a & 0xFFFFFF), &w, 2);
}
void m68k_write_memory_32(unsigned int a, unsigned int v)
{
    uint32_t w = __builtin_bswap32(v);
    memcpy(ram + (a & 0xFFFFFF), &w, 4);
}
}

static uint32_t peek32(uint32_t a) { return m68k_read_memory_32(a); }

struct milestone {
    uint32_t frames;
    uint32_t checksum;
    uint64_t instructions;
};

// Must stay sorted by frame, since only the next entry is compared and the last one ends the run.
// Instruction counts are running totals: frame 2 adds 158027 - 146104 = 11923.
static const milestone MILESTONES[] = {
    {1, 0x7D0076E3, 146104},     {2, 0x4B1507B5, 158027},       {3, 0xF001AC96, 169941},
    {10, 0x9D272447, 249698},    {100, 0xB0296931, 1077919},    {1000, 0x5197DC79, 9491060},
    {10000, 0x8CD1C5CF, 93865373},
};

static double now_seconds(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : BENCH_M68K_DIR;
    std::string path = dir + "/bench.bin";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "bench_m68k: cannot open %s\n", path.c_str());
        return 1;
    }
    size_t size = fread(ram, 1, 1 << 20, f);
    fclose(f);
    // A 68000 reset takes the stack pointer and start address from the first eight bytes, so the
    // image must be loaded before the reset too.
    if (size < 8) {
        fprintf(stderr, "bench_m68k: %s is too short\n", path.c_str());
        return 1;
    }

    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();

    const int n_milestones = sizeof MILESTONES / sizeof MILESTONES[0];
    const uint32_t last_frame = MILESTONES[n_milestones - 1].frames;
    uint64_t cycles = (uint64_t)m68k_execute(1), instructions = 0;   // the reset charge
    uint32_t frames = 0;
    int next = 0, bad = 0;
    double t0 = now_seconds();
    while (frames < last_frame) {
        cycles += (uint64_t)m68k_execute(1);
        instructions++;
        // Polling after every instruction ties the count to the very instruction that changed the
        // frame number.
        uint32_t fc = peek32(0xFF0000);
        if (fc == frames) continue;
        frames = fc;
        if (peek32(0xFF0008) != 0) {
            fprintf(stderr, "bench_m68k: the program took an exception (status %08X)\n", peek32(0xFF0008));
            return 1;
        }
        if (next < n_milestones && frames == MILESTONES[next].frames) {
            const milestone& m = MILESTONES[next++];
            uint32_t sum = peek32(0xFF0004);
            bool ok = sum == m.checksum && instructions == m.instructions;
            // A mismatch doesn't stop the run; it shows in the summary and the exit code.
            if (!ok) bad++;
            printf("frame %u: checksum %08X (%s), %llu instructions (%s)\n", frames, sum,
                   sum == m.checksum ? "ok" : "WRONG", (unsigned long long)instructions,
                   instructions == m.instructions ? "ok" : "WRONG");
        }
    }
    double secs = now_seconds() - t0;
    printf("emulated: %llu cycles, %llu instructions in %.3f s\n", (unsigned long long)cycles,
           (unsigned long long)instructions, secs);
    printf("%.1f M instructions/s\n", instructions / secs / 1e6);
    printf("checksums: %s\n", bad ? "WRONG" : "all right");
    printf("m68k: %.0f Mcycles/s\n", cycles / secs / 1e6);
    return bad ? 1 : 0;
}
