// The menu's pages, their visibility rules, the stack of levels and the
// navigation that keys, pads, the wheel, the mouse and the footer send.
#include <stdio.h>

#include "extras/bosses.h"
#include "extras/bossrush.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "gamedata/game_profile.h"
#include "host/config.h"
#include "host/frontend.h"
#include "host/lang.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"

menu_state m = {{}, {}, {}, -1, -1, 0};
int last_tab = 0;
int gamepad_hints = 0;

// --- The pages ---

#define ITEMS(name, ...) static const int name[] = {__VA_ARGS__}
ITEMS(START_ITEMS, 11, 0, 9, 3, 4, 6, 8);
ITEMS(PAUSE_ITEMS, 1, 10, 4, 6, 7, 8);
ITEMS(RESULTS_ITEMS, 15, 16, 17, 18, 21);
ITEMS(RUSH_RESULTS_ITEMS, 19, 16, 15, 20, 21);
ITEMS(MODES_ITEMS, 12, 13, 14);
ITEMS(MISSIONS_ITEMS, 35, 36, 37, 38, 39, 40, 41, 42);
ITEMS(SAVES_ITEMS, 2, 3);
ITEMS(EXTRAS_ITEMS, 5, 22, 99, 100, 97, 98);
ITEMS(RECORDS_ITEMS, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34);
ITEMS(CHEATS_ITEMS, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112);
ITEMS(DEBUG_ITEMS, 96, 113, 114, 115, 116, 117, 118, 119, 120);
ITEMS(VIDEO_ITEMS, 51, 44, 53, 56, 57, 54, 43, 55, 52);
ITEMS(AUDIO_ITEMS, 58, 59);
ITEMS(GAME_ITEMS, 47, 61, 60, 48, 62, 63, 64);
ITEMS(KEYBOARD_ITEMS, 66, 67, 95, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89,
      90, 91, 92, 93, 94);
ITEMS(GAMEPAD_ITEMS, 66, 67, 68, 69, 95, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88,
      89, 90, 91, 92, 93, 94);
ITEMS(SYSTEM_ITEMS, 50, 65, 46, 45, 49);
#undef ITEMS

#define PAGE(name, title, items, layout, tab) \
    const menu_page name = {title, items, (int)(sizeof items / sizeof items[0]), layout, tab}
PAGE(P_START, "", START_ITEMS, LAYOUT_MAIN, 0);
PAGE(P_PAUSE, "PAUSE", PAUSE_ITEMS, LAYOUT_MAIN, 0);
PAGE(P_RESULTS, "GAME OVER", RESULTS_ITEMS, LAYOUT_LIST, 0);
PAGE(P_RUSH_RESULTS, "BOSS RUSH", RUSH_RESULTS_ITEMS, LAYOUT_LIST, 0);
PAGE(P_MODES, "GAME MODES", MODES_ITEMS, LAYOUT_CARDS, 0);
PAGE(P_MISSIONS, "MISSION MODE", MISSIONS_ITEMS, LAYOUT_MISSIONS, 0);
PAGE(P_SAVES, "SAVES", SAVES_ITEMS, LAYOUT_LIST, 0);
PAGE(P_EXTRAS, "EXTRAS", EXTRAS_ITEMS, LAYOUT_LIST, 0);
PAGE(P_RECORDS, "RECORDS", RECORDS_ITEMS, LAYOUT_LIST, 0);
PAGE(P_CHEATS, "CHEATS", CHEATS_ITEMS, LAYOUT_LIST, 0);
PAGE(P_DEBUG, "DEBUG", DEBUG_ITEMS, LAYOUT_LIST, 0);
PAGE(P_VIDEO, "VIDEO", VIDEO_ITEMS, LAYOUT_LIST, 1);
PAGE(P_AUDIO, "AUDIO", AUDIO_ITEMS, LAYOUT_LIST, 1);
PAGE(P_GAME, "GAME", GAME_ITEMS, LAYOUT_LIST, 1);
PAGE(P_KEYBOARD, "KEYBOARD", KEYBOARD_ITEMS, LAYOUT_LIST, 1);
PAGE(P_GAMEPAD, "GAMEPAD", GAMEPAD_ITEMS, LAYOUT_LIST, 1);
PAGE(P_SYSTEM, "SYSTEM", SYSTEM_ITEMS, LAYOUT_LIST, 1);
#undef PAGE

const menu_page* const SETTINGS_TABS[6] = {&P_VIDEO, &P_AUDIO, &P_GAME, &P_KEYBOARD, &P_GAMEPAD, &P_SYSTEM};

// --- Visibility ---

static bool dip_shown(const game_profile_desc* p, int entry)
{
    return profile_supported() && p->dips_addr != 0 && p->dip_masks[entry] != 0;
}

// Whether the item shows on the page; items without a rule always do.
static bool shown(const menu_page* page, int id)
{
    const game_profile_desc* p = profile_current();
    if (id >= 27 && id <= 34) return records_supported() && id - 26 <= p->mission_count;
    if (id >= 35 && id <= 42) return id - 34 <= p->mission_count;
    if (id >= 109 && id <= 112) return dip_shown(p, id - 109);
    if (id >= 115 && id <= 120) return dip_shown(p, id - 115 + 4);
    switch (id) {
    case 2: case 3: case 10: case 96: case 97: case 98: case 100: return !fe_arcade_active();
    case 11: return fe_resume_available();
    case 13: return progress_supported();
    case 14: case 20: case 23: case 24: return bossrush_supported();
    case 18: case 22: case 25: case 26: return records_supported();
    case 44: return cfg.fullscreen == 0;
    case 47: return bossbar_supported();
    case 54: case 55: return cfg.crt == 0;
    case 57: return cfg.crt != 0;
    case 60: return !fe_arcade_active() || fe_rush_mode();
    case 61: return p->blood_addr != 0;
    case 67: case 68: case 69: return page == &P_GAMEPAD;
    case 99: {
        if (fe_arcade_active()) return false;
        int rows[MENU_ROWS];
        return page_ops(&P_CHEATS, rows) > 0;
    }
    case 101: return p->mission_count >= 2;
    case 102: case 105: case 106: case 107: return p->player_block != 0;
    case 103: return p->weapon_count != 0;
    case 104: return p->vehicle_count > 0;
    case 108: return p->form_count >= 2;
    case 113: return profile_supported() && p->devmode_addr_a != 0;
    case 114: return profile_supported() && p->devmode_addr_a != 0 && p->dev_menu_input != 0;
    default: return true;
    }
}

int page_ops(const menu_page* page, int rows[MENU_ROWS])
{
    int n = 0;
    for (int i = 0; i < page->count && n < MENU_ROWS; i++)
        if (shown(page, page->items[i])) rows[n++] = page->items[i];
    return n;
}

// --- The stack ---

// The level shows the page from its first row.
static void level_page(int level, const menu_page* page)
{
    m.stack[level] = page;
    m.cursor[level] = 0;
    m.scroll[level] = 0;
}

void menu_start(void)
{
    m.depth = 0;
    level_page(0, &P_START);
}

void menu_pause(void)
{
    m.depth = 0;
    level_page(0, &P_PAUSE);
}

int menu_arcade_results(void)
{
    m.depth = 0;
    level_page(0, fe_rush_mode() ? &P_RUSH_RESULTS : &P_RESULTS);
    int rows[MENU_ROWS];
    int n = page_ops(m.stack[0], rows);
    m.cursor[0] = n > 0 ? n - 1 : 0;
    return m.cursor[0];
}

int menu_open(void) { return m.depth >= 0; }

int menu_game_runs(void) { return m.depth >= 0 && m.stack[0] == &P_START; }

void menu_set_gamepad(int on) { gamepad_hints = on; }

void menu_push(const menu_page* page)
{
    if (m.depth >= MENU_LEVELS - 1) return;   // a seventh level is refused
    m.depth++;
    level_page(m.depth, page);
}

// --- Navigation ---

static int tab_of(const menu_page* page)
{
    for (int t = 0; t < 6; t++)
        if (SETTINGS_TABS[t] == page) return t;
    return -1;
}

static bool card_like(const menu_page* page)
{
    return page->layout == LAYOUT_CARDS || page->layout == LAYOUT_MISSIONS;
}

static bool header_row(int id) { return id == 70 || id == 82; }
static bool control_row(int id) { return (id >= 71 && id <= 81) || (id >= 83 && id <= 94); }

static void go_back(void)
{
    if (m.depth > 0) {
        m.depth--;
        fe_save_config();
    } else if (m.stack[0] == &P_PAUSE) {   // the start and results pages stay
        m.depth = -1;
        fe_save_config();
    }
}

void menu_navigate(int code)
{
    if (m.depth < 0) return;
    const menu_page* page = m.stack[m.depth];
    int rows[MENU_ROWS];
    int n = page_ops(page, rows);
    int& cur = m.cursor[m.depth];
    if (cur >= n || cur < 0) cur = 0;

    if (code == NAV_TAB_PREV || code == NAV_TAB_NEXT) {
        int t = tab_of(page);
        if (t >= 0) {
            t = (t + (code == NAV_TAB_NEXT ? 1 : 5)) % 6;
            last_tab = t;
            level_page(m.depth, SETTINGS_TABS[t]);
            return;
        }
        code = code == NAV_TAB_NEXT ? NAV_RIGHT : NAV_LEFT;
    }
    if (n == 0) {
        if (code == NAV_BACK) go_back();
        return;
    }

    if (card_like(page)) {
        switch (code) {
        case NAV_LEFT: cur = (cur + n - 1) % n; break;
        case NAV_RIGHT: cur = (cur + 1) % n; break;
        case NAV_UP: do_action(rows[cur], +1); break;
        case NAV_DOWN: do_action(rows[cur], -1); break;
        case NAV_ACCEPT: do_action(rows[cur], 0); break;
        case NAV_BACK: go_back(); break;
        default: break;
        }
        return;
    }
    switch (code) {
    case NAV_UP:
    case NAV_DOWN: {
        int step = code == NAV_DOWN ? 1 : n - 1;
        // Bounded by the rows: a page of headers alone must not spin.
        for (int k = 0; k < n; k++) {
            cur = (cur + step) % n;
            if (!header_row(rows[cur])) break;
        }
        break;
    }
    case NAV_LEFT: do_action(rows[cur], -1); break;
    case NAV_RIGHT: do_action(rows[cur], +1); break;
    case NAV_ACCEPT: do_action(rows[cur], 0); break;
    case NAV_BACK: go_back(); break;
    case NAV_CLEAR:
        if (control_row(rows[cur])) bind_clear(rows[cur]);
        break;
    default: break;
    }
}

// --- The mouse, over the rectangles of the last drawing ---

static const menu_hit* hit_at(float x, float y)
{
    if (m.depth < 0 || m.capture >= 0 || !(K > 0)) return NULL;
    return hit_find(x / K, y / K);
}

void menu_mouse_move(float x, float y)
{
    const menu_hit* h = hit_at(x, y);
    if (h && (h->kind == HIT_ROW || h->kind == HIT_ARROW)) m.cursor[m.depth] = h->index;
}

void menu_mouse_click(float x, float y)
{
    const menu_hit* h = hit_at(x, y);
    if (!h) return;
    switch (h->kind) {
    case HIT_TAB:
        if (h->index < 0 || h->index >= 6) return;
        last_tab = h->index;
        level_page(m.depth, SETTINGS_TABS[h->index]);
        break;
    case HIT_ROW:
    case HIT_ARROW: {
        int rows[MENU_ROWS];
        int n = page_ops(m.stack[m.depth], rows);
        if (h->index < 0 || h->index >= n) return;
        m.cursor[m.depth] = h->index;
        do_action(rows[h->index], h->kind == HIT_ARROW ? h->arg : 0);
        break;
    }
    case HIT_HINT: menu_navigate(h->index); break;
    default: break;
    }
}

void menu_mouse_wheel(float dy)
{
    if (m.depth < 0 || m.capture >= 0 || dy == 0) return;
    if (card_like(m.stack[m.depth])) menu_navigate(dy > 0 ? NAV_LEFT : NAV_RIGHT);
    else menu_navigate(dy > 0 ? NAV_UP : NAV_DOWN);
}

// --- Labels ---

// English, by id; "?" where label builds the text itself.
static const char* const LABEL[] = {
    "Play", "Continue", "Save game", "Load game", "Settings", "Music and sounds", "Extras",
    "Back to start screen", "Quit", "Game modes", "Saves", "Continue", "Arcade", "Mission", "Boss Rush",
    "Score", "Time", "Continues used", "Best score", "Bosses defeated", "Best time", "Back to start screen",
    "Records", "Boss Rush: best time", "Boss Rush: most bosses", "Arcade: best score",
    "Arcade: furthest mission",
    "?", "?", "?", "?", "?", "?", "?", "?",   // 27-34
    "?", "?", "?", "?", "?", "?", "?", "?",   // 35-42
    "Integer scale", "Window size", "Pause when inactive", "Fast boot", "Boss health bar", "Run-ahead",
    "Gamepad hides the cursor", "Language", "Fullscreen", "V-sync", "Aspect", "Filter", "Scanlines",
    "CRT effect", "Curvature", "Volume", "Rumble", "Slowdown", "Blood", "Autofire P1", "Autofire P2",
    "Autofire speed", "Start screen", "Player", "Gamepad", "Profile", "Gamepad type", "Game controls",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",   // 71-81
    "Shortcuts",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",   // 83-94
    "Restore defaults", "Debug panel (F3)", "Service menu", "Reset the machine", "Cheats", "Debug",
    "Start mission", "Player", "Weapon", "Vehicle", "Give 99 bombs", "Set lives", "Soldier", "Form",
    "Invincible", "Infinite bombs", "Infinite ammo", "D kills all enemies", "Developer mode",
    "Open developer menu (F4)", "Collision boxes", "Game info", "Ground lines", "CPU load meter", "PA point",
    "Pause anywhere",
};
static_assert(sizeof LABEL / sizeof LABEL[0] == 121, "one label per item");

const char* label(int id)
{
    if (id >= 71 && id <= 81) return tr(ACTION_LABEL[id - 71]);
    if (id >= 83 && id <= 94) return tr(HOTKEY_LABEL[id - 83]);
    if (id >= 27 && id <= 42) {
        static char b[32];
        snprintf(b, sizeof b, tr("Mission %d"), (id - 27) % 8 + 1);
        return b;
    }
    if (id >= 0 && id <= 120) return tr(LABEL[id]);
    return tr("?");
}
