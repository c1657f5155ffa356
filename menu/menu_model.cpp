// The menu's pages, their visibility rules, the stack of levels and the
// navigation that keys, pads, the wheel, the mouse and the footer send.
#include <stdio.h>

#include "extras/bosses.h"
#include "extras/bossrush.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "gamedata/game_profile.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "menu/menu_pages.h"
#include "services/config.h"
#include "services/lang.h"

// Holds the menu's state and turns navigation codes and mouse events into changes of it or calls
// to do_action(). m is a stack of pages, each level with its own cursor and scroll; depth is the
// top level, and -1 means closed. The cursor counts the rows that page_ops() lets through, not the
// page's full item list, so the code that acts on a row asks for them anew, because settings and
// game state can hide some. The mouse works on the rectangles of the last drawing. A settings tab
// replaces the page at its level, so going back leaves the settings in one step.
menu_state m = {{}, {}, {}, -1, -1, 0};
// Set by the tab keys and by clicks on a tab, and read when Settings is opened again.
int last_tab = 0;
int gamepad_hints = 0;

// --- The pages: their lists are menu/menu_pages.h ---

#define PAGE(name, title, items, layout, tab) \
    const menu_page name = {title, items, (int)(sizeof items / sizeof items[0]), layout, tab}
// Pages are recognised by address, as in m.stack[0] == &P_START, so a copy of a page would not
// count as that page.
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

// The position here is the tab number used by last_tab, the tab rectangles and both tab_of()
// functions. The count of six is written out in their loops and modulos, so a new tab means
// changing those too.
const menu_page* const SETTINGS_TABS[6] = {&P_VIDEO, &P_AUDIO, &P_GAME, &P_KEYBOARD, &P_GAMEPAD, &P_SYSTEM};

// --- Visibility ---

// A DIP cheat row: its mask's entry must be set on a recognised game.
static bool dip_shown(const game_profile_desc* p, int item)
{
    // dip_entry() is used as an index unchecked; shown() calls this only after finding it to be 0
    // or more.
    return profile_supported() && p->dips_addr != 0 && p->dip_masks[dip_entry(item)] != 0;
}

// Whether the item shows on the page; items without a rule always do.
static bool shown(const menu_page* page, int id)
{
    const game_profile_desc* p = profile_current();
    // item_mission() counts from 1, so a profile with 6 missions keeps the sixth row and hides the
    // seventh.
    if (item_in(id, ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_8))
        return records_supported() && item_mission(id) <= p->mission_count;
    if (item_in(id, ITEM_MISSION_1, ITEM_MISSION_8)) return item_mission(id) <= p->mission_count;
    if (dip_entry(id) >= 0) return dip_shown(p, id);
    switch (id) {
    case ITEM_SAVE_GAME: case ITEM_LOAD_GAME: case ITEM_SAVES: case ITEM_DEBUG_PANEL: case ITEM_SERVICE_MENU:
    case ITEM_RESET: case ITEM_DEBUG:
        return !fe_arcade_active();
    case ITEM_RESUME: return fe_resume_available();
    case ITEM_MISSION_MODE: return progress_supported();
    case ITEM_BOSS_RUSH: case ITEM_BEST_TIME: case ITEM_RECORD_RUSH_TIME: case ITEM_RECORD_RUSH_BOSSES:
        return bossrush_supported();
    case ITEM_BEST_SCORE: case ITEM_RECORDS: case ITEM_RECORD_ARCADE_SCORE: case ITEM_RECORD_ARCADE_MISSION:
        return records_supported();
    case ITEM_WINDOW_SIZE: return cfg.fullscreen == 0;
    case ITEM_BOSS_BAR: return bossbar_supported();
    // The CRT setting swaps rows: filter and scanlines show while it is off, the curve while it is
    // on. The row list can thus change right after a setting does.
    case ITEM_FILTER: case ITEM_SCANLINES: return cfg.crt == 0;
    case ITEM_CRT_CURVE: return cfg.crt != 0;
    case ITEM_SLOWDOWN: return !fe_arcade_active() || fe_rush_mode();
    case ITEM_BLOOD: return p->blood_addr != 0;
    case ITEM_GAMEPAD: case ITEM_PROFILE: case ITEM_GAMEPAD_TYPE: return page == &P_GAMEPAD;
    case ITEM_CHEATS: {
        if (fe_arcade_active()) return false;
        int rows[MENU_ROWS];
        // Cheats shows only if its page would have a row. This calls shown() again for each item
        // there, so the cheats page must never list ITEM_CHEATS itself, or the recursion would not
        // end.
        return page_ops(&P_CHEATS, rows) > 0;
    }
    case ITEM_START_MISSION: return p->mission_count >= 2;
    case ITEM_CHEAT_PLAYER: case ITEM_BOMBS: case ITEM_LIVES: case ITEM_SOLDIER: return p->player_block != 0;
    case ITEM_WEAPON: return p->weapon_count != 0;
    case ITEM_VEHICLE: return p->vehicle_count > 0;
    case ITEM_FORM: return p->form_count >= 2;
    case ITEM_DEVMODE: return profile_supported() && p->devmode_addr_a != 0;
    case ITEM_DEV_MENU: return profile_supported() && p->devmode_addr_a != 0 && p->dev_menu_input != 0;
    default: return true;
    }
}

// Collects the visible items in page order and returns their count. Anything past MENU_ROWS is
// dropped, so the caller's array needs exactly that size.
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
    // The last visible row is preselected, and its index is also the return value; 0 is returned
    // even if no row shows.
    m.cursor[0] = n > 0 ? n - 1 : 0;
    return m.cursor[0];
}

int menu_open(void) { return m.depth >= 0; }

// True only for an open menu whose bottom page is the start page, however many pages lie above it.
// A closed menu gives 0.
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

static void go_back(void)
{
    // Leaving a level keeps the cursor and scroll of the one below, so the user returns to the
    // same row. The config is saved on each step back.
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
    // A reference, so the moves below write straight into the level's cursor.
    int& cur = m.cursor[m.depth];
    if (cur >= n || cur < 0) cur = 0;

    if (code == NAV_TAB_PREV || code == NAV_TAB_NEXT) {
        int t = tab_of(page);
        if (t >= 0) {
            // Adding 5 modulo 6 is one step back without a negative number: from tab 0 it gives 5.
            t = (t + (code == NAV_TAB_NEXT ? 1 : 5)) % 6;
            last_tab = t;
            level_page(m.depth, SETTINGS_TABS[t]);
            return;
        }
        // Outside the settings the tab buttons act as left and right.
        code = code == NAV_TAB_NEXT ? NAV_RIGHT : NAV_LEFT;
    }
    if (n == 0) {
        // With no rows the modulos below would divide by zero, and there is nothing to act on;
        // only going back remains possible.
        if (code == NAV_BACK) go_back();
        return;
    }

    // On cards left and right move the cursor, so up and down take over changing the item: up
    // sends +1 and down -1.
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
        // n - 1 is a step up that never goes negative: with 5 rows, from 0 it gives 4. The loop
        // goes on past headers and stops at the first row that can be selected.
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
        // Other rows have no binding, so clearing does nothing there.
        if (control_row(rows[cur])) bind_clear(rows[cur]);
        break;
    default: break;
    }
}

// --- The mouse, over the rectangles of the last drawing ---

static const menu_hit* hit_at(float x, float y)
{
    // No hits while the menu is closed or waits for a binding. K must be above 0 because the
    // pointer position is divided by it to match the coordinates of the drawing.
    if (m.depth < 0 || m.capture >= 0 || !(K > 0)) return NULL;
    return hit_find(x / K, y / K);
}

void menu_mouse_move(float x, float y)
{
    const menu_hit* h = hit_at(x, y);
    // Pointing at a row selects it without acting; tabs and hints leave the cursor alone.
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
        // The rows are collected anew and may be fewer than when the rectangle was drawn, hence
        // the check before indexing.
        if (h->index < 0 || h->index >= n) return;
        m.cursor[m.depth] = h->index;
        // An arrow passes its -1 or +1 as the direction; a click elsewhere on the row is an
        // accept.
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
    // A positive dy goes back, to the left on cards and up in lists. However large dy is, one
    // event makes one step.
    if (card_like(m.stack[m.depth])) menu_navigate(dy > 0 ? NAV_LEFT : NAV_RIGHT);
    else menu_navigate(dy > 0 ? NAV_UP : NAV_DOWN);
}

// --- Labels ---

const char* label(int id)
{
    if (item_in(id, ITEM_ACTION_FIRST, ITEM_ACTION_LAST)) return tr(ACTION_LABEL[id - ITEM_ACTION_FIRST]);
    if (item_in(id, ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST)) return tr(HOTKEY_LABEL[id - ITEM_HOTKEY_FIRST]);
    if (int n = item_mission(id)) {
        // One static buffer serves all mission labels: the next such call overwrites it, so use or
        // copy the text before asking for another.
        static char b[32];
        snprintf(b, sizeof b, tr("Mission %d"), n);
        return b;
    }
    if (id >= 0 && id < ITEM_COUNT) return tr(ITEMS[id].label);
    return tr("?");
}
