// What the rest of the board calls of the sound side.
#pragma once
#include <stdint.h>

void vx_sound_init(void);
void vx_sound_reset(void);
void vx_sound_until(int64_t cycle);
int64_t vx_sound_next_event(void);          // INT64_MAX when nothing is due
void vx_sound_command(uint8_t command, int64_t t);
uint8_t vx_sound_reply(void);
