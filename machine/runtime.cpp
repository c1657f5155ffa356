#include "machine/runtime.h"

#include "cores/m68k/m68k_inline.h"
#include "machine/bus.h"
#include "machine/rc_timing.h"
#include "machine/scheduler.h"

#include <stddef.h>
#include <string.h>

rc_cpu vx_cpu;
int64_t rc_cycle_limit = INT64_MAX;
uint32_t rc_exit;
uint32_t rc_irq_level;
uint32_t rc_interpreter_only;
void (*rc_trace)(rc_cpu*);
uint64_t rc_recompiled_steps;
uint64_t rc_interpreted_steps;
uint64_t rc_instructions;
int cpu_turbo;
rc_routine table_p1[524288];
rc_routine table_bios[65536];

// Routines registered so far: with none, a step skips the table lookup.
static uint32_t routines;

// The core keeps D0-D7, A0-A7, USP and SSP from one instruction to the next
// (loading and reading back twenty registers per instruction would cost more
// than most instructions). core_owns says the core's copies are the newer;
// pc and SR are handed over every instruction and compared instead.
static bool core_owns;
static uint32_t core_pc;

// The flags x, n, z, v, c, s, t and mask lie side by side in rc_cpu, so the
// eight of them are compared and stored as one word, the form in which the
// core gives them (m68k_flag_bytes). core_flags is the core's SR in that
// form.
static_assert(offsetof(rc_cpu, mask) == offsetof(rc_cpu, x) + 7, "the flag bytes must be adjacent");
static uint64_t core_flags;

static inline uint64_t cpu_flags(const rc_cpu* cpu)
{
    uint64_t f;
    memcpy(&f, &cpu->x, 8);
    return f;
}

uint16_t rc_sr(const rc_cpu* cpu)
{
    return (uint16_t)(cpu->t << 15 | cpu->s << 13 | cpu->mask << 8 | cpu->x << 4 | cpu->n << 3 | cpu->z << 2 |
                      cpu->v << 1 | cpu->c);
}

void rc_set_sr(rc_cpu* cpu, uint16_t sr)
{
    cpu->t = (sr >> 15) & 1;
    cpu->s = (sr >> 13) & 1;
    cpu->mask = (sr >> 8) & 7;
    cpu->x = (sr >> 4) & 1;
    cpu->n = (sr >> 3) & 1;
    cpu->z = (sr >> 2) & 1;
    cpu->v = (sr >> 1) & 1;
    cpu->c = sr & 1;
}

void rc_sync(void)
{
    if (!core_owns) return;
    rc_cpu* cpu = &vx_cpu;
    for (int i = 0; i < 8; i++) cpu->d[i] = m68k_get_reg(NULL, M68K_REG_D0 + i);
    for (int i = 0; i < 8; i++) cpu->a[i] = m68k_get_reg(NULL, M68K_REG_A0 + i);
    cpu->usp = m68k_get_reg(NULL, M68K_REG_USP);
    cpu->ssp = m68k_get_reg(NULL, M68K_REG_ISP);
    core_owns = false;
}

void rc_discard(void) { core_owns = false; }

static void load_core(const rc_cpu* cpu)
{
    uint16_t sr = rc_sr(cpu);
    m68k_set_reg(M68K_REG_SR, sr);
    m68k_set_reg(M68K_REG_USP, cpu->s ? cpu->usp : cpu->a[7]);
    m68k_set_reg(M68K_REG_ISP, cpu->s ? cpu->a[7] : cpu->ssp);
    for (int i = 0; i < 8; i++) m68k_set_reg(M68K_REG_D0 + i, cpu->d[i]);
    for (int i = 0; i < 7; i++) m68k_set_reg(M68K_REG_A0 + i, cpu->a[i]);
    m68k_set_reg(M68K_REG_PC, cpu->pc);
    core_flags = cpu_flags(cpu);
    core_pc = cpu->pc;
    core_owns = true;
}

void rc_register(uint32_t address, rc_routine routine)
{
    uint32_t a = address & 0xFFFFFF;
    if (a < 0x100000)
        table_p1[a / 2] = routine;
    else if ((a >> 17) == (0xC00000 >> 17))
        table_bios[(a - 0xC00000) / 2] = routine;
    else
        return;
    routines++;
}

rc_routine rc_lookup(uint32_t address)
{
    uint32_t a = address & 0xFFFFFF;
    if (a & 1) return NULL;
    if (a < 0x100000) return table_p1[a / 2];
    if ((a >> 17) == (0xC00000 >> 17)) return table_bios[(a - 0xC00000) / 2];
    return NULL;
}

// No native routines in this build.
void program_register(void) {}

// The timing correction of every opcode whose correction is fixed by the
// opcode alone; CORRECTION_ASK marks those that depend on registers or the
// extension word (MULS, DIVU, DIVS and the bit operations on Dn), which the
// timing model works out at each execution.
static const int8_t CORRECTION_ASK = -128;
static int8_t correction_table[65536];

static bool correction_is_dynamic(uint16_t op)
{
    uint16_t muldiv = op & 0xF1C0, bitimm = op & 0xFFF8, bitreg = op & 0xF1F8;
    return muldiv == 0xC1C0 || muldiv == 0x80C0 || muldiv == 0x81C0 || bitimm == 0x0840 || bitimm == 0x0880 ||
           bitimm == 0x08C0 || bitreg == 0x0140 || bitreg == 0x0180 || bitreg == 0x01C0;
}

static uint16_t no_read(uint32_t) { return 0; }

static void build_correction_table(void)
{
    static const uint32_t zero[8] = {};
    for (uint32_t op = 0; op < 65536; op++)
        correction_table[op] = correction_is_dynamic((uint16_t)op)
                                   ? CORRECTION_ASK
                                   : (int8_t)rc_timing_correction((uint16_t)op, 0, zero, zero, no_read);
}

void rc_interpreter_init(void)
{
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();
    (void)m68k_execute(1);
    core_owns = false;
    build_correction_table();
}

// The opcodes whose timing correction depends on register values.
static bool correction_reads_registers(uint16_t op)
{
    uint16_t bitop = op & 0xF1F8;
    if (bitop == 0x0140 || bitop == 0x0180 || bitop == 0x01C0) return true;
    uint16_t muldiv = op & 0xF1C0;
    return muldiv == 0xC1C0 || muldiv == 0x80C0 || muldiv == 0x81C0;
}

// The timing model reads MUL and DIV sources through the bus, but an I/O
// source would run input hooks, traces and the sound reply a second time:
// such a source counts as unknown.
static bool timing_read_io;

static uint16_t timing_read(uint32_t address)
{
    if (((address >> 20) & 0xF) == 3) {
        timing_read_io = true;
        return 0;
    }
    return bus_r16(address);
}

static int timing_correction(rc_cpu* cpu, uint16_t opcode)
{
    timing_read_io = false;
    int correction = rc_timing_correction(opcode, cpu->pc, cpu->d, cpu->a, timing_read);
    return timing_read_io ? 0 : correction;
}

uint16_t cycles_source_w(rc_cpu* cpu, uint16_t opcode, uint32_t ext_address, int* known)
{
    timing_read_io = false;
    uint16_t v = rc_cycles_source_w(opcode, ext_address, cpu->d, cpu->a, timing_read, known);
    if (timing_read_io) {
        *known = 0;
        return 0;
    }
    return v;
}

// One instruction. The core's stopped state is cleared as soon as it is
// seen, so it is always clear when an instruction begins.
static inline void interpret(rc_cpu* cpu)
{
    uint16_t opcode = bus_fetch16(cpu->pc);
    int base = m68k_cycles_68000[opcode];
    int correction = correction_table[opcode];
    if (correction == CORRECTION_ASK) {
        if (correction_reads_registers(opcode)) rc_sync();
        correction = timing_correction(cpu, opcode);
    }

    if (!core_owns) {
        load_core(cpu);
    } else {
        if (cpu_flags(cpu) != core_flags) m68k_set_reg(M68K_REG_SR, rc_sr(cpu));
        if (cpu->pc != core_pc) m68k_set_reg(M68K_REG_PC, cpu->pc);
    }

    rc_instructions++;
    cpu->ir = opcode;
    cpu->start = cpu->cycles;
    cpu->cycles += (base + correction) >> cpu_turbo;
    int used = m68k_execute_one();
    // A hook inside the instruction may have taken a copy of the registers;
    // the core's, with the rest of the instruction done, are still the newer.
    core_owns = true;
    cpu->cycles += (used >> cpu_turbo) - (base >> cpu_turbo);

    core_flags = m68k_flag_bytes();
    memcpy(&cpu->x, &core_flags, 8);
    core_pc = m68k_pc() & 0xFFFFFF;
    cpu->pc = core_pc;
    if (m68k_stopped()) {
        cpu->stopped = 1;
        m68k_clear_stopped();
    }
}

void rc_interpreter_step(rc_cpu* cpu) { interpret(cpu); }

static inline void step(rc_cpu* cpu)
{
    if (cpu->cycles >= rc_cycle_limit || rc_irq_level > cpu->mask) {
        rc_event(cpu);
        if (rc_exit) return;
    }
    if (cpu->stopped) {
        cpu->cycles = rc_cycle_limit;
        return;
    }
    cpu->pc &= 0x00FFFFFF;
    if (rc_trace) rc_trace(cpu);   // it syncs itself when it reads registers
    if (routines && !rc_interpreter_only && cpu->cycles < rc_cycle_limit) {
        rc_routine routine = rc_lookup(cpu->pc);
        if (routine) {
            rc_recompiled_steps++;
            rc_instructions++;
            rc_sync();
            routine(cpu);
            return;
        }
    }
    rc_interpreted_steps++;
    interpret(cpu);
}

void rc_step(rc_cpu* cpu) { step(cpu); }

void rc_run(rc_cpu* cpu)
{
    bus_map_check();
    while (!rc_exit) step(cpu);
}

uint32_t rc_a7(void)
{
    return core_owns ? m68k_get_reg(NULL, M68K_REG_A7) : vx_cpu.a[7];
}

int rc_call(rc_cpu* cpu, uint32_t pc, uint32_t return_pc)
{
    rc_sync();
    uint32_t top = cpu->a[7] + 4;
    cpu->pc = pc & 0xFFFFFF;
    for (;;) {
        uint32_t a7 = rc_a7();
        if (cpu->pc == return_pc && a7 == top) break;
        if (rc_exit || a7 > top) {
            rc_sync();
            return 0;
        }
        rc_step(cpu);
    }
    rc_sync();
    return 1;
}
