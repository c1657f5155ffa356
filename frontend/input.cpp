#include "frontend/input.h"

#include <math.h>
#include <string.h>

#include "frontend/frontend.h"
#include "frontend/menu_input.h"
#include "frontend/window_handles.h"
#include "host/debug_overlay.h"
#include "machine/vx.h"
#include "services/config_table.h"
#include "services/lang.h"
#include "services/notice.h"

uint8_t latched[2][ACT_COUNT];
uint32_t auto_phase[2];
uint8_t pad_mode;
uint8_t cursor_shown = 1;
uint64_t last_mouse_ns;

// No page until the shell sets them.
static int none(void) { return 0; }
static void ignore(void) {}
static void ignore_code(int) {}
static void ignore_point(float, float) {}
static void ignore_amount(float) {}
static void ignore_text(const char*) {}
input_page_calls input_pages = {.menu_open = none,
                                .menu_navigate = ignore_code,
                                .menu_pause = ignore,
                                .menu_set_gamepad = ignore_code,
                                .menu_mouse_move = ignore_point,
                                .menu_mouse_click = ignore_point,
                                .menu_mouse_wheel = ignore_amount,
                                .menu_capturing = none,
                                .menu_capture_key = ignore_code,
                                .menu_capture_button = ignore_code,
                                .sounds_open = none,
                                .sounds_editing = none,
                                .sounds_edit_key = ignore_code,
                                .sounds_text = ignore_text,
                                .sounds_navigate = ignore_code};

// Where the pointer was last seen on the screen: the window's place plus the
// event's position in it.
static struct {
    bool seen;
    float x, y;
} pointer;

// Per gamepad slot and pad_input 26-35: beyond the press threshold (the
// edge of the axis events).
static uint8_t on_axis_down[2][10];

// The SDL axis of each stick pair, pad_input 28/29, 30/31, 32/33, 34/35.
static const int PAD_DOWN_AX[4] = {SDL_GAMEPAD_AXIS_LEFTY, SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_RIGHTY,
                                   SDL_GAMEPAD_AXIS_RIGHTX};
// Each SDL axis's negative and positive pad_input (the triggers have no negative).
static const int AXIS_NEGATIVE[6] = {30, 28, 34, 32, -1, -1};
static const int AXIS_POSITIVE[6] = {31, 29, 35, 33, 26, 27};

void input_reset(uint64_t now)
{
    memset(latched, 0, sizeof latched);
    memset(auto_phase, 0, sizeof auto_phase);
    memset(on_axis_down, 0, sizeof on_axis_down);
    pad_mode = 0;
    cursor_shown = 1;
    last_mouse_ns = now;
    pointer.seen = false;
}

// ---- Navigation codes ----------------------------------------------------

int key_nav_code(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_UP: return NAV_UP;
    case SDL_SCANCODE_DOWN: return NAV_DOWN;
    case SDL_SCANCODE_LEFT: return NAV_LEFT;
    case SDL_SCANCODE_RIGHT: return NAV_RIGHT;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_SPACE:
    case SDL_SCANCODE_KP_ENTER: return NAV_ACCEPT;
    case SDL_SCANCODE_ESCAPE: return NAV_BACK;
    case SDL_SCANCODE_BACKSPACE:
    case SDL_SCANCODE_DELETE: return NAV_CLEAR;
    case SDL_SCANCODE_R:
    case SDL_SCANCODE_F2: return NAV_RENAME;
    case SDL_SCANCODE_V: return NAV_RUMBLE;
    case SDL_SCANCODE_Q:
    case SDL_SCANCODE_PAGEUP: return NAV_TAB_PREV;
    case SDL_SCANCODE_E:
    case SDL_SCANCODE_PAGEDOWN: return NAV_TAB_NEXT;
    default: return NAV_NONE;
    }
}

int pad_nav_code(int code)
{
    switch (code) {
    case SDL_GAMEPAD_BUTTON_SOUTH: return NAV_ACCEPT;
    case SDL_GAMEPAD_BUTTON_EAST:
    case SDL_GAMEPAD_BUTTON_GUIDE: return NAV_BACK;
    case SDL_GAMEPAD_BUTTON_WEST: return NAV_RUMBLE;
    case SDL_GAMEPAD_BUTTON_NORTH: return NAV_CLEAR;
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER: return NAV_TAB_PREV;
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER: return NAV_TAB_NEXT;
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
    case 28: return NAV_UP;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
    case 29: return NAV_DOWN;
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
    case 30: return NAV_LEFT;
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
    case 31: return NAV_RIGHT;
    default: return NAV_NONE;
    }
}

int nav_for_menus(int code)
{
    return code >= 0 && code != NAV_RENAME && code != NAV_RUMBLE;
}

// ---- Shortcuts -------------------------------------------------------------

static int pad_held(SDL_Gamepad* g, int code)
{
    if (code < 0) return 0;
    if (code < PAD_BUTTON_COUNT) return SDL_GetGamepadButton(g, SDL_GamepadButton(code));
    if (code == PAD_LEFT_TRIGGER) return SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFT_TRIGGER) > AXIS_PRESS;
    if (code == PAD_RIGHT_TRIGGER) return SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) > AXIS_PRESS;
    if (code >= PAD_INPUT_COUNT) return 0;
    int v = SDL_GetGamepadAxis(g, SDL_GamepadAxis(PAD_DOWN_AX[(code - PAD_STICK_FIRST) / 2]));
    return (code & 1) ? v > AXIS_PRESS : v < -AXIS_PRESS;
}

static int key_held(const bool* keyboard, int scancode)
{
    return keyboard && scancode > 0 && scancode < SDL_SCANCODE_COUNT && keyboard[scancode];
}

int hk_held_with(int h, const bool* keyboard)
{
    if (h < 0 || h >= HK_COUNT) return 0;
    if (key_held(keyboard, cfg.hotkey_keys[h])) return 1;
    int code = cfg.hotkey_pad[h];
    if (code == PAD_NONE) return 0;
    for (SDL_Gamepad* g : pads)
        if (g && pad_held(g, code)) return 1;
    return 0;
}

int hk_held(int h)
{
    return hk_held_with(h, SDL_GetKeyboardState(nullptr));
}

void change_slot(int step)
{
    cfg.slot = setting_wrap(SET_SLOT, cfg.slot, step);
    fe_notify(tr("Slot %d"), cfg.slot);
}

static void toggle_debug(void)
{
    debug_enable(!debug_enabled());
    cfg.debug = debug_enabled();
}

void hotkey(int h, int* paused)
{
    if (h == HK_FULLSCREEN) {
        fe_fullscreen(!cfg.fullscreen);
        if (render) SDL_SetRenderVSync(render, fe_vsync() ? 1 : 0);
        return;
    }
    if (h == HK_SCREENSHOT) {
        screenshot();
        return;
    }
    if (input_pages.menu_open() || input_pages.sounds_open()) return;
    switch (h) {
    case HK_MENU: input_pages.menu_pause(); break;
    case HK_PAUSE:
        *paused = !*paused;
        fe_notify("%s", *paused ? tr("Paused") : tr("Resume"));
        break;
    case HK_QUICK_SAVE: fe_state_save(); break;
    case HK_QUICK_LOAD: fe_state_load(); break;
    case HK_SLOT_PREVIOUS: change_slot(-1); break;
    case HK_SLOT_NEXT: change_slot(1); break;
    case HK_DEBUG_PANEL: toggle_debug(); break;
    case HK_DEVELOPER_MENU: fe_dev_menu(); break;
    default: break;   // fast forward and service act while held
    }
}

// ---- Routing ------------------------------------------------------------------
//
// A key press, a gamepad input or a mouse event goes down one table of
// responders in order; the first that takes it ends the walk.

// One input on its way down the table, with what the walk needs of it.
// Filled by name: what an input does not have keeps its "none".
struct routed {
    const SDL_KeyboardEvent* key = nullptr;   // a key press, or
    int pad = PAD_NONE;                       // a gamepad input, or
    SDL_Event* mouse = nullptr;               // a mouse event
    int nav = NAV_NONE;                       // its navigation code
    int hk = -1;                              // the shortcut bound to it; -1 for none
    int chord = 0;                            // Back and Start together on one gamepad
    int* paused = nullptr;
    uint8_t* step = nullptr;
    int moved = 0;                            // a mouse motion: the pointer was seen somewhere new
    int page_took = 0;                        // a page used it (navigation, a capture): not the game's
};

// Each answers 1 when it took the input; a missing handler takes nothing.
struct responder {
    const char* name;
    int (*key)(routed* r);
    int (*pad)(routed* r);
    int (*mouse)(routed* r);
};

// A key or gamepad input being captured takes everything.
static int capture_key(routed* r)
{
    if (!input_pages.menu_capturing()) return 0;
    if (!r->key->repeat) input_pages.menu_capture_key(r->key->scancode);
    r->page_took = 1;
    return 1;
}

static int capture_pad(routed* r)
{
    if (!input_pages.menu_capturing()) return 0;
    input_pages.menu_capture_button(r->pad);
    r->page_took = 1;
    return 1;
}

static int capture_mouse(routed*) { return input_pages.menu_capturing(); }

// A sound being renamed takes the keys, and gamepads and the mouse do nothing.
static int rename_key(routed* r)
{
    if (!input_pages.sounds_editing()) return 0;
    input_pages.sounds_edit_key(r->key->scancode);
    r->page_took = 1;
    return 1;
}

static int rename_other(routed* r) { return r->page_took = input_pages.sounds_editing(); }

// The screenshot and full screen act everywhere else.
static int global_key(routed* r)
{
    if ((r->hk != HK_SCREENSHOT && r->hk != HK_FULLSCREEN) || r->key->repeat) return 0;
    hotkey(r->hk, r->paused);
    return 1;
}

static int global_pad(routed* r)
{
    if (r->hk != HK_SCREENSHOT && r->hk != HK_FULLSCREEN) return 0;
    hotkey(r->hk, r->paused);
    return 1;
}

// Takes nothing: the menus learn which device spoke last (for their hints),
// and the mouse is read in render coordinates below here.
static int device_key(routed*)
{
    input_pages.menu_set_gamepad(0);
    return 0;
}

static int device_pad(routed*)
{
    input_pages.menu_set_gamepad(1);
    return 0;
}

static int device_mouse(routed* r)
{
    if (render) SDL_ConvertEventToRenderCoordinates(render, r->mouse);
    if (r->mouse->type != SDL_EVENT_MOUSE_MOTION) input_pages.menu_set_gamepad(0);
    return 0;
}

// The open sound page takes every navigation, the wheel and the right button.
static int sounds_key(routed* r)
{
    if (!input_pages.sounds_open()) return 0;
    if (r->nav >= 0) input_pages.sounds_navigate(r->nav);
    r->page_took = r->nav >= 0;
    return 1;
}

static int sounds_mouse(routed* r)
{
    if (!input_pages.sounds_open()) return 0;
    SDL_Event* e = r->mouse;
    if (e->type == SDL_EVENT_MOUSE_WHEEL && e->wheel.y != 0)
        input_pages.sounds_navigate(e->wheel.y > 0 ? NAV_UP : NAV_DOWN);
    else if (e->type == SDL_EVENT_MOUSE_BUTTON_DOWN && e->button.button == SDL_BUTTON_RIGHT)
        input_pages.sounds_navigate(NAV_BACK);
    return 1;
}

// An open menu takes the rest; the chord goes back.
static int menu_key(routed* r)
{
    if (!input_pages.menu_open()) return 0;
    if (nav_for_menus(r->nav)) input_pages.menu_navigate(r->nav);
    r->page_took = nav_for_menus(r->nav);
    return 1;
}

static int menu_pad(routed* r)
{
    if (!input_pages.menu_open()) return 0;
    if (r->chord) input_pages.menu_navigate(NAV_BACK);
    else if (nav_for_menus(r->nav)) input_pages.menu_navigate(r->nav);
    r->page_took = r->chord || nav_for_menus(r->nav);
    return 1;
}

static int menu_mouse(routed* r)
{
    if (!input_pages.menu_open()) return 0;
    SDL_Event* e = r->mouse;
    if (e->type == SDL_EVENT_MOUSE_WHEEL) input_pages.menu_mouse_wheel(e->wheel.y);
    else if (e->type == SDL_EVENT_MOUSE_MOTION) {
        if (r->moved) input_pages.menu_mouse_move(e->motion.x, e->motion.y);
    }
    else if (e->button.button == SDL_BUTTON_RIGHT) input_pages.menu_navigate(NAV_BACK);
    else if (e->button.button == SDL_BUTTON_LEFT) input_pages.menu_mouse_click(e->button.x, e->button.y);
    return 1;
}

// Over the game: the debug keys, then the other shortcuts; the chord pauses.
static int game_key(routed* r)
{
    const SDL_KeyboardEvent* k = r->key;
    if (k->repeat) return 1;
    if (r->hk == HK_DEBUG_PANEL) {
        toggle_debug();
        return 1;
    }
    switch (debug_key(k)) {
    case 0:
        if (r->hk >= 0) hotkey(r->hk, r->paused);
        break;
    case 2:
        *r->paused = 1;
        *r->step = 1;
        cfg.debug = debug_enabled();
        break;
    default: cfg.debug = debug_enabled(); break;
    }
    return 1;
}

static int game_pad(routed* r)
{
    if (r->chord) input_pages.menu_pause();
    else if (r->hk >= 0) hotkey(r->hk, r->paused);
    return 1;
}

static const responder RESPONDERS[] = {
    {"key capture", capture_key, capture_pad, capture_mouse},
    {"sound page rename", rename_key, rename_other, rename_other},
    {"global shortcuts", global_key, global_pad, nullptr},
    {"menus' device", device_key, device_pad, device_mouse},
    {"sound page", sounds_key, sounds_key, sounds_mouse},
    {"menu", menu_key, menu_pad, menu_mouse},
    {"game", game_key, game_pad, nullptr},
};

static void route(routed* r, int (*responder::*handler)(routed*))
{
    for (const responder& e : RESPONDERS)
        if (e.*handler && (e.*handler)(r)) return;
}

// ---- Latching ----------------------------------------------------------------
//
// A press waits for the next game frame, also across an open menu, unless a
// page used it: the menu's confirm and back, which are game buttons on a
// gamepad, would otherwise reach the first frames of the game the menu
// goes back to. The actions are those bound when the press came (handling
// it may change the bindings).

typedef uint8_t bound_actions[2][ACT_COUNT];

static void latch_unless_taken(const routed* r, const bound_actions bound)
{
    if (r->page_took) return;
    for (int p = 0; p < 2; p++)
        for (int a = 0; a < ACT_COUNT; a++)
            if (bound[p][a]) latched[p][a] = 1;
}

// ---- Keys, text and mouse ----------------------------------------------------

static void key_down(const SDL_KeyboardEvent* k, int* paused, uint8_t* step)
{
    pad_mode = 0;
    int sc = k->scancode;
    bound_actions bound = {};
    if (!k->repeat)
        for (int p = 0; p < 2; p++)
            for (int a = 0; a < ACT_COUNT; a++) bound[p][a] = cfg.keys[p][a] != 0 && cfg.keys[p][a] == sc;
    routed r = {.key = k, .nav = key_nav_code(sc), .paused = paused, .step = step};
    for (int h = 0; h < HK_COUNT && sc != 0; h++)
        if (cfg.hotkey_keys[h] == sc) {
            r.hk = h;
            break;
        }
    if (sc == SDL_SCANCODE_RETURN && (k->mod & SDL_KMOD_ALT)) r.hk = HK_FULLSCREEN;
    route(&r, &responder::key);
    latch_unless_taken(&r, bound);
}

// A window resized or moved under a still pointer brings motions the player
// did not make: the desktop makes them from the pointer's crossings of the
// window's edges, at places in the window that are past by the time they
// are read (or held at its edge). So the pointer's place on the screen is
// the desktop's own, read now, and a motion that finds the pointer where it
// was seen last moved nothing. One that did is taken to where the pointer
// is now in the window. Without a window only the event can say.
static bool pointer_moved(SDL_MouseMotionEvent* motion)
{
    float x = motion->x, y = motion->y;
    if (window) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        SDL_GetGlobalMouseState(&x, &y);
        motion->x = x - (float)wx;
        motion->y = y - (float)wy;
    }
    bool moved = !pointer.seen || x != pointer.x || y != pointer.y;
    pointer = {true, x, y};
    return moved;
}

static void mouse(SDL_Event* e)
{
    if (pad_mode && e->type == SDL_EVENT_MOUSE_MOTION && fabsf(e->motion.xrel) + fabsf(e->motion.yrel) < 4.0f)
        return;
    bool moved = e->type == SDL_EVENT_MOUSE_MOTION && pointer_moved(&e->motion);
    pad_mode = 0;
    last_mouse_ns = SDL_GetTicksNS();
    routed r = {.mouse = e, .moved = moved};
    route(&r, &responder::mouse);
}

// ---- Gamepads ------------------------------------------------------------------

static int slot_of(SDL_JoystickID id)
{
    for (int p = 0; p < 2; p++)
        if (pads[p] && SDL_GetGamepadID(pads[p]) == id) return p;
    return -1;
}

static void pad_route(routed* r, SDL_JoystickID id, int code);

void on_pad(SDL_JoystickID id, int code, int* paused)
{
    routed r = {.pad = code, .paused = paused};
    pad_route(&r, id, code);
}

// A press of a button or an axis crossing: routed, and latched for the
// players whose gamepad it is unless a page used it.
static void pad_press(SDL_JoystickID id, int code, int* paused)
{
    bound_actions bound = {};
    for (int p = 0; p < 2; p++) {
        if (!pads[p] || SDL_GetGamepadID(pads[p]) != id) continue;
        for (int a = 0; a < ACT_COUNT; a++) bound[p][a] = cfg.pad[p][a] == code;
    }
    routed r = {.pad = code, .paused = paused};
    pad_route(&r, id, code);
    latch_unless_taken(&r, bound);
}

static void pad_route(routed* r, SDL_JoystickID id, int code)
{
    if (cfg.gamepad_hides_cursor) pad_mode = 1;
    for (int h = 0; h < HK_COUNT && code != PAD_NONE; h++)
        if (cfg.hotkey_pad[h] == code) {
            r->hk = h;
            break;
        }
    SDL_Gamepad* g = SDL_GetGamepadFromID(id);
    r->chord = g && ((code == SDL_GAMEPAD_BUTTON_BACK && SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_START)) ||
                     (code == SDL_GAMEPAD_BUTTON_START && SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_BACK)));
    r->nav = r->chord ? NAV_NONE : pad_nav_code(code);
    route(r, &responder::pad);
}

static void pad_axis(SDL_JoystickID id, int axis, int value, int* paused)
{
    int s = slot_of(id);
    if (s < 0 || axis < 0 || axis >= 6) return;
    int codes[2] = {AXIS_NEGATIVE[axis], AXIS_POSITIVE[axis]};
    for (int i = 0; i < 2; i++) {
        int code = codes[i];
        if (code < 0) continue;
        uint8_t* down = &on_axis_down[s][code - PAD_LEFT_TRIGGER];
        int beyond = i == 0 ? value < -AXIS_PRESS : value > AXIS_PRESS;
        int within = i == 0 ? value > -AXIS_RELEASE : value < AXIS_RELEASE;
        if (!*down && beyond) {
            *down = 1;
            pad_press(id, code, paused);
        } else if (*down && within) {
            *down = 0;
        }
    }
}

static void guid_text(SDL_JoystickID id, char out[40])
{
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), out, 40);
}

void pad_arrival(SDL_JoystickID id)
{
    if (slot_of(id) >= 0) return;
    char guid[40];
    guid_text(id, guid);

    // The remembered devices first; a pad of the same model already in the
    // remembered slot leaves the newcomer to the next rule.
    int slot = -1;
    for (int p = 0; p < 2 && slot < 0; p++) {
        if (!cfg.device[p][0] || strcmp(cfg.device[p], guid) != 0) continue;
        if (pads[p]) {
            char held[40];
            guid_text(SDL_GetGamepadID(pads[p]), held);
            if (strcmp(held, guid) == 0) continue;
        }
        slot = p;
    }
    if (slot < 0) {
        if (!pads[0]) slot = 0;
        else if (!pads[1]) slot = 1;
        else return;
    }
    // Opened before anything moves, so a pad that fails leaves the slots as they were.
    SDL_Gamepad* g = SDL_OpenGamepad(id);
    if (!g) return;
    if (pads[slot]) {
        // Another model leaves the remembered slot: to the other slot when free.
        int other = 1 - slot;
        if (!pads[other]) {
            pads[other] = pads[slot];
            memset(on_axis_down[other], 0, sizeof on_axis_down[other]);
        } else {
            SDL_CloseGamepad(pads[slot]);
        }
    }
    pads[slot] = g;
    memset(on_axis_down[slot], 0, sizeof on_axis_down[slot]);
    fe_notify(tr("Gamepad %d: %s"), slot + 1, pad_display_name(SDL_GetGamepadName(g)));
    int profile = config_profile_of(&cfg, guid);
    if (profile >= 0 && profile != cfg.profile_of[slot]) {
        cfg.profile_of[slot] = profile;
        config_profile_load(&cfg, slot);
    }
}

void pad_removal(SDL_JoystickID id)
{
    for (int p = 0; p < 2; p++) {
        if (!pads[p] || SDL_GetGamepadID(pads[p]) != id) continue;
        SDL_CloseGamepad(pads[p]);
        pads[p] = nullptr;
        memset(on_axis_down[p], 0, sizeof on_axis_down[p]);
        fe_notify(tr("Gamepad %d disconnected"), p + 1);
    }
}

void input_pads_scan(void)
{
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    if (!ids) return;
    for (int i = 0; i < count; i++) pad_arrival(ids[i]);
    SDL_free(ids);
}

// ---- The loop's steps ------------------------------------------------------------

int input_event(SDL_Event* e, int* paused, uint8_t* step)
{
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN: key_down(&e->key, paused, step); return 1;
    case SDL_EVENT_KEY_UP: return 1;
    case SDL_EVENT_TEXT_INPUT: input_pages.sounds_text(e->text.text); return 1;
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_WHEEL: mouse(e); return 1;
    case SDL_EVENT_MOUSE_BUTTON_UP: return 1;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        pad_press(e->gbutton.which, e->gbutton.button, paused);
        return 1;
    case SDL_EVENT_GAMEPAD_BUTTON_UP: return 1;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: pad_axis(e->gaxis.which, e->gaxis.axis, e->gaxis.value, paused); return 1;
    case SDL_EVENT_GAMEPAD_ADDED: pad_arrival(e->gdevice.which); return 1;
    case SDL_EVENT_GAMEPAD_REMOVED: pad_removal(e->gdevice.which); return 1;
    default: return 0;
    }
}

void input_cursor(uint64_t now)
{
    if (pad_mode) {
        if (cursor_shown) {
            SDL_HideCursor();
            cursor_shown = 0;
        }
        return;
    }
    int want = input_pages.menu_open() || input_pages.sounds_open() || now - last_mouse_ns < (uint64_t)CURSOR_IDLE_NS;
    if (want == cursor_shown) return;
    if (want) SDL_ShowCursor();
    else SDL_HideCursor();
    cursor_shown = (uint8_t)want;
}

void input_sample_with(const bool* keyboard)
{
    for (int p = 0; p < 2; p++) {
        uint8_t held[ACT_COUNT] = {};
        SDL_Gamepad* g = pads[p];
        for (int a = 0; a < ACT_COUNT; a++) {
            if (key_held(keyboard, cfg.keys[p][a])) held[a] = 1;
            if (g && cfg.pad[p][a] != PAD_NONE && pad_held(g, cfg.pad[p][a])) held[a] = 1;
            if (latched[p][a]) {
                held[a] = 1;
                latched[p][a] = 0;
            }
        }
        if (g) {
            int y = SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFTY);
            int x = SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFTX);
            if (y < -AXIS_PRESS) held[ACT_UP] = 1;
            else if (y > AXIS_PRESS) held[ACT_DOWN] = 1;
            if (x < -AXIS_PRESS) held[ACT_LEFT] = 1;
            else if (x > AXIS_PRESS) held[ACT_RIGHT] = 1;
        }

        int mode = p == 0 ? cfg.autofire1 : cfg.autofire2;
        int fire = held[ACT_A];
        if ((mode == AUTOFIRE_BUTTON && held[ACT_AUTO]) || (mode == AUTOFIRE_FIRE && held[ACT_A])) {
            int rate = cfg.autofire_per_second;
            uint32_t period = (uint32_t)AUTO_PERIOD[rate >= 0 && rate < 3 ? rate : 0];
            int on = auto_phase[p] % period < period / 2;
            auto_phase[p]++;
            fire = mode == AUTOFIRE_FIRE ? on : on || held[ACT_A];
        } else {
            auto_phase[p] = 0;
        }

        uint8_t joy = (uint8_t)(held[ACT_UP] | held[ACT_DOWN] << 1 | held[ACT_LEFT] << 2 | held[ACT_RIGHT] << 3 |
                                (fire ? 1 : 0) << 4 | held[ACT_B] << 5 | held[ACT_C] << 6 | held[ACT_D] << 7);
        if ((joy & 0x03) == 0x03) joy &= (uint8_t)~0x03;
        if ((joy & 0x0C) == 0x0C) joy &= (uint8_t)~0x0C;
        uint8_t sys = (uint8_t)(held[ACT_START] | held[ACT_COIN] << 2);
        if (p == 0) {
            vx.p1_joy = joy;
            vx.p1_sys = sys;
        } else {
            vx.p2_joy = joy;
            vx.p2_sys = sys;
        }
    }
}

void input_sample(void)
{
    input_sample_with(SDL_GetKeyboardState(nullptr));
}
