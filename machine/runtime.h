// The execution runtime: the 68000 context, the master clock and one step.
//
// Each step lets the scheduler handle due events (rc_event), then runs a
// native routine registered for the PC or interprets one instruction with
// the core. `cycles` of the context is the machine's time; while an
// instruction runs it already holds the instruction's estimated end.
//
// The core keeps the data and address registers between instructions;
// vx_cpu's copies are brought up to date by rc_sync(). Every step, vx_cpu's
// pc, flags, mask, cycles, ir and start are current. Between frames (after
// vx_run_frame and vx_call68k) the whole context is current. Code that reads
// or changes registers from inside a run (a hook, an event) calls rc_sync()
// first; changes made after it reach the core before the next instruction.
#pragma once
#include <stdint.h>

#include "machine/hooks.h"

struct rc_cpu {
    uint32_t d[8];
    uint32_t a[8];          // a[7] is the active stack pointer
    uint32_t pc;
    uint32_t usp;
    uint32_t ssp;
    uint8_t x, n, z, v, c;
    uint8_t s;
    uint8_t t;
    uint8_t mask;
    int64_t cycles;
    uint8_t stopped;
    uint16_t ir;
    int64_t start;
};

typedef void (*rc_routine)(rc_cpu*);

extern rc_cpu vx_cpu;
extern int64_t rc_cycle_limit;
extern uint32_t rc_exit;
extern uint32_t rc_irq_level;
extern uint32_t rc_interpreter_only;
extern uint64_t rc_recompiled_steps;
extern uint64_t rc_interpreted_steps;
extern uint64_t rc_instructions;    // every instruction begun; tells writes of one instruction apart
extern int cpu_turbo;
extern rc_routine table_p1[524288];
extern rc_routine table_bios[65536];

// Routines are registered only through rc_register: the step looks the
// tables up only once one has been.
void rc_register(uint32_t address, rc_routine routine);
rc_routine rc_lookup(uint32_t address);
void program_register(void);
void rc_interpreter_init(void);
void rc_step(rc_cpu* cpu);
void rc_run(rc_cpu* cpu);
int rc_call(rc_cpu* cpu, uint32_t pc, uint32_t return_pc);
void rc_interpreter_step(rc_cpu* cpu);
uint16_t cycles_source_w(rc_cpu* cpu, uint16_t opcode, uint32_t ext_address, int* known);

void rc_sync(void);       // core registers into vx_cpu; vx_cpu is the master until the next instruction
void rc_discard(void);    // vx_cpu was rewritten whole: drop what the core holds
uint32_t rc_a7(void);      // the active stack pointer, wherever it is held now
uint16_t rc_sr(const rc_cpu* cpu);
void rc_set_sr(rc_cpu* cpu, uint16_t sr);
