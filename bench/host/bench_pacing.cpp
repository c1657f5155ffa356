// The frame loop's timing, which the tests leave to the machine: how late
// the precise delay wakes (the wait without vsync), and how many frames a
// second the window program runs while the BIOS boot is hidden and after a
// loaded state has cancelled it. The window program runs on SDL's dummy
// video driver, so no display is needed; the best of several rounds keeps a
// shared machine's other work out of the figures.
#include "platform/sdl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_run.h"

static std::string read_all(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    fclose(f);
    return s;
}

static bool write_all(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

// Lateness of SDL_DelayPrecise(wait) in microseconds: the median and the
// worst of n waits.
static void delay_lateness(Uint64 wait, int n, double* median, double* worst)
{
    std::vector<double> late;
    for (int i = 0; i < n; i++) {
        Uint64 t0 = SDL_GetTicksNS();
        SDL_DelayPrecise(wait);
        late.push_back((double)(SDL_GetTicksNS() - t0 - wait) / 1000.0);
    }
    std::sort(late.begin(), late.end());
    *median = late[late.size() / 2];
    *worst = late.back();
}

// The emulated frames per second of one window run of the seconds given
// (from its --trace summary), or -1 when it failed.
static double window_fps(const std::string& dir, const std::string& quit_after, const std::string& state)
{
    std::string trace = dir + "/trace.txt";
    unlink(trace.c_str());
    std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
        {"QM_PREF", dir + "/"}, {"QM_QUIT_AFTER", quit_after}};
    if (!state.empty()) env.push_back({"QM_LOAD_STATE", state});
    pid_t pid = program_start(KP_FIXTURE_BIN, {"--scale", "1", "--roms", KP_COPY_DIR, "--trace", trace}, env, "", "",
                              "", false, {"DISPLAY"});
    if (program_wait(pid, 600) != 0) return -1;
    std::string t = read_all(trace);
    size_t at = t.find("loops/s, ");
    return at == std::string::npos ? -1 : atof(t.c_str() + at + strlen("loops/s, "));
}

int main(void)
{
    const int rounds = 5;
    for (Uint64 wait : {500000ull, 2000000ull, 7300000ull}) {
        double median = 1e9, worst = 1e9;
        for (int r = 0; r < rounds; r++) {
            double m, w;
            delay_lateness(wait, 21, &m, &w);
            median = std::min(median, m);
            worst = std::min(worst, w);
        }
        printf("precise delay %.1f ms: median late %.0f us, worst %.0f us\n", wait / 1e6, median, worst);
    }

    std::string d = temp_folder("bench_pacing_");
    if (d.empty()) {
        perror("the scratch folder");
        return 1;
    }
    std::string state = d + "/s.state";
    // Without vsync, the fast boot on (the default), no start page.
    bool ready = write_all(d + "/korvan4.ini", "[video]\nvsync=0\n[game]\nfocus_pause=0\nstart_screen=0\n") &&
                 program_wait(program_start(KP_FIXTURE_BIN, {"--headless", "--frames", "6", "--roms", KP_COPY_DIR},
                                            {{"QM_SAVE_STATE", "5," + state}}, "", ""),
                              600) == 0;
    double boot = -1, loaded = -1;
    for (int r = 0; ready && r < rounds; r++) {
        boot = std::max(boot, window_fps(d, "1.5", ""));
        loaded = std::max(loaded, window_fps(d, "1.5", state));
    }
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
    if (ec) fprintf(stderr, "could not remove %s\n", d.c_str());
    if (boot <= 0 || loaded <= 0) {
        fprintf(stderr, "bench_pacing: a window run failed\n");
        return 1;
    }
    printf("window, boot hidden: %.0f emulated frames/s over its first 1.5 s\n", boot);
    printf("window, state loaded: %.1f emulated frames/s over its first 1.5 s\n", loaded);
    return 0;
}
