// The video chip: eight word registers at 0x3C0000, the palette conversion,
// auto-animation, and the line renderer of sprites and fix layer.
//
// Registers: 0 VRAM address, 1 VRAM data (then address += modulo),
// 2 modulo, 3 animation speed / timer control (read: line counter),
// 4 and 5 timer reload high and low, 6 interrupt acknowledge.
// The renderer runs at every line event: it draws the line that just ended
// into frame_argb and builds the sprite list of the line that begins.
#pragma once
#include <stdint.h>

#include "machine/hooks.h"

void vx_video_init(void);
uint16_t vx_video_read(uint32_t reg);
void vx_video_write(uint32_t reg, uint16_t value);
void vx_palette_write(uint32_t index, uint16_t value);
void vx_video_anim_tick(void);

void vx_video_line_start(int line);
void vx_video_capture_sprites(uint32_t* dst, int first, int last);

// Colour levels: [5-bit level][normal, dark, shadowed, shadowed dark].
extern uint8_t vx_level[32][4];
