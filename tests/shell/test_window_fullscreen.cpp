// Full screen as a person sees it: the real window program (the fixture
// build) under Xvfb, alone and under a window manager (evilwm), taken into
// full screen by F11, by the Fullscreen row of the menu and by
// `fullscreen=1` in its settings file; F11 also under a window manager that
// answers late and under one that has not answered when the program ends.
// Each time the X window covers the screen, the screen shows the whole
// picture (its four edges where the screen's size puts them, its top-left
// text on the screen); a window that stays or comes back shows the whole
// picture at its windowed size; the settings file left behind says what the
// window became. The captures stay in window-captures/ for a person to look
// at.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/config.h"
#include "services/config_file.h"
#include "services/loop_math.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/window_capture.h"
#include "tests/support/test_env.h"

namespace {

#ifdef _WIN32
TEST(WindowFullScreen, EachWayInWithAndWithoutAWindowManager)
{
    GTEST_SKIP() << "X window managers held with SIGSTOP: Windows has neither";
}
#else
const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
int screen_w, screen_h;                            // the X server's, 1920x1080 under the test command
constexpr double SHOWN_SECONDS = 60;              // for a change to show on a busy machine

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int red(uint32_t c) { return c >> 16 & 0xFF; }
int green(uint32_t c) { return c >> 8 & 0xFF; }
int blue(uint32_t c) { return c & 0xFF; }
bool backdrop(uint32_t c) { return blue(c) > 0x30 && red(c) < 0x30 && green(c) < 0x30; }
bool text(uint32_t c) { return red(c) > 0xC0 && green(c) > 0xC0 && blue(c) > 0xC0; }

// What is wrong with a capture as the whole picture drawn for its size; ""
// when nothing. The 4:3 picture of the default settings stands between
// black bars where game_rect puts them; a frame left from before a change
// of size shows it elsewhere or in part.
std::string picture_fault(const picture& p)
{
    if (!p.w) return "no capture";
    SDL_FRect g = game_rect(p.w, p.h, ASPECT_4_3, FILTER_SHARP, 0);
    int x0 = (int)g.x, y0 = (int)g.y, x1 = (int)(g.x + g.w) - 1, y1 = (int)(g.y + g.h) - 1;
    int cx = (x0 + x1) / 2;
    struct probe {
        int x, y;
        bool inside;
        const char* what;
    } probes[] = {
        {x0 + 2, p.h / 2, true, "the left edge"},
        {x1 - 2, p.h / 2, true, "the right edge"},
        {x0 + 2, y1 - 2, true, "the bottom-left corner"},
        {x1 - 2, y1 - 2, true, "the bottom-right corner"},
        {cx, y0 + 2, true, "the top edge"},
        {cx, y1 - 2, true, "the bottom edge"},
        {x0 - 2, p.h / 2, false, "the bar left of the picture"},
        {x1 + 2, p.h / 2, false, "the bar right of the picture"},
    };
    for (const probe& q : probes) {
        if (q.x < 0 || q.x >= p.w) continue;
        uint32_t c = p.at(q.x, q.y);
        if (q.inside ? !backdrop(c) : c != 0) {
            char why[160];
            snprintf(why, sizeof why, "%s at %d,%d is %06X, not %s", q.what, q.x, q.y, c,
                     q.inside ? "the picture's backdrop" : "black");
            return why;
        }
    }
    // The cartridge's first text row, at the picture's top left.
    for (int y = y0; y < y0 + (int)g.h / 10; y++)
        for (int x = x0; x < x0 + (int)g.w / 4; x++)
            if (text(p.at(x, y))) return "";
    return "no text at the picture's top left";
}

struct geometry {
    int x = -1, y = -1, w = -1, h = -1;
};

geometry window_geometry(const std::string& id)
{
    geometry g;
    x_window_geometry(id, &g.x, &g.y, &g.w, &g.h);
    return g;
}

// Polls fault_now until it finds nothing wrong ("") or the time is up; its
// last answer.
std::string wait_until(const std::function<std::string()>& fault_now)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(SHOWN_SECONDS);
    std::string fault;
    do {
        fault = fault_now();
        if (fault.empty()) break;
        sleep_ms(200);
    } while (std::chrono::steady_clock::now() < end);
    return fault;
}

std::string placed_fault(const std::string& id, int x, int y, int w, int h)
{
    geometry g = window_geometry(id);
    if ((x < 0 || (g.x == x && g.y == y)) && g.w == w && g.h == h) return "";
    return "the X window is at " + std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.w) +
           "x" + std::to_string(g.h);
}

std::string covering_fault(const std::string& id) { return placed_fault(id, 0, 0, screen_w, screen_h); }

// The window covers the screen and the screen shows the whole picture (it is
// drawn anew at the new size a pass or more after the window changed).
std::string full_screen_fault(const std::string& id, const std::string& png)
{
    // Captured first, so that a failure leaves what the screen showed.
    bool captured = capture_screen(png);
    std::string fault = covering_fault(id);
    if (!fault.empty()) return fault;
    if (!captured) return "no capture of the screen";
    picture p = load_png(png);
    if (p.w != screen_w || p.h != screen_h) return "no capture of the screen";
    return picture_fault(p);
}

// The window at the windowed size of the default settings, the picture in it.
std::string windowed_fault(const std::string& id, const std::string& png)
{
    int w, h;
    window_size(3, ASPECT_4_3, &w, &h);
    bool captured = capture_window(id, png);
    std::string fault = placed_fault(id, -1, -1, w, h);
    if (!fault.empty()) return fault;
    if (!captured) return "no capture of the window";
    picture p = load_png(png);
    if (p.w != w || p.h != h) return "no capture of the window";
    return picture_fault(p);
}

enum way_in { BY_F11, BY_MENU_ROW, BY_SETTINGS };
// Without one, with one that answers, with one held past SDL's wait for
// it, with one held until the program has ended.
enum manager { NO_WM, WM, WM_LATE, WM_NEVER };

struct fullscreen_case {
    const char* what;
    way_in way;
    manager wm;
    bool leave;          // F11 then takes it back to a window
};

class WindowFullScreen : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
        std::string d = shell_line("xdpyinfo | awk '/dimensions:/ {print $2}'", 20);
        ASSERT_EQ(sscanf(d.c_str(), "%dx%d", &screen_w, &screen_h), 2) << "xdpyinfo: " << d;
    }
};

TEST_F(WindowFullScreen, EachWayInWithAndWithoutAWindowManager)
{
    const fullscreen_case cases[] = {
        {"f11", BY_F11, NO_WM, false},
        {"menu", BY_MENU_ROW, NO_WM, false},
        {"settings", BY_SETTINGS, NO_WM, true},
        {"f11-wm", BY_F11, WM, false},
        {"menu-wm", BY_MENU_ROW, WM, false},
        {"settings-wm", BY_SETTINGS, WM, true},
        {"f11-wm-late", BY_F11, WM_LATE, false},
        {"f11-wm-never", BY_F11, WM_NEVER, false},
    };
    std::string out = captures_dir() + "fullscreen-";
    for (const fullscreen_case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t wm = 0;
        if (c.wm != NO_WM && !(wm = start_window_manager())) {
            ADD_FAILURE() << "evilwm could not start on this display";
            continue;
        }
        std::string pref = fresh_dir(std::string("fullscreen_") + c.what) + "/";
        write_file(pref + "korvan4.ini", std::string("[video]\nvsync=0\nfullscreen=") +
                                             (c.way == BY_SETTINGS ? "1" : "0") +
                                             "\n[game]\nfocus_pause=0\nstart_screen=0\n");
        std::string base = scratch_path(std::string("fullscreen_") + c.what);
        // The program's own limit ends it should the test not.
        pid_t pid = program_start(BIN, {"--roms", COPY},
                                  {{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"},
                                   {"SDL_AUDIODRIVER", "dummy"}, {"QM_PREF", pref}, {"QM_QUIT_AFTER", "300"}},
                                  base + ".out", base + ".err");
        std::string id = game_window_id();
        EXPECT_FALSE(id.empty()) << "no window";
        bool held = false;   // the window manager stopped
        if (!id.empty() && c.way != BY_SETTINGS) {
            // The hidden boot takes a while on a busy machine.
            EXPECT_EQ(wait_until([&] { return windowed_fault(id, out + c.what + "-windowed.png"); }), "");
        }
        if (!id.empty() && c.way == BY_F11) {
            held = c.wm == WM_LATE || c.wm == WM_NEVER;
            if (held) kill(wm, SIGSTOP);
            x_keys(id, "key F11");
            if (held) sleep_ms(3000);   // longer than SDL waits
            if (c.wm == WM_LATE) {
                kill(wm, SIGCONT);
                held = false;
            }
        }
        if (!id.empty() && c.way == BY_MENU_ROW) {
            // The menu, Settings, the video tab's first row (Fullscreen), on.
            for (const char* key : {"Escape", "Down", "Down", "Return", "Return"}) {
                x_keys(id, std::string("key ") + key);
                sleep_ms(400);
            }
            // The menu lies over the picture: drawn for the whole screen, its
            // footer reaches the screen's bottom right corner.
            std::string png = out + c.what + "-row.png";
            EXPECT_EQ(wait_until([&] {
                picture p = capture_screen(png) ? load_png(png) : picture{};
                std::string fault = covering_fault(id);
                if (!fault.empty()) return fault;
                return p.w == screen_w && p.h == screen_h && p.at(p.w - 4, p.h - 4) != 0 ? std::string()
                                                                                        : "no menu over the screen";
            }), "");
            x_keys(id, "key Escape");
            sleep_ms(400);
            x_keys(id, "key Escape");
        }
        if (!id.empty() && !held) {
            std::string png = out + c.what + ".png";
            EXPECT_EQ(wait_until([&] { return full_screen_fault(id, png); }), "")
                << "not a whole full-screen picture; see " << png;
        }
        if (!id.empty() && (held || c.leave)) {
            if (c.leave) x_keys(id, "key F11");
            std::string png = out + c.what + (held ? "-unanswered.png" : "-left.png");
            EXPECT_EQ(wait_until([&] { return windowed_fault(id, png); }), "") << "not a whole picture in a window";
        }
        kill(pid, SIGTERM);
        EXPECT_EQ(program_wait(pid, 60), 0) << read_file(base + ".err");
        if (held) kill(wm, SIGCONT);
        stop_window_manager(wm);
        config saved;
        config_defaults(&saved);
        EXPECT_EQ(config_load(&saved, (pref + "korvan4.ini").c_str()), 0);
        EXPECT_EQ(saved.fullscreen, c.leave || held ? 0 : 1) << "the setting it left";
    }
}

// A size given from outside the moment the window maps (as a tiling window
// manager gives it) stays: the window program at scale 2, moved to 0,0 and
// sized to the screen by xdotool once it is visible, alone and under
// evilwm, ten times each. The window keeps the size while the program draws
// its picture at it and the frames go on.
TEST_F(WindowFullScreen, ASizeGivenWhenTheWindowMapsStays)
{
    std::string out = captures_dir() + "placed-";
    for (bool with_wm : {false, true})
        for (int run = 0; run < 10; run++) {
            std::string what = std::string(with_wm ? "wm-" : "") + std::to_string(run);
            SCOPED_TRACE(what);
            pid_t wm = 0;
            if (with_wm && !(wm = start_window_manager())) {
                ADD_FAILURE() << "evilwm could not start on this display";
                continue;
            }
            std::string pref = fresh_dir("placed_" + what) + "/";
            write_file(pref + "korvan4.ini",
                       "[video]\nvsync=0\nscale=2\nfullscreen=0\n[game]\nfocus_pause=0\nstart_screen=0\n");
            std::string base = scratch_path("placed_" + what);
            pid_t pid = program_start(BIN, {"--roms", COPY},
                                      {{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"},
                                       {"SDL_AUDIODRIVER", "dummy"}, {"QM_PREF", pref}, {"QM_QUIT_AFTER", "300"}},
                                      base + ".out", base + ".err");
            std::string size = std::to_string(screen_w) + " " + std::to_string(screen_h);
            shell_line("xdotool search --sync --onlyvisible --name '^Korvan 4$' windowmove %1 0 0 windowsize %1 " +
                           size + " > /dev/null; echo",
                       30);
            std::string id = game_window_id();
            EXPECT_FALSE(id.empty()) << "no window";
            // A window manager's frame moves the window in by its border.
            int x = with_wm ? -1 : 0, y = with_wm ? -1 : 0;
            std::string png = out + what + ".png";
            picture first;
            auto drawn_at_the_size = [&](picture* p) {
                bool captured = capture_window(id, png);
                std::string fault = placed_fault(id, x, y, screen_w, screen_h);
                if (!fault.empty()) return fault;
                if (!captured) return std::string("no capture of the window");
                *p = load_png(png);
                if (p->w != screen_w || p->h != screen_h) return std::string("no capture of the window");
                return picture_fault(*p);
            };
            if (!id.empty()) {
                EXPECT_EQ(wait_until([&] { return drawn_at_the_size(&first); }), "") << "see " << png;
                // Frames later (the cartridge's frame counter has moved), still so.
                picture later;
                EXPECT_EQ(wait_until([&] {
                    std::string fault = drawn_at_the_size(&later);
                    if (!fault.empty()) return fault;
                    return later.px != first.px ? std::string() : std::string("the picture stands still");
                }), "") << "see " << png;
            }
            kill(pid, SIGTERM);
            EXPECT_EQ(program_wait(pid, 60), 0) << read_file(base + ".err");
            stop_window_manager(wm);
        }
}
#endif

}  // namespace
