// Diagnostics that look at every 68000 instruction of a headless run.
//
// QM_WATCH_PC prints the registers whenever the program reaches one address,
// QM_COUNT_PC counts how often it reaches one per frame, QM_TRACE_INSTR lists
// every instruction in a window of machine time. Each is installed as the
// runtime's per-step hook; the last one armed wins.
#pragma once
#include <stdint.h>

struct rc_cpu;

void watch_instr(rc_cpu* cpu);
void count_instr(rc_cpu* cpu);
void trace_instr(rc_cpu* cpu);

// Reads the three variables and installs the hook they ask for.
void hooks_arm(void);
// The counter's share after each frame: totals and the QM_COUNT_FILE digit.
void count_end_frame(void);
// The counter's summary line, when counting.
void count_summary(void);
