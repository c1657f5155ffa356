#include "machine/scheduler.h"

#include "machine/bus.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/sound.h"
#include "machine/video.h"
#include "machine/vx.h"

#include <stdio.h>
#include <string.h>

int64_t irq_since[4];
uint32_t vblank_done;
uint32_t reload_done;
int vx_reset_cycles = 34;
uint32_t vx_pc_vblank;
int vx_in_call;

enum : int64_t {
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
    rc_irq_level = vx.irq_reset ? 3 : vx.irq_timer ? 2 : vx.irq_vblank ? 1 : 0;
}

int64_t vx_next_limit(void)
{
    int64_t t = line_time();
    if (!vblank_done) t = min64(t, vx.frame_base + VBLANK_AT);
    if (!reload_done) t = min64(t, vx.frame_base + RELOAD_AT);
    if (vx.timer_at >= 0) t = min64(t, vx.timer_at);
    t = min64(t, vx.watchdog_at);
    return min64(t, vx_sound_next_event());
}

void vx_schedule_at(int64_t t)
{
    if (!vx_in_call && t < rc_cycle_limit) rc_cycle_limit = t;
}

// Power-on and the watchdog: everything but the clock starts afresh, the
// vectors are read through the bus (from the BIOS while the latch is 0).
static void cpu_reset(void)
{
    rc_discard();
    int64_t cycles = vx_cpu.cycles;
    memset(&vx_cpu, 0, sizeof vx_cpu);
    vx_cpu.cycles = cycles;
    vx_cpu.s = 1;
    vx_cpu.mask = 7;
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
    vx_cpu.cycles = vx.watchdog_at - 2;
    vx_bus_init();
    vx_sound_reset();
    vx.timer_ctrl = 0;
    vx.timer_at = -1;
    vx.line_offset = -1;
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
        int64_t due = vx.timer_at;
        vx.timer_at = -1;
        if (vx.timer_ctrl & 0x10) {
            if (!vx.irq_timer) irq_since[2] = due;
            vx.irq_timer = 1;
            rc_irq_level = vx.irq_reset ? 3 : 2;
        }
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
        if (e > t || vx.watchdog_at <= e) return;
        vx_sound_until(e);
        if (process_event(e)) rc_exit = 1;
    }
}

// The point inside the instruction just run at which the 68000 samples its
// interrupt lines: a level raised later waits for the next instruction.
static int64_t sample_point(uint16_t ir, int64_t S, int64_t F)
{
    int m = (ir >> 3) & 7, r = ir & 7, opm = (ir >> 6) & 7, size = (ir >> 6) & 3;
    bool imm = m == 7 && r == 4;
    switch (ir >> 12) {
    case 0x0: {
        if ((ir & 0xFFF8) == 0x0C80) return F - 2;                                      // CMPI.L #,Dn
        if ((ir & 0xFFF8) == 0x0800 || (ir & 0xF1F8) == 0x0100 || (ir & 0xF1FF) == 0x013C) return F - 2;
        uint16_t bi = ir & 0xFFF8;
        if (bi == 0x0840 || bi == 0x0880 || bi == 0x08C0) return S + 8;
        uint16_t bd = ir & 0xF1F8;
        if (bd == 0x0140 || bd == 0x0180 || bd == 0x01C0) return S + 4;
        break;
    }
    case 0x1:
        if (m == 0 && ((ir >> 6) & 7) == 0) return S;
        break;
    case 0x2:
    case 0x3:
        if (m < 2 && ((ir >> 6) & 7) < 2) return S;
        break;
    case 0x4: {
        bool unary = (ir & 0xF900) == 0x4000 && m == 0;                                 // NEGX CLR NEG NOT Dn
        if (ir == 0x4E71 || (ir & 0xFFF0) == 0x4E60 || (ir & 0xF1F8) == 0x41D0 || (ir & 0xFFF8) == 0x4840 ||
            (ir & 0xFFF8) == 0x4880 || (ir & 0xFFF8) == 0x48C0 || (ir & 0xFFF8) == 0x4AC0 ||
            (unary && size < 2) || ((ir & 0xFF00) == 0x4A00 && size < 3 && m == 0))
            return S;
        if ((ir & 0xF1F8) == 0x41F0 || (ir & 0xF1FF) == 0x41FB) return F - 6;
        if ((ir & 0xFFF8) == 0x40C0 || (ir & 0xFFF8) == 0x4800 || (unary && size == 2)) return F - 2;
        break;
    }
    case 0x5:
        if ((ir & 0xF0F8) == 0x50C0) return F - S > 5 ? F - 2 : S;                     // Scc Dn
        if (size < 2 && m == 0) return S;                                               // ADDQ, SUBQ .B/.W Dn
        break;
    case 0x6:
        if ((ir & 0xFF) != 0 && (ir & 0x0F00) != 0x0100 && F - S == 8) return S;
        break;
    case 0x7:
        return S;
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: {
        int line = ir >> 12;
        if (opm == 0 && m == 0) return S;
        if (opm == 1 && m < 2) return S;
        if (opm == 2) {
            if (line == 0xB) return F - 2;
            if (line != 0xB && m >= 2 && !imm) return F - 2;
            break;
        }
        if (line == 0xB && (opm == 3 || opm == 7)) return F - 2;
        if ((line == 0x9 || line == 0xD) && opm == 7 && m >= 2 && !imm) return F - 2;
        if ((line == 0xC || line == 0x8) && (opm == 3 || opm == 7)) {
            if (m == 0) return line == 0xC ? S + 4 : S;
            int k = 16;
            if (m == 2 || m == 3 || imm) k = 8;
            else if (m == 4) k = 10;
            else if (m == 5 || (m == 7 && (r == 0 || r == 2))) k = 12;
            else if (m == 6 || (m == 7 && r == 3)) k = 14;
            return line == 0xC ? S + k : S + k - 4;
        }
        if (line == 0x8 && opm == 4 && m == 0) return F - 2;
        if (line == 0xC && ((opm == 4 && m == 0) || ((opm == 5 || opm == 6) && m < 2))) return F - 2;
        if (line == 0xB && (opm == 4 || opm == 5) && m == 0) return S;
        if ((line == 0x9 || line == 0xD) && (opm == 4 || opm == 5) && m == 0) return S;
        break;
    }
    case 0xE:
        if (size != 3) return S + 4;
        break;
    default:
        break;
    }
    return F - 4;
}

// The earliest raise time of a pending level the mask lets through.
static int64_t pending_limit(int64_t limit, int mask)
{
    for (int level = mask + 1; level <= 3; level++)
        if (level_set(level)) limit = min64(limit, irq_since[level]);
    return limit;
}

static void take_interrupt(rc_cpu* cpu, int level)
{
    rc_sync();
    if (level == 1) vx_pc_vblank = cpu->pc;
    uint16_t sr = rc_sr(cpu);
    if (!cpu->s) {
        cpu->usp = cpu->a[7];
        cpu->a[7] = cpu->ssp;
        cpu->s = 1;
    }
    cpu->a[7] -= 4;
    bus_w16(cpu->a[7], (uint16_t)(cpu->pc >> 16));
    bus_w16(cpu->a[7] + 2, (uint16_t)cpu->pc);
    cpu->a[7] -= 2;
    bus_w16(cpu->a[7], sr);
    cpu->t = 0;
    cpu->mask = (uint8_t)level;
    uint32_t vector = 0x60 + 4 * level;
    cpu->pc = ((uint32_t)bus_r16(vector) << 16 | bus_r16(vector + 2)) & 0xFFFFFF;
    cpu->ir = 0x4E75;
    cpu->start = cpu->cycles;
    // The acknowledge waits for the E clock, whose phase the last reset fixed.
    int64_t k = ((cpu->cycles - vx.reset_cycle + 10) % 10 + 10) % 10;
    cpu->cycles += ((k < 7 ? 10 : 20) - k + 45) >> cpu_turbo;
    cpu->stopped = 0;
}

void rc_event(rc_cpu* cpu)
{
    for (;;) {
        int64_t e = vx_next_limit();
        while (cpu->cycles >= e) {
            vx_sound_until(e);
            if (process_event(e)) {
                rc_exit = 1;
                goto done;
            }
            e = vx_next_limit();
        }
        int64_t p = sample_point(cpu->ir, cpu->start, cpu->cycles);
        int level = 0;
        for (int l = 3; l >= 1; l--)
            if (level_set(l) && irq_since[l] <= p) {
                level = l;
                break;
            }
        if (level > cpu->mask) {
            take_interrupt(cpu, level);
            continue;
        }
        if (cpu->stopped) {
            int64_t t = pending_limit(e, cpu->mask);
            cpu->cycles = cpu->cycles + 1 > t ? cpu->cycles + 1 : t;
            continue;
        }
        break;
    }
done:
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
    vx.irq_reset = 1;
    rc_irq_level = 3;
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

int vx_call68k(uint32_t pc, const uint32_t d[8], const uint32_t a[8], int max_steps)
{
    rc_sync();
    rc_cpu saved = vx_cpu;
    int64_t saved_limit = rc_cycle_limit;
    uint32_t saved_exit = rc_exit;
    rc_cycle_limit = INT64_MAX;
    rc_exit = 0;
    vx_in_call++;
    bus_map_check();

    for (int i = 0; i < 8; i++) vx_cpu.d[i] = d[i];
    for (int i = 0; i < 7; i++) vx_cpu.a[i] = a[i];
    vx_cpu.mask = 7;
    vx_cpu.stopped = 0;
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
    rc_discard();
    vx_cpu = saved;
    rc_cycle_limit = saved_limit;
    rc_exit = saved_exit;
    return result;
}

void vx_run_frame(void)
{
    rc_exit = 0;
    rc_cycle_limit = 0;
    rc_run(&vx_cpu);
    rc_sync();
}
