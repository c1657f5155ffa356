// The 68000 core's public calls: set-up, reset, the step and register access.
#include <string.h>

#include "cores/m68k/m68k_core.h"

// Keeps the running CPU in one global record and moves it along: set-up fills the decode tables,
// reset loads SR, SSP and PC, and the step fetches an opcode, calls its handler and adds up the
// cycles. The handlers work on the same record and enter exceptions through the function here.
// Set-up has to come before the first step, which calls through the handler table unchecked.
m68k_state m68k_s;

extern "C" {
const uint8_t* const m68k_cycles_68000 = m68k_cycle_table;
}

// The reset sequence's own cost, spent by the first m68k_execute after it.
static const int RESET_CYCLES = 40;

void m68k_exception(uint32_t vector, uint32_t return_pc)
{
    // The old SR is read first: setting S may swap A7, which puts the frame on the supervisor
    // stack, and the pushed word must still show the interrupted S and T.
    uint32_t sr = m68_get_sr();
    m68_set_sr((sr & ~0x8000u) | 0x2000);
    M68_SP -= 4;
    m68_wr32(M68_SP, return_pc);
    M68_SP -= 2;
    m68_wr16(M68_SP, sr);
    m68k_s.pc = m68_rd32(vector * 4);
}

extern "C" {

void m68k_init(void)
{
    static bool built = false;
    if (!built) {
        m68k_build_tables();
        built = true;
    }
    memset(&m68k_s, 0, sizeof m68k_s);
    m68k_s.s = 1;
    m68k_s.mask = 7;
}

void m68k_set_cpu_type(unsigned int cpu_type) {}

void m68k_pulse_reset(void)
{
    m68k_s.stopped = 0;
    m68_set_sr(0x2700);
    // Must follow the SR change, whose A7 swap would otherwise overwrite the fresh pointer.
    M68_SP = m68_rd32(0);
    m68k_s.pc = m68_rd32(4);
    m68k_s.reset_charge = RESET_CYCLES;
}

int m68k_execute(int num_cycles)
{
    if (m68k_s.reset_charge) {
        int used = m68k_s.reset_charge;
        m68k_s.reset_charge = 0;
        return used;
    }
    if (m68k_s.stopped) return num_cycles;
    int used = 0;
    // Runs at least one instruction, even for a budget of zero, and may overshoot by the last
    // one's cycles.
    do {
        uint32_t op = m68_rd16(m68k_s.pc);
        m68k_s.pc += 2;
        used += m68k_cycle_table[op] + m68k_handlers[op](op);
    } while (used < num_cycles && !m68k_s.stopped);
    return used;
}

unsigned int m68k_get_reg(void* context, int reg)
{
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7) return m68k_s.r[reg];
    switch (reg) {
    case M68K_REG_PC: return m68k_s.pc;
    case M68K_REG_SR: return m68_get_sr();
    case M68K_REG_SP: return M68_SP;
    case M68K_REG_USP: return m68k_s.s ? m68k_s.usp : M68_SP;
    case M68K_REG_ISP: return m68k_s.s ? M68_SP : m68k_s.ssp;
    default: return 0;
    }
}

void m68k_set_reg(int reg, unsigned int value)
{
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7) {
        m68k_s.r[reg] = value;
        return;
    }
    switch (reg) {
    case M68K_REG_PC: m68k_s.pc = value; break;
    case M68K_REG_SR: m68_set_sr(value); break;
    case M68K_REG_SP: M68_SP = value; break;
    case M68K_REG_USP:
        if (m68k_s.s) m68k_s.usp = value;
        else M68_SP = value;
        break;
    case M68K_REG_ISP:
        if (m68k_s.s) M68_SP = value;
        else m68k_s.ssp = value;
        break;
    default: break;
    }
}

int m68k_is_stopped(void) { return m68k_s.stopped != 0; }

void m68k_clear_stopped(void) { m68k_s.stopped = 0; }

}  // extern "C"
