// The window program driving itself for a developer's check of its screens:
//
//   QM_WINDOW_TEST=600,out.png,menu
//
// runs 600 passes of the main loop without vsync or waiting, opens the pause
// menu at the last pass, saves the rendered window to out.png and quits.
// Each named page has its script: navigation codes sent to the menus or the
// sound page, and synthetic key, mouse and gamepad events pushed into SDL's
// queue, at given passes. The actions of pass p run at the start of the
// pass, before its events are polled, so what they push is handled in the
// same pass. An unknown page (or none) only captures.
//
//   start-up:      window_test_setup()          (reads the variable once)
//   each pass p:   window_test_begin(p) ... window_test_end(p, drawn) before present
//   after the loop: window_test_hold()
//
// For a check from outside, QM_WINDOW_TEST_HOLD=FILE keeps the last pass on
// the screen: once it is presented the driver writes what it captured to
// FILE (window_test_report's lines) and waits until FILE is gone, at most
// WT_HOLD_MS, before the program shuts down.
#pragma once
#include <stdint.h>

enum : int { WINDOW_TEST_PATH = 1024, WINDOW_TEST_PAGE = 16, WINDOW_TEST_REPORT = 4096 };

struct window_test_config {
    long n;                         // passes; the test runs when not 0
    char path[WINDOW_TEST_PATH];    // the capture
    char page[WINDOW_TEST_PAGE];    // "" = no page
};

extern window_test_config window_test;

// "N,FILE,PAGE" into *out (zeroed first); 1 when the test is active.
int window_test_parse(const char* value, window_test_config* out);

// One concrete action of a page's script.
enum wt_kind : uint8_t {
    WT_PAUSE,          // menu_pause
    WT_NAV,            // menu_navigate(arg)
    WT_KEY,            // a pushed key press of scancode arg
    WT_HOTKEY,         // a pushed key press of the key bound to shortcut arg
    WT_PAD_AXIS,       // a pushed axis event on player 1's gamepad: axis arg, value arg2
    WT_RESULTS,        // menu_arcade_results
    WT_BOSSBAR,        // bossbar_test_engage
    WT_SCREENSHOT,     // screenshot
    WT_MOUSE,          // a pushed motion then left press at the page's point arg (0 or 1)
    WT_SOUNDS_SHOW,    // sounds_show
    WT_SOUNDS_NAV,     // sounds_navigate(arg)
    WT_SOUNDS_TEXT,    // sounds_text(text)
    WT_SOUNDS_KEY,     // sounds_edit_key(arg)
    WT_WAIT,           // arg milliseconds
};

struct wt_step {
    uint8_t kind;
    int arg;
    int arg2;
    const char* text;
};

enum : int { WT_STEPS_MAX = 64, WT_PLAY_PASS = 1300, WT_HOLD_MS = 30000, WT_NOTICES = 8 };

// The actions of `page` at pass `pass` of `n`, in order, with each count
// expanded: `resume` is 1 when a non-empty resume.bin exists (the start page
// has one row more), `records` whether the records are supported. Returns
// how many were written (at most max).
int window_test_steps(const char* page, long n, long pass, int resume, int records, wt_step* out, int max);

// The mouse page's points, in window pixels of a w x h window.
void window_test_point(int which, int w, int h, float* x, float* y);

// Start-up: reads QM_WINDOW_TEST and, when it is active, turns off vsync and
// pacing, keeps the resume files unless QM_PREF names a folder of the test's
// own, and keeps the game running when the focus goes.
void window_test_setup(void);
int window_test_active(void);
// The start of pass p: its actions.
void window_test_begin(long pass);
// The end of pass p, before present, with whether the pass drew the notice:
// the notices shown, the shortened runs, and after the last pass the
// capture, its report and the quit.
void window_test_end(long pass, bool notice_drawn);
// After the main loop: the hold of QM_WINDOW_TEST_HOLD, when it is set.
void window_test_hold(void);
// 1 when the capture could not be made or written: the run ends with 1.
int window_test_failed(void);

// What the screen shows now, as lines "key=value\n" into buf:
//   page     the menu's top page by its title ("START" for the start page,
//            "-" with the menu closed)
//   level    the menu's depth (-1 closed)      row      its cursor row
//   label    the selected row's label          value    and its value text
//   capture  1 while a control row waits for an input
//   sounds   1 while the sound page is open    sound_row  its tab:row
//   playing  1 while the sound page plays a row
//   mode     arcade, rush, mission or game     mission  the game's, from 1
//   frame    the emulated frame count
//   boss     the boss bar's slot, -1 none      notice   the notice this pass drew
//   notices  how many notices the run showed, and for each of the first
//            WT_NOTICES, from 1: notice_K=PASS TEXT, the pass that first drew it
// A notice counts as shown again when its text changes or it had gone, so
// the report holds what the player saw whatever the notices' 2.5 s came to
// in passes. Returns the length written (cut to size - 1).
int window_test_report(char* buf, int size);
