// Control rebinding on the KEYBOARD and GAMEPAD tabs: the capture of one
// key or pad input for a control row, swapping with the slot that held it,
// clearing a row and the tab's defaults. The Menu shortcut never loses its
// key on the keyboard tab; on the gamepad tab it has no such rule.
#include <stdio.h>
#include <string.h>

#include "frontend/frontend.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/notice.h"

enum : int {
    ROW_MENU = (int)ITEM_HOTKEY_FIRST + (int)HK_MENU,   // the Menu shortcut
    SC_ESCAPE = 41,
    SC_BACKSPACE = 42,
    SC_DELETE = 76,
};

static bool gamepad_tab(void) { return m.depth >= 0 && m.stack[m.depth] == &P_GAMEPAD; }

static int player(void) { return bind_player & 1; }

// The row's binding slot on the open tab; NULL for a row that is no control.
static int32_t* slot_of(int row, bool pad)
{
    if (item_in(row, ITEM_ACTION_FIRST, ITEM_ACTION_LAST)) {
        int a = row - ITEM_ACTION_FIRST;
        return pad ? &cfg.pad[player()][a] : &cfg.keys[player()][a];
    }
    if (item_in(row, ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST)) {
        int h = row - ITEM_HOTKEY_FIRST;
        return pad ? &cfg.hotkey_pad[h] : &cfg.hotkey_keys[h];
    }
    return NULL;
}

static void notify(const char* english) { fe_notify("%s", tr(english)); }

static void swapped_with(const char* name) { fe_notify(tr("Swapped with %s"), name); }

// Every ending of a capture saves the settings.
static void capture_end(void)
{
    m.capture = -1;
    fe_save_config();
}

int menu_capturing(void) { return m.capture >= 0; }

void menu_capture_key(int k)
{
    if (m.capture < 0) return;
    if (gamepad_tab()) {   // only Escape counts there
        if (k == SC_ESCAPE) {
            notify("Unchanged");
            capture_end();
        }
        return;
    }
    // An unknown key (scancode 0) would bind as "unbound" and swap with an unbound slot.
    if (k <= 0) return;
    int row = m.capture;
    int32_t* slot = slot_of(row, false);
    if (!slot) {
        capture_end();
        return;
    }
    if (k == SC_ESCAPE && row != ROW_MENU) {
        notify("Unchanged");
        capture_end();
        return;
    }
    if (k == SC_DELETE || k == SC_BACKSPACE) {
        if (row == ROW_MENU) notify("The menu needs a key");
        else *slot = 0;
        capture_end();
        return;
    }
    int32_t old = *slot;
    bool done = false;
    for (int p = 0; p < 2 && !done; p++)
        for (int a = 0; a < ACT_COUNT && !done; a++) {
            int32_t* s = &cfg.keys[p][a];
            if (s == slot || *s != k) continue;
            *s = old;
            if (p != player()) {
                static char b[96];   // the other player's action
                snprintf(b, sizeof b, tr("%s (player %d)"), tr(ACTION_LABEL[a]), p + 1);
                swapped_with(b);
            } else {
                swapped_with(tr(ACTION_LABEL[a]));
            }
            *slot = k;
            done = true;
        }
    for (int h = 0; h < HK_COUNT && !done; h++) {
        int32_t* s = &cfg.hotkey_keys[h];
        if (s == slot || *s != k) continue;
        done = true;
        if (h == HK_MENU && old == 0) {   // the Menu shortcut would lose its key
            notify("The menu needs a key");
            break;
        }
        *s = old;
        swapped_with(tr(HOTKEY_LABEL[h]));
        *slot = k;
    }
    if (!done) *slot = k;
    capture_end();
}

void menu_capture_button(int input)
{
    if (m.capture < 0 || !gamepad_tab() || input < 0) return;
    int32_t* slot = slot_of(m.capture, true);
    if (!slot) {
        capture_end();
        return;
    }
    int32_t old = *slot;
    bool done = false;
    // The other player's buttons are not searched: both may share one.
    for (int a = 0; a < ACT_COUNT && !done; a++) {
        int32_t* s = &cfg.pad[player()][a];
        if (s == slot || *s != input) continue;
        *s = old;
        swapped_with(tr(ACTION_LABEL[a]));
        done = true;
    }
    for (int h = 0; h < HK_COUNT && !done; h++) {
        int32_t* s = &cfg.hotkey_pad[h];
        if (s == slot || *s != input) continue;
        *s = old;
        swapped_with(tr(HOTKEY_LABEL[h]));
        done = true;
    }
    *slot = input;
    config_profile_store(&cfg, player());
    capture_end();
}

void bind_clear(int row)
{
    if (gamepad_tab()) {
        int32_t* slot = slot_of(row, true);
        if (!slot) return;
        *slot = PAD_NONE;
        config_profile_store(&cfg, player());
        return;
    }
    int32_t* slot = slot_of(row, false);
    if (!slot) return;
    if (row == ROW_MENU) notify("The menu needs a key");
    else *slot = 0;
}

void bind_defaults(void)
{
    static config d;
    config_defaults(&d);
    if (gamepad_tab()) {
        int p = player();
        memcpy(cfg.pad[p], d.pad[p], sizeof cfg.pad[p]);
        cfg.style[p] = PAD_STYLE_AUTO;
        config_profile_store(&cfg, p);
        memcpy(cfg.hotkey_pad, d.hotkey_pad, sizeof cfg.hotkey_pad);
    } else {
        memcpy(cfg.keys, d.keys, sizeof cfg.keys);
        memcpy(cfg.hotkey_keys, d.hotkey_keys, sizeof cfg.hotkey_keys);
    }
    notify("Default controls restored");
}

void menu_capture_timeout(void)
{
    if (m.capture < 0 || !gamepad_tab()) return;
    if (menu_clock() / 1000000u <= m.capture_deadline) return;   // the deadline is in ms
    notify("Unchanged");
    capture_end();
}
