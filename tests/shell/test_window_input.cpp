// The window program under Xvfb, driven as a player drives it: real X key
// presses from xdotool, SDL's virtual joysticks attached in this process,
// and captures of the window (into window-captures/ of the build folder,
// for a person to look at). window_run runs on the main thread; a driver
// thread acts and looks, then ends the program. One window_run per process:
// each test is its own CTest entry.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/debug_overlay.h"
#include "host/launch_options.h"
#include "machine/vx.h"
#include "platform/sdl.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/notice.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "tests/support/program_run.h"
#include "tests/support/window_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string COPY = KP_COPY_DIR;

std::string captures_dir()
{
    const char* b = getenv("KP_BUILD_DIR");
    std::string d = std::string(b ? b : ".") + "/window-captures";
    fs::create_directories(d);
    return d;
}

std::string fresh_pref(const std::string& name)
{
    // Named for this process: other runs may use the same names beside it.
    std::string d = std::string(testing::TempDir()) + "kp_window_" + std::to_string(getpid()) + "_" + name + "/";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What a shell command prints; one that has not ended within the seconds is
// ended and fails the test, named.
std::string run(const std::string& command, double seconds = 60)
{
    std::string out = shell_output(command, seconds);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// The X window of the program (the game window or the finder).
std::string x_window()
{
    return run("xdotool search --sync --onlyvisible --name '^Korvan 4$' 2>/dev/null | tail -1");
}

// Real key events through the X server, to the focused window.
void xkey(const std::string& xwin, const std::string& what)
{
    run("xdotool windowfocus --sync " + xwin + " 2>/dev/null", 20);
    run("xdotool " + what);
}

// A capture of the window as the X server shows it.
struct capture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;   // 0xRRGGBB
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
};

uint32_t be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The window's place on the screen, as the X server has it now.
void geometry(const std::string& xwin, int* x, int* y, int* w, int* h)
{
    std::string g = run("xdotool getwindowgeometry --shell " + xwin);
    *x = *y = *w = *h = 0;
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
        size_t at = g.find(std::string("\n") + key);
        if (at == std::string::npos && g.compare(0, strlen(key), key) == 0) at = 0;
        else if (at != std::string::npos) at++;
        if (at == std::string::npos) continue;
        int v = atoi(g.c_str() + at + strlen(key));
        if (key[0] == 'X') *x = v;
        else if (key[0] == 'Y') *y = v;
        else if (key[0] == 'W') *w = v;
        else *h = v;
    }
}

// xwd's file of the whole screen (a big-endian header, the colour map, then
// ZPixmap rows), cut to the window.
capture grab(const std::string& xwin, const std::string& name, bool whole_screen = false)
{
    capture c;
    // Named for this process: other runs may be grabbing beside it.
    std::string xwd = std::string(testing::TempDir()) + "kp_grab_" + std::to_string(getpid()) + ".xwd";
    int gx, gy, gw, gh;
    geometry(xwin, &gx, &gy, &gw, &gh);
    run("xwd -silent -root -out " + xwd);
    FILE* f = fopen(xwd.c_str(), "rb");
    if (!f) return c;
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    fclose(f);
    if (d.size() < 100) {
        ADD_FAILURE() << "no capture of the screen";
        return c;
    }
    uint32_t header = be32(&d[0]), w = be32(&d[16]), h = be32(&d[20]), order = be32(&d[28]);
    uint32_t bpp = be32(&d[44]), line = be32(&d[48]), ncolors = be32(&d[76]);
    size_t at = header + (size_t)ncolors * 12;
    if (whole_screen) {
        gx = gy = 0;
        gw = (int)w;
        gh = (int)h;
    }
    uint32_t step = bpp / 8;   // 3 for the packed 24-bit pixels of Xvfb's root
    if ((bpp != 24 && bpp != 32) || step < 3 || d.size() < at + (size_t)line * h) {
        ADD_FAILURE() << "xwd: " << bpp << " bits a pixel, " << d.size() << " bytes";
        return c;
    }
    if (gw <= 0 || gh <= 0 || gx < 0 || gy < 0 || gx + gw > (int)w || gy + gh > (int)h) {
        ADD_FAILURE() << "window " << xwin << " at " << gx << "," << gy << " " << gw << "x" << gh << " on a screen of "
                      << w << "x" << h;
        return c;
    }
    c.w = gw;
    c.h = gh;
    c.px.resize((size_t)gw * gh);
    for (int y = 0; y < gh; y++)
        for (int x = 0; x < gw; x++) {
            const uint8_t* p = &d[at + (size_t)(y + gy) * line + step * (size_t)(x + gx)];
            uint32_t v = order == 0 || step == 3 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16
                                                 : (uint32_t)p[3] | p[2] << 8 | p[1] << 16;
            c.px[(size_t)y * gw + x] = v & 0xFFFFFF;
        }
    SDL_Surface* s = SDL_CreateSurfaceFrom(c.w, c.h, SDL_PIXELFORMAT_XRGB8888, c.px.data(), c.w * 4);
    if (s) {
        platform_save_png(s, (captures_dir() + "/" + name + ".png").c_str());
        SDL_DestroySurface(s);
    }
    return c;
}

// The backdrop, below the text rows: the cartridge colours it red for A and green for right.
uint32_t backdrop(const capture& c)
{
    return c.w ? c.at(c.w / 2, c.h * 9 / 10) : 0;
}
int red(uint32_t rgb) { return (int)(rgb >> 16 & 0xFF); }
int green(uint32_t rgb) { return (int)(rgb >> 8 & 0xFF); }

// The text rows at the top of the picture (frame counter and input bytes).
bool rows_differ(const capture& a, const capture& b, int y0, int y1)
{
    if (a.w != b.w || a.h != b.h) return true;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < a.w; x++)
            if (a.at(x, y) != b.at(x, y)) return true;
    return false;
}

// Settings for a window test: no pause on focus, exact board pacing, the
// game straight away.
void write_settings(const std::string& pref, const std::function<void(config*)>& tweak)
{
    config c;
    config_defaults(&c);
    c.focus_pause = 0;
    c.vsync = 0;
    c.start_screen = 0;
    tweak(&c);
    ASSERT_EQ(config_save(&c, (pref + "korvan4.ini").c_str()), 0);
}


// A few passes presented since now: the window shows its new size.
void drawn_anew(void)
{
    uint64_t p = loop.passes;
    wait_for([&] { return loop.passes >= p + 3; }, 10);
}

bool running_game()
{
    return window && vx.frame > boot_until + 10;
}

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_set("SDL_RENDER_DRIVER", "software");
        env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        env_unset("QM_HZ");
        env_unset("QM_DEBUG_VIEWS");
    }
};

TEST_F(Window, KeysScreenshotAndFullScreen)
{
    std::string pref = fresh_pref("keys");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config*) {});
    int code = window_with(COPY.c_str(), [&] {
        ASSERT_TRUE(wait_for(running_game, 20));
        std::string xw = x_window();
        ASSERT_FALSE(xw.empty());
        capture idle = grab(xw, "keys-idle");
        EXPECT_LT(red(backdrop(idle)), 0x40) << std::hex << backdrop(idle);

        // Player 1's A (Z) held: the backdrop turns red; right (the arrow) adds green.
        xkey(xw, "keydown z");
        EXPECT_TRUE(wait_for([] { return (vx.p1_joy & 0x10) != 0; }, 5));
        sleep_ms(300);
        capture a = grab(xw, "keys-a-held");
        xkey(xw, "keydown Right");
        EXPECT_TRUE(wait_for([] { return (vx.p1_joy & 0x08) != 0; }, 5));
        sleep_ms(300);
        capture ar = grab(xw, "keys-a-right-held");
        xkey(xw, "keyup z keyup Right");
        EXPECT_GT(red(backdrop(a)), 0x80) << std::hex << backdrop(a);
        EXPECT_LT(green(backdrop(a)), 0x40);
        EXPECT_GT(green(backdrop(ar)), 0x80) << std::hex << backdrop(ar);
        EXPECT_TRUE(rows_differ(idle, a, 0, a.h / 4)) << "the input bytes show in the text rows";

        // A press and release between frames still reaches one frame: the
        // program keeps the last joystick byte it read.
        sleep_ms(200);
        EXPECT_EQ(vx.p1_joy, 0);

        // The screenshot shortcut writes its file.
        xkey(xw, "key F12");
        ASSERT_TRUE(wait_for([&] { return fs::exists(pref + "screenshots") && !fs::is_empty(pref + "screenshots"); }, 5));
        EXPECT_TRUE(wait_for([] { return strcmp(notice, "Screenshot saved") == 0; }, 5)) << notice;
        for (const auto& e : fs::directory_iterator(pref + "screenshots"))
            EXPECT_EQ(e.path().extension(), ".png") << e.path();

        // Full screen and back; each change reads the refresh rate again.
        env_set("QM_HZ", "75");
        xkey(xw, "key F11");
        EXPECT_TRUE(wait_for([] { return cfg.fullscreen == 1 && loop.hz == 75.0; }, 5)) << loop.hz;
        drawn_anew();
        grab(xw, "keys-fullscreen", true);
        env_set("QM_HZ", "50");
        xkey(xw, "key F11");
        EXPECT_TRUE(wait_for([] { return cfg.fullscreen == 0 && loop.hz == 50.0; }, 5)) << loop.hz;
        drawn_anew();
        grab(xw, "keys-windowed-again", true);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Window, DebugOverlayViewsAndSingleSteps)
{
    std::string pref = fresh_pref("debug");
    env_set("QM_PREF", pref.c_str());
    env_set("QM_DEBUG_VIEWS", "boxes");
    write_settings(pref, [](config* c) { c->debug = 1; });
    int code = window_with(COPY.c_str(), [&] {
        ASSERT_TRUE(wait_for(running_game, 20));
        std::string xw = x_window();
        ASSERT_FALSE(xw.empty());
        EXPECT_EQ(debug_enabled(), 1);
        EXPECT_EQ(d.boxes, 1);
        sleep_ms(1200);   // one frame-rate figure
        capture boxes = grab(xw, "debug-panel-boxes");
        xkey(xw, "key ctrl+3 key ctrl+4");
        sleep_ms(300);
        capture palette = grab(xw, "debug-palette");
        xkey(xw, "key ctrl+4 key ctrl+5");
        sleep_ms(300);
        capture ram = grab(xw, "debug-ram");
        EXPECT_EQ(d.memory, 1);
        EXPECT_EQ(d.palette, 0);
        EXPECT_TRUE(rows_differ(boxes, palette, 0, boxes.h)) << "the palette view shows";
        EXPECT_TRUE(rows_differ(palette, ram, 0, ram.h)) << "the RAM view shows";
        xkey(xw, "key Next");
        EXPECT_TRUE(wait_for([] { return d.ram_page == 0x100; }, 5)) << d.ram_page;

        // Paused, F6 runs exactly one game frame each time.
        xkey(xw, "key p");
        ASSERT_TRUE(wait_for([] { return loop.paused == 1; }, 5));
        sleep_ms(200);
        uint64_t f0 = vx.frame;
        sleep_ms(200);
        EXPECT_EQ(vx.frame, f0) << "paused";
        xkey(xw, "key F6");
        EXPECT_TRUE(wait_for([&] { return vx.frame == f0 + 1; }, 5));
        sleep_ms(300);
        EXPECT_EQ(vx.frame, f0 + 1);
        xkey(xw, "key F6");
        EXPECT_TRUE(wait_for([&] { return vx.frame == f0 + 2; }, 5));
        sleep_ms(300);
        EXPECT_EQ(vx.frame, f0 + 2);
        grab(xw, "debug-stepped");

        xkey(xw, "key F3");
        EXPECT_TRUE(wait_for([] { return debug_enabled() == 0 && cfg.debug == 0; }, 5));
        sleep_ms(300);
        grab(xw, "debug-off");
    });
    EXPECT_EQ(code, 0);
}

std::string guid_of(SDL_JoystickID id)
{
    char g[40];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), g, sizeof g);
    return g;
}

TEST_F(Window, GamepadsArriveTakeTheirProfilesAndLeave)
{
    std::string pref = fresh_pref("pads");
    env_set("QM_PREF", pref.c_str());
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    // Pad B's GUID, for the profile it brings: attached once to learn it.
    SDL_JoystickID probe = platform_test_attach_virtual_gamepad("Korvan Pad B", 0x1209, 0x0B0B);
    ASSERT_NE(probe, 0u);
    std::string guid_b = guid_of(probe);
    platform_test_detach_virtual_gamepad(probe);
    // Pad A is there before the program starts, and the finder opens first.
    SDL_JoystickID pad_a = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad_a, 0u);
    write_settings(pref, [&](config* c) {
        snprintf(c->profiles[2].device, sizeof c->profiles[2].device, "%s", guid_b.c_str());
        c->profiles[2].bind[ACT_A] = SDL_GAMEPAD_BUTTON_NORTH;
        c->profiles[2].bind[ACT_D] = PAD_NONE;
    });
    std::string copy = COPY;
    int code = window_with(nullptr, [&] {
        // The finder: nothing was found; the copy is dropped on it.
        std::string finder = x_window();
        ASSERT_FALSE(finder.empty());
        sleep_ms(300);
        grab(finder, "pads-finder");
        ASSERT_TRUE(platform_test_push_drop_file(0, copy.c_str()));
        ASSERT_TRUE(wait_for(running_game, 20));
        std::string xw = x_window();

        // The pad that was there before is player 1's once the game runs.
        ASSERT_TRUE(wait_for([&] { return pads[0] && SDL_GetGamepadID(pads[0]) == pad_a; }, 5));
        EXPECT_TRUE(wait_for([] { return strcmp(notice, "Gamepad 1: Korvan Pad A") == 0; }, 5)) << notice;
        platform_test_set_virtual_button(pad_a, SDL_GAMEPAD_BUTTON_WEST, true);   // A by default
        EXPECT_TRUE(wait_for([] { return (vx.p1_joy & 0x10) != 0; }, 5));
        sleep_ms(300);
        capture a = grab(xw, "pads-player1-a");
        platform_test_set_virtual_button(pad_a, SDL_GAMEPAD_BUTTON_WEST, false);
        EXPECT_GT(red(backdrop(a)), 0x80) << std::hex << backdrop(a);

        // Pad B arrives during the game: slot 2, announced, with its profile.
        capture before = grab(xw, "pads-before-b");
        SDL_JoystickID pad_b = platform_test_attach_virtual_gamepad("Korvan Pad B", 0x1209, 0x0B0B);
        ASSERT_NE(pad_b, 0u);
        ASSERT_TRUE(wait_for([&] { return pads[1] && SDL_GetGamepadID(pads[1]) == pad_b; }, 5));
        EXPECT_TRUE(wait_for([] { return strcmp(notice, "Gamepad 2: Korvan Pad B") == 0; }, 5)) << notice;
        EXPECT_EQ(cfg.profile_of[1], 2);
        EXPECT_EQ(cfg.pad[1][ACT_A], SDL_GAMEPAD_BUTTON_NORTH);
        sleep_ms(200);
        capture announced = grab(xw, "pads-b-announced");

        // It drives player 2 by its profile's binding.
        platform_test_set_virtual_button(pad_b, SDL_GAMEPAD_BUTTON_NORTH, true);
        EXPECT_TRUE(wait_for([] { return (vx.p2_joy & 0x10) != 0; }, 5));
        sleep_ms(300);
        capture p2 = grab(xw, "pads-player2-a");
        EXPECT_EQ(vx.p1_joy & 0x10, 0);
        platform_test_set_virtual_button(pad_b, SDL_GAMEPAD_BUTTON_NORTH, false);
        EXPECT_LT(red(backdrop(p2)), 0x40) << "player 1's A is not pressed";
        EXPECT_TRUE(rows_differ(announced, p2, 0, p2.h / 4)) << "player 2's byte shows in the text rows";

        // It leaves: announced, and player 1's pad stays.
        platform_test_detach_virtual_gamepad(pad_b);
        ASSERT_TRUE(wait_for([] { return pads[1] == nullptr; }, 5));
        EXPECT_TRUE(wait_for([] { return strcmp(notice, "Gamepad 2 disconnected") == 0; }, 5)) << notice;
        EXPECT_EQ(SDL_GetGamepadID(pads[0]), pad_a);
        sleep_ms(200);
        grab(xw, "pads-b-left");
        (void)before;
    });
    EXPECT_EQ(code, 0);
}

// The finder takes the gamepad too: its south button opens the folder
// dialog (here, with no desktop portal or zenity, the finder then says that
// none is available). A copy dropped next starts the game, where the same
// pad is player 1's.
TEST_F(Window, TheFindersSouthButtonOpensTheFolderDialog)
{
    std::string pref = fresh_pref("finder_pad");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config*) {});
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID pad = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad, 0u);
    std::string copy = COPY;
    int code = window_with(nullptr, [&] {
        std::string finder = x_window();
        ASSERT_FALSE(finder.empty());
        sleep_ms(300);
        capture before = grab(finder, "finder-pad-before");
        ASSERT_GT(before.w, 0);
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
        capture after;
        EXPECT_TRUE(wait_for([&] {
            after = grab(finder, "finder-pad-south");
            return rows_differ(before, after, 0, before.h);
        }, 10)) << "the south button changed nothing in the finder";
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
        // The message lines: red on the finder's dark ground, below the help.
        int red_after = 0, red_before = 0;
        for (int y = after.h * 146 / 224; y < after.h * 200 / 224 && after.w == before.w; y++)
            for (int x = 0; x < after.w; x++) {
                red_after += red(after.at(x, y)) > 0xC0 && green(after.at(x, y)) < 0xA0;
                red_before += red(before.at(x, y)) > 0xC0 && green(before.at(x, y)) < 0xA0;
            }
        EXPECT_GT(red_after, red_before) << "the finder says why no dialog came";

        ASSERT_TRUE(platform_test_push_drop_file(0, copy.c_str()));
        ASSERT_TRUE(wait_for(running_game, 20));
        ASSERT_TRUE(wait_for([&] { return pads[0] && SDL_GetGamepadID(pads[0]) == pad; }, 5))
            << "the pad is player 1's in the game";
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);   // B by default
        EXPECT_TRUE(wait_for([] { return (vx.p1_joy & 0x20) != 0; }, 5));
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
        grab(x_window(), "finder-pad-game");
    });
    platform_test_detach_virtual_gamepad(pad);
    EXPECT_EQ(code, 0);
}

}  // namespace
