// bench_gamedata: loads the full-size synthetic copies (PC release from a
// folder and from a zip, the MAME set from a zip and loose) and compares
// inflate with zlib on the same data; then the loader on two hostile trees
// (time and peak memory of a load in a process of its own).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamedata/loader.h"
#include "gamedata/zip.h"
#include "tests/support/gamedata_fixture.h"
#include "tests/support/program_run.h"

static double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Best of a few loads, in milliseconds; -1 when the copy does not load.
static double time_load(const std::string& path)
{
    double best = 1e9;
    for (int i = 0; i < 3; i++) {
        vx_rom_set roms;
        char err[VX_ERROR_SIZE];
        double t0 = now_ms();
        int r = vx_roms_load(&roms, path.c_str(), err, sizeof err);
        double t = now_ms() - t0;
        if (r != 0) {
            fprintf(stderr, "bench_gamedata: %s: %s\n", path.c_str(), err);
            return -1;
        }
        vx_roms_free(&roms);
        if (t < best) best = t;
    }
    return best;
}

// One load that is meant to fail.
static int load_fails(const std::string& path)
{
    vx_rom_set roms;
    char err[VX_ERROR_SIZE];
    return vx_roms_load(&roms, path.c_str(), err, sizeof err) == -1 ? 0 : 1;
}

#ifdef _WIN32
// This program, for hostile_load's child.
static std::string self;

// Windows has no fork: the child is this program again, which loads alone
// (its time includes its start).
static bool hostile_load(const std::string& path, double* ms, double* mb)
{
    double t0 = now_ms();
    long long peak = 0;
    if (program_wait(program_start(self, {"--hostile-load", path}, {}, "", ""), 600, nullptr, &peak) != 0)
        return false;
    *ms = now_ms() - t0;
    *mb = peak / 1048576.0;
    return true;
}
#else
// One load that is meant to fail, in a child process of its own so that its
// peak memory is its own: milliseconds and peak resident MB, or false.
static bool hostile_load(const std::string& path, double* ms, double* mb)
{
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(load_fails(path));
    double t0 = now_ms();
    int status = 0;
    rusage use = {};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *ms = now_ms() - t0;
    *mb = use.ru_maxrss / 1024.0;   // kilobytes on Linux
    return true;
}
#endif

// Text-like and binary-like data, as game archives hold.
static std::vector<uint8_t> sample(size_t size)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        switch (rng() % 3) {
        case 0:
            for (int i = 0, n = rng() % 400; i < n; i++) out.push_back((uint8_t)rng());
            break;
        case 1: {
            std::string s = "tile " + std::to_string(rng() % 1000) + " palette " + std::to_string(rng() % 16) + "\n";
            out.insert(out.end(), s.begin(), s.end());
            break;
        }
        default:
            out.insert(out.end(), rng() % 300, (uint8_t)(rng() % 4));
        }
    }
    out.resize(size);
    return out;
}

int main(int argc, char** argv)
{
#ifdef _WIN32
    if (argc == 3 && strcmp(argv[1], "--hostile-load") == 0) return load_fails(argv[2]);
    self = argv[0];
#endif
    std::string dir = gd_fixture("all");
    if (dir.empty()) return 1;
    std::string cases = dir + "/cases/";
    double folder = time_load(cases + "pc_ok");
    double zip = time_load(cases + "pc_zip/korvan4.zip");
    double mame = time_load(cases + "mame_zip/korvan4.zip");
    double mame_loose = time_load(cases + "mame_loose");
    std::string hostile = gd_fixture("hostile");
    double links_ms = 0, links_mb = 0, forged_ms = 0, forged_mb = 0;
    if (hostile.empty() || !hostile_load(hostile + "/links", &links_ms, &links_mb) ||
        !hostile_load(hostile + "/forged", &forged_ms, &forged_mb))
        return 1;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (folder < 0 || zip < 0 || mame < 0 || mame_loose < 0) return 1;

    std::vector<uint8_t> data = sample(64u << 20);
    uLongf packed_len = compressBound(data.size());
    std::vector<uint8_t> packed(packed_len);
    z_stream z = {};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = data.data();
    z.avail_in = data.size();
    z.next_out = packed.data();
    z.avail_out = packed.size();
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> out(data.size());
    double ours = 1e9, theirs = 1e9;
    for (int i = 0; i < 3; i++) {
        double t0 = now_ms();
        if (inflate_raw(packed.data(), packed.size(), out.data(), out.size()) != 0) return 1;
        double t1 = now_ms();
        z_stream u = {};
        inflateInit2(&u, -15);
        u.next_in = packed.data();
        u.avail_in = packed.size();
        u.next_out = out.data();
        u.avail_out = out.size();
        if (inflate(&u, Z_FINISH) != Z_STREAM_END) return 1;
        inflateEnd(&u);
        double t2 = now_ms();
        ours = std::min(ours, t1 - t0);
        theirs = std::min(theirs, t2 - t1);
    }
    double mb = data.size() / 1e6;
    printf("load mame folder: %.0f ms\n", mame_loose);
    printf("load folder: %.0f ms\n", folder);
    printf("load zip: %.0f ms\n", zip);
    printf("load mame: %.0f ms\n", mame);
    printf("inflate: %.0f MB/s, zlib %.0f MB/s\n", mb / (ours / 1e3), mb / (theirs / 1e3));
    printf("hostile 30 links to 65,535 entries: %.0f ms, peak %.0f MB\n", links_ms, links_mb);
    printf("hostile 65,535 entries on one header: %.0f ms, peak %.0f MB\n", forged_ms, forged_mb);
    return 0;
}
