// The small front-end operations in the running window program, under the
// X server of the window tests: the players' gamepads cycled among SDL's
// virtual gamepads attached in this process, the largest window scale and
// the window's size on the Xvfb screen, the blood entry and developer mode
// at start-up. window_run runs on the main thread; the driver thread hands
// each operation to the loop (loop_test_hook) and waits for it, so the
// operations run where the menus would call them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "extras/cheats.h"
#include "frontend/frontend.h"
#include "host/launch_options.h"
#include "machine/hooks.h"
#include "machine/vx.h"
#include "platform/sdl.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "tests/support/files.h"
#include "tests/support/window_capture.h"
#include "tests/support/window_run.h"
#include "tests/support/test_env.h"

namespace {

const std::string COPY = KP_COPY_DIR;

// One operation at a time for the loop to run at the start of a pass.
std::mutex job_lock;
std::function<void()> job;
std::atomic<bool> job_done{false};

void run_job(void)
{
    std::lock_guard<std::mutex> l(job_lock);
    if (!job) return;
    job();
    job = nullptr;
    job_done = true;
}

// Runs f on the main thread between two passes and waits until it ran.
void on_main(const std::function<void()>& f)
{
    {
        std::lock_guard<std::mutex> l(job_lock);
        job_done = false;
        job = f;
    }
    ASSERT_TRUE(wait_for([] { return job_done.load(); }, 10)) << "the loop did not run the operation";
}

std::string notice_now()
{
    std::string s;
    on_main([&] { s = notice; });
    return s;
}

std::string guid_of(SDL_JoystickID id)
{
    char g[40];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), g, sizeof g);
    return g;
}

SDL_JoystickID id_of(int player)
{
    SDL_JoystickID id = 0;
    on_main([&] { id = pads[player] ? SDL_GetGamepadID(pads[player]) : 0; });
    return id;
}

int window_with(const std::function<void()>& drive)
{
    loop_test_hook = run_job;
    int code = ::window_with(COPY.c_str(), drive);
    loop_test_hook = nullptr;
    return code;
}

class WindowOps : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
        env_set("SDL_VIDEODRIVER", "x11");
        env_set("SDL_RENDER_DRIVER", "software");
        env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        for (const char* v : {"QM_HZ", "QM_QUIT_AFTER", "QM_LOAD_STATE", "QM_DEBUG_VIEWS"}) env_unset(v);
        pref = fresh_dir("ops_" + std::to_string(getpid())) + "/";
        env_set("QM_PREF", pref.c_str());
    }
    void write_settings(const std::function<void(config*)>& tweak)
    {
        config c;
        config_defaults(&c);
        c.focus_pause = 0;
        c.vsync = 0;
        c.start_screen = 0;
        c.fast_boot = 0;
        tweak(&c);
        ASSERT_EQ(config_save(&c, (pref + "korvan4.ini").c_str()), 0);
    }
    std::string pref;
};

TEST_F(WindowOps, CycleGamepadsWrapSwapAndTakeTheirProfiles)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    // The two pads' GUIDs, for the profiles they bring: attached once to learn them.
    SDL_JoystickID probe_a = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    SDL_JoystickID probe_b = platform_test_attach_virtual_gamepad("Korvan Pad B", 0x1209, 0x0B0B);
    ASSERT_NE(probe_a, 0u);
    ASSERT_NE(probe_b, 0u);
    std::string guid_a = guid_of(probe_a), guid_b = guid_of(probe_b);
    ASSERT_NE(guid_a, guid_b);
    platform_test_detach_virtual_gamepad(probe_a);
    platform_test_detach_virtual_gamepad(probe_b);
    write_settings([&](config* c) {
        snprintf(c->profiles[1].device, sizeof c->profiles[1].device, "%s", guid_a.c_str());
        c->profiles[1].bind[ACT_A] = SDL_GAMEPAD_BUTTON_EAST;
        snprintf(c->profiles[2].device, sizeof c->profiles[2].device, "%s", guid_b.c_str());
        c->profiles[2].bind[ACT_A] = SDL_GAMEPAD_BUTTON_NORTH;
    });
    int code = window_with([&] {
        ASSERT_TRUE(wait_for([] { return window && vx.frame > 10; }, 20));
        on_main([] { fe_cycle_gamepad(0, 1); });
        EXPECT_EQ(notice_now(), "No gamepad connected");

        SDL_JoystickID a = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
        ASSERT_TRUE(wait_for([&] { return id_of(0) == a; }, 5));
        SDL_JoystickID b = platform_test_attach_virtual_gamepad("Korvan Pad B", 0x1209, 0x0B0B);
        ASSERT_TRUE(wait_for([&] { return id_of(1) == b; }, 5));
        on_main([] {
            EXPECT_EQ(cfg.profile_of[0], 1);
            EXPECT_EQ(cfg.profile_of[1], 2);
        });

        // Player 1 steps on to B, which player 2 holds: they swap, each
        // with the device's GUID and the profile it brings.
        struct step {
            int player, dir;
            SDL_JoystickID p1, p2;
            const char* notice;
        } steps[] = {
            {0, +1, b, a, "Gamepad 1: Korvan Pad B"},
            {0, +1, a, b, "Gamepad 1: Korvan Pad A"},   // wraps past the end
            {0, -1, b, a, "Gamepad 1: Korvan Pad B"},   // and past the start
            {1, -1, a, b, "Gamepad 2: Korvan Pad B"},
        };
        for (const step& s : steps) {
            SCOPED_TRACE(s.notice);
            on_main([&] { fe_cycle_gamepad(s.player, s.dir); });
            EXPECT_EQ(id_of(0), s.p1);
            EXPECT_EQ(id_of(1), s.p2);
            EXPECT_EQ(notice_now(), s.notice);
            if (&s == steps) {   // the swap's notice, for a person to look at
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                capture_window(game_window_id(), captures_dir() + "/ops-gamepads-swapped.png");
            }
            on_main([&] {
                EXPECT_EQ(cfg.device[0], s.p1 == a ? guid_a : guid_b);
                EXPECT_EQ(cfg.device[1], s.p2 == a ? guid_a : guid_b);
                EXPECT_EQ(cfg.profile_of[0], s.p1 == a ? 1 : 2);
                EXPECT_EQ(cfg.profile_of[1], s.p2 == a ? 1 : 2);
                EXPECT_EQ(cfg.pad[0][ACT_A], s.p1 == a ? SDL_GAMEPAD_BUTTON_EAST : SDL_GAMEPAD_BUTTON_NORTH);
                EXPECT_EQ(fe_player_gamepad(0), pads[0]);
                EXPECT_EQ(fe_gamepad(1), pads[1]);
            });
        }

        // Player 1's pad leaves; a step for player 1 takes player 2's, and
        // player 2, left without one, keeps its device text.
        platform_test_detach_virtual_gamepad(a);
        ASSERT_TRUE(wait_for([&] { return id_of(0) == 0; }, 5));
        on_main([&] {
            EXPECT_EQ(fe_gamepad(0), pads[1]) << "the other player's pad labels the buttons";
            EXPECT_EQ(fe_player_gamepad(0), nullptr);
            fe_cycle_gamepad(0, 1);
            EXPECT_EQ(pads[1], nullptr);
            EXPECT_EQ(cfg.device[1], guid_b);
            EXPECT_STREQ(notice, "Gamepad 1: Korvan Pad B");
        });
        EXPECT_EQ(id_of(0), b);
        // The only pad, already player 1's: nothing changes, nothing is said.
        on_main([&] {
            strcpy(notice, "before");
            fe_cycle_gamepad(0, 1);
            fe_cycle_gamepad(0, -1);
            EXPECT_STREQ(notice, "before");
            EXPECT_EQ(SDL_GetGamepadID(pads[0]), b);
        });
        platform_test_detach_virtual_gamepad(b);
        ASSERT_TRUE(wait_for([&] { return id_of(0) == 0; }, 5));
    });
    EXPECT_EQ(code, 0);
}

// Where the X server has the window: "X Y W H" from xdotool.
void x_geometry(const std::string& id, int* x, int* y, int* w, int* h)
{
    std::string g = shell_line("xdotool getwindowgeometry --shell " + id + " | tr '\\n' ' '");
    *x = *y = *w = *h = -1;
    sscanf(g.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", x, y, w, h);
}

TEST_F(WindowOps, WindowSizesScaleBloodAndDeveloperMode)
{
    write_settings([](config* c) {
        c->blood = 0;
        c->devmode = 1;
        c->aspect = ASPECT_4_3;
        c->scale = 1;
        c->hotkey_keys[HK_FAST_FORWARD] = SDL_SCANCODE_TAB;
    });
    int code = window_with([&] {
        ASSERT_TRUE(wait_for([] { return window && vx.frame > 10; }, 20));
        // Start-up: the blood entry written though off, developer mode on.
        on_main([] {
            const forced_read& f = vx_forced_read[0];
            EXPECT_EQ(f.enabled, 0u);
            EXPECT_EQ(f.address, 0x10FD92u);
            EXPECT_EQ(f.mask, 0xFF00);
            EXPECT_EQ(f.value, 0x0100);
            EXPECT_EQ(cheats_devmode, 1);
            EXPECT_EQ(vx_forced_read[2].enabled, 1u);
        });

        // The largest scale against the screen's usable bounds.
        std::string screen = shell_line("xdotool getdisplaygeometry");
        int sw = 0, sh = 0;
        ASSERT_EQ(sscanf(screen.c_str(), "%d %d", &sw, &sh), 2) << screen;
        int biggest = 0;
        SDL_Rect r = {};
        on_main([&] {
            biggest = fe_max_window_scale();
            SDL_GetDisplayUsableBounds(SDL_GetDisplayForWindow(window), &r);
        });
        EXPECT_EQ(r.w, sw);
        EXPECT_EQ(r.h, sh);
        EXPECT_EQ(biggest, max_window_scale(sw, sh, ASPECT_4_3)) << sw << "x" << sh;
        EXPECT_GE(biggest, 2);

        // A size is centred on the display.
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        on_main([] { fe_window_size(2); });
        int x, y, w, h;
        ASSERT_TRUE(wait_for([&] {
            x_geometry(id, &x, &y, &w, &h);
            return w == 597 && h == 448;
        }, 5)) << w << "x" << h;
        EXPECT_TRUE(wait_for([&] {
            x_geometry(id, &x, &y, &w, &h);
            return x == (sw - 597) / 2 && y == (sh - 448) / 2;
        }, 5)) << x << "," << y;
        int sdl_w = 0, sdl_h = 0;
        on_main([&] { SDL_GetWindowSize(window, &sdl_w, &sdl_h); });
        EXPECT_EQ(sdl_w, 597);
        EXPECT_EQ(sdl_h, 448);
        int sdl_x = -1, sdl_y = -1;
        on_main([&] { SDL_GetWindowPosition(window, &sdl_x, &sdl_y); });
        EXPECT_EQ(sdl_x, (sw - 597) / 2);
        EXPECT_EQ(sdl_y, (sh - 448) / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        capture_window(id, captures_dir() + "/ops-window-scale-2.png");

        // Square pixels at scale 1.
        on_main([] {
            cfg.aspect = ASPECT_SQUARE;
            fe_window_size(1);
        });
        EXPECT_TRUE(wait_for([&] {
            on_main([&] { SDL_GetWindowSize(window, &sdl_w, &sdl_h); });
            return sdl_w == 320 && sdl_h == 224;
        }, 5)) << sdl_w << "x" << sdl_h;

        // Full screen: a size changes nothing.
        on_main([] {
            cfg.fullscreen = 1;
            fe_apply_video();
        });
        EXPECT_TRUE(wait_for([&] {
            on_main([&] { SDL_GetWindowSize(window, &sdl_w, &sdl_h); });
            return sdl_w == sw && sdl_h == sh;
        }, 5)) << sdl_w << "x" << sdl_h;
        on_main([] { fe_window_size(3); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        on_main([&] { SDL_GetWindowSize(window, &sdl_w, &sdl_h); });
        EXPECT_EQ(sdl_w, sw);
        EXPECT_EQ(sdl_h, sh);
        on_main([] {
            cfg.fullscreen = 0;
            fe_apply_video();
        });
        // Out of it, scale 3 with square pixels is 960 x 672.
        EXPECT_TRUE(wait_for([&] {
            on_main([&] {
                SDL_GetWindowSize(window, &sdl_w, &sdl_h);
                if (sdl_w != 960 || sdl_h != 672) fe_window_size(3);
            });
            return sdl_w == 960 && sdl_h == 672;
        }, 5)) << sdl_w << "x" << sdl_h;
        EXPECT_TRUE(wait_for([&] {
            x_geometry(id, &x, &y, &w, &h);
            return w == 960 && h == 672 && x == (sw - 960) / 2 && y == (sh - 672) / 2;
        }, 5)) << x << "," << y << " " << w << "x" << h;

        // Fast forward: held, it does nothing during a run.
        on_main([] { fe_arcade_start(0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        capture_window(id, captures_dir() + "/ops-arcade-started.png");
        x_keys(id, "keydown Tab");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(loop.fast_forward, 0);
        on_main([] { fe_back_to_start(); });
        EXPECT_TRUE(wait_for([] { return loop.fast_forward == 1; }, 5)) << "outside the run it acts";
        x_keys(id, "keyup Tab");
        EXPECT_TRUE(wait_for([] { return loop.fast_forward == 0; }, 5));

        // Blood on: the game reads its word with the bit set.
        on_main([] {
            cfg.blood = 1;
            fe_apply_blood();
        });
        EXPECT_TRUE(wait_for([] { return vx.work_ram[0x004A] == 0x01 && vx.work_ram[0x004B] == 0x00; }, 5));
        on_main([] { EXPECT_EQ(vx_forced_read[0].enabled, 1u); });
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
