#include "shell/window_test.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extras/bosses.h"
#include "extras/extras_ram.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "gamedata/env.h"
#include "gamedata/file_io.h"
#include "gamedata/game_profile.h"
#include "machine/vx.h"
#include "menu/menu.h"
#include "menu/sound_page.h"
#include "services/config.h"
#include "services/file_write.h"
#include "services/notice.h"
#include "services/png_file.h"
#include "shell/window.h"

window_test_config window_test;

int window_test_parse(const char* value, window_test_config* out)
{
    memset(out, 0, sizeof *out);
    if (!value) return 0;
    if (sscanf(value, "%ld,%1023[^,],%15s", &out->n, out->path, out->page) < 1) out->n = 0;
    return out->n != 0;
}

// --- The scripts ---

// When a script row runs.
enum wt_when : uint8_t {
    AT_END,    // pass n - k
    AT_PASS,   // pass k
    AT_HALF,   // pass n / 2
};

// How a row's count is taken.
enum wt_count : uint8_t {
    FIXED,
    PLUS_R,        // count + R: the start page's Continue row
    LESS_NO_REC,   // count - 1 without records: the Extras page lacks Records
    MISSION_M,     // m - 1, m the page name's digit
};

struct wt_row {
    uint8_t kind;
    int arg;
    int count;
    uint8_t rule;
    int arg2;
    const char* text;
};

enum : int { WT_ROWS = 8 };

// Rows left out are zero: a count of 0 runs nothing.
struct wt_script {
    const char* page;   // "mission#" stands for mission1-mission8
    uint8_t when;
    int k;
    wt_row rows[WT_ROWS];
};

#define ROWS(...) {__VA_ARGS__}

constexpr wt_row PAUSE = {WT_PAUSE, 0, 1, FIXED, 0, nullptr};
constexpr wt_row nav(int code, int count = 1, uint8_t rule = FIXED) { return {WT_NAV, code, count, rule, 0, nullptr}; }
constexpr wt_row snav(int code) { return {WT_SOUNDS_NAV, code, 1, FIXED, 0, nullptr}; }
constexpr wt_row skey(int scancode, int count = 1) { return {WT_SOUNDS_KEY, scancode, count, FIXED, 0, nullptr}; }
constexpr wt_row stext(const char* t) { return {WT_SOUNDS_TEXT, 0, 1, FIXED, 0, t}; }
constexpr wt_row act(uint8_t kind, int arg = 0, int arg2 = 0) { return {kind, arg, 1, FIXED, arg2, nullptr}; }

// The settings tabs: Settings is the third row of the pause page.
#define SETTINGS PAUSE, nav(NAV_DOWN, 2), nav(NAV_ACCEPT)
#define KEYBOARD SETTINGS, nav(NAV_TAB_NEXT, 3), nav(NAV_DOWN, 3)
#define GAMEPAD SETTINGS, nav(NAV_TAB_NEXT, 4), nav(NAV_DOWN, 7)
// Extras is the fourth row of the pause page.
#define EXTRAS PAUSE, nav(NAV_DOWN, 3), nav(NAV_ACCEPT)
// Game modes: the start page's second row, third with Continue.
#define MODES nav(NAV_DOWN, 1, PLUS_R), nav(NAV_ACCEPT)

enum : int { SC_Z = SDL_SCANCODE_Z, SC_RETURN = SDL_SCANCODE_RETURN, SC_BACKSPACE = SDL_SCANCODE_BACKSPACE };

static const wt_script SCRIPTS[] = {
    // Pages of the pause menu, opened at the last pass.
    {"menu", AT_END, 1, ROWS(PAUSE)},
    {"settings", AT_END, 1, ROWS(SETTINGS)},
    {"video", AT_END, 1, ROWS(SETTINGS)},
    {"gametab", AT_END, 1, ROWS(SETTINGS, nav(NAV_TAB_NEXT, 2), nav(NAV_DOWN, 3))},
    {"keyboard", AT_END, 1, ROWS(KEYBOARD)},
    {"kbcapture", AT_END, 1, ROWS(KEYBOARD, nav(NAV_ACCEPT))},
    {"kbscroll", AT_END, 1, ROWS(SETTINGS, nav(NAV_TAB_NEXT, 3), nav(NAV_DOWN, 19))},
    {"kbswap", AT_END, 1, ROWS(KEYBOARD, nav(NAV_ACCEPT), act(WT_KEY, SC_Z))},
    {"gamepad", AT_END, 1, ROWS(GAMEPAD)},
    {"padcapture", AT_END, 1, ROWS(GAMEPAD, nav(NAV_ACCEPT))},
    {"padstick", AT_END, 1,
     ROWS(SETTINGS, nav(NAV_TAB_NEXT, 4), nav(NAV_DOWN, 5), nav(NAV_ACCEPT), act(WT_PAD_AXIS, 1, -30000))},
    {"padprofile", AT_END, 1, ROWS(SETTINGS, nav(NAV_TAB_NEXT, 4), nav(NAV_DOWN, 2), nav(NAV_RIGHT))},
    {"records", AT_END, 1, ROWS(EXTRAS, nav(NAV_DOWN), nav(NAV_ACCEPT))},
    {"cheats", AT_END, 1, ROWS(EXTRAS, nav(NAV_DOWN, 2, LESS_NO_REC), nav(NAV_ACCEPT))},
    {"debug", AT_END, 1, ROWS(EXTRAS, nav(NAV_DOWN, 3, LESS_NO_REC), nav(NAV_ACCEPT))},
    // Pages of the start page.
    {"play", AT_PASS, WT_PLAY_PASS, ROWS(nav(NAV_ACCEPT))},
    {"resume", AT_END, 1, ROWS(nav(NAV_ACCEPT))},
    {"arcade", AT_END, 1, ROWS(MODES)},
    {"missions", AT_END, 1, ROWS(MODES, nav(NAV_RIGHT), nav(NAV_ACCEPT))},
    {"system", AT_END, 1, ROWS(nav(NAV_DOWN, 3, PLUS_R), nav(NAV_ACCEPT), nav(NAV_TAB_PREV))},
    {"mission#", AT_PASS, WT_PLAY_PASS,
     ROWS(MODES, nav(NAV_RIGHT), nav(NAV_ACCEPT), nav(NAV_RIGHT, 0, MISSION_M), nav(NAV_ACCEPT))},
    {"arcaderun", AT_PASS, WT_PLAY_PASS, ROWS(MODES, nav(NAV_DOWN), nav(NAV_ACCEPT))},
    {"rushrun", AT_PASS, WT_PLAY_PASS, ROWS(MODES, nav(NAV_RIGHT, 2), nav(NAV_ACCEPT))},
    // The others.
    {"results", AT_END, 1, ROWS(act(WT_RESULTS))},
    {"rushresults", AT_END, 1, ROWS(act(WT_RESULTS))},
    {"bossbar", AT_HALF, 0, ROWS(act(WT_BOSSBAR))},
    {"screenshot", AT_END, 4, ROWS(act(WT_SCREENSHOT))},
    // The screenshot's notice in a last pass longer than the notice's 2.5 s.
    {"slownotice", AT_END, 1, ROWS(act(WT_SCREENSHOT), act(WT_WAIT, 3000))},
    {"hotkeys", AT_END, 10, ROWS(act(WT_HOTKEY, HK_SLOT_NEXT))},
    {"hotkeys", AT_END, 6, ROWS(act(WT_HOTKEY, HK_QUICK_SAVE))},
    {"mouse", AT_END, 4, ROWS(act(WT_MOUSE, 0))},
    {"mouse", AT_END, 2, ROWS(act(WT_MOUSE, 1))},
    // The sound page: the second Music row plays.
    {"sounds", AT_END, 60, ROWS(act(WT_SOUNDS_SHOW), snav(NAV_DOWN), snav(NAV_ACCEPT))},
    // A name typed, then replaced: the first Effects row.
    {"rename", AT_END, 400, ROWS(act(WT_SOUNDS_SHOW), snav(NAV_RIGHT), snav(NAV_RENAME))},
    {"rename", AT_END, 300, ROWS(act(WT_WAIT, 80), stext("Test one"), skey(SC_RETURN))},
    {"rename", AT_END, 200, ROWS(snav(NAV_RENAME))},
    {"rename", AT_END, 100, ROWS(act(WT_WAIT, 80), skey(SC_BACKSPACE, 40), stext("Test two"), skey(SC_RETURN))},
};

// Whether the script is the page's; m := the mission digit for "mission#".
static bool script_of(const char* script, const char* page, int* m)
{
    const char* hash = strchr(script, '#');
    if (!hash) return strcmp(script, page) == 0;
    size_t stem = (size_t)(hash - script);
    if (strncmp(script, page, stem) != 0) return false;
    char d = page[stem];
    if (d < '1' || d > '8' || page[stem + 1]) return false;
    *m = d - '0';
    return true;
}

static long pass_of(const wt_script& s, long n)
{
    switch (s.when) {
    case AT_END: return n - s.k;
    case AT_PASS: return s.k;
    default: return n / 2;
    }
}

static int count_of(const wt_row& r, int resume, int records, int m)
{
    switch (r.rule) {
    case PLUS_R: return r.count + resume;
    case LESS_NO_REC: return records ? r.count : r.count - 1;
    case MISSION_M: return m - 1;
    default: return r.count;
    }
}

int window_test_steps(const char* page, long n, long pass, int resume, int records, wt_step* out, int max)
{
    int k = 0;
    for (const wt_script& s : SCRIPTS) {
        int m = 0;
        if (!script_of(s.page, page, &m) || pass_of(s, n) != pass) continue;
        for (const wt_row& r : s.rows) {
            for (int c = count_of(r, resume, records, m); c > 0 && k < max; c--)
                out[k++] = wt_step{r.kind, r.arg, r.arg2, r.text};
        }
    }
    return k;
}

void window_test_point(int which, int w, int h, float* x, float* y)
{
    float s = (float)h / 720.0f;
    if ((float)w / s < 960.0f) s = (float)w / 960.0f;
    float lx = 200, ly = 313;
    if (which == 1) {
        lx = ((float)w / s - 128 - 64) / 3 * 0.5f + 64 - 60;
        ly = 252;
    }
    *x = lx * s;
    *y = ly * s;
}

// --- The driver ---

static bool active;
static bool shortened;
// A capture that was not written fails the run, as the finder's does.
static bool capture_failed;

// The notices the run showed, each with the pass that first drew it.
struct wt_notice {
    long pass;
    char text[sizeof notice];
};
static wt_notice shown[WT_NOTICES];
static int shown_count;
static char last_shown[sizeof notice];
static bool drawn;   // the current pass drew the notice

int window_test_active(void) { return active; }

void window_test_setup(void)
{
    active = window_test_parse(gd_getenv("QM_WINDOW_TEST"), &window_test) != 0;
    shortened = false;
    capture_failed = false;
    shown_count = 0;
    last_shown[0] = 0;
    drawn = false;
    if (!active) return;
    no_wait = 1;
    fe_apply_video();   // the full-screen state again, and vsync off with no_wait
    // A test leaves the player's resume files alone unless it runs in a
    // preferences folder of its own.
    resume_writes = gd_getenv("QM_PREF") ? 1 : 0;
    if (strcmp(window_test.page, "rushresults") == 0) {
        arc.rush = 1;
        arc.rush_cleared = 1;
    }
}

// The start page shows Continue when a resume game exists.
static int resume_row(void)
{
    char path[PREF_PATH_SIZE];
    snprintf(path, sizeof path, "%sresume.bin", pref_dir);
    uint64_t size = 0;
    return gd_kind(path, &size) != GD_KIND_NONE && size > 0 ? 1 : 0;
}

static void push_key(int scancode)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.scancode = (SDL_Scancode)scancode;
    e.key.down = true;
    SDL_PushEvent(&e);
}

static void push_axis(int axis, int value)
{
    if (!pads[0]) return;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    e.gaxis.which = SDL_GetGamepadID(pads[0]);
    e.gaxis.axis = (Uint8)axis;
    e.gaxis.value = (Sint16)value;
    SDL_PushEvent(&e);
}

static void push_click(int which)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    float x, y;
    window_test_point(which, w, h, &x, &y);
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = true;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

static void run_step(const wt_step& s)
{
    switch (s.kind) {
    case WT_PAUSE: menu_pause(); break;
    case WT_NAV: menu_navigate(s.arg); break;
    case WT_KEY: push_key(s.arg); break;
    case WT_HOTKEY: push_key(cfg.hotkey_keys[s.arg]); break;
    case WT_PAD_AXIS: push_axis(s.arg, s.arg2); break;
    case WT_RESULTS: menu_arcade_results(); break;
    case WT_BOSSBAR: bossbar_test_engage(); break;
    case WT_SCREENSHOT: screenshot(); break;
    case WT_MOUSE: push_click(s.arg); break;
    case WT_SOUNDS_SHOW: sounds_show(); break;
    case WT_SOUNDS_NAV: sounds_navigate(s.arg); break;
    case WT_SOUNDS_TEXT: sounds_text(s.text); break;
    case WT_SOUNDS_KEY: sounds_edit_key(s.arg); break;
    case WT_WAIT: SDL_Delay((Uint32)s.arg); break;
    }
}

void window_test_begin(long pass)
{
    if (!active) return;
    wt_step steps[WT_STEPS_MAX];
    int n = window_test_steps(window_test.page, window_test.n, pass, resume_row(), records_supported(), steps,
                              WT_STEPS_MAX);
    for (int i = 0; i < n; i++) run_step(steps[i]);
}

int window_test_report(char* buf, int size)
{
    const char* page = "-";
    const char* name = "";
    char val[128] = "";
    int row = -1;
    if (m.depth >= 0) {
        const menu_page* top = m.stack[m.depth];
        page = top->title[0] ? top->title : "START";
        row = m.cursor[m.depth];
        int rows[MENU_ROWS];
        if (row >= 0 && row < page_ops(top, rows)) {
            name = label(rows[row]);
            value(rows[row], val, sizeof val);
        }
    }
    const char* mode = arc.active ? (arc.rush ? "rush" : "arcade") : mission_game ? "mission" : "game";
    const game_profile_desc* p = profile_current();
    int mission = p->mission_byte ? ram8(p->mission_byte) + 1 : 0;
    int n = snprintf(buf, (size_t)size,
                     "page=%s\nlevel=%d\nrow=%d\nlabel=%s\nvalue=%s\ncapture=%d\nsounds=%d\nsound_row=%d:%d\n"
                     "playing=%d\nmode=%s\nmission=%d\nframe=%llu\nboss=%d\nnotice=%s\nnotices=%d\n",
                     page, m.depth, row, name, val, m.capture >= 0 ? 1 : 0, sounds_open() ? 1 : 0, sound_page.tab,
                     sound_page.cursor[sound_page.tab], sound_page.playing, mode, mission, (unsigned long long)vx.frame,
                     bossbar_current(), drawn ? notice : "", shown_count);
    for (int i = 0; i < shown_count && i < WT_NOTICES && n >= 0 && n < size; i++)
        n += snprintf(buf + n, (size_t)(size - n), "notice_%d=%ld %s\n", i + 1, shown[i].pass, shown[i].text);
    return n < 0 ? 0 : n < size ? n : size - 1;
}

// A notice drawn where the pass before drew none, or another text.
static void note_notice(long pass, bool now)
{
    bool again = now && (!drawn || strcmp(last_shown, notice) != 0);
    drawn = now;
    if (!again) return;
    snprintf(last_shown, sizeof last_shown, "%s", notice);
    if (shown_count < WT_NOTICES) {
        shown[shown_count].pass = pass;
        snprintf(shown[shown_count].text, sizeof shown[shown_count].text, "%s", notice);
    }
    shown_count++;
}

// What the last pass showed, for the hold.
static char captured[WINDOW_TEST_REPORT];
static int captured_len;

static void capture(void)
{
    captured_len = window_test_report(captured, sizeof captured);
    SDL_Surface* s = SDL_RenderReadPixels(render, nullptr);
    if (!s || host_output_png(s, window_test.path) != 0) {
        fprintf(stderr, "Could not write %s\n", window_test.path);
        capture_failed = true;
    }
    SDL_DestroySurface(s);
}

int window_test_failed(void) { return active && capture_failed; }

void window_test_end(long pass, bool notice_drawn)
{
    if (!active) return;
    note_notice(pass, notice_drawn);
    // A run that ends early is captured two passes after its end.
    bool run_page = strcmp(window_test.page, "rushrun") == 0 || strcmp(window_test.page, "arcaderun") == 0;
    if (run_page && !shortened && arc.finished && pass < window_test.n - 2) {
        window_test.n = pass + 2;
        shortened = true;
    }
    if (pass + 1 >= window_test.n) {
        capture();
        quit = 1;
    }
}

void window_test_hold(void)
{
    if (!active) return;
    const char* file = gd_getenv("QM_WINDOW_TEST_HOLD");
    if (!file || !*file) return;
    // The window keeps what was presented last while the loop stands still.
    if (host_write_file_replace(file, captured, (size_t)captured_len) != 0) return;
    // Only a file can be removed to end the hold: a device written in place
    // ends it at once.
    for (int t = 0; t < WT_HOLD_MS && gd_kind(file, nullptr) == GD_KIND_FILE; t += 10)
        SDL_Delay(10);
}
