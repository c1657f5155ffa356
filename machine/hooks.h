// Every hook and trace of the board: the only way the machine calls out.
//
// The machine calls into no other subsystem; other code sets these globals
// and the machine calls or writes them from inside a run. All are zero until
// set. A save state keeps none of them: a load leaves them as they were.
//
// Code that runs the machine for itself (run-ahead, the sound test page)
// takes the whole set with vx_hooks_save, switches it off with vx_hooks_off
// for the stretch, and puts it back with vx_hooks_restore; the title-logo
// capture switches off the sound-command hook alone. The audio flag and the CPU speed-up are settings, not
// hooks: such code switches them itself.
#pragma once
#include <stdint.h>
#include <stdio.h>

struct rc_cpu;

// One read override of a work-RAM word.
struct forced_read {
    uint32_t enabled;
    uint32_t address;
    uint16_t mask;
    uint16_t value;
    uint32_t pc_from;
    uint32_t pc_to;             // 0 = any program counter
};

// --- hooks: called synchronously from inside vx_run_frame ---
// Before every read of the I/O area; set by the harness to replay recorded ports.
extern void (*vx_before_input_read)(void);
// On each vblank acknowledge; set by the harness for its fingerprints.
extern void (*vx_on_vblank_ack)(void);
// On each sound command latched; set by the rumble driver.
extern void (*vx_on_sound_command)(uint8_t);
// The work-RAM word whose writes call vx_on_hook_write (old and new value); set by Boss Rush.
extern uint32_t vx_hook_word;
extern void (*vx_on_hook_write)(uint16_t old_value, uint16_t new_value);
// Before each 68000 step; set by the harness's instruction hooks (it calls rc_sync() to read registers).
extern void (*rc_trace)(rc_cpu*);

// --- forced reads: entry 0 the host's blood option, 1-5 the cheats ---
// They change what the game reads, so switching the hooks off keeps them.
extern forced_read vx_forced_read[6];

// --- traces: set from the command line and the harness's variables ---
// The work-RAM word whose writes print a line on the standard output (harness).
extern uint32_t vx_watch_write;
// The run trace (--trace): sound commands and replies.
extern FILE* vx_trace;
// Writes to the I/O area and the timed registers (--trace-io), and reads (harness),
// within CPU cycles [vx_trace_from, vx_trace_to].
extern FILE* vx_trace_io;
extern FILE* vx_trace_reads;
extern int64_t vx_trace_from, vx_trace_to;
// Z80 instructions and YM2610 writes (QM_TRACE_Z80, QM_TRACE_YM), within
// master ticks [z80_trace_from, z80_trace_to].
extern FILE* z80_trace;
extern FILE* ym_trace;
extern int64_t z80_trace_from, z80_trace_to;
// Creates the file that QM_TRACE_Z80 names, for writing; set by the program,
// which writes it by the rules of its other outputs and completes it at its
// end. The machine opens no file by itself: unset, or NULL from it, and no
// trace is written. Read once, on the first run of the sound side.
extern FILE* (*vx_open_z80_trace)(const char* path);

// The hooks and traces above, but for the forced reads.
struct vx_hook_set {
    void (*before_input_read)(void);
    void (*on_vblank_ack)(void);
    void (*on_sound_command)(uint8_t);
    uint32_t hook_word;
    void (*on_hook_write)(uint16_t, uint16_t);
    void (*trace)(rc_cpu*);
    uint32_t watch_write;
    FILE* run_trace;
    FILE* trace_io;
    FILE* trace_reads;
    int64_t trace_from, trace_to;
    FILE* z80;
    FILE* ym;
    int64_t z80_from, z80_to;
};

vx_hook_set vx_hooks_save(void);
void vx_hooks_off(void);                          // no hook is called, no trace written
void vx_hooks_restore(const vx_hook_set* saved);  // exactly the set that was saved
