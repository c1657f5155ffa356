// A 68000 interpreter, one instruction per call.
//
// The core owns no memory: every access goes through the six callbacks below,
// which the embedding program defines, on 24-bit addresses. A long access is
// two word accesses, high word first. Odd word addresses reach the callbacks
// as they are (no address-error exception).
//
// Driving it:
//   m68k_init();
//   m68k_set_cpu_type(M68K_CPU_TYPE_68000);
//   m68k_pulse_reset();            // SSP from 0, PC from 4, S set, mask 7
//   m68k_execute(1);               // spends the 40-cycle reset charge
//   for (;;) {
//     m68k_clear_stopped();
//     int used = m68k_execute(1);  // exactly one instruction, exceptions included
//     if (m68k_is_stopped()) ...   // a STOP ran; the caller decides when to resume
//   }
//
// Interrupts are not taken by the core: the embedding program builds the
// exception itself through the register calls. The trace bit is carried in SR
// but never traps. There is no prefetch queue kept between calls.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    M68K_CPU_TYPE_68000 = 1,
};

// Register ids.
enum {
    M68K_REG_D0 = 0, M68K_REG_D1, M68K_REG_D2, M68K_REG_D3,
    M68K_REG_D4, M68K_REG_D5, M68K_REG_D6, M68K_REG_D7,
    M68K_REG_A0 = 8, M68K_REG_A1, M68K_REG_A2, M68K_REG_A3,
    M68K_REG_A4, M68K_REG_A5, M68K_REG_A6, M68K_REG_A7,
    M68K_REG_PC = 16,
    M68K_REG_SR = 17,
    M68K_REG_SP = 18,   // same as A7
    M68K_REG_USP = 19,
    M68K_REG_ISP = 20,
};

// Builds the decode tables once and clears the registers (S set, mask 7).
void m68k_init(void);
// Only the 68000 exists; the call is kept for the interface.
void m68k_set_cpu_type(unsigned int cpu_type);
// Reads SSP from 0 and PC from 4, sets S and mask 7, clears the stopped state
// and leaves a 40-cycle reset charge for the next m68k_execute.
void m68k_pulse_reset(void);
// Runs whole instructions until at least num_cycles are used and returns the
// cycles used: with 1, exactly one instruction with its exception processing.
// A pending reset charge is returned alone; while stopped, nothing runs and
// num_cycles is returned.
int m68k_execute(int num_cycles);

unsigned int m68k_get_reg(void* context, int reg);   // context: NULL for the running CPU
void m68k_set_reg(int reg, unsigned int value);

// The stopped state: set by STOP, cleared only by the caller.
int m68k_is_stopped(void);
void m68k_clear_stopped(void);

// Base cycle count of each 68000 opcode (65,536 entries, filled by
// m68k_init): its static part, without the count-dependent extras added while
// it runs (shift counts, MOVEM registers, branch outcome, DBcc, Scc true, the
// multiply loop, exceptions).
extern const uint8_t* const m68k_cycles_68000;

// Memory callbacks, defined by the embedding program.
unsigned int m68k_read_memory_8(unsigned int address);
unsigned int m68k_read_memory_16(unsigned int address);
unsigned int m68k_read_memory_32(unsigned int address);
void m68k_write_memory_8(unsigned int address, unsigned int value);
void m68k_write_memory_16(unsigned int address, unsigned int value);
void m68k_write_memory_32(unsigned int address, unsigned int value);
// Reads for a disassembler; the embedder may define them, this core never calls them.
unsigned int m68k_read_disassembler_16(unsigned int address);
unsigned int m68k_read_disassembler_32(unsigned int address);

// The running CPU's registers in one flat record: r[0..7] D0-D7, r[8..15]
// A0-A7 (A7 active). Flags are kept apart, each 0 or 1, so that
// instructions store them cheaply. It belongs to the core: an embedder
// changes registers only through m68k_set_reg.
typedef struct m68k_state {
    uint32_t r[16];
    uint32_t pc;
    uint32_t usp;        // user stack pointer while in supervisor state
    uint32_t ssp;        // supervisor stack pointer while in user state
    uint32_t x, n, z, v, c;
    uint32_t s, t, mask;
    uint32_t stopped;
    int reset_charge;
} m68k_state;

extern m68k_state m68k_s;

// m68k_get_reg of PC and SR and m68k_is_stopped without a call, for an
// embedder that reads them after every instruction.
static inline unsigned int m68k_pc(void) { return m68k_s.pc; }
static inline unsigned int m68k_sr(void)
{
    return m68k_s.t << 15 | m68k_s.s << 13 | m68k_s.mask << 8 | m68k_s.x << 4 | m68k_s.n << 3 | m68k_s.z << 2 |
           m68k_s.v << 1 | m68k_s.c;
}
static inline int m68k_stopped(void) { return m68k_s.stopped != 0; }

// The decoder: one handler per opcode, returning the cycles it adds to the
// opcode's base count.
typedef int (*m68k_handler)(uint32_t op);
extern m68k_handler m68k_handlers[65536];
extern uint8_t m68k_cycle_table[65536];

// m68k_execute(1) without the call, for an embedder that runs one
// instruction at a time.
static inline int m68k_execute_one(void)
{
    if (m68k_s.reset_charge | m68k_s.stopped) return m68k_execute(1);
    uint32_t op = m68k_read_memory_16(m68k_s.pc & 0xFFFFFF);
    m68k_s.pc += 2;
    int used = m68k_cycle_table[op] + m68k_handlers[op](op);
    if (used < 1 && !m68k_s.stopped) used += m68k_execute(1 - used);
    return used;
}

#ifdef __cplusplus
}
#endif
