/*
 * Drives command-line X tools through the shell and turns what they print or write into ids,
 * numbers and PNG files. The commands here go through shell_line, which gives "" both for a
 * failure and for no output, so captures are judged by the file they leave instead. The window
 * manager is the one child started directly with fork, as its pid is needed to end it.
 */
#include "tests/support/window_capture.h"

#include <stdio.h>
#include <stdlib.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sdl.h"
#include "tests/support/program_run.h"

picture load_png(const std::string& path)
{
    picture p;
    SDL_Surface* s = platform_load_png(path.c_str());
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    // Rows are stepped by pitch, in bytes, because a surface may pad them; px itself is packed, w
    // entries to a row, as picture::at expects.
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++) p.px.push_back(((const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch))[x]);
    SDL_DestroySurface(s);
    return p;
}

std::string shell_line(const std::string& command, double seconds)
{
    int status = 0;
    std::string out = shell_output(command, seconds, &status);
    if (status != 0) return "";
    std::string s = out.substr(0, out.find('\n'));
    while (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

std::string game_window_id(void)
{
    std::string id;
    for (int i = 0; i < 200 && id.empty(); i++) {
        // 200 rounds of 50 ms make the 10 s, with the time of the searches on top.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        id = shell_line("xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null");
    }
    return id;
}

bool capture_window(const std::string& id, const std::string& png)
{
    // An old file of that name would pass for a new capture in the check below.
    std::filesystem::remove(png);
    shell_line("xwd -silent -id " + id + " | convert xwd:- png:'" + png + "'");
    return std::filesystem::exists(png);
}

bool capture_screen(const std::string& png)
{
    std::filesystem::remove(png);
    shell_line("xwd -silent -root | convert xwd:- png:'" + png + "'");
    return std::filesystem::exists(png);
}

void x_window_geometry(const std::string& id, int* x, int* y, int* w, int* h)
{
    std::string g = shell_line("xwininfo -id " + id + " | awk '/Absolute upper-left X/ {x=$4} "
                               "/Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} "
                               "END {print x, y, w, h}'");
    *x = *y = *w = *h = -1;
    // When xwininfo prints nothing, awk still prints blanks, sscanf reads no number and the -1s
    // stay.
    sscanf(g.c_str(), "%d %d %d %d", x, y, w, h);
}

#ifndef _WIN32
pid_t start_window_manager(void)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("evilwm", "evilwm", "-fn", "fixed", (char*)nullptr);
        // Reached only when execlp fails; _exit keeps the child from running the test program's
        // exit handlers.
        _exit(127);
    }
    if (pid < 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // 0 means the child still runs; one that has already ended is reaped here and counts as not
    // started.
    if (waitpid(pid, nullptr, WNOHANG) != 0) return 0;
    return pid;
}

void stop_window_manager(pid_t pid)
{
    // kill with pid 0 would signal the test's whole process group, so a failed start's 0 stops
    // here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (program_wait(pid, 10) == -1) fprintf(stderr, "evilwm did not end on SIGTERM (killed)\n");
}
#else
// Windows has no X window manager to start.
pid_t start_window_manager(void) { return 0; }
void stop_window_manager(pid_t) {}
#endif

std::string captures_dir(void)
{
    const char* b = getenv("KP_BUILD_DIR");
    std::string d = std::string(b ? b : ".") + "/window-captures/";
    std::filesystem::create_directories(d);
    return d;
}

void x_keys(const std::string& id, const std::string& what)
{
    // The keys are sent without a window id and land wherever the focus is, so --sync waits for
    // the focus first.
    shell_line("xdotool windowfocus --sync " + id + " 2>/dev/null; echo", 20);
    shell_line("xdotool " + what + "; echo");
}
