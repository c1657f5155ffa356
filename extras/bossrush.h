// Boss Rush: the game's boss fights one after another. The game runs every
// fight; this module only moves it on. It starts the game at the first row
// of the profile's rush_steps (through the one-shot start request) and
// watches the game's mission/section word through the machine's write hook:
// when a boss section has ended (low byte 0xFF) and the game begins its
// next section, the row's bosses count as defeated and the word is
// overwritten with the next row's mission and section.
//
//   bossrush_start();
//   ... each frame: switch (bossrush_frame()) { case 1: next boss; case 2: cleared }
#pragma once
#include <stdint.h>

int bossrush_supported(void);
void bossrush_start(void);
// Stops watching the word; the count of bosses defeated stays for the results.
void bossrush_stop(void);
// The pending event, cleared: 0 none, 1 the next boss section entered, 2 all cleared.
int bossrush_frame(void);
int bossrush_running(void);     // active and between a boss section's end and the next
int bossrush_defeated(void);
int bossrush_total(void);
// The machine's write hook on the section word.
void bossrush_on_write(uint16_t old_value, uint16_t new_value);

// For tests: the row in play and the phase (0 first boss section, 1 a boss
// section ended, 2 in the section the run jumped to); -1 when not active.
int bossrush_phase(void);
int bossrush_row(void);
