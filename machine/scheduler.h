// The scheduler: line and frame timing, interrupts, the watchdog, power-on,
// the call of one 68000 subroutine and the run of one frame.
//
// All time is 68000 cycles. Line L of a frame falls at frame_base +
// line_offset + 768 L; a frame is 264 lines (202,752 cycles) and ends at the
// event of line 240. Interrupts: 1 vertical blank, 2 timer, 3 cold boot,
// autovectored through 0x60 + 4 L.
#pragma once
#include <stdint.h>

struct rc_cpu;

extern int64_t irq_since[4];
extern uint32_t vblank_done;
extern uint32_t reload_done;
extern int vx_reset_cycles;
extern uint32_t vx_pc_vblank;

void vx_power_on(void);
void vx_irq_update(void);
int64_t vx_next_limit(void);
void vx_catch_up(int64_t t);
int process_event(int64_t t);
void rc_event(rc_cpu* cpu);
int vx_call68k(uint32_t pc, const uint32_t d[8], const uint32_t a[8], int max_steps);
void vx_run_frame(void);

// A device moved its next event to t: the run must stop there.
void vx_schedule_at(int64_t t);
// Nonzero while vx_call68k runs a routine: no catch-up then.
extern int vx_in_call;

// The point inside the instruction just run (opcode ir, from cycle start to
// end) at which the 68000 samples its interrupt lines, and the name of the
// row of the sampling table that gives it.
int64_t vx_sample_point(uint16_t ir, int64_t start, int64_t end);
const char* vx_sample_row(uint16_t ir);
