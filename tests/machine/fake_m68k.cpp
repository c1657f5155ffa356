// A core that runs nothing: every instruction takes 4 cycles and moves on.
#include "cores/m68k/m68k.h"

static unsigned regs[21];
static int stopped;
static uint8_t cycles[65536];

void m68k_init(void)
{
    for (auto& c : cycles) c = 4;
}
void m68k_set_cpu_type(unsigned int) {}
void m68k_pulse_reset(void) {}
int m68k_execute(int)
{
    regs[M68K_REG_PC] += 2;
    return 4;
}
unsigned int m68k_get_reg(void*, int reg) { return regs[reg]; }
void m68k_set_reg(int reg, unsigned int value) { regs[reg] = value; }
int m68k_is_stopped(void) { return stopped; }
void m68k_clear_stopped(void) { stopped = 0; }
const uint8_t* const m68k_cycles_68000 = cycles;
