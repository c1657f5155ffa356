// The 68000 bus: the read and write decoders over every 24-bit address.
//
// Region by address bits 23-20: 0 program (vectors from the BIOS until the
// vector latch is set), 1 work RAM, 2 the banked program window, 3 I/O,
// 4-7 palette, C BIOS, D backup RAM; the rest is unmapped (reads 0xFFFF).
// Writes to the latches, the video registers and the palette first let the
// scheduler catch up to the write's estimated time, so their effect lands
// between the right lines.
#pragma once
#include <stdint.h>

#include "machine/hooks.h"

uint16_t bus_r16(uint32_t address);
uint8_t bus_r8(uint32_t address);
void write_bus(uint32_t address, uint16_t value, uint16_t mask);   // mask 0xFFFF, 0xFF00 or 0x00FF
void bus_w16(uint32_t address, uint16_t value);
void bus_w8(uint32_t address, uint8_t value);

void vx_bus_init(void);                  // power-on values of the latches and the watchdog
uint16_t io_read_raw(uint32_t address);  // the I/O-area decoder alone (no hook, no trace)

// The CPU's reads go through a table of direct pointers to the 4 KiB pages
// of ROM and backup RAM (everything else is decoded). The bus keeps it up
// to date for its own latch and bank writes and at vx_bus_init;
// bus_map_check() brings it up to date after the ROM set, the vector latch
// or the P2 offset changed from outside (a new ROM set, a loaded state) and
// runs when a run of the CPU begins.
void bus_map_check(void);
extern const uint8_t* bus_read_page[4096];

// A word read for the CPU: the page table, else the decoder.
static inline uint16_t bus_fetch16(uint32_t address)
{
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = bus_read_page[a >> 12];
    if (page) return (uint16_t)(page[a & 0xFFF] << 8 | page[(a & 0xFFF) + 1]);
    return bus_r16(a);
}

// The estimated end cycle of the write in progress (counted per instruction).
int64_t write_end(void);
