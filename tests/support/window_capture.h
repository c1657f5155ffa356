// Captures of the program's window on the X server the window tests run
// on, and the pixels of a PNG file.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;   // 0xRRGGBB
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

// The pixels of a PNG file; w and h 0 when it cannot be read.
picture load_png(const std::string& path);
// The first line a shell command prints ("" when it fails); one that has not
// ended within the seconds is ended and fails the test, named.
std::string shell_line(const std::string& command, double seconds = 60);
// The X id of the visible game window, waiting up to 10 s for it ("" if none).
std::string game_window_id(void);
// The window's contents saved as a PNG file; false when that failed.
bool capture_window(const std::string& id, const std::string& png);
// The whole screen as a person sees it, saved as a PNG file; false when
// that failed.
bool capture_screen(const std::string& png);
// The X window's place and size on the screen (xwininfo); -1 each when it
// cannot be read.
void x_window_geometry(const std::string& id, int* x, int* y, int* w, int* h);
// A small window manager of the test's own (evilwm) on its X server: its
// pid, 0 when none could start. stop_window_manager ends it.
pid_t start_window_manager(void);
void stop_window_manager(pid_t pid);
// The test's captures folder: window-captures/ in the build folder.
std::string captures_dir(void);
// Real key events through the X server to the window, after focusing it:
// `what` is xdotool's command line ("keydown x", "key F12").
void x_keys(const std::string& id, const std::string& what);
