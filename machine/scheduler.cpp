/*
 * Advances the emulated machine's events in step with the CPU's cycle count and delivers
 * interrupts. vx_next_limit finds the earliest due time among lines, vblank, timer, watchdog and
 * sound, and process_event handles one event. rc_event runs the events in time order, then
 * compares the cycle at which each level was raised with the sampling point of the last
 * instruction to decide whether an interrupt is taken. It leaves the next time worth stopping for
 * in rc_cycle_limit, up to which steps can run without coming back. vx_power_on sets up the shared
 * state in vx and vx_cpu, and vx_run_frame then drives the machine one frame at a time.
 */
#include "machine/scheduler.h"

#include "machine/bus.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/sound.h"
#include "machine/video.h"
#include "machine/vx.h"

#include <stdio.h>
#include <string.h>

// Cycle at which each level was raised, indexed by level 1 to 3. It is written only when the level
// was not already pending, so the earliest raise counts.
int64_t irq_since[4];
// vblank_done and reload_done make these two events happen once a frame; both are cleared when the
// line counter wraps.
uint32_t vblank_done;
uint32_t reload_done;
int vx_reset_cycles = 34;
uint32_t vx_pc_vblank;
// Nonzero while vx_call68k runs; vx_schedule_at and vx_catch_up then do nothing.
int vx_in_call;

enum : int64_t {
    // VBLANK_AT and RELOAD_AT are cycles counted from vx.frame_base.
    VBLANK_AT = 184349,
    RELOAD_AT = 184893,
    WATCHDOG_RESET_PERIOD = 1622015,
};

static inline int64_t line_time(void)
{
    return vx.frame_base + vx.line_offset + (int64_t)vx.next_line * VX_LINE_CYCLES;
}

static inline int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }

static inline bool level_set(int level)
{
    return level == 3 ? vx.irq_reset : level == 2 ? vx.irq_timer : vx.irq_vblank;
}

void vx_irq_update(void)
{
    // The highest pending level wins. A step enters rc_event as soon as this exceeds the CPU's
    // mask; whether the level was raised early enough is decided there.
    rc_irq_level = vx.irq_reset ? 3 : vx.irq_timer ? 2 : vx.irq_vblank ? 1 : 0;
}

int64_t vx_next_limit(void)
{
    int64_t t = line_time();
    if (!vblank_done) t = min64(t, vx.frame_base + VBLANK_AT);
    if (!reload_done) t = min64(t, vx.frame_base + RELOAD_AT);
    // A negative timer_at means the timer is stopped.
    if (vx.timer_at >= 0) t = min64(t, vx.timer_at);
    t = min64(t, vx.watchdog_at);
    return min64(t, vx_sound_next_event());
}

void vx_schedule_at(int64_t t)
{
    // The limit is only ever brought forward here; rc_event works out the full value again. During
    // vx_call68k the limit must stay out of reach.
    if (!vx_in_call && t < rc_cycle_limit) rc_cycle_limit = t;
}

// Power-on and the watchdog: everything but the clock starts afresh, the
// vectors are read through the bus (from the BIOS while the latch is 0).
static void cpu_reset(void)
{
    // What the core holds must be dropped first, or a later rc_sync would write the old registers
    // over the reset ones.
    rc_discard();
    int64_t cycles = vx_cpu.cycles;
    memset(&vx_cpu, 0, sizeof vx_cpu);
    vx_cpu.cycles = cycles;
    vx_cpu.s = 1;
    vx_cpu.mask = 7;
    // This opcode falls in the last sampling row, F - 4. With start set before the reset cycles
    // are added, the reset counts as one instruction: at 34 cycles it samples 30 cycles after its
    // start.
    vx_cpu.ir = 0x4E75;
    vx_cpu.start = cycles;
    vx_cpu.a[7] = (uint32_t)bus_r16(0) << 16 | bus_r16(2);
    vx_cpu.pc = ((uint32_t)bus_r16(4) << 16 | bus_r16(6)) & 0xFFFFFF;
    vx_cpu.cycles += vx_reset_cycles;
}

static void watchdog_reset(void)
{
    vx.resets++;
    fprintf(stderr, "watchdog: machine reset (frame %llu, PC %06X)\n", (unsigned long long)vx.frame, vx_cpu.pc);
    // Time goes back to just before the expiry, dropping whatever the last instruction ran beyond
    // it.
    vx_cpu.cycles = vx.watchdog_at - 2;
    // The bus must be set up before cpu_reset, which reads the vectors through it.
    vx_bus_init();
    vx_sound_reset();
    vx.timer_ctrl = 0;
    vx.timer_at = -1;
    vx.line_offset = -1;
    // Fixes the E clock phase used by take_interrupt; taken before cpu_reset adds its cycles.
    vx.reset_cycle = vx_cpu.cycles;
    cpu_reset();
}

static void empty_boxes(vx_box* boxes)
{
    for (int i = 0; i < VX_SPRITES; i++) boxes[i] = vx_box{1, 0, 1, 0};
}

int process_event(int64_t t)
{
    if (vx.watchdog_at <= t) {
        watchdog_reset();
        return 0;
    }
    if (vx.timer_at >= 0 && vx.timer_at <= t) {
        // The next period counts from the due time and not from t, so late handling does not make
        // the timer drift.
        int64_t due = vx.timer_at;
        vx.timer_at = -1;
        if (vx.timer_ctrl & 0x10) {
            if (!vx.irq_timer) irq_since[2] = due;
            vx.irq_timer = 1;
            rc_irq_level = vx.irq_reset ? 3 : 2;
        }
        // Bit 7 restarts the timer: a reload value of 100 gives the next expiry 202 cycles after
        // this one.
        if (vx.timer_ctrl & 0x80) vx.timer_at = due + (int64_t)vx.timer_reload * 2 + 2;
        return 0;
    }
    if (!vblank_done && vx.frame_base + VBLANK_AT <= t) {
        vblank_done = 1;
        if (!vx.irq_vblank) irq_since[1] = vx.frame_base + VBLANK_AT;
        vx.irq_vblank = 1;
        rc_irq_level = vx.irq_reset ? 3 : vx.irq_timer ? 2 : 1;
        return 0;
    }
    if (!reload_done && vx.frame_base + RELOAD_AT <= t) {
        reload_done = 1;
        // 184895 is RELOAD_AT + 2, so the first expiry comes reload * 2 + 2 cycles after the
        // reload point. This replaces any expiry already set.
        if (vx.timer_ctrl & 0x40) vx.timer_at = vx.frame_base + (int64_t)vx.timer_reload * 2 + 184895;
        return 0;
    }
    if (line_time() <= t) {
        if (vx.next_line == VX_FRAME_LINES) {
            vx.frame_base += VX_FRAME_CYCLES;
            vx.next_line = 0;
            vblank_done = 0;
            reload_done = 0;
        }
        int line = vx.next_line;
        // Counts the lines that begin while the PC is in the chosen range, a rough measure of the
        // time spent there.
        if (vx_dbg.enabled && vx_cpu.pc >= vx_dbg.pc_from && vx_cpu.pc < vx_dbg.pc_to) vx_dbg.lines_now++;
        vx_video_line_start(line);
        if (line == 256) vx_video_anim_tick();
        vx.next_line = line + 1;
        if (line == 240) {
            vx.frame++;
            if (vx_dbg.enabled) {
                vx_dbg.lines_last = vx_dbg.lines_now;
                vx_dbg.lines_now = 0;
                memcpy(vx_dbg.boxes_last, vx_dbg.boxes_now, sizeof vx_dbg.boxes_last);
                empty_boxes(vx_dbg.boxes_now);
            }
            return 1;
        }
    }
    return 0;
}

// From inside an instruction: a due watchdog waits for the instruction's
// end (its reset rewrites the context the core is about to hand back), and
// nothing runs while vx_call68k has borrowed the CPU.
void vx_catch_up(int64_t t)
{
    if (vx_in_call) return;
    for (;;) {
        int64_t e = vx_next_limit();
        // The watchdog is part of e, so the second test holds just when the watchdog is the next
        // event.
        if (e > t || vx.watchdog_at <= e) return;
        vx_sound_until(e);
        // The loop goes on to t even after a frame end; rc_exit stops rc_run once the current step
        // is over.
        if (process_event(e)) rc_exit = 1;
    }
}

// --- the interrupt sampling point ------------------------------------------
//
// The point inside the instruction just run at which the 68000 samples its
// interrupt lines: a level raised later waits for the next instruction. S is
// the instruction's start, F its end; m is the EA mode (bits 5-3), r the EA
// register (bits 2-0), opm bits 8-6. The rows are read first to last and the
// first whose mask and match fit the opcode gives its point; the last row,
// F - 4, catches every opcode no other row names.

enum sample_base : uint8_t {
    FROM_START,     // S + offset
    FROM_END,       // F + offset
    SCC_DN,         // F - 2 when the Scc took more than 5 cycles, else S
    SHORT_BRANCH,   // S when the branch took exactly 8 cycles (not taken), else F - 4
};

struct sample_rule {
    sample_base base;
    int8_t offset;
};

struct sample_row {
    uint16_t mask, match;
    const char* name;
    sample_rule rule;
};

static constexpr sample_rule at_s(int k) { return {FROM_START, (int8_t)k}; }
// The argument is the distance before the end: at_f(2) stores -2.
static constexpr sample_rule at_f(int k) { return {FROM_END, (int8_t)-k}; }
static constexpr sample_rule SCC = {SCC_DN, 0};
static constexpr sample_rule BRANCH = {SHORT_BRANCH, 0};

static constexpr sample_row SAMPLE_ROWS[] = {
    // line 0
    {0xFFF8, 0x0C80, "CMPI.L #,Dn", at_f(2)},
    {0xFFF8, 0x0800, "BTST #n,Dn", at_f(2)},
    {0xF1F8, 0x0100, "BTST Dm,Dn", at_f(2)},
    {0xF1FF, 0x013C, "BTST Dn,#imm", at_f(2)},
    {0xFFF8, 0x0840, "BCHG #n,Dn", at_s(8)},
    {0xFFF8, 0x0880, "BCLR #n,Dn", at_s(8)},
    {0xFFF8, 0x08C0, "BSET #n,Dn", at_s(8)},
    {0xF1F8, 0x0140, "BCHG Dm,Dn", at_s(4)},
    {0xF1F8, 0x0180, "BCLR Dm,Dn", at_s(4)},
    {0xF1F8, 0x01C0, "BSET Dm,Dn", at_s(4)},
    // lines 1-3: source mode m, destination mode opm
    {0xF1F8, 0x1000, "MOVE.B Dn,Dn", at_s(0)},
    {0xF1B0, 0x2000, "MOVE.L, MOVEA.L Rn,Rn", at_s(0)},
    {0xF1B0, 0x3000, "MOVE.W, MOVEA.W Rn,Rn", at_s(0)},
    // line 4
    {0xFFFF, 0x4E71, "NOP", at_s(0)},
    {0xFFF0, 0x4E60, "MOVE USP", at_s(0)},
    {0xF1F8, 0x41D0, "LEA (An),An", at_s(0)},
    {0xFFF8, 0x4840, "SWAP", at_s(0)},
    {0xFFF8, 0x4880, "EXT.W", at_s(0)},
    {0xFFF8, 0x48C0, "EXT.L", at_s(0)},
    {0xFFF8, 0x4AC0, "TAS Dn", at_s(0)},
    {0xF9B8, 0x4000, "NEGX, CLR, NEG, NOT .B/.W Dn", at_s(0)},
    {0xFFB8, 0x4A00, "TST.B/.W Dn", at_s(0)},
    {0xFFF8, 0x4A80, "TST.L Dn", at_s(0)},
    {0xF1F8, 0x41F0, "LEA d8(An,Xn),An", at_f(6)},
    {0xF1FF, 0x41FB, "LEA d8(PC,Xn),An", at_f(6)},
    {0xFFF8, 0x40C0, "MOVE SR,Dn", at_f(2)},
    {0xFFF8, 0x4800, "NBCD Dn", at_f(2)},
    {0xF9F8, 0x4080, "NEGX, CLR, NEG, NOT .L Dn", at_f(2)},
    // line 5
    {0xF0F8, 0x50C0, "Scc Dn", SCC},
    {0xF0B8, 0x5000, "ADDQ, SUBQ .B/.W #,Dn", at_s(0)},
    // line 6: the 8-bit displacements of Bcc and BRA; BSR and the 16-bit ones sample late
    {0xFF00, 0x6100, "BSR", at_f(4)},
    {0xF0FF, 0x6000, "Bcc.W", at_f(4)},
    {0xF000, 0x6000, "Bcc.S", BRANCH},
    // line 7
    {0xF000, 0x7000, "MOVEQ", at_s(0)},
    // lines 8, 9, B, C, D: OR, SUB, CMP/EOR, AND, ADD
    {0xF1F8, 0x8000, "OR.B Dn,Dn", at_s(0)},
    {0xF1F8, 0x9000, "SUB.B Dn,Dn", at_s(0)},
    {0xF1F8, 0xB000, "CMP.B Dn,Dn", at_s(0)},
    {0xF1F8, 0xC000, "AND.B Dn,Dn", at_s(0)},
    {0xF1F8, 0xD000, "ADD.B Dn,Dn", at_s(0)},
    {0xF1F0, 0x8040, "OR.W Rn,Dn", at_s(0)},
    {0xF1F0, 0x9040, "SUB.W Rn,Dn", at_s(0)},
    {0xF1F0, 0xB040, "CMP.W Rn,Dn", at_s(0)},
    {0xF1F0, 0xC040, "AND.W Rn,Dn", at_s(0)},
    {0xF1F0, 0xD040, "ADD.W Rn,Dn", at_s(0)},
    {0xF1C0, 0xB080, "CMP.L <ea>,Dn", at_f(2)},
    {0xF1F0, 0x8080, "OR.L Rn,Dn", at_f(4)},
    {0xF1F0, 0x9080, "SUB.L Rn,Dn", at_f(4)},
    {0xF1F0, 0xC080, "AND.L Rn,Dn", at_f(4)},
    {0xF1F0, 0xD080, "ADD.L Rn,Dn", at_f(4)},
    {0xF1FF, 0x80BC, "OR.L #,Dn", at_f(4)},
    {0xF1FF, 0x90BC, "SUB.L #,Dn", at_f(4)},
    {0xF1FF, 0xC0BC, "AND.L #,Dn", at_f(4)},
    {0xF1FF, 0xD0BC, "ADD.L #,Dn", at_f(4)},
    {0xF1C0, 0x8080, "OR.L <mem>,Dn", at_f(2)},
    {0xF1C0, 0x9080, "SUB.L <mem>,Dn", at_f(2)},
    {0xF1C0, 0xC080, "AND.L <mem>,Dn", at_f(2)},
    {0xF1C0, 0xD080, "ADD.L <mem>,Dn", at_f(2)},
    {0xF1C0, 0xB0C0, "CMPA.W", at_f(2)},
    {0xF1C0, 0xB1C0, "CMPA.L", at_f(2)},
    {0xF1F0, 0x91C0, "SUBA.L Rn,An", at_f(4)},
    {0xF1F0, 0xD1C0, "ADDA.L Rn,An", at_f(4)},
    {0xF1FF, 0x91FC, "SUBA.L #,An", at_f(4)},
    {0xF1FF, 0xD1FC, "ADDA.L #,An", at_f(4)},
    {0xF1C0, 0x91C0, "SUBA.L <mem>,An", at_f(2)},
    {0xF1C0, 0xD1C0, "ADDA.L <mem>,An", at_f(2)},
    // MULU, MULS (line C) and DIVU, DIVS (line 8), opm 3 and 7, by source mode
    {0xF0F8, 0xC0C0, "MUL Dn", at_s(4)},
    {0xF0F0, 0xC0D0, "MUL (An), (An)+", at_s(8)},
    {0xF0FF, 0xC0FC, "MUL #", at_s(8)},
    {0xF0F8, 0xC0E0, "MUL -(An)", at_s(10)},
    {0xF0F8, 0xC0E8, "MUL d16(An)", at_s(12)},
    {0xF0FF, 0xC0F8, "MUL abs.W", at_s(12)},
    {0xF0FF, 0xC0FA, "MUL d16(PC)", at_s(12)},
    {0xF0F8, 0xC0F0, "MUL d8(An,Xn)", at_s(14)},
    {0xF0FF, 0xC0FB, "MUL d8(PC,Xn)", at_s(14)},
    {0xF0C0, 0xC0C0, "MUL abs.L", at_s(16)},
    {0xF0F8, 0x80C0, "DIV Dn", at_s(0)},
    {0xF0F0, 0x80D0, "DIV (An), (An)+", at_s(4)},
    {0xF0FF, 0x80FC, "DIV #", at_s(4)},
    {0xF0F8, 0x80E0, "DIV -(An)", at_s(6)},
    {0xF0F8, 0x80E8, "DIV d16(An)", at_s(8)},
    {0xF0FF, 0x80F8, "DIV abs.W", at_s(8)},
    {0xF0FF, 0x80FA, "DIV d16(PC)", at_s(8)},
    {0xF0F8, 0x80F0, "DIV d8(An,Xn)", at_s(10)},
    {0xF0FF, 0x80FB, "DIV d8(PC,Xn)", at_s(10)},
    {0xF0C0, 0x80C0, "DIV abs.L", at_s(12)},
    {0xF1F8, 0x8100, "SBCD Dy,Dx", at_f(2)},
    {0xF1F8, 0xC100, "ABCD Dy,Dx", at_f(2)},
    {0xF1F0, 0xC140, "EXG Dx,Dy; EXG Ax,Ay", at_f(2)},
    {0xF1F0, 0xC180, "EXG Dx,Ay", at_f(2)},
    {0xF1B8, 0xB100, "EOR.B, EOR.W Dn,Dn", at_s(0)},
    {0xF1B8, 0x9100, "SUBX.B, SUBX.W Dy,Dx", at_s(0)},
    {0xF1B8, 0xD100, "ADDX.B, ADDX.W Dy,Dx", at_s(0)},
    // line E
    {0xF0C0, 0xE0C0, "shift, rotate <ea>", at_f(4)},
    {0xF000, 0xE000, "shift, rotate Dn", at_s(4)},
    // every other opcode, lines A and F among them
    {0x0000, 0x0000, "the rest", at_f(4)},
};

enum : size_t { SAMPLE_ROW_COUNT = sizeof SAMPLE_ROWS / sizeof SAMPLE_ROWS[0] };
static_assert(SAMPLE_ROW_COUNT <= 256, "a row number fits a byte");

// The row of every opcode word, built once before the program runs.
static const struct sample_table {
    uint8_t row[65536];
    sample_table()
    {
        // The search needs no bound because the last row, with mask 0 and match 0, fits every
        // opcode. That row must stay last, or the rows after it would never be reached.
        for (uint32_t ir = 0; ir < 65536; ir++) {
            size_t i = 0;
            while ((ir & SAMPLE_ROWS[i].mask) != SAMPLE_ROWS[i].match) i++;
            row[ir] = (uint8_t)i;
        }
    }
} SAMPLE_TABLE;

// For ADD.W D1,D0 from S = 1000 to F = 1004 the point is 1000, so a level raised at 1001 waits for
// the next instruction.
static inline int64_t sample_point(uint16_t ir, int64_t S, int64_t F)
{
    sample_rule r = SAMPLE_ROWS[SAMPLE_TABLE.row[ir]].rule;
    switch (r.base) {
    case FROM_START:
        return S + r.offset;
    case FROM_END:
        return F + r.offset;
    case SCC_DN:
        // A 6-cycle Scc from 1000 samples at 1004, a 4-cycle one at 1000.
        return F - S > 5 ? F - 2 : S;
    default:
        // The short branch: from 1000, a taken one of 10 cycles samples at 1006, an untaken one of
        // 8 at 1000.
        return F - S == 8 ? S : F - 4;
    }
}

int64_t vx_sample_point(uint16_t ir, int64_t start, int64_t end) { return sample_point(ir, start, end); }

const char* vx_sample_row(uint16_t ir) { return SAMPLE_ROWS[SAMPLE_TABLE.row[ir]].name; }

// The earliest raise time of a pending level the mask lets through.
static int64_t pending_limit(int64_t limit, int mask)
{
    // With the mask at 3 or more the loop does not run and the limit comes back unchanged.
    for (int level = mask + 1; level <= 3; level++)
        if (level_set(level)) limit = min64(limit, irq_since[level]);
    return limit;
}

// Enters the handler as the 68000 does: supervisor mode, PC and SR stacked, mask raised, vector
// fetched. The pending flag is left set; the raised mask is what keeps the same level from being
// taken again at once.
static void take_interrupt(rc_cpu* cpu, int level)
{
    // The stack pointers in vx_cpu must be current before they are swapped and used; the core
    // reloads the changed registers before its next instruction.
    rc_sync();
    if (level == 1) vx_pc_vblank = cpu->pc;
    // Read before s, t and mask change, so that the stacked SR is the interrupted program's.
    uint16_t sr = rc_sr(cpu);
    if (!cpu->s) {
        cpu->usp = cpu->a[7];
        cpu->a[7] = cpu->ssp;
        cpu->s = 1;
    }
    // The frame is six bytes: with a7 at 0x1000 the PC goes to 0x0FFC and SR to 0x0FFA, where a7
    // ends.
    cpu->a[7] -= 4;
    bus_w16(cpu->a[7], (uint16_t)(cpu->pc >> 16));
    bus_w16(cpu->a[7] + 2, (uint16_t)cpu->pc);
    cpu->a[7] -= 2;
    bus_w16(cpu->a[7], sr);
    cpu->t = 0;
    cpu->mask = (uint8_t)level;
    // Levels 1, 2 and 3 use the vectors at 0x64, 0x68 and 0x6C.
    uint32_t vector = 0x60 + 4 * level;
    cpu->pc = ((uint32_t)bus_r16(vector) << 16 | bus_r16(vector + 2)) & 0xFFFFFF;
    // As after a reset, the entry sequence samples at F - 4, so a higher level raised during it
    // can be taken before the handler's first instruction.
    cpu->ir = 0x4E75;
    cpu->start = cpu->cycles;
    // The acknowledge waits for the E clock, whose phase the last reset fixed.
    int64_t k = ((cpu->cycles - vx.reset_cycle + 10) % 10 + 10) % 10;
    // The entry costs 49 to 58 cycles before the turbo shift: k = 6 waits 4 and gives 49, k = 7 is
    // too late for that edge, waits 13 and gives 58.
    cpu->cycles += ((k < 7 ? 10 : 20) - k + 45) >> cpu_turbo;
    cpu->stopped = 0;
}

// Runs every event up to the CPU's time, then takes an interrupt if one was sampled, and repeats
// until neither is left. A stopped CPU stays in this loop until an interrupt wakes it or the frame
// ends.
void rc_event(rc_cpu* cpu)
{
    for (;;) {
        int64_t e = vx_next_limit();
        while (cpu->cycles >= e) {
            vx_sound_until(e);
            if (process_event(e)) {
                rc_exit = 1;
                // Interrupts are not sampled at a frame end; ir, start and cycles stay as they
                // are, so the next vx_run_frame does it and handles any events left over.
                goto done;
            }
            // Worked out anew each time, since an event may set another one, and a watchdog reset
            // also moves the CPU's time back.
            e = vx_next_limit();
        }
        // A level raised exactly at this point still counts.
        int64_t p = sample_point(cpu->ir, cpu->start, cpu->cycles);
        int level = 0;
        for (int l = 3; l >= 1; l--)
            if (level_set(l) && irq_since[l] <= p) {
                level = l;
                break;
            }
        if (level > cpu->mask) {
            take_interrupt(cpu, level);
            // The entry cycles may have made more events due or let a higher level in.
            continue;
        }
        if (cpu->stopped) {
            int64_t t = pending_limit(e, cpu->mask);
            // Jumps to the next event, but by at least one cycle so that the loop advances. After
            // STOP the point is F - 4: a level raised at 5000 while the CPU stands at 5000 is not
            // yet sampled, and single cycles bring it to 5004, where it is.
            cpu->cycles = cpu->cycles + 1 > t ? cpu->cycles + 1 : t;
            continue;
        }
        break;
    }
done:
    // A level raised too late for this instruction has its raise time in the past, so the limit
    // sends the next step straight back here.
    rc_cycle_limit = pending_limit(vx_next_limit(), cpu->mask);
}

void vx_power_on(void)
{
    memset(&vx, 0, sizeof vx);
    memset(&vx_cpu, 0, sizeof vx_cpu);
    rc_discard();
    vx_video_init();
    vx_bus_init();
    vx_rtc_init();
    vx_sound_init();
    // Level 3 is pending from cycle 0, but cpu_reset sets the mask to 7, which holds it until the
    // program lowers the mask.
    vx.irq_reset = 1;
    rc_irq_level = 3;
    // Cycle 0 lies 184320 cycles into a frame. Vblank and reload would fall at cycles 29 and 573;
    // marking them done leaves them out of this first partial frame.
    vx.frame_base = -184320;
    vx.next_line = 241;
    vblank_done = 1;
    reload_done = 1;
    memset(irq_since, 0, sizeof irq_since);
    vx.reset_cycle = vx_cpu.cycles;
    cpu_reset();
    rc_exit = 0;
    rc_cycle_limit = INT64_MAX;
}

// Runs a 68000 subroutine on the live machine. Returns 1 when it returned to its caller, 0 when
// max_steps ran out or the stack rose above its entry level. Registers, cycle count, limit and
// exit flag are put back, so the call takes no machine time, but its writes to memory remain.
int vx_call68k(uint32_t pc, const uint32_t d[8], const uint32_t a[8], int max_steps)
{
    // The copy below must hold the registers the core may still be keeping.
    rc_sync();
    rc_cpu saved = vx_cpu;
    int64_t saved_limit = rc_cycle_limit;
    uint32_t saved_exit = rc_exit;
    // With the limit out of reach and the mask at 7, steps do not enter rc_event.
    rc_cycle_limit = INT64_MAX;
    rc_exit = 0;
    vx_in_call++;
    bus_map_check();

    for (int i = 0; i < 8; i++) vx_cpu.d[i] = d[i];
    for (int i = 0; i < 7; i++) vx_cpu.a[i] = a[i];
    vx_cpu.mask = 7;
    vx_cpu.stopped = 0;
    // Pushes the return address 0x000FFFFE as a marker. The return pops it, leaving the PC there
    // and a7 back at a[7]; the loop tests for both before stepping, so nothing is executed at the
    // marker.
    vx_cpu.a[7] = a[7] - 4;
    bus_w16(a[7] - 4, 0x000F);
    bus_w16(a[7] - 2, 0xFFFE);
    vx_cpu.pc = pc & 0xFFFFFF;

    int result = 0;
    for (int step = 0; step < max_steps; step++) {
        uint32_t a7 = rc_a7();
        if (vx_cpu.pc == 0x0FFFFE && a7 == a[7]) {
            result = 1;
            break;
        }
        if (a7 > a[7]) break;
        rc_step(&vx_cpu);
    }

    vx_in_call--;
    // Without this the core's registers from the call would win over the restored ones.
    rc_discard();
    vx_cpu = saved;
    rc_cycle_limit = saved_limit;
    rc_exit = saved_exit;
    return result;
}

void vx_run_frame(void)
{
    rc_exit = 0;
    // A limit of 0 makes the first step enter rc_event, which finishes what the last frame left
    // and sets the real limit.
    rc_cycle_limit = 0;
    rc_run(&vx_cpu);
    rc_sync();
}
