// The levels and pages the items open, in the place of the menu model for
// the items' tests alone.
#include "host/frontend.h"
#include "host/lang.h"
#include "host/notice.h"
#include "menu/menu.h"

// Depth -1 means closed and capture -1 means that no control is being bound.
menu_state m = {{}, {}, {}, -1, -1, 0};
int last_tab = 0;
int gamepad_hints = 0;

// One dummy row is enough, since the tests tell the pages apart by address.
static const int NONE[1] = {0};
#define PAGE(name, title, layout, tab) const menu_page name = {title, NONE, 1, layout, tab}
PAGE(P_START, "", LAYOUT_MAIN, 0);
PAGE(P_PAUSE, "PAUSE", LAYOUT_MAIN, 0);
PAGE(P_RESULTS, "GAME OVER", LAYOUT_LIST, 0);
PAGE(P_RUSH_RESULTS, "BOSS RUSH", LAYOUT_LIST, 0);
PAGE(P_MODES, "GAME MODES", LAYOUT_CARDS, 0);
PAGE(P_MISSIONS, "MISSION MODE", LAYOUT_MISSIONS, 0);
PAGE(P_SAVES, "SAVES", LAYOUT_LIST, 0);
PAGE(P_EXTRAS, "EXTRAS", LAYOUT_LIST, 0);
PAGE(P_RECORDS, "RECORDS", LAYOUT_LIST, 0);
PAGE(P_CHEATS, "CHEATS", LAYOUT_LIST, 0);
PAGE(P_DEBUG, "DEBUG", LAYOUT_LIST, 0);
PAGE(P_VIDEO, "VIDEO", LAYOUT_LIST, 1);
PAGE(P_AUDIO, "AUDIO", LAYOUT_LIST, 1);
PAGE(P_GAME, "GAME", LAYOUT_LIST, 1);
PAGE(P_KEYBOARD, "KEYBOARD", LAYOUT_LIST, 1);
PAGE(P_GAMEPAD, "GAMEPAD", LAYOUT_LIST, 1);
PAGE(P_SYSTEM, "SYSTEM", LAYOUT_LIST, 1);
// last_tab indexes this table, so the order of the tabs matters.
const menu_page* const SETTINGS_TABS[6] = {&P_VIDEO, &P_AUDIO, &P_GAME, &P_KEYBOARD, &P_GAMEPAD, &P_SYSTEM};

void menu_push(const menu_page* page)
{
    // The deepest level is 5: a push from there is dropped without a notice. From the closed
    // state, depth -1, a push opens level 0.
    if (m.depth > 4) return;
    m.depth++;
    m.stack[m.depth] = page;
    m.cursor[m.depth] = 0;
}

void menu_start(void)
{
    m.depth = 0;
    m.stack[0] = &P_START;
    m.cursor[0] = 0;
}

// Binds nothing; the notice is the trace by which a test sees the call.
void bind_defaults(void) { fe_notify("%s", tr("Default controls restored")); }
