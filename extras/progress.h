// Mission progress: how many missions Mission mode may start, whether Boss
// Rush is unlocked, and a one-shot signal that the game was completed.
//
// progress_frame() watches the game's current-mission byte once a frame: a
// step of exactly one mission while a player plays unlocks the mission
// reached; jumps (a start request, a state load) unlock nothing. Progress is
// kept in "progress.ini", rewritten whole through a temporary file at every
// change.
//
//   progress_load(path);                  // once at start-up
//   if (int n = progress_frame()) ...     // after each frame: n missions open
#pragma once

int progress_supported(void);
// Remembers the path and reads the file when it exists. A path too long for
// the module's buffer is refused (a message on stderr; nothing is written).
void progress_load(const char* path);
int progress_frame(void);           // the new unlocked count on an unlock, else 0
int progress_unlocked(void);
int progress_rush_unlocked(void);
void progress_unlock_rush(void);
int progress_take_completed(void);  // 1 once after the last mission was finished
int progress_take_write_failed(void);  // 1 once after the file could not be written

// The file's text for the current state; its length, or -1 when it does not fit.
int progress_text(char* buf, int size);
// Back to the state before progress_load: nothing unlocked, no path.
void progress_reset(void);
