// bench_headless [FRAMES [ROUNDS]]: runs the program headless on the input
// cartridge's copy, with no outputs and with a screenshot of every frame and
// the WAV, in turns, ROUNDS times each (default 5), and reports each kind's
// best frame-loop speed from the runs' summary lines (the loading of the copy
// is not counted). The best of several keeps a shared machine's other work
// out of the figure.
//
// The copy's program keeps the CPU busy between its vblanks, as a game does.
//
// Then the sound catalogue over the stand-in driver's 256 commands, twice:
// its speed is the emulated sound time (the per-command WAVs' length) over
// the wall time the catalogue added to a run without it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

static double now_s(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One headless run of the program on the copy with more arguments, its
// standard output in *out when asked; false when it failed.
static bool run(const std::vector<std::string>& extra, std::string* out = nullptr)
{
    std::vector<std::string> args = {"--headless", "--roms", KP_COPY_DIR};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out_path = out ? scratch_path("run.out") : "";
    bool ok = program_wait(program_start(KP_FIXTURE_BIN, args, {}, out_path, ""), 3600) == 0;
    if (out) *out = read_file(out_path);
    return ok;
}

// Wall seconds of one program run, or -1 when it failed.
static double run_time(const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {"--frames", "10"};
    args.insert(args.end(), extra.begin(), extra.end());
    double t0 = now_s();
    return run(args) ? now_s() - t0 : -1;
}

// The catalogue's speed as a multiple of real time, best of `rounds`.
static double catalogue_speed(const std::string& dir, int rounds)
{
    double best = -1;
    for (int r = 0; r < rounds; r++) {
        double base = run_time({});
        double with = run_time({"--sound-catalog", dir + "/cat.tsv", "--output", dir});
        if (base < 0 || with < 0) return -1;
        double frames = 0;
        for (int c = 0; c < 256; c++) {
            char name[32];
            snprintf(name, sizeof name, "/snd_%02X.wav", c);
            std::error_code ec;
            uintmax_t size = fs::file_size(dir + name, ec);
            if (ec) return -1;
            frames += ((double)size - 44) / 4.0;
        }
        double speed = frames / 55555.0 / (with - base);
        if (speed > best) best = speed;
    }
    return best;
}

static double run_fps(const std::vector<std::string>& args)
{
    std::string out;
    if (!run(args, &out)) return -1;
    double fps = -1;
    for (size_t at = 0; at < out.size();) {
        size_t nl = out.find('\n', at);
        std::string line = out.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? out.size() : nl + 1;
        unsigned long long frames;
        double seconds, rate;
        if (sscanf(line.c_str(), "frames: %llu in %lf s (%lf frames/s)", &frames, &seconds, &rate) == 3)
            fps = seconds > 0 ? frames / seconds : rate;
    }
    return fps;
}

// A new folder for the outputs: in memory where there is a memory file
// system, so the figure is the program's cost and not the disk's.
static std::string output_folder(void)
{
#ifdef _WIN32
    return temp_folder("bench_headless_");
#else
    char dir[64];
    snprintf(dir, sizeof dir, "%s/bench_headless_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    return mkdtemp(dir) ? std::string(dir) : std::string();
#endif
}

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 3000;
    if (frames <= 0) frames = 3000;
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    if (rounds <= 0) rounds = 5;
    std::string dir = output_folder();
    if (dir.empty()) {
        perror("the outputs' folder");
        return 1;
    }
    std::string every;
    for (int i = 0; i < frames; i++) every += (i ? "," : "") + std::to_string(i);

    std::vector<std::string> outputs = {"--frames", std::to_string(frames), "--screenshots", every,
                                        "--output", dir, "--wav", dir + "/bench.wav"};
    double plain = 0, with = 0;
    for (int r = 0; r < rounds; r++) {
        double p = run_fps({"--frames", std::to_string(frames)});
        // Every round writes its screenshots anew, as a fresh run does.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
        if (ec) fprintf(stderr, "could not empty %s\n", dir.c_str());
        double w = run_fps(outputs);
        if (p <= 0 || w <= 0) {
            plain = with = -1;
            break;
        }
        if (p > plain) plain = p;
        if (w > with) with = w;
    }
    double catalogue = plain > 0 && with > 0 ? catalogue_speed(dir, 2) : -1;
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) fprintf(stderr, "could not remove %s\n", dir.c_str());
    if (plain <= 0 || with <= 0 || catalogue <= 0) {
        fprintf(stderr, "bench_headless: a run failed\n");
        return 1;
    }
    printf("frames per run: %d, best of %d runs each; outputs cost %.1f%% more time per frame\n",
           frames, rounds, 100.0 * (plain / with - 1.0));
    printf("headless: %.0f fps\n", plain);
    printf("headless with outputs: %.0f fps\n", with);
    printf("sound catalogue: %.1f x real time\n", catalogue);
    return 0;
}
