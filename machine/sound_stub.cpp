// Stand-in for the sound side until the Z80 and the YM2610 join the board:
// no events, no reply, commands are dropped.
#include "machine/sound.h"

void vx_sound_init(void) {}
void vx_sound_reset(void) {}
void vx_sound_until(int64_t) {}
int64_t vx_sound_next_event(void) { return INT64_MAX; }
void vx_sound_command(uint8_t, int64_t) {}
uint8_t vx_sound_reply(void) { return 0; }
