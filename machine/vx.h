// The state of the emulated board in one record, and the debug record.
//
// Everything the board remembers lives in `vx` so that a save state is one
// copy of it. Byte order: work and backup RAM are kept as the 68000 sees
// them (even address = high byte); palette and VRAM are host-order words.
#pragma once
#include <stdint.h>

#include "machine/hooks.h"

enum : int32_t {
    VX_WIDTH = 320,
    VX_HEIGHT = 224,
    VX_SPRITES = 381,
    VX_LINE_CYCLES = 768,
    VX_FRAME_LINES = 264,
    VX_FRAME_CYCLES = 202752,
    VX_VRAM_WORDS = 0x8800,
};

struct vx_machine {
    uint8_t work_ram[65536];
    uint8_t backup_ram[65536];
    uint16_t palette[8192];
    uint32_t argb[8192];
    uint32_t argb_shadow[8192];
    uint16_t vram[VX_VRAM_WORDS];
    uint8_t shadow;
    uint8_t vector_latch;
    uint8_t fix_source;
    uint8_t backup_unlock;
    uint8_t palette_bank;
    uint32_t p2_offset;
    uint16_t vram_addr, vram_latch, vram_mod;
    uint8_t anim_speed, anim_disable, anim_counter, anim_timer;
    uint16_t timer_ctrl;
    uint32_t timer_reload;
    int64_t timer_at;
    uint8_t irq_vblank, irq_timer, irq_reset;
    uint8_t p1_joy, p2_joy;
    uint8_t p1_sys, p2_sys;
    uint8_t dips;
    uint8_t service;
    uint8_t test;
    uint8_t raw_mode;
    uint8_t raw[5];             // P1, P2, SIS, MON, TEST
    int64_t watchdog_at;
    uint32_t resets;
    int64_t reset_cycle;
    int32_t line_offset;
    int64_t frame_base;
    int32_t next_line;
    uint64_t frame;
    uint32_t frame_argb[VX_WIDTH * VX_HEIGHT];
    uint64_t unmapped_reads;
    uint64_t unmapped_writes;
};

// A sprite box in game pixels, inclusive; x1 < x0 is empty.
struct vx_box {
    int16_t x0, x1, y0, y1;
};

struct vx_debug {
    uint32_t enabled;
    uint32_t pc_from, pc_to;    // the game's idle window [pc_from, pc_to)
    uint8_t layers;             // bit 0 hides sprites, bit 1 the fix layer
    uint32_t lines_last;
    uint32_t lines_now;
    vx_box boxes_last[VX_SPRITES];
    vx_box boxes_now[VX_SPRITES];
};

extern vx_machine vx;
extern vx_debug vx_dbg;
