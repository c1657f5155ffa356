// The cheats of a headless run: the variables that switch them on, the
// QM_CHEAT list applied at its frames, and the start-mission event line.
#pragma once
#include <stdint.h>

// Before anything is written: 2 (and a message) when QM_START_MISSION or
// QM_MISSION_ONCE names no mission of the profile, else 0.
int headless_cheats_check(void);
// Before the run: QM_DIPS, QM_DEVMODE, QM_START_MISSION, QM_MISSION_ONCE,
// then the forced reads; QM_SPAWN_POKES opens the poke log, an output as
// the others are (out_files.h), put in place by headless_cheats_end.
void headless_cheats_prepare(void);
void headless_cheats_open_log(void);
// Frame n, before it runs: the QM_CHEAT entries of frame n, then the
// developer-menu script's bits on player 1's input.
void headless_cheats_before(uint64_t n);
// Frame n, after it ran: cheats_frame() and the start-mission line.
void headless_cheats_after(uint64_t n);
void headless_cheats_end(void);

// One QM_CHEAT entry: "FRAME,name,a,b".
struct cheat_entry {
    uint64_t frame;
    char name[16];
    int a, b;
};
// Reads the entry at *text and moves past it and its ';'. 0 at the end of
// the list: the text ends or the entry lacks one of its four fields.
int cheat_entry_next(const char** text, cheat_entry* e);
