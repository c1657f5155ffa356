// The list pages: results, saves, extras, records, cheats, debug and the six
// settings tabs, with values, binding chips, scrolling and the panel beside
// the rows.
#include <math.h>
#include <string.h>

#include "menu/menu_clock.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"

// Draws the pages laid out as lists and, while doing so, records the rectangles that the mouse
// code looks up later. draw_list() takes the visible rows from page_ops() and the geometry from
// list_layout(), draws each row's label with a binding chip or a value, and ends with the panel on
// the right. The cursor and scroll offset are kept per level in m and are corrected during
// drawing, so these functions need an open menu. A change to where a value or arrow is drawn must
// be matched in its rectangle.
constexpr uint32_t DEEP = 0x0A0C0D, CHIP = 0x101315, RULE = 0x1E2327, LOCK = 0x8A9298;

// These rows lead to another page: they get a triangle in place of a value, and draw_list() gives
// them no arrow rectangles.
static bool submenu_row(int item)
{
    switch (item) {
    case ITEM_SETTINGS: case ITEM_SOUNDS: case ITEM_EXTRAS: case ITEM_GAME_MODES: case ITEM_SAVES:
    case ITEM_RECORDS: case ITEM_CHEATS: case ITEM_DEBUG:
        return true;
    default: return false;
    }
}

// A readout can't be changed, so it is drawn without arrows even when selected.
static bool plain_value_row(int item) { return item >= 0 && item < ITEM_COUNT && ITEMS[item].kind == KIND_READOUT; }


void row_value(float x, float cy, int selected, int item, uint32_t colour, float px)
{
    char v[128];
    value(item, v, sizeof v);
    if (submenu_row(item)) {
        menu_tri(x - 10, cy - 5, x - 1.5f, cy, x - 10, cy + 5, colour);
        return;
    }
    if (!v[0]) return;
    if (selected && !plain_value_row(item)) {
        // x is the right edge. A selected value moves 22 to the left to make room for the right
        // arrow, and its measured width places the left one. draw_list() repeats these offsets for
        // its arrow rectangles.
        float wv = menu_text_width(UI_FONT_BOLD, px, 0, v);
        menu_text(UI_FONT_BOLD, px, 0, x - 22, cy, colour, v, TEXT_RIGHT);
        menu_text(UI_FONT_BOLD, px, 0, x - 14, cy, colour, "›");
        menu_text(UI_FONT_BOLD, px, 0, x - 22 - wv - 16, cy, colour, "‹");
    } else {
        menu_text(UI_FONT_BOLD, px, 0, x, cy, colour, v, TEXT_RIGHT);
    }
}

static int tab_of(const menu_page* page)
{
    for (int k = 0; k < 6; k++)
        if (SETTINGS_TABS[k] == page) return k;
    return -1;
}

static void tab_strip(int ct)
{
    menu_text(UI_FONT_DISPLAY, 44, 2, 64, 70, MENU_TEXT, menu_upper(tr("SETTINGS")));
    menu_fill(64, 158, VW - 128, 1, MENU_LINE);
    float kw = keycap(64, 135, gamepad_hints ? "LB" : "Q");
    // For HIT_HINT the index is a navigation code that goes straight to menu_navigate(); for
    // HIT_TAB below it is the tab's number.
    hit_add(60, 112, kw + 8, 46, HIT_HINT, NAV_TAB_PREV, 0);
    float x = 64 + kw + 14;
    for (int k = 0; k < 6; k++) {
        const char* t = menu_upper(tr(SETTINGS_TABS[k]->title));
        // Measured in bold for every tab, though only the current one is drawn so; otherwise the
        // tabs would shift when the selection moves.
        float tw = menu_text_width(UI_FONT_BOLD, 18, 2, t);
        hit_add(x, 112, tw + 44, 46, HIT_TAB, k, 0);
        if (k == ct) {
            menu_text(UI_FONT_BOLD, 18, 2, x + 22, 135, MENU_AMBER, t);
            menu_fill(x, 155, tw + 44, 3, MENU_AMBER);
        } else {
            menu_text(UI_FONT_SEMIBOLD, 18, 2, x + 22, 135, MENU_TEXT, t);
        }
        x += tw + 44;
    }
    kw = keycap(x + 14, 135, gamepad_hints ? "RB" : "E");
    hit_add(x + 10, 112, kw + 8, 46, HIT_HINT, NAV_TAB_NEXT, 0);
}

static void control_chip(const menu_page* page, int item, bool sel, float rw, float cy)
{
    const char* name = NULL;
    bool pad = page == &P_GAMEPAD;
    bool action = item <= ITEM_ACTION_LAST;
    // Both kinds of binding count from 0 in their own arrays. This relies on the action ids lying
    // below the hotkey ids and on the caller passing control rows only.
    int b = action ? item - ITEM_ACTION_FIRST : item - ITEM_HOTKEY_FIRST;
    if (pad) {
        name = pad_label(action ? cfg.pad[bind_player & 1][b] : cfg.hotkey_pad[b]);
    } else {
        int sc = action ? cfg.keys[bind_player & 1][b] : cfg.hotkey_keys[b];
        // Scancode 0 means unbound; name stays NULL and the chip shows a dash.
        if (sc) name = SDL_GetScancodeName((SDL_Scancode)sc);
    }
    float r = 64 + rw - 14;
    if (m.capture == item) {
        const char* t = tr(pad ? "Press a button…" : "Press a key…");
        float cw = menu_text_width(UI_FONT_BOLD, 15, 0.5f, t) + 24;
        // The fill changes every 400 ms, so the chip blinks while it waits.
        menu_fill(r - cw, cy - 13, cw, 26, (menu_clock() / 1000000 / 400) % 2 ? MENU_INK : DEEP);
        menu_outline(r - cw, cy - 13, cw, 26, 2, MENU_AMBER);
        menu_text(UI_FONT_BOLD, 15, 0.5f, r - cw + 12, cy, MENU_AMBER, t);
        return;
    }
    bool none = !name || !name[0];
    const char* t = none ? "—" : name;
    float cw = menu_text_width(UI_FONT_BOLD, 15, 0.5f, t) + 24;
    menu_fill(r - cw, cy - 13, cw, 26, sel ? MENU_INK : CHIP);
    menu_outline(r - cw, cy - 13, cw, 26, 1, sel ? MENU_INK : MENU_LINE);
    menu_text(UI_FONT_BOLD, 15, 0.5f, r - cw + 12, cy, none ? LOCK : MENU_TEXT, t);
}

list_geometry list_layout(const menu_page* page, int n)
{
    list_geometry g;
    int ct = tab_of(page);
    g.y0 = ct >= 0 ? 186 : 128;
    g.ctl = page == &P_KEYBOARD || page == &P_GAMEPAD;
    g.rw = g.ctl ? fmaxf(400, (VW - 128) * 0.44f) : fmaxf(480, (VW - 128) * 0.56f);
    g.avail = VH - 56 - 24 - g.y0;
    // Rows share the height but grow no taller than 48. An empty page counts as one row, which
    // avoids a division by zero.
    g.pitch = fminf(48, g.avail / (float)(n > 1 ? n : 1));
    g.first = 0;
    g.shown = n;
    // Below 34 the rows get a fixed 36 and the page scrolls. With a height of 400, 10 rows fit at
    // 40 each, while 12 would get 33.3 and so become 11 visible rows of 36.
    g.scrolls = g.pitch < 34;
    if (g.scrolls) {
        g.pitch = 36;
        g.shown = (int)floorf(g.avail / 36);
        int c = m.cursor[m.depth];
        // Keeps a neighbour visible on both sides of the cursor. With 11 of 14 rows shown, offset
        // 0 and the cursor on 13, the second step gives 13 - 11 + 2 = 4 and the end of the list
        // caps it at 3. The test against 0 must come last, as c - 1 is negative on the first row.
        int s = m.scroll[m.depth] < c - 1 ? m.scroll[m.depth] : c - 1;
        if (c + 1 >= s + g.shown) s = c - g.shown + 2;
        if (s > n - g.shown) s = n - g.shown;
        if (s < 0) s = 0;
        m.scroll[m.depth] = s;
        g.first = s;
    }
    g.px = g.pitch >= 44 ? 19 : 17;
    return g;
}

void draw_list(const menu_page* page)
{
    int rows[MENU_ROWS];
    int n = page_ops(page, rows);
    // Rows can vanish when a setting changes, so the cursor may point past the end; list_layout()
    // depends on this correction.
    if (m.cursor[m.depth] >= n) m.cursor[m.depth] = 0;
    menu_hazard(VH - 56);
    int ct = tab_of(page);
    if (ct >= 0)
        tab_strip(ct);
    else
        menu_text(UI_FONT_DISPLAY, 44, 2, 64, 70, MENU_TEXT, menu_upper(tr(page->title)));

    list_geometry g = list_layout(page, n);
    float rw = g.rw, p = g.pitch, px = g.px;
    int c = m.cursor[m.depth];
    if (g.scrolls) {
        float ax = 64 + rw + 20;
        if (g.first > 0) menu_tri(ax - 6, g.y0 + 14.2f, ax, g.y0 + 5.2f, ax + 6, g.y0 + 14.2f, MENU_MUTED);
        if (g.first + g.shown < n) {
            float yb = g.y0 + 36.0f * (float)g.shown - 10;
            menu_tri(ax - 6, yb - 4.2f, ax + 6, yb - 4.2f, ax, yb + 4.8f, MENU_MUTED);
        }
    }
    for (int L = 0; L < g.shown && g.first + L < n; L++) {
        int j = g.first + L, item = rows[j];
        float y = g.y0 + (float)L * p, cy = y + p / 2;
        bool sel = j == c;
        // Headers skip hit_add(), so the mouse can neither select nor click them.
        if (header_row(item)) {
            menu_text(UI_FONT_SEMIBOLD, 13, 2, 82, y + 0.6f * p, MENU_AMBER, menu_upper(label(item)));
            menu_fill(64, y + p - 1, rw, 1, MENU_LINE);
            continue;
        }
        // The index is the position among the visible rows, not the item id; menu_mouse_click()
        // looks the item up again.
        hit_add(64, y, rw, p, HIT_ROW, j, 0);
        if (sel) {
            menu_fill(64, y, rw, p, MENU_AMBER);
        } else {
            menu_fill(64, y, rw, p, MENU_INK, 150);
            menu_fill(64, y + p - 1, rw, 1, RULE);
        }
        menu_text(sel ? UI_FONT_BOLD : UI_FONT_SEMIBOLD, px, 0, 82, cy, sel ? MENU_INK : MENU_TEXT, label(item));
        if (g.ctl && control_row(item)) {
            control_chip(page, item, sel, rw, cy);
            continue;
        }
        row_value(64 + rw - 18, cy, sel, item, sel ? MENU_INK : MENU_TEXT, px - 1);
        if (!sel) continue;
        char v[128];
        value(item, v, sizeof v);
        if (v[0] && !submenu_row(item) && !plain_value_row(item)) {
            // Must use the same font and size as row_value(). A value 60 wide puts the left arrow
            // at 116 from the row's right edge, inside its rectangle from 130 to 98.
            float wv = menu_text_width(UI_FONT_BOLD, px - 1, 0, v);
            hit_add(64 + rw - 70 - wv, y, 32, p, HIT_ARROW, c, -1);
            hit_add(64 + rw - 38, y, 38, p, HIT_ARROW, c, +1);
        }
    }

    float px0 = 64 + rw + (g.ctl ? 36 : 48), pw = VW - 64 - px0;
    // -1 stands for no item on an empty page; the help branch is then skipped, but the controls
    // panel is still drawn and receives it.
    int item = n ? rows[c >= 0 && c < n ? c : 0] : -1;
    if (g.ctl && pw >= 300) {
        draw_controls_panel(px0, g.y0, pw, fminf(g.avail, 440), item);
    } else if (n && pw >= 220 && help_text(item)[0]) {
        help_panel(px0, g.y0, pw, item);
    }
}
