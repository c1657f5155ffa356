// The small operations through which the menus and the shortcuts act on the
// host: the players' gamepads, the settings file, video, volume and blood,
// a normal start, the service button, the developer menu, quitting and the
// window's size.
#include <stdio.h>

#include "extras/cheats.h"
#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "gamedata/game_profile.h"
#include "machine/hooks.h"
#include "platform/window_manager.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"

int32_t test_frames;
int (*fe_hook_arcade_results)(void);
int (*fe_hook_game_runs)(void);
void (*fe_hook_display_changed)(void);

enum : int { SERVICE_FRAMES = 30 };

SDL_Gamepad* fe_gamepad(int player)
{
    int p = player & 1;
    return pads[p] ? pads[p] : pads[p ^ 1];
}

SDL_Gamepad* fe_player_gamepad(int player) { return pads[player & 1]; }

static void guid_text(SDL_JoystickID id, char out[CONFIG_DEVICE_LEN])
{
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), out, CONFIG_DEVICE_LEN);
}

// The player takes the profile remembered for the device, when it has one.
static void profile_follow(int p)
{
    int k = config_profile_of(&cfg, cfg.device[p]);
    if (k >= 0 && k != cfg.profile_of[p]) {
        cfg.profile_of[p] = k;
        config_profile_load(&cfg, p);
    }
}

void fe_cycle_gamepad(int player, int step)
{
    int p = player & 1, q = p ^ 1;
    int n = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&n);
    if (!ids || n <= 0) {
        SDL_free(ids);
        fe_notify("%s", tr("No gamepad connected"));
        return;
    }
    int target = step <= 0 ? n - 1 : 0;
    if (pads[p]) {
        SDL_JoystickID mine = SDL_GetGamepadID(pads[p]);
        for (int e = 0; e < n; e++)
            if (ids[e] == mine) {
                target = ((e + step) % n + n) % n;   // wraps both ways
                break;
            }
    }
    SDL_JoystickID want = ids[target];
    SDL_free(ids);
    if (pads[p] && SDL_GetGamepadID(pads[p]) == want) return;
    if (pads[q] && SDL_GetGamepadID(pads[q]) == want) {
        // The other player holds it: the two swap.
        SDL_Gamepad* former = pads[p];
        pads[p] = pads[q];
        pads[q] = former;
        if (former) guid_text(SDL_GetGamepadID(former), cfg.device[q]);
    } else {
        if (pads[p]) SDL_CloseGamepad(pads[p]);
        pads[p] = SDL_OpenGamepad(want);
    }
    if (pads[p]) {
        guid_text(want, cfg.device[p]);
        fe_notify(tr("Gamepad %d: %s"), p + 1, pad_display_name(SDL_GetGamepadName(pads[p])));
        profile_follow(p);
    }
    if (pads[q]) profile_follow(q);
}

static int settings_write_failed;

int fe_save_config(void)
{
    int r = config_save(&cfg, cfg_path);
    // Without a folder there is no settings file, and start-up said so.
    if (r != 0 && cfg_path[0]) settings_write_failed = 1;
    return r;
}

int fe_take_settings_write_failed(void)
{
    int f = settings_write_failed;
    settings_write_failed = 0;
    return f;
}

// Where nobody answers SDL's request for full screen (platform/window_manager.h),
// the window itself is laid over the display and its windowed place kept
// for the way back. Only there: laid over while a slow window manager's
// answer was on its way, the window is made small again by the manager
// while SDL keeps the full-screen size, and the picture in it is cut.
static uint8_t laid_over;
static SDL_Rect windowed;

static bool fullscreen_now(void) { return laid_over || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN); }

static void place(const SDL_Rect& r, bool bordered)
{
    SDL_SetWindowBordered(window, bordered);
    SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
    SDL_SyncWindow(window);
}

static void lay_over(void)
{
    SDL_Rect b;
    if (!SDL_GetDisplayBounds(SDL_GetDisplayForWindow(window), &b)) return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    place(b, false);
    SDL_RaiseWindow(window);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    laid_over = w == b.w && h == b.h;
    if (!laid_over) place(windowed, true);   // a part of the screen is no full screen
}

void fe_fullscreen(int on)
{
    if (!window || (on != 0) == fullscreen_now()) {
        cfg.fullscreen = on != 0;
        return;
    }
    if (on && !platform_fullscreen_answered(window)) {
        lay_over();
    } else if (!on && laid_over) {
        laid_over = 0;
        place(windowed, true);
    } else {
        SDL_SetWindowFullscreen(window, on != 0);
        // Bounded by SDL; a later answer comes as a window event.
        SDL_SyncWindow(window);
        if (!on) platform_window_size_mend(window);
    }
    // As the window became, so that the file carries no full screen it did not get.
    cfg.fullscreen = fullscreen_now();
    if (fe_hook_display_changed) fe_hook_display_changed();
}

void fe_apply_video(void)
{
    fe_fullscreen(cfg.fullscreen);
    SDL_SetRenderVSync(render, fe_vsync() ? 1 : 0);
}

void fe_apply_volume(void)
{
    if (audio) SDL_SetAudioStreamGain(audio, audio_gain(cfg.volume));
}

void fe_play(void)
{
    play_frame = 0;
    play_ready = 900;
    mission_game = 0;
    cheats_start_mission_once = -1;
    cheats_mission_from = 0;
}

void fe_service(void) { test_frames = SERVICE_FRAMES; }

// Written whole even when off, so the entry always names this game's word.
void fe_apply_blood(void)
{
    const game_profile_desc* P = profile_current();
    forced_read& f = vx_forced_read[0];
    f.enabled = cfg.blood && profile_supported() ? 1 : 0;
    f.address = P->blood_addr;
    f.mask = P->blood_mask;
    f.value = (uint16_t)(P->blood_mask & 0x0101);
    f.pc_from = 0;
    f.pc_to = 0;
}

void fe_dev_menu(void)
{
    if (!profile_supported()) fe_notify("%s", tr("Unrecognized game version: cheats and debug are off"));
    else if (!cfg.devmode) fe_notify("%s", tr("Turn on developer mode first (Extras > Debug)"));
    else if (!cheats_in_game(0)) fe_notify("%s", tr("Only during a mission"));
    else cheats_dev_menu();
}

void fe_quit(void) { quit = 1; }

void fe_window_size(int scale)
{
    if (cfg.fullscreen) return;
    int w, h;
    window_size(scale, cfg.aspect, &w, &h);
    SDL_SetWindowSize(window, w, h);
    SDL_DisplayID d = SDL_GetDisplayForWindow(window);
    int at = (int)SDL_WINDOWPOS_CENTERED_DISPLAY(d);
    SDL_SetWindowPosition(window, at, at);
}

int fe_max_window_scale(void)
{
    SDL_Rect r;
    SDL_DisplayID d = window ? SDL_GetDisplayForWindow(window) : 0;
    if (!d || !SDL_GetDisplayUsableBounds(d, &r)) return SCALE_MAX;
    return max_window_scale(r.w, r.h, cfg.aspect);
}
