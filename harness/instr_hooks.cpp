/*
 * Watches, counts or logs single instructions through the runtime's rc_trace hook. hooks_arm reads
 * the variables and installs one of the three hook functions, with the interpreter forced on so
 * that instructions pass through it. For counting, count_instr adds up within a frame,
 * count_end_frame must follow each frame to bank and clear that number, and count_summary prints
 * the totals.
 */
#include "harness/instr_hooks.h"

#include "gamedata/env.h"
#include "harness/harness_env.h"
#include "harness/out_files.h"
#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/vx.h"

#include <stdio.h>
#include <stdlib.h>

static uint32_t watch_pc;
static uint64_t watch_from;
static uint32_t count_pc;
static uint64_t count_frame;
static uint64_t count_total;
static uint64_t frames_counted;
static uint64_t frames_without_loop;
static FILE* instr_trace;
static int64_t trace_from, trace_to;
static int trace_regs;

static uint32_t read32(uint32_t a)
{
    // The 68000 stores the high word first, so the word at a goes into the upper half.
    return (uint32_t)bus_r16(a) << 16 | bus_r16(a + 2);
}

void watch_instr(rc_cpu* cpu)
{
    if (cpu->pc != watch_pc || vx.frame < watch_from) return;
    // Called before the registers are read, here and in trace_instr.
    rc_sync();
    // ret is the long word on top of the stack. It is the return address only when the watched PC
    // is a subroutine's first instruction.
    printf("W f=%llu c=%lld ret=%06X", (unsigned long long)vx.frame, (long long)cpu->cycles,
           read32(cpu->a[7]));
    for (int i = 0; i < 8; i++) printf(" D%d=%08X", i, cpu->d[i]);
    for (int i = 0; i < 7; i++) printf(" A%d=%08X", i, cpu->a[i]);
    printf(" [A0]=");
    for (int i = 0; i < 12; i++) printf("%04X", bus_r16(cpu->a[0] + 2 * i));
    printf("\n");
}

void count_instr(rc_cpu* cpu)
{
    if (cpu->pc == count_pc) count_frame++;
}

void trace_instr(rc_cpu* cpu)
{
    // Both ends of the cycle range are included.
    if (cpu->cycles < trace_from || cpu->cycles > trace_to) return;
    fprintf(instr_trace, "C=%lld %06X:", (long long)cpu->cycles, cpu->pc);
    if (trace_regs) {
        rc_sync();
        for (int i = 0; i < 8; i++) fprintf(instr_trace, " D%d=%08X", i, cpu->d[i]);
    }
    fputc('\n', instr_trace);
}

void hooks_arm(void)
{
    const char* v = gd_getenv("QM_WATCH_PC");
    if (v) {
        env_watch_pc(v, &watch_pc, &watch_from);
        rc_interpreter_only = 1;
        rc_trace = watch_instr;
    }
    v = gd_getenv("QM_COUNT_PC");
    if (v) {
        count_pc = (uint32_t)strtoul(v, NULL, 16);
        rc_interpreter_only = 1;
        // There is a single hook slot: counting replaces a watch armed above, and an instruction
        // trace that opens its file below replaces either.
        rc_trace = count_instr;
    }
    v = gd_getenv("QM_TRACE_INSTR");
    char name[OUT_PATH_SIZE];
    if (v && env_trace_instr(v, name, sizeof name, &trace_from, &trace_to)) {
        instr_trace = out_stream_open(name, "w");
        if (instr_trace) {
            rc_interpreter_only = 1;
            trace_regs = gd_getenv("QM_TRACE_REGS") != NULL;
            rc_trace = trace_instr;
        }
    }
}

void count_end_frame(void)
{
    static FILE* detail;
    static int detail_tried;
    // A count_pc of 0 means that counting is off, here and in count_summary.
    if (!count_pc) return;
    frames_counted++;
    count_total += count_frame;
    if (count_frame == 0) frames_without_loop++;
    const char* path = gd_getenv("QM_COUNT_FILE");
    // The file is tried only at the first counted frame, so a failed open is not repeated on every
    // frame.
    if (!detail_tried && path) detail = out_stream_open(path, "w");
    detail_tried = 1;
    // One character per frame: 3 passes write '3', 10 or more write '+'.
    if (detail) fputc(count_frame < 10 ? (int)('0' + count_frame) : '+', detail);
    count_frame = 0;
}

void count_summary(void)
{
    if (!count_pc) return;
    // The divisor falls back to 1 when no frame ran. With 5 of 200 frames without a pass the share
    // is 2.5.
    double share = 100.0 * (double)frames_without_loop /
                   (double)(frames_counted ? frames_counted : 1);
    printf("PC %06X: %llu times in %llu frames; frames without passing: %llu (%.1f%%)\n", count_pc,
           (unsigned long long)count_total, (unsigned long long)frames_counted,
           (unsigned long long)frames_without_loop, share);
}
