// The menus in the real window under Xvfb: the start page with the game
// running behind it, the pause chord of a virtual gamepad, a press made in
// the menu reaching the first game frame after it, and a key rebound on the
// keyboard tab moving the stand-in game's input bit. Real X key presses
// (xdotool), SDL's virtual joysticks attached in this process, captures
// into window-captures/. window_run runs on the main thread, the driver on
// its own; a vblank hook logs what every emulated frame was given. One
// window_run per process: each test is its own CTest entry.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/launch_options.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "platform/sdl.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/loop_math.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "tests/support/window_capture.h"
#include "tests/support/window_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string COPY = KP_COPY_DIR;

// What each emulated frame was given, logged at its vblank acknowledge on
// the main thread.
struct frame_seen {
    uint64_t frame;
    uint8_t joy;       // player 1's joystick byte written for the frame
    uint8_t menu;      // a menu was open
};
enum { LOG_SIZE = 1 << 16 };
frame_seen seen[LOG_SIZE];
std::atomic<int> n_seen{0};

void log_frame(void)
{
    int i = n_seen.load(std::memory_order_relaxed);
    if (i >= LOG_SIZE) return;
    seen[i] = {vx.frame, vx.p1_joy, (uint8_t)menu_open()};
    n_seen.store(i + 1, std::memory_order_release);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string fresh_pref(const std::string& name)
{
    std::string d = std::string(testing::TempDir()) + "kp_menu_" + std::to_string(getpid()) + "_" + name + "/";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void write_settings(const std::string& pref, const std::function<void(config*)>& tweak)
{
    config c;
    config_defaults(&c);
    c.focus_pause = 0;
    c.vsync = 0;
    tweak(&c);
    ASSERT_EQ(config_save(&c, (pref + "korvan4.ini").c_str()), 0);
}

int window_with(const std::function<void()>& drive) { return ::window_with(COPY.c_str(), drive); }

bool booted() { return window && vx.frame > boot_until + 10; }

// A few passes presented since now: the window shows the present state.
void settle(void)
{
    uint64_t p = loop.passes;
    wait_for([&] { return loop.passes >= p + 3; }, 10);
}

picture grab(const std::string& id, const std::string& name)
{
    settle();
    std::string png = captures_dir() + name + ".png";
    EXPECT_TRUE(capture_window(id, png)) << png;
    return load_png(png);
}

// The row the item stands on as the page shows now, -1 for none.
int row_of(const menu_page* page, int item)
{
    int rows[MENU_ROWS], n = page_ops(page, rows);
    for (int i = 0; i < n; i++)
        if (rows[i] == item) return i;
    return -1;
}

// The backdrop below the cartridge's text rows: red while A is pressed.
int backdrop_red(const picture& p) { return p.w ? (int)(p.at(p.w / 2, p.h * 9 / 10) >> 16 & 0xFF) : 0; }

// The cartridge's text rows (frame counter and input bytes) at the top
// left, clear of the notice box at the top right.
bool rows_differ(const picture& a, const picture& b)
{
    if (a.w != b.w || a.h != b.h || a.w == 0) return true;
    for (int y = 0; y < a.h / 8; y++)
        for (int x = 0; x < a.w / 2; x++)
            if (a.at(x, y) != b.at(x, y)) return true;
    return false;
}

class WindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_set("SDL_RENDER_DRIVER", "software");
        env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        env_unset("QM_HZ");
        n_seen = 0;
        vx_on_vblank_ack = log_frame;
    }
    void TearDown() override { vx_on_vblank_ack = nullptr; }
};

TEST_F(WindowMenu, TheGameRunsBehindTheStartPageAndThePressWaitsForIt)
{
    std::string pref = fresh_pref("start");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config* c) { c->start_screen = 1; });
    int code = window_with([&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(menu_open(), 1);
        EXPECT_EQ(m.stack[0], &P_START);

        // Player 1's A held behind the start page: the frames run, the game sees nothing.
        x_keys(id, "keydown z");
        sleep_ms(400);
        int from = n_seen;
        uint32_t frames_before = vx.work_ram[0] << 24 | vx.work_ram[1] << 16 | vx.work_ram[2] << 8 | vx.work_ram[3];
        picture a = grab(id, "menu-start-a-held");
        sleep_ms(400);
        picture b = grab(id, "menu-start-later");
        x_keys(id, "keyup z");
        EXPECT_TRUE(rows_differ(a, b)) << "the frame counter in the picture moves";
        int to = n_seen;
        EXPECT_GT(to - from, 5) << "the game runs behind the start page";
        for (int i = from; i < to; i++) {
            EXPECT_EQ(seen[i].menu, 1);
            EXPECT_EQ(seen[i].joy, 0) << "frame " << seen[i].frame;
        }
        uint32_t frames_after = vx.work_ram[0] << 24 | vx.work_ram[1] << 16 | vx.work_ram[2] << 8 | vx.work_ram[3];
        EXPECT_GT(frames_after, frames_before) << "the stand-in's own frame counter";
        EXPECT_LT(backdrop_red(a), 0x40);
        EXPECT_LT(backdrop_red(b), 0x40);

        // A tap of A made while the page is open, then Play: the first
        // game frame after the page closes has A, the next does not.
        x_keys(id, "key z");
        sleep_ms(200);
        EXPECT_EQ(vx.p1_joy, 0);
        int before_play = n_seen;
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for([] { return menu_open() == 0; }, 5));
        ASSERT_TRUE(wait_for([&] { return n_seen > before_play + 30; }, 5));
        int first = -1;
        for (int i = before_play; i < n_seen && first < 0; i++)
            if (!seen[i].menu) first = i;
        ASSERT_GE(first, 0);
        EXPECT_EQ(seen[first].joy & 0x10, 0x10) << "the latched press reaches the first game frame";
        EXPECT_EQ(seen[first + 1].joy & 0x10, 0) << "and that frame alone";
        grab(id, "menu-start-closed");
    });
    EXPECT_EQ(code, 0);
}

TEST_F(WindowMenu, ThePauseChordOfAGamepadStopsTheGame)
{
    std::string pref = fresh_pref("chord");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config* c) { c->start_screen = 0; });
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID pad = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad, 0u);
    int code = window_with([&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(wait_for([&] { return pads[0] && SDL_GetGamepadID(pads[0]) == pad; }, 5));
        EXPECT_EQ(menu_open(), 0);
        picture running = grab(id, "menu-chord-running");

        // Back held, start pressed: the pause page opens and the game stops.
        // (a few passes between the two, so the first press is handled alone)
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_BACK, true);
        settle();
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_START, true);
        ASSERT_TRUE(wait_for([] { return menu_open() == 1; }, 5));
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_START, false);
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_BACK, false);
        EXPECT_EQ(m.stack[0], &P_PAUSE);
        EXPECT_EQ(menu_game_runs(), 0);
        sleep_ms(200);
        uint64_t stopped = vx.frame;
        picture a = grab(id, "menu-chord-paused");
        sleep_ms(500);
        picture b = grab(id, "menu-chord-paused-later");
        EXPECT_EQ(vx.frame, stopped) << "the game stops behind the pause page";
        EXPECT_FALSE(rows_differ(a, b)) << "the frame counter in the picture stands still";

        // The chord inside the menu goes back: the pause page closes, the game goes on.
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_START, true);
        settle();
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_BACK, true);
        ASSERT_TRUE(wait_for([] { return menu_open() == 0; }, 5));
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_BACK, false);
        platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_START, false);
        EXPECT_TRUE(wait_for([&] { return vx.frame > stopped + 30; }, 5));
        (void)running;
    });
    platform_test_detach_virtual_gamepad(pad);
    EXPECT_EQ(code, 0);
}

// The menu's presses are the menu's: Down on the keyboard (player 1's down),
// the gamepad's south to open Settings and its east to come back (player
// 1's B and C) move through the pause menu, and the first game frame after
// it closes has none of them.
TEST_F(WindowMenu, TheMenusPressesDoNotReachTheGame)
{
    std::string pref = fresh_pref("menu_presses");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config* c) { c->start_screen = 0; });
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID pad = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad, 0u);
    int code = window_with([&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(wait_for([&] { return pads[0] && SDL_GetGamepadID(pads[0]) == pad; }, 5));
        auto at = [](const menu_page* page, int item) {
            int row = row_of(page, item);
            return [=] { return row >= 0 && m.depth >= 0 && m.stack[m.depth] == page && m.cursor[m.depth] == row; };
        };
        auto tap = [&](int button) {
            platform_test_set_virtual_button(pad, button, true);
            settle();
            platform_test_set_virtual_button(pad, button, false);
            settle();
        };
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, ITEM_CONTINUE), 5));
        x_keys(id, "key Down key Down");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, ITEM_SETTINGS), 5));
        tap(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(wait_for([] { return m.depth == 1 && m.stack[1] == &P_VIDEO; }, 5)) << "south opens Settings";
        grab(id, "menu-presses-settings");
        tap(SDL_GAMEPAD_BUTTON_EAST);
        ASSERT_TRUE(wait_for(at(&P_PAUSE, ITEM_SETTINGS), 5)) << "east comes back";
        grab(id, "menu-presses-pause");
        int before = n_seen;
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for([] { return menu_open() == 0; }, 5));
        ASSERT_TRUE(wait_for([&] { return n_seen > before + 10; }, 5));
        int first = -1;
        for (int i = before; i < n_seen && first < 0; i++)
            if (!seen[i].menu) first = i;
        ASSERT_GE(first, 0);
        EXPECT_EQ(seen[first].joy, 0) << "the first game frame after the menu, " << seen[first].frame;
        grab(id, "menu-presses-game");
    });
    platform_test_detach_virtual_gamepad(pad);
    EXPECT_EQ(code, 0);
}

TEST_F(WindowMenu, AKeyReboundOnTheKeyboardTabMovesTheInputBit)
{
    std::string pref = fresh_pref("rebind");
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config* c) { c->start_screen = 0; });
    int code = window_with([&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        // The cursor on the item's row of the page.
        auto at = [](const menu_page* page, int item) {
            int row = row_of(page, item);
            return [=] { return row >= 0 && m.depth >= 0 && m.stack[m.depth] == page && m.cursor[m.depth] == row; };
        };
        const int action_a = (int)ITEM_ACTION_FIRST + ACT_A;

        // Escape (the Menu shortcut), Settings, three tabs on to KEYBOARD.
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, ITEM_CONTINUE), 5));
        x_keys(id, "key Down key Down");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, ITEM_SETTINGS), 5));
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for(at(&P_VIDEO, ITEM_FULLSCREEN), 5));
        x_keys(id, "key e key e key e");
        ASSERT_TRUE(wait_for(at(&P_KEYBOARD, ITEM_BIND_PLAYER), 5));
        // Player, Restore defaults, (the header skipped) Up, Down, Left, Right, A.
        x_keys(id, "key Down key Down key Down key Down key Down key Down");
        ASSERT_TRUE(wait_for(at(&P_KEYBOARD, action_a), 5)) << "the row of A; the cursor is on " << m.cursor[m.depth];
        grab(id, "menu-rebind-row");
        x_keys(id, "key Return");
        ASSERT_TRUE(wait_for([] { return menu_capturing() == 1; }, 5));
        EXPECT_EQ(m.capture, action_a);
        grab(id, "menu-rebind-waiting");
        x_keys(id, "key n");
        ASSERT_TRUE(wait_for([] { return menu_capturing() == 0; }, 5));
        EXPECT_EQ(cfg.keys[0][ACT_A], SDL_SCANCODE_N);
        grab(id, "menu-rebind-bound");
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for([] { return m.depth == 0; }, 5));
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for([] { return menu_open() == 0; }, 5));
        sleep_ms(300);

        // N now fires; Z no longer does.
        x_keys(id, "keydown z");
        sleep_ms(400);
        EXPECT_EQ(vx.p1_joy & 0x10, 0);
        picture z = grab(id, "menu-rebind-old-key");
        x_keys(id, "keyup z keydown n");
        EXPECT_TRUE(wait_for([] { return (vx.p1_joy & 0x10) != 0; }, 5));
        sleep_ms(300);
        picture n = grab(id, "menu-rebind-new-key");
        x_keys(id, "keyup n");
        EXPECT_LT(backdrop_red(z), 0x40);
        EXPECT_GT(backdrop_red(n), 0x80);
    });
    EXPECT_EQ(code, 0);
    // Leaving the pages saved the binding.
    config c;
    config_defaults(&c);
    ASSERT_EQ(config_load(&c, (pref + "korvan4.ini").c_str()), 0);
    EXPECT_EQ(c.keys[0][ACT_A], SDL_SCANCODE_N);
}

// The window's size stepped on the video tab with the pointer resting at
// the middle of the screen: the window moves and shrinks or grows under it,
// and the cursor stays on the row the keys chose, for every step in both
// directions, also across the wrap. Only a real movement of the pointer
// moves it afterwards.
void step_the_window_size(const std::string& name)
{
    std::string pref = fresh_pref(name);
    env_set("QM_PREF", pref.c_str());
    write_settings(pref, [](config* c) {
        c->start_screen = 0;
        c->fullscreen = 0;
        c->scale = 2;
    });
    int code = window_with([&] {
        ASSERT_TRUE(wait_for(booted, 20));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        // The player's pointer comes to rest at the middle before any menu is
        // open. (Moves as a device makes them: xdotool's absolute move is a
        // warp, which the desktop does not count as the pointer's own.)
        shell_line("xdotool mousemove 960 540 sleep 0.1 mousemove_relative -- -260 -140; echo");
        sleep_ms(200);
        shell_line("xdotool mousemove_relative 260 140; echo");
        sleep_ms(300);
        ASSERT_EQ(shell_line("xdotool getmouselocation | grep -o 'x:[0-9]* y:[0-9]*'"), "x:960 y:540");
        auto at = [](const menu_page* page, int row) {
            return [=] { return m.depth >= 0 && m.stack[m.depth] == page && m.cursor[m.depth] == row; };
        };
        x_keys(id, "key Escape");
        ASSERT_TRUE(wait_for(at(&P_PAUSE, 0), 5));
        x_keys(id, "key Down key Down key Return");
        ASSERT_TRUE(wait_for(at(&P_VIDEO, 0), 5));
        x_keys(id, "key Down");
        ASSERT_TRUE(wait_for(at(&P_VIDEO, 1), 5)) << "the window size row";
        int crt = cfg.crt;

        struct step {
            const char* key;
            int to;
        } steps[] = {{"Left", 1}, {"Right", 2}, {"Right", 3}, {"Right", 4},
                     {"Right", 1}, {"Left", 4}, {"Left", 3}, {"Left", 2}};
        int from = 2;
        for (const step& s : steps) {
            x_keys(id, std::string("key ") + s.key);
            EXPECT_TRUE(wait_for([&] { return cfg.scale == s.to; }, 5)) << "x" << from << " to x" << s.to;
            int w, h;
            window_size(s.to, cfg.aspect, &w, &h);
            if (w < VX_WIDTH) w = VX_WIDTH;   // the window's least size
            std::string geometry = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_TRUE(wait_for([&] {
                return shell_line("xdotool getwindowgeometry " + id + " | grep -o '[0-9]*x[0-9]*$'") == geometry;
            }, 5)) << geometry;
            sleep_ms(400);
            settle();
            EXPECT_TRUE(at(&P_VIDEO, 1)()) << "x" << from << " to x" << s.to << ": the cursor is on row "
                                           << m.cursor[m.depth];
            // Back to the row, so that each step is tried on its own.
            for (int row = m.cursor[m.depth]; row > 1; row--) x_keys(id, "key Up");
            for (int row = m.cursor[m.depth]; row < 1; row++) x_keys(id, "key Down");
            ASSERT_TRUE(wait_for(at(&P_VIDEO, 1), 5));
            from = s.to;
        }
        grab(id, "menu-" + name + "-still-pointer");
        x_keys(id, "key Right");
        EXPECT_TRUE(wait_for([] { return cfg.scale == 3; }, 5)) << "Right still changes the size";
        EXPECT_EQ(cfg.crt, crt) << "the CRT look is left as it was";

        // The player's own movement: the cursor follows to the row under the pointer.
        sleep_ms(400);
        shell_line("xdotool mousemove_relative 2 2; echo");
        EXPECT_TRUE(wait_for([] { return m.cursor[m.depth] != 1; }, 5)) << "a real movement moves the cursor";
        grab(id, "menu-" + name + "-moved-pointer");
        x_keys(id, "key Escape key Escape");
        ASSERT_TRUE(wait_for([] { return menu_open() == 0; }, 5));
    });
    EXPECT_EQ(code, 0);
}

TEST_F(WindowMenu, WindowSizeStepsUnderAStillPointerLeaveTheCursor)
{
    step_the_window_size("sizes");
}

// The same with a window manager placing and framing the window.
TEST_F(WindowMenu, WindowSizeStepsUnderAWindowManagerLeaveTheCursor)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no X window manager";
#else
    pid_t wm = start_window_manager();
    if (!wm) {
        if (getenv("CI")) FAIL() << "no window manager (evilwm) in CI";
        GTEST_SKIP() << "evilwm could not start on this display";
    }
    step_the_window_size("sizes-wm");
    stop_window_manager(wm);
#endif
}

}  // namespace
