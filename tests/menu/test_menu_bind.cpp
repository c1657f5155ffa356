// Control rebinding on the keyboard and gamepad tabs: captures, swaps
// across both players and the shortcuts, the Menu shortcut's key, clearing,
// the defaults and the gamepad capture's time-out.
#include <string.h>

#include "menu/menu_item.h"
#include "platform/sdl.h"
#include "menu_model_fixture.h"

namespace {

enum : int {
    ROW_A = (int)ITEM_ACTION_FIRST + ACT_A,
    ROW_B = (int)ITEM_ACTION_FIRST + ACT_B,
    ROW_START = (int)ITEM_ACTION_FIRST + ACT_START,
    ROW_MENU = (int)ITEM_HOTKEY_FIRST + HK_MENU,
    ROW_PAUSE = (int)ITEM_HOTKEY_FIRST + HK_PAUSE,
    SC_A = SDL_SCANCODE_A, SC_N = SDL_SCANCODE_N, SC_P = SDL_SCANCODE_P, SC_S = SDL_SCANCODE_S,
    SC_X = SDL_SCANCODE_X, SC_Z = SDL_SCANCODE_Z, SC_1 = SDL_SCANCODE_1, SC_ESCAPE = SDL_SCANCODE_ESCAPE,
    SC_BACKSPACE = SDL_SCANCODE_BACKSPACE, SC_F1 = SDL_SCANCODE_F1, SC_DELETE = SDL_SCANCODE_DELETE,
};

class Rebind : public MenuModel {
protected:
    void tab(const menu_page* page)
    {
        menu_pause();
        menu_push(page);
    }
    // What accepting a control row starts.
    void capture(int row)
    {
        m.capture = row;
        m.capture_deadline = model_now / 1000000 + 6000;
        fe_double_reset();
    }
    // The capture ended and the settings were saved once.
    void ended(const char* what)
    {
        EXPECT_EQ(menu_capturing(), 0) << what;
        EXPECT_EQ(saves(), 1) << what;
    }
};

TEST_F(Rebind, AKeyHeldElsewhereIsSwapped)
{
    tab(&P_KEYBOARD);
    struct swap_case {
        const char* what;
        int player, row, key;
        int32_t* other;         // the slot that held the key
        int32_t other_after;    // the row's old key
        const char* notice;
    };
    const swap_case cases[] = {
        {"player 1's own B", 0, ROW_A, SC_X, &cfg.keys[0][ACT_B], SC_Z, "Swapped with B (jump)"},
        {"player 2's A", 0, ROW_A, SC_A, &cfg.keys[1][ACT_A], SC_Z, "Swapped with A (fire) (player 2)"},
        {"player 2's B", 0, ROW_A, SC_S, &cfg.keys[1][ACT_B], SC_Z, "Swapped with B (jump) (player 2)"},
        {"player 1's A, from player 2's tab", 1, ROW_B, SC_Z, &cfg.keys[0][ACT_A], SC_S,
         "Swapped with A (fire) (player 1)"},
        {"a shortcut", 0, ROW_A, SC_P, &cfg.hotkey_keys[HK_PAUSE], SC_Z, "Swapped with Pause"},
    };
    for (const swap_case& c : cases) {
        SetUp();
        tab(&P_KEYBOARD);
        bind_player = c.player;
        capture(c.row);
        menu_capture_key(c.key);
        EXPECT_EQ(cfg.keys[c.player][c.row - ITEM_ACTION_FIRST], c.key) << c.what;
        EXPECT_EQ(*c.other, c.other_after) << c.what;
        EXPECT_EQ(fe_last_notice, c.notice) << c.what;
        ended(c.what);
        TearDown();
    }

    // The Menu shortcut gives its key away when the row had one.
    SetUp();
    tab(&P_KEYBOARD);
    cfg.hotkey_keys[HK_MENU] = SC_F1;
    capture(ROW_PAUSE);
    menu_capture_key(SC_F1);
    EXPECT_EQ(cfg.hotkey_keys[HK_PAUSE], SC_F1);
    EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_P);
    EXPECT_EQ(fe_last_notice, "Swapped with Menu");
    ended("Menu swapped");

    // A key nobody holds binds without a notice.
    fe_double_reset();
    capture(ROW_A);
    menu_capture_key(SC_N);
    EXPECT_EQ(cfg.keys[0][ACT_A], SC_N);
    EXPECT_EQ(fe_last_notice, "");
    ended("a free key");
}

TEST_F(Rebind, TheMenuShortcutNeverLosesItsKey)
{
    tab(&P_KEYBOARD);
    // Pause unbound, the Menu key pressed on it: a swap would leave Menu keyless.
    cfg.hotkey_keys[HK_MENU] = SC_F1;
    cfg.hotkey_keys[HK_PAUSE] = 0;
    capture(ROW_PAUSE);
    menu_capture_key(SC_F1);
    EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_F1);
    EXPECT_EQ(cfg.hotkey_keys[HK_PAUSE], 0);
    EXPECT_EQ(fe_last_notice, "The menu needs a key");
    ended("refused swap");

    // Delete and Backspace on the Menu row leave its key.
    for (int k : {SC_DELETE, SC_BACKSPACE}) {
        capture(ROW_MENU);
        menu_capture_key(k);
        EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_F1);
        EXPECT_EQ(fe_last_notice, "The menu needs a key");
        ended("delete on Menu");
    }
    // Escape is a key like any other there.
    capture(ROW_MENU);
    menu_capture_key(SC_ESCAPE);
    EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_ESCAPE);
    EXPECT_EQ(fe_last_notice, "");
    ended("Escape on Menu");

    // Clearing the Menu row is refused too, and clearing saves nothing.
    fe_double_reset();
    bind_clear(ROW_MENU);
    EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_ESCAPE);
    EXPECT_EQ(fe_last_notice, "The menu needs a key");
    bind_clear(ROW_PAUSE + 1);
    EXPECT_EQ(cfg.hotkey_keys[HK_QUICK_SAVE], 0);
    EXPECT_EQ(saves(), 0);
}

TEST_F(Rebind, EscapeCancelsAndDeleteUnbinds)
{
    tab(&P_KEYBOARD);
    capture(ROW_START);
    menu_capture_key(SC_ESCAPE);
    EXPECT_EQ(cfg.keys[0][ACT_START], SC_1) << "Escape cannot be bound to Start";
    EXPECT_EQ(cfg.hotkey_keys[HK_MENU], SC_ESCAPE);
    EXPECT_EQ(fe_last_notice, "Unchanged");
    ended("Escape");

    for (int k : {SC_DELETE, SC_BACKSPACE}) {
        cfg.keys[0][ACT_A] = SC_Z;
        capture(ROW_A);
        menu_capture_key(k);
        EXPECT_EQ(cfg.keys[0][ACT_A], 0);
        EXPECT_EQ(fe_last_notice, "");
        ended("Delete");
    }

    // The clear code of the navigation unbinds the selected control row.
    fe_double_reset();
    m.cursor[1] = row_of(&P_KEYBOARD, (int)ITEM_ACTION_FIRST + ACT_UP);
    menu_navigate(NAV_CLEAR);
    EXPECT_EQ(cfg.keys[0][ACT_UP], 0);
    m.cursor[1] = row_of(&P_KEYBOARD, ITEM_BIND_PLAYER);   // not a control row
    menu_navigate(NAV_CLEAR);
    EXPECT_EQ(saves(), 0);

    // An unknown key (scancode 0) is no key: the capture goes on.
    capture(ROW_B);
    menu_capture_key(0);
    EXPECT_EQ(menu_capturing(), 1);
    EXPECT_EQ(cfg.keys[0][ACT_B], SC_X);
    // A gamepad press on the keyboard tab is ignored too.
    menu_capture_button(0);
    EXPECT_EQ(menu_capturing(), 1);
    EXPECT_EQ(cfg.pad[0][ACT_B], 0);
}

TEST_F(Rebind, TheGamepadTabSearchesThePlayerAndTheShortcuts)
{
    tab(&P_GAMEPAD);
    // Keys other than Escape do nothing; the capture goes on.
    capture(ROW_A);
    menu_capture_key(SC_X);
    menu_capture_key(SC_DELETE);
    EXPECT_EQ(menu_capturing(), 1);
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(cfg.keys[0][ACT_A], SC_Z);
    menu_capture_key(SC_ESCAPE);
    EXPECT_EQ(fe_last_notice, "Unchanged");
    ended("Escape on the gamepad tab");

    // South is player 1's B: swapped, and the profile holds it at once.
    capture(ROW_A);
    menu_capture_button(0);
    EXPECT_EQ(cfg.pad[0][ACT_A], 0);
    EXPECT_EQ(cfg.pad[0][ACT_B], 2);
    EXPECT_EQ(cfg.profiles[cfg.profile_of[0]].bind[ACT_A], 0);
    EXPECT_EQ(cfg.profiles[cfg.profile_of[0]].bind[ACT_B], 2);
    EXPECT_EQ(fe_last_notice, "Swapped with B (jump)");
    ended("own swap");

    // Player 2's buttons are not searched: both players then share one.
    cfg.pad[1][ACT_B] = 7;
    capture(ROW_A);
    menu_capture_button(7);
    EXPECT_EQ(cfg.pad[0][ACT_A], 7);
    EXPECT_EQ(cfg.pad[1][ACT_B], 7);
    EXPECT_EQ(fe_last_notice, "");
    ended("other player");

    // A shortcut's input is swapped, the Menu shortcut's too (no Menu rule).
    capture(ROW_A);
    menu_capture_button(5);   // guide: the Menu shortcut
    EXPECT_EQ(cfg.pad[0][ACT_A], 5);
    EXPECT_EQ(cfg.hotkey_pad[HK_MENU], 7);
    EXPECT_EQ(fe_last_notice, "Swapped with Menu");
    ended("shortcut");

    // A shortcut row swapped with an unbound one: the other gets -1.
    capture(ROW_MENU);
    menu_capture_button(27);   // right trigger: Fast forward
    EXPECT_EQ(cfg.hotkey_pad[HK_MENU], 27);
    EXPECT_EQ(cfg.hotkey_pad[HK_FAST_FORWARD], 7);
    cfg.hotkey_pad[HK_PAUSE] = PAD_NONE;
    capture(ROW_PAUSE);
    menu_capture_button(27);
    EXPECT_EQ(cfg.hotkey_pad[HK_PAUSE], 27);
    EXPECT_EQ(cfg.hotkey_pad[HK_MENU], PAD_NONE) << "the Menu shortcut may lose its input";

    // Player 2's tab edits player 2's profile.
    bind_player = 1;
    capture(ROW_START);
    menu_capture_button(20);
    EXPECT_EQ(cfg.pad[1][ACT_START], 20);
    EXPECT_EQ(cfg.profiles[cfg.profile_of[1]].bind[ACT_START], 20);
    EXPECT_EQ(cfg.pad[0][ACT_START], 6);

    // Clearing unbinds and stores the profile, without saving.
    fe_double_reset();
    bind_clear(ROW_START);
    EXPECT_EQ(cfg.pad[1][ACT_START], PAD_NONE);
    EXPECT_EQ(cfg.profiles[cfg.profile_of[1]].bind[ACT_START], PAD_NONE);
    bind_clear(ROW_MENU);
    EXPECT_EQ(cfg.hotkey_pad[HK_MENU], PAD_NONE);
    EXPECT_EQ(saves(), 0);
}

TEST_F(Rebind, AGamepadCaptureGivesUpAfterSixSeconds)
{
    tab(&P_GAMEPAD);
    capture(ROW_A);
    uint64_t start = model_now;
    model_now = start + 6000 * 1000000ull;
    menu_capture_timeout();
    EXPECT_EQ(menu_capturing(), 1) << "at the deadline";
    model_now = start + 6001 * 1000000ull;
    menu_capture_timeout();
    EXPECT_EQ(fe_last_notice, "Unchanged");
    EXPECT_EQ(cfg.pad[0][ACT_A], 2);
    ended("time-out");

    // The keyboard tab has no time limit.
    menu_navigate(NAV_TAB_PREV);
    ASSERT_EQ(m.stack[1], &P_KEYBOARD);
    capture(ROW_A);
    model_now += 60ull * 1000000000ull;
    menu_capture_timeout();
    EXPECT_EQ(menu_capturing(), 1);
    model_now = start;
}

TEST_F(Rebind, DefaultsRestoreTheOpenTabsControls)
{
    config d;
    config_defaults(&d);
    auto scramble = [] {
        for (int p = 0; p < 2; p++)
            for (int a = 0; a < ACT_COUNT; a++) {
                cfg.keys[p][a] = 100 + a;
                cfg.pad[p][a] = 20;
            }
        for (int h = 0; h < HK_COUNT; h++) {
            cfg.hotkey_keys[h] = 120 + h;
            cfg.hotkey_pad[h] = 21;
        }
        cfg.style[0] = cfg.style[1] = PAD_STYLE_NINTENDO;
    };

    tab(&P_KEYBOARD);
    scramble();
    bind_defaults();
    EXPECT_EQ(memcmp(cfg.keys, d.keys, sizeof d.keys), 0) << "both players' keys";
    EXPECT_EQ(memcmp(cfg.hotkey_keys, d.hotkey_keys, sizeof d.hotkey_keys), 0);
    EXPECT_EQ(cfg.pad[0][ACT_A], 20) << "the pads stay";
    EXPECT_EQ(cfg.hotkey_pad[HK_MENU], 21);
    EXPECT_EQ(fe_last_notice, "Default controls restored");
    EXPECT_EQ(saves(), 0) << "saved when the page is left";

    menu_navigate(NAV_TAB_NEXT);
    ASSERT_EQ(m.stack[1], &P_GAMEPAD);
    scramble();
    bind_player = 1;
    bind_defaults();
    EXPECT_EQ(memcmp(cfg.pad[1], d.pad[1], sizeof d.pad[1]), 0);
    EXPECT_EQ(cfg.style[1], PAD_STYLE_AUTO);
    EXPECT_EQ(memcmp(cfg.profiles[cfg.profile_of[1]].bind, d.pad[1], sizeof d.pad[1]), 0);
    EXPECT_EQ(cfg.profiles[cfg.profile_of[1]].style, PAD_STYLE_AUTO);
    EXPECT_EQ(memcmp(cfg.hotkey_pad, d.hotkey_pad, sizeof d.hotkey_pad), 0);
    EXPECT_EQ(cfg.pad[0][ACT_A], 20) << "the other player's stay";
    EXPECT_EQ(cfg.style[0], PAD_STYLE_NINTENDO);
    EXPECT_EQ(cfg.keys[0][ACT_A], 100 + ACT_A) << "the keys stay";
    EXPECT_EQ(saves(), 0);
}

}  // namespace
