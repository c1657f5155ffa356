// A Z80 CPU, stepped one T-state (clock) at a time through a 64-bit pin word.
//
// Pins. The word carries the address bus in bits 0-15, the data bus in bits
// 16-23 and one bit per control line:
//   outputs  M1 MREQ IORQ RD WR HALT RFSH   (set by the core in the word it returns)
//   inputs   INT NMI WAIT RES               (set by the system in the word it passes)
// INT is a level, sampled at the end of each instruction while IFF1 is set.
// NMI is taken on its rising edge; the edge is latched, from the T-state
// after the one whose pin word brought it, until the CPU takes it or
// z80_drop_nmi() drops it. RES is not sampled: call z80_reset().
//
// One call, one T-state. z80_tick() takes the pin word holding the answer to
// the request it returned last time (data on D0-D7) and returns the next
// request. The system serves the returned word before the next call:
//   MREQ|RD       memory read: put the byte at the address on D0-D7
//   MREQ|WR       memory write: store D0-D7 at the address
//   IORQ|RD       port read (the full 16-bit address): put the byte on D0-D7
//   IORQ|WR       port write
//   M1|IORQ       interrupt acknowledge: put the vector or opcode on D0-D7
//   MREQ|RFSH     refresh of address I:R, nothing to serve
// Where requests appear, counted from the first T-state (T1) of each machine
// cycle: an opcode fetch (M1|MREQ|RD) in T1, so its data is taken in T2; a
// memory read or write in T2; a port read or write in T3 (the automatic wait
// state lies in T2); the interrupt vector in the third of its seven T-states.
// WAIT held in the word passed right after a request repeats that T-state
// (the request is returned again) for as long as it is held.
//
// Instruction boundaries. z80_opdone() is true after the first T-state of an
// instruction's opcode fetch (also the fetch that starts an NMI response and
// each opcode fetch repeated while halted) and false during the acknowledge
// of a maskable interrupt. The interrupt check runs there: a latched NMI
// first, then INT when IFF1 is set and the previous instruction was not EI.
//
// Responses, in T-states up to the handler's first fetch:
//   NMI   11  a 5 T opcode fetch (opcode dropped), PC pushed, PC = 0x66; IFF1 off
//   IM 0  13  the byte on the bus runs as an opcode (meant for RST p)
//   IM 1  13  7 T acknowledge, PC pushed, PC = 0x38
//   IM 2  19  7 T acknowledge, PC pushed, PC read from I:vector
// INT clears IFF1 and IFF2. HALT leaves PC past itself and repeats 4 T
// opcode fetches there (HALT out, R counting) until an interrupt is taken.
//
// Usage:
//   z80_t cpu;
//   uint64_t pins = z80_init(&cpu);
//   for (;;) {
//       pins = z80_tick(&cpu, pins);
//       if (pins & Z80_MREQ) {
//           uint16_t a = z80_get_addr(pins);
//           if (pins & Z80_RD) pins = z80_set_data(pins, mem[a]);
//           else if (pins & Z80_WR) mem[a] = z80_get_data(pins);
//       } else if (pins & Z80_IORQ) {
//           if (pins & Z80_M1) pins = z80_set_data(pins, 0xFF);     // IM 2 vector, IM 0 RST 38
//           else if (pins & Z80_RD) pins = z80_set_data(pins, port_in(z80_get_addr(pins)));
//           else if (pins & Z80_WR) port_out(z80_get_addr(pins), z80_get_data(pins));
//       }
//       pins = (pins & ~Z80_INT) | (irq_line ? Z80_INT : 0);
//   }
//
// The record is plain data of fixed layout: copy it to save the CPU, also in
// the middle of an instruction, and copy it back to continue exactly there.
// Registers are read and written as fields (AF through z80_af and
// z80_set_af); `step` belongs to the core.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "cores/z80/z80_steps.h"

constexpr uint64_t Z80_A_MASK = 0xFFFFull;          // A0-A15
constexpr uint64_t Z80_D_MASK = 0xFF0000ull;        // D0-D7
constexpr uint64_t Z80_M1 = 1ull << 24;
constexpr uint64_t Z80_MREQ = 1ull << 25;
constexpr uint64_t Z80_IORQ = 1ull << 26;
constexpr uint64_t Z80_RD = 1ull << 27;
constexpr uint64_t Z80_WR = 1ull << 28;
constexpr uint64_t Z80_HALT = 1ull << 29;
constexpr uint64_t Z80_INT = 1ull << 30;
constexpr uint64_t Z80_RES = 1ull << 31;
constexpr uint64_t Z80_NMI = 1ull << 32;
constexpr uint64_t Z80_WAIT = 1ull << 33;
constexpr uint64_t Z80_RFSH = 1ull << 34;

// Flag bits of F.
constexpr uint8_t Z80_CF = 0x01, Z80_NF = 0x02, Z80_PF = 0x04, Z80_XF = 0x08;
constexpr uint8_t Z80_HF = 0x10, Z80_YF = 0x20, Z80_ZF = 0x40, Z80_SF = 0x80;

inline uint16_t z80_get_addr(uint64_t pins) { return (uint16_t)pins; }
inline uint64_t z80_set_addr(uint64_t pins, uint16_t a) { return (pins & ~Z80_A_MASK) | a; }
inline uint8_t z80_get_data(uint64_t pins) { return (uint8_t)(pins >> 16); }
inline uint64_t z80_set_data(uint64_t pins, uint8_t d) { return (pins & ~Z80_D_MASK) | ((uint64_t)d << 16); }

typedef struct z80_t {
    uint16_t step;          // next micro-step of the decoder (the core's own)
    uint16_t pc, sp;
    uint16_t wz;            // internal address latch (MEMPTR)
    uint16_t bc, de, hl, ix, iy;
    uint16_t af2, bc2, de2, hl2;   // shadow set
    uint8_t a, f;
    uint8_t i, r;
    uint8_t im;             // interrupt mode 0, 1 or 2
    uint8_t iff1, iff2;
    uint8_t ei;             // the last instruction was EI: no INT at the next boundary
    uint8_t p;              // the last instruction was LD A,I or LD A,R
    uint8_t q;              // F as the last instruction set it, 0 when it left F alone
    uint8_t pq;             // q of the instruction before the current one
    uint8_t halted;
    uint8_t nmi_pending;    // NMI edge latched, not yet taken
    uint8_t nmi_level;      // NMI input at the last T-state
    uint8_t op;             // opcode latch (DD CB d op, IM 2 vector)
    uint8_t dlatch;         // data latch between machine cycles
    uint8_t reserved[6];
} z80_t;

static_assert(sizeof(z80_t) == 48, "z80_t is saved raw: its layout is fixed");
static_assert(offsetof(z80_t, pc) == 2 && offsetof(z80_t, wz) == 6 && offsetof(z80_t, hl2) == 24,
              "z80_t is saved raw: its layout is fixed");
static_assert(offsetof(z80_t, a) == 26 && offsetof(z80_t, iff1) == 31 && offsetof(z80_t, dlatch) == 41,
              "z80_t is saved raw: its layout is fixed");

// Power-on: every register pair 0xFFFF, PC 0, interrupts off, IM 0.
// Returns the initial pin word (no request).
uint64_t z80_init(z80_t* cpu);
// RESET: PC, WZ, I and R to 0, IM 0, IFF1 and IFF2 off, halt and NMI cleared;
// the other registers keep their values. Returns the initial pin word.
uint64_t z80_reset(z80_t* cpu);
// One T-state: pins in with the answer to the last request, pins out.
uint64_t z80_tick(z80_t* cpu, uint64_t pins);
// The calls below test the decoder's step (z80_steps.h, generated with the
// decoder). They are inline: the system asks every T-state.

// True after the first T-state of an instruction's opcode fetch (see above).
inline bool z80_opdone(const z80_t* cpu)
{
    return (uint16_t)(cpu->step - Z80_STEP_FETCH_T1) <= (uint16_t)(Z80_STEP_NMI_T1 - Z80_STEP_FETCH_T1);
}
// True when the next T-state is the last one of RETN, RETI or an ED mirror
// of them. The core copies IFF2 into IFF1 in that T-state itself, before the
// interrupt check at the boundary that follows.
inline bool z80_retn_end(const z80_t* cpu) { return cpu->step == Z80_STEP_RETN_END; }
// Drops a latched NMI edge that has not been taken yet.
inline void z80_drop_nmi(z80_t* cpu) { cpu->nmi_pending = 0; }
// True when a record read back from outside (a save state) is one the core
// can continue: its step lies inside the decoder, IM is 0-2, the flip-flops
// are 0 or 1.
bool z80_valid(const z80_t* cpu);

inline uint16_t z80_af(const z80_t* cpu) { return (uint16_t)((cpu->a << 8) | cpu->f); }
inline void z80_set_af(z80_t* cpu, uint16_t af) { cpu->a = (uint8_t)(af >> 8); cpu->f = (uint8_t)af; }
