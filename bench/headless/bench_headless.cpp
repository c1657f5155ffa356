// bench_headless [FRAMES]: runs the program headless on the input cartridge's
// copy, once with no outputs and once with a screenshot of every frame and
// the WAV, and reports the frame loop's own speed from the run's summary
// line (the loading of the copy is not counted).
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

    double plain = run_fps({"--frames", std::to_string(frames)});
    std::vector<std::string> outputs = {"--frames", std::to_string(frames), "--screenshots", every,
                                        "--output", dir};
#if HARNESS_HAS_AUDIO
    outputs.push_back("--wav");
    outputs.push_back(std::string(dir) + "/bench.wav");
#endif
    double with = run_fps(outputs);
    std::string clean = std::string("rm -rf '") + dir + "'";
    if (system(clean.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
    if (plain <= 0 || with <= 0) {
        fprintf(stderr, "bench_headless: a run failed\n");
        return 1;
    }
#if !HARNESS_HAS_AUDIO
    printf("(no sound side in this build: the outputs run writes screenshots only)\n");
#endif
    printf("frames per run: %d; outputs cost %.1f%% more time per frame\n", frames,
           100.0 * (plain / with - 1.0));
    printf("headless: %.0f fps\n", plain);
    printf("headless with outputs: %.0f fps\n", with);
    return 0;
}
