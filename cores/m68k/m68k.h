// A 68000 interpreter, one instruction per call.
//
// The core owns no memory: every access goes through the six callbacks below,
// which the embedding program defines, on 24-bit addresses. A long access is
// one call of a 32-bit callback (the high word at the address, the low word
// at address + 2); an embedder with a 16-bit bus makes it two word accesses,
// high word first. Odd word addresses reach the callbacks as they are (no
// address-error exception).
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
//
// An embedder that runs one instruction at a time and reads PC, SR and the
// stopped state after each includes m68k_inline.h: the same calls without
// the cost of a call.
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

#ifdef __cplusplus
}
#endif
