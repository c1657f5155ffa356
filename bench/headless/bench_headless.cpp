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
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <string>
#include <vector>

static double now_s(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Wall seconds of one program run, or -1 when it failed.
static double run_time(const std::string& extra)
{
    std::string cmd = "'" KP_FIXTURE_BIN "' --headless --roms '" KP_COPY_DIR "' --frames 10" + extra + " >/dev/null";
    double t0 = now_s();
    int rc = system(cmd.c_str());
    return rc == 0 ? now_s() - t0 : -1;
}

// The catalogue's speed as a multiple of real time, best of `rounds`.
static double catalogue_speed(const char* dir, int rounds)
{
    double best = -1;
    for (int r = 0; r < rounds; r++) {
        double base = run_time("");
        double with = run_time(std::string(" --sound-catalog '") + dir + "/cat.tsv' --output '" + dir + "'");
        if (base < 0 || with < 0) return -1;
        double frames = 0;
        for (int c = 0; c < 256; c++) {
            char name[128];
            snprintf(name, sizeof name, "%s/snd_%02X.wav", dir, c);
            FILE* f = fopen(name, "rb");
            if (!f) return -1;
            fseek(f, 0, SEEK_END);
            frames += (ftell(f) - 44) / 4.0;
            fclose(f);
        }
        double speed = frames / 55555.0 / (with - base);
        if (speed > best) best = speed;
    }
    return best;
}

static double run_fps(const std::vector<std::string>& args)
{
    std::string cmd = "'" KP_FIXTURE_BIN "' --headless --roms '" KP_COPY_DIR "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double fps = -1;
    while (fgets(line, sizeof line, p)) {
        unsigned long long frames;
        double seconds, rate;
        if (sscanf(line, "frames: %llu in %lf s (%lf frames/s)", &frames, &seconds, &rate) == 3)
            fps = seconds > 0 ? frames / seconds : rate;
    }
    return pclose(p) == 0 ? fps : -1;
}

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 3000;
    if (frames <= 0) frames = 3000;
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    if (rounds <= 0) rounds = 5;
    // Outputs go to memory where there is a memory file system, so the figure
    // is the program's cost and not the disk's.
    char dir[64];
    snprintf(dir, sizeof dir, "%s/bench_headless_XXXXXX",
             access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        return 1;
    }
    std::string every;
    for (int i = 0; i < frames; i++) every += (i ? "," : "") + std::to_string(i);

    std::vector<std::string> outputs = {"--frames", std::to_string(frames), "--screenshots", every,
                                        "--output", dir, "--wav", std::string(dir) + "/bench.wav"};
    std::string clean_files = std::string("rm -f '") + dir + "'/*";
    double plain = 0, with = 0;
    for (int r = 0; r < rounds; r++) {
        double p = run_fps({"--frames", std::to_string(frames)});
        // Every round writes its screenshots anew, as a fresh run does.
        if (system(clean_files.c_str()) != 0) fprintf(stderr, "could not empty %s\n", dir);
        double w = run_fps(outputs);
        if (p <= 0 || w <= 0) {
            plain = with = -1;
            break;
        }
        if (p > plain) plain = p;
        if (w > with) with = w;
    }
    double catalogue = plain > 0 && with > 0 ? catalogue_speed(dir, 2) : -1;
    std::string clean = std::string("rm -rf '") + dir + "'";
    if (system(clean.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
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
