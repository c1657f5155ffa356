/*
 * Decodes the 68000's 24-bit address space for the CPU core and for other callers. CPU reads try a
 * table of directly readable pages, then work RAM, then the full decoder; plain work RAM writes
 * are done in place and the others go through write_bus. That function brings the machine up to
 * the write's time before a palette, latch or video register changes. The table depends on the
 * loaded images, the vector latch and the P2 bank, so a change to one of them must be followed by
 * bus_map_check. vx_bus_init sets the latches and builds the first table.
 */
#include "machine/bus.h"

#include "gamedata/rom_set.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/video.h"
#include "machine/vx.h"

vx_machine vx;
vx_debug vx_dbg;
forced_read vx_forced_read[6];

void (*vx_before_input_read)(void);
// Even address of one work RAM word whose writes are reported to vx_on_hook_write; 0 turns it off.
uint32_t vx_hook_word;
void (*vx_on_hook_write)(uint16_t, uint16_t);
uint32_t vx_watch_write;
FILE* vx_trace_io;
FILE* vx_trace_reads;
// Both ends are inclusive, in CPU cycles, and bound the read trace as well as the write trace.
int64_t vx_trace_from, vx_trace_to;

// Images and RAM are kept in the 68000's big-endian byte order, so words are assembled byte by
// byte on the host.
static inline uint16_t be16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }

// One entry for each 4 KiB of the 16 MiB space; null sends the read on to the decoder.
const uint8_t* bus_read_page[4096];

// What the page table was built from.
static struct {
    const uint8_t* program;
    uint32_t program_size;
    const uint8_t* bios;
    uint8_t vector_latch;
    uint32_t p2_offset;
} mapped;

// A page reads straight from memory when the whole page lies in the image:
// program pages (page 0 only once the vectors come from the program), the
// P2 window at its bank, the BIOS (mirrored every 128 KiB) and backup RAM.
// Work RAM is decoded for its forced reads; I/O, palette and unmapped
// space always are.
static void bus_map_build(void)
{
    const uint8_t* program = vx_roms.program;
    uint32_t size = vx_roms.program_size;
    for (uint32_t page = 0; page < 4096; page++) {
        uint32_t a = page << 12;
        const uint8_t* p = nullptr;
        switch (a >> 20) {
        case 0x0:
            // Page 0 stays out while the latch is 0 because its first 0x80 bytes then come from
            // the BIOS. A last page that is only partly inside the image also stays out, so the
            // decoder can bound each word.
            if (program && a + 4096 <= size && (page != 0 || vx.vector_latch)) p = program + a;
            break;
        case 0x2: {
            // With p2_offset 0x100000, address 0x234000 reads image offset 0x134000.
            uint32_t off = vx.p2_offset + (a & 0xFFFFF);
            if (program && off + 4096 <= size) p = program + off;
            break;
        }
        case 0xC:
            if (vx_roms.bios) p = vx_roms.bios + (a & 0x1FFFF);
            break;
        case 0xD:
            p = vx.backup_ram + (a & 0xFFFF);
            break;
        default:
            break;
        }
        bus_read_page[page] = p;
    }
    // Remember the inputs so bus_map_check can tell when the table is stale.
    mapped.program = program;
    mapped.program_size = size;
    mapped.bios = vx_roms.bios;
    mapped.vector_latch = vx.vector_latch;
    mapped.p2_offset = vx.p2_offset;
}

void bus_map_check(void)
{
    // Comparing five values is cheap next to refilling 4096 entries, so this can be called after
    // each possible change.
    if (mapped.program != vx_roms.program || mapped.program_size != vx_roms.program_size ||
        mapped.bios != vx_roms.bios || mapped.vector_latch != vx.vector_latch || mapped.p2_offset != vx.p2_offset)
        bus_map_build();
}

static inline uint16_t unmapped_read(void)
{
    vx.unmapped_reads++;
    return 0xFFFF;
}

static inline uint16_t program_word(uint32_t offset)
{
    if (offset + 1 >= vx_roms.program_size) return 0xFFFF;   // also covers no program at all
    return be16(vx_roms.program + offset);
}

static uint16_t p2_word(uint32_t a)
{
    uint32_t off = vx.p2_offset + (a & 0xFFFFE);
    uint32_t size = vx_roms.program_size;
    // Each byte is bounded separately: an image ending on an odd length still gives its last byte,
    // with 0xFF beside it.
    uint16_t hi = off < size ? vx_roms.program[off] : 0xFF;
    uint16_t lo = off + 1 < size ? vx_roms.program[off + 1] : 0xFF;
    return (uint16_t)(hi << 8 | lo);
}

static uint16_t work_ram_read(uint32_t a)
{
    uint16_t w = be16(vx.work_ram + (a & 0xFFFE));
    // Code running at 0xC00000 or above sees the real RAM; forced reads apply only to code below
    // that.
    if (vx_cpu.pc > 0xBFFFFF) return w;
#pragma GCC unroll 6
    for (const forced_read& f : vx_forced_read) {
        if (f.address != a || !f.enabled) continue;   // the address first: it rarely matches
        // pc_to 0 means from anywhere; otherwise the range includes both ends.
        if (f.pc_to != 0 && (vx_cpu.pc < f.pc_from || vx_cpu.pc > f.pc_to)) continue;
        // RAM 0x1234 with mask 0x00FF and value 0x0056 reads as 0x1256. value is not masked, so
        // bits set outside mask are forced on too. A later matching entry works on the result of
        // an earlier one.
        w = (uint16_t)((w & ~f.mask) | f.value);
    }
    return w;
}

// Reads a device without calling the input hook or writing a trace line; io_read adds both.
// Address bits 17-19 choose the block, so 0x380000 is block 4.
uint16_t io_read_raw(uint32_t a)
{
    const bool raw = vx.raw_mode != 0;
    switch ((a >> 17) & 7) {
    case 0:
        if (a & 0x80) return (uint16_t)(0xFF00 | (raw ? vx.raw[4] : vx.test));
        // Inputs read inverted: p1_joy 0x01 gives 0xFE in the high byte. Raw mode supplies the
        // byte as it stands.
        return (uint16_t)((raw ? vx.raw[0] : (uint8_t)~vx.p1_joy) << 8 | vx.dips);
    case 1: {
        uint8_t lo;
        if (raw) {
            lo = vx.raw[3] & 0x3F;
        } else {
            // With nothing pressed the low six bits are 0x1F; each pressed input clears its bit.
            lo = 0x18;
            if (!(vx.p1_sys & 4)) lo |= 1;
            if (!(vx.p2_sys & 4)) lo |= 2;
            if (!vx.service) lo |= 4;
        }
        // The clock's two lines are added in raw mode as well, which is why the raw byte is cut to
        // six bits above.
        if (vx_rtc_tp()) lo |= 0x40;
        if (vx_rtc_data()) lo |= 0x80;
        return (uint16_t)(vx_sound_reply() << 8 | lo);
    }
    case 2:
        return (uint16_t)((raw ? vx.raw[1] : (uint8_t)~vx.p2_joy) << 8 | 0xFF);
    case 4: {
        uint8_t hi;
        if (raw) {
            hi = vx.raw[2];
        } else {
            // p1_sys 1 and p2_sys 2 combine to 9, and the inverted nibble gives 0xF6.
            uint8_t pressed = (uint8_t)((vx.p1_sys & 3) | (vx.p2_sys & 3) << 2);
            hi = (uint8_t)(0xF0 | (~pressed & 0x0F));
        }
        return (uint16_t)(hi << 8 | 0xFF);
    }
    case 6:
        return vx_video_read((a >> 1) & 3);
    default:
        return unmapped_read();
    }
}

static uint16_t io_read(uint32_t a)
{
    // Called before the read so that inputs the hook changes are seen by this very read.
    if (vx_before_input_read) vx_before_input_read();
    uint16_t v = io_read_raw(a);
    if (vx_trace_reads) {
        uint32_t block = (a >> 17) & 7;
        int64_t cyc = vx_cpu.cycles;
        if ((block == 0 || block == 2 || block == 3 || block == 4) && cyc >= vx_trace_from && cyc <= vx_trace_to)
            fprintf(vx_trace_reads, "%.3f pc=%06X %06X %04X\n", cyc / 12.0, vx_cpu.pc, a, v);
    }
    return v;
}

uint16_t bus_r16(uint32_t address)
{
    uint32_t a = address & 0xFFFFFE;
    switch (a >> 20) {
    case 0x0:
        if (a <= 0x7F && !vx.vector_latch) {
            if (!vx_roms.bios) return 0xFFFF;
            return be16(vx_roms.bios + a);
        }
        return program_word(a);
    case 0x1:
        return work_ram_read(a);
    case 0x2:
        return p2_word(a);
    case 0x3:
        return io_read(a);
    case 0x4: case 0x5: case 0x6: case 0x7:
        // The palette window repeats every 8 KiB; with bank 1, address 0x400002 is entry 4097.
        return vx.palette[vx.palette_bank * 4096 + ((a >> 1) & 0xFFF)];
    case 0xC:
        if (!vx_roms.bios) return 0xFFFF;
        return be16(vx_roms.bios + (a & 0x1FFFE));
    case 0xD:
        return be16(vx.backup_ram + (a & 0xFFFE));
    default:
        return unmapped_read();
    }
}

// A byte read performs the whole word read, with all its effects, then takes the high half for an
// even address.
uint8_t bus_r8(uint32_t address)
{
    uint16_t w = bus_r16(address & ~1u);
    return (uint8_t)((address & 1) ? w : w >> 8);
}

// The instruction a write belongs to is known by the instruction counter,
// not by its start cycle: vx_call68k rewinds the clock.
static uint64_t estimate_instruction = UINT64_MAX;
// How many times the current instruction has already asked for a write's time.
static int64_t estimate_count;

// Estimates when the current write ends from the opcode and the write's number n within its
// instruction. Each call advances n, so a bus write must ask at most once; write_bus and io_write
// ask for separate address ranges.
int64_t write_end(void)
{
    if (estimate_instruction != rc_instructions) {
        estimate_instruction = rc_instructions;
        estimate_count = 0;
    }
    int64_t n = estimate_count++;
    uint16_t ir = vx_cpu.ir;
    int64_t cyc = vx_cpu.cycles;
    // MOVEM to memory in these modes stores a word every 4 cycles: the third word (n = 2) of one
    // started at 1000 ends at 1016.
    if ((ir & 0xFF80) == 0x4880 && ((ir >> 3) & 7) < 5) return vx_cpu.start + 8 + 4 * n;
    // MOVE opcodes, where 0x2000-0x2FFF are the long ones. At cycle count 500 a long's two words
    // end at 492 and 496, a byte or word at 496.
    if (ir >= 0x1000 && ir <= 0x3FFF) return (n == 0 && ir < 0x3000 && ir >= 0x2000) ? cyc - 8 : cyc - 4;
    // Size bits of 2 mark a long operand, whose first word ends 4 cycles before the second.
    if (n == 0 && ((ir >> 6) & 3) == 2) return cyc - 4;
    return cyc;
}

static void ram_write(uint8_t* cell, uint16_t value, uint16_t mask)
{
    // mask must be 0x00FF, 0xFF00 or 0xFFFF; whatever is not 0x00FF writes the high byte.
    if (mask == 0x00FF) {
        cell[1] = (uint8_t)value;
        return;
    }
    cell[0] = (uint8_t)(value >> 8);
    if (mask & 0xFF) cell[1] = (uint8_t)value;
}

static void io_write(uint32_t a, uint16_t value, uint16_t mask)
{
    switch ((a >> 17) & 7) {
    case 0:
        if (mask & 0xFF) vx.watchdog_at = write_end() + 1622011;
        return;
    case 1:
        if (mask >= 0x100) vx_sound_command((uint8_t)(value >> 8), write_end() - 3);
        return;
    case 4:
        if ((mask & 0xFF) && ((a >> 4) & 0xF) == 0x5) vx_rtc_write((uint8_t)value);
        return;
    case 5:
        if (mask & 0xFF) {
            // The address carries the data here and value is ignored: bits 1-3 choose the latch
            // and bit 4 is its new state. A byte written to 0x3A0013 sets vector_latch to 1.
            uint8_t bit = (a >> 4) & 1;
            switch ((a >> 1) & 7) {
            case 0: vx.shadow = bit; break;
            case 1:
                vx.vector_latch = bit;
                // The latch decides who supplies the vectors, so page 0 must be remapped before
                // the next read.
                bus_map_check();
                break;
            case 5: vx.fix_source = bit; break;
            case 6: vx.backup_unlock = bit; break;
            case 7: vx.palette_bank = bit; break;
            default: break;
            }
        }
        return;
    case 6:
        // A byte at an odd address is dropped; one at an even address fills both halves, so 0x12
        // arrives as 0x1212.
        if (mask == 0x00FF) return;
        if (mask == 0xFF00) value = (uint16_t)((value & 0xFF00) | value >> 8);
        vx_video_write((a >> 1) & 7, value);
        return;
    default:
        vx.unmapped_writes++;
        return;
    }
}

// Writes the halves of a word selected by mask. The catch-up must come before the dispatch, so
// that time up to the write still runs with the old palette and registers.
void write_bus(uint32_t address, uint16_t value, uint16_t mask)
{
    uint32_t a = address & 0xFFFFFE;
    uint32_t region = a >> 20;

    if (vx_watch_write && a == vx_watch_write)
        printf("W f=%llu pc=%06X a=%06X v=%04X mask=%04X\n", (unsigned long long)vx.frame, vx_cpu.pc, a,
               value, mask);

    bool timed = (region >= 0x4 && region <= 0x7) || (a >= 0x3A0000 && a <= 0x3DFFFF);
    if (timed) {
        int64_t t = write_end() - 4;
        if (t >= vx_next_limit()) vx_catch_up(t);
    }
    if (vx_trace_io && (region == 3 || timed)) {
        int64_t cyc = vx_cpu.cycles;
        if (cyc >= vx_trace_from && cyc <= vx_trace_to)
            fprintf(vx_trace_io, "%.3f pc=%06X %06X %04X/%04X\n", cyc / 12.0, vx_cpu.pc, a, value & mask, mask);
    }

    switch (region) {
    case 0x1: {
        uint8_t* cell = vx.work_ram + (a & 0xFFFE);
        uint16_t old = be16(cell);
        ram_write(cell, value, mask);
        // The hook runs after the RAM has changed and gets whole words, even for a byte write or
        // an unchanged value.
        if (vx_hook_word && a == vx_hook_word && vx_on_hook_write) vx_on_hook_write(old, be16(cell));
        return;
    }
    case 0x2:
        if (vx_game->p2_bank_kind == P2_BANK_PLAIN && a >= 0x2FFFF0) {
            // Value 2 selects offset 0x300000; a bank starting beyond the image falls back to
            // 0x100000.
            uint32_t offset = 0x100000 + (value & 7) * 0x100000u;
            vx.p2_offset = offset < vx_roms.program_size ? offset : 0x100000;
            bus_map_check();
            return;
        }
        vx.unmapped_writes++;
        return;
    case 0x3:
        io_write(a, value, mask);
        return;
    case 0x4: case 0x5: case 0x6: case 0x7: {
        uint32_t index = vx.palette_bank * 4096u + ((a >> 1) & 0xFFF);
        uint16_t old = vx.palette[index];
        // Merges under the mask: old 0x1234, value 0x5656 and mask 0x00FF give 0x1256.
        vx_palette_write(index, (uint16_t)(((value ^ old) & mask) ^ old));
        return;
    }
    case 0xD:
        // While locked, the write is dropped without being counted as unmapped.
        if (vx.backup_unlock) ram_write(vx.backup_ram + (a & 0xFFFE), value, mask);
        return;
    default:
        vx.unmapped_writes++;
        return;
    }
}

void bus_w16(uint32_t address, uint16_t value) { write_bus(address, value, 0xFFFF); }

void bus_w8(uint32_t address, uint8_t value)
{
    // The byte is put in both halves, 0xAB becoming 0xABAB, so a device can take it from either;
    // mask tells which half was addressed.
    write_bus(address, (uint16_t)(value * 0x0101), (address & 1) ? 0x00FF : 0xFF00);
}

// vx_cpu.cycles must already hold its starting value, because the first watchdog deadline is
// counted from it.
void vx_bus_init(void)
{
    vx.p2_offset = 0x100000;
    vx.shadow = 0;
    vx.vector_latch = 0;
    vx.fix_source = 0;
    vx.backup_unlock = 0;
    vx.palette_bank = 0;
    vx.dips = 0xFF;
    vx.test = 0x80;
    vx.watchdog_at = vx_cpu.cycles + 1622015;
    bus_map_build();
}

// The CPU's reads: the page table, then work RAM, then the decoder.
static inline uint16_t cpu_r16(uint32_t address)
{
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = bus_read_page[a >> 12];
    // a is even, so the word cannot cross the end of its page.
    if (page) return be16(page + (a & 0xFFF));
    if ((a >> 20) == 0x1) return work_ram_read(a);
    return bus_r16(a);
}

// A CPU write to work RAM whose word is neither watched nor hooked changes
// the RAM and nothing else (no trace, no catch-up), so it is done in place.
static inline bool plain_ram_write(uint32_t a)
{
    // a must already be masked to an even 24-bit address, the form both special addresses are
    // compared in.
    return (a >> 20) == 0x1 && a != vx_watch_write && a != vx_hook_word;
}

static inline void cpu_w16(uint32_t address, uint16_t value)
{
    uint32_t a = address & 0xFFFFFE;
    if (plain_ram_write(a)) {
        uint8_t* cell = vx.work_ram + (a & 0xFFFE);
        cell[0] = (uint8_t)(value >> 8);
        cell[1] = (uint8_t)value;
        return;
    }
    write_bus(a, value, 0xFFFF);
}

// The core's memory callbacks.
extern "C" {
unsigned int m68k_read_memory_8(unsigned int address)
{
    uint16_t w = cpu_r16(address);
    return (address & 1) ? w & 0xFF : w >> 8;
}
unsigned int m68k_read_memory_16(unsigned int address) { return cpu_r16(address); }
unsigned int m68k_read_memory_32(unsigned int address)
{
    // Two statements fix the order, high word first, which matters where a read has effects. Each
    // half is looked up separately, so a long may span two pages.
    uint32_t hi = cpu_r16(address);
    return hi << 16 | cpu_r16(address + 2);
}
void m68k_write_memory_8(unsigned int address, unsigned int value)
{
    if (plain_ram_write(address & 0xFFFFFE)) {
        // RAM is stored in the CPU's byte order, so the address indexes the byte directly.
        vx.work_ram[address & 0xFFFF] = (uint8_t)value;
        return;
    }
    bus_w8(address, (uint8_t)value);
}
void m68k_write_memory_16(unsigned int address, unsigned int value) { cpu_w16(address, (uint16_t)value); }
void m68k_write_memory_32(unsigned int address, unsigned int value)
{
    // The high word goes first; write_end relies on this order when it times the two halves.
    cpu_w16(address, (uint16_t)(value >> 16));
    cpu_w16(address + 2, (uint16_t)value);
}
// Skips the page table and asks the decoder, so forced reads and the input hook apply here too.
unsigned int m68k_read_disassembler_16(unsigned int address) { return bus_r16(address); }
unsigned int m68k_read_disassembler_32(unsigned int address) { return m68k_read_memory_32(address); }
}
