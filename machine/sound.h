// The sound board: a Z80 running the game's sound program, the YM2610 it
// drives, the command and reply latches and the sample ring.
//
// Time is master ticks of 24 MHz: 2 per 68000 cycle, 6 per Z80 clock, 3 per
// YM2610 clock. The side runs lazily: the board brings it up to the present
// before each of its events, when the 68000 writes a command or reads the
// reply, and, in sound-only mode (the 68000 standing still), when the caller
// advances it. Output samples (55,555 Hz stereo) are made inside the same
// loop at their exact ticks: sample j falls at ceil(j * 24e6 / 55555) + 6.
//
// Z80 map: 0x0000-0x7FFF ROM, four banked ROM windows (0xF000, 0xE000,
// 0xC000, 0x8000 with bank[0..3]), 0xF800-0xFFFF RAM. Ports: 0x00 command
// (read clears the NMI request), 0x04-0x07 YM2610, 0x08 enable NMI / bank
// read, 0x0C reply, 0x18 disable NMI; a read of any port with bits 3-2 = 10
// selects bank[port & 3] from address bits 15-8.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include "cores/z80/z80.h"
#include "machine/hooks.h"

struct state_cursor;

struct sound_frame {
    int16_t left, right;
};

enum : uint32_t {
    SOUND_RING = 65536,          // stereo frames kept; the newest win
    SOUND_RAM = 2048,
};

struct sound_state {
    z80_t cpu;
    uint64_t pins;
    int64_t clock;               // master tick of the Z80's last clock
    int64_t now;                 // the present for the YM2610's callbacks
    uint8_t ram[SOUND_RAM];
    uint8_t bank[4];             // windows 0xF000, 0xE000, 0xC000, 0x8000
    uint8_t command;
    uint8_t pending;
    uint8_t nmi_enable;
    uint8_t reply;
    uint32_t ym_irq;
    uint32_t ack_hold;           // NMI held low until the acknowledged instruction ends
    int64_t timer_at[2];         // YM2610 timers A and B, -1 when stopped
    int64_t busy_until;
    int64_t next_sample;
    uint64_t samples;
    int64_t reply_sync;          // CPU cycle up to which reply reads sync exactly
    sound_frame ring[SOUND_RING];
    uint32_t ring_write, ring_read;   // free-running; slot = index & 0xFFFF
    uint64_t ssg_count;
    int64_t ssg_window;
    int64_t ssg_clocks;
};

// Board side.
void vx_sound_init(void);
void vx_sound_reset(void);
void vx_sound_until(int64_t cycle);
int64_t vx_sound_next_event(void);          // INT64_MAX when nothing is due
void vx_sound_command(uint8_t command, int64_t t);
uint8_t vx_sound_reply(void);
void run_until(int64_t tick);

// Sound-only mode: the 68000 stands still (sound test page, harness).
void vx_sound_only_command(uint8_t command);
void vx_sound_only_advance(int64_t cycles);

// One output value: FM (with ADPCM) and SSG mixed in single precision,
// clipped to 16 bits.
int16_t vx_sound_mix(int32_t fm, int32_t ssg);

// Moves up to `frames` stereo frames, oldest first, left then right.
uint32_t vx_audio_read(int16_t* out, uint32_t frames);

// The sound block of a save state.
void vx_sound_state(state_cursor* c);

// The record itself, for the save state and for tests.
extern sound_state vx_sound;

extern uint32_t vx_audio_enabled;              // samples enter the ring only while set
extern uint32_t vx_notes[4];                   // FM key-ons, SSG volumes, ADPCM-A key-ons, ADPCM-B starts
extern uint8_t ym_addr[2];
