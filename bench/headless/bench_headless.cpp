// bench_headless [FRAMES [ROUNDS]]: runs the program headless on the input
// cartridge's copy, with no outputs and with a screenshot of every frame and
// the WAV, in turns, ROUNDS times each (default 5), and reports each kind's
// best frame-loop speed from the runs' summary lines (the loading of the copy
// is not counted). The best of several keeps a shared machine's other work
// out of the figure.
//
// The copy's program keeps the CPU busy between its vblanks, as a game does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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
    std::string clean = std::string("rm -rf '") + dir + "'";
    if (system(clean.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
    if (plain <= 0 || with <= 0) {
        fprintf(stderr, "bench_headless: a run failed\n");
        return 1;
    }
    printf("frames per run: %d, best of %d runs each; outputs cost %.1f%% more time per frame\n",
           frames, rounds, 100.0 * (plain / with - 1.0));
    printf("headless: %.0f fps\n", plain);
    printf("headless with outputs: %.0f fps\n", with);
    return 0;
}
