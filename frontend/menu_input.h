// The navigation codes that the host, the mouse handlers and the self-test
// driver send to the menus and to the sound page.
#pragma once

enum menu_input {
    NAV_UP = 0,
    NAV_DOWN = 1,
    NAV_LEFT = 2,
    NAV_RIGHT = 3,
    NAV_ACCEPT = 4,
    NAV_BACK = 5,
    NAV_CLEAR = 6,
    NAV_RENAME = 7,   // the sound page only
    NAV_RUMBLE = 8,   // the sound page only
    NAV_TAB_PREV = 9,
    NAV_TAB_NEXT = 10,
};
