// Records: per mission the best time and score of clean runs, the Arcade
// best, the Boss Rush best; kept in "records.ini", rewritten whole through a
// temporary file at every change.
//
// A run is clean while no DIP cheat, no developer mode and no CPU speed-up
// was on and nothing invalidated it (a state load, a cheat from the menu, a
// Boss Rush). records_frame() times each mission from the frame the mission
// byte shows it until it steps to the next.
#pragma once
#include <stdint.h>

struct record_result {
    uint32_t mission;     // 1-based, the mission just finished
    uint32_t frames;
    uint32_t score;       // gained in the mission, never negative
    uint32_t clean;
    uint32_t new_time;
    uint32_t new_score;
    uint32_t turbo_used;
};

int records_supported(void);
// Remembers the path and reads the file when present. A path too long for
// the module's buffer is refused (a message on stderr; nothing is written).
void records_load(const char* path);
int records_frame(record_result* out);     // 1 when a mission was just finished
void records_invalidate(void);
void records_reset_tracking(void);
int records_arcade(uint32_t score, int mission);         // 1 for a new best nonzero score
int records_rush(int defeated, uint32_t frames, int cleared);   // 1 for a new record
int records_take_write_failed(void);   // 1 once after the file could not be written
uint32_t records_mission_frames(int n);
uint32_t records_mission_score(int n);
int records_mission_has(int n);
uint32_t records_arcade_score(void);
int records_arcade_mission(void);
uint32_t records_rush_frames(void);
int records_rush_defeated(void);
// "%u:%02u.%02u" at 59.1856 frames a second; what snprintf returns.
int records_time_text(uint32_t frames, char* buf, int size);

// Player 1's score: the profile's 4 BCD bytes as a number.
uint32_t records_score(void);
// The file's text for the current records; its length, or -1 when it does not fit.
int records_text(char* buf, int size);
// Every record and the tracking back to empty, no path.
void records_reset(void);
