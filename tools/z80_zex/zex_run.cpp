/*
 * Runs a CP/M .com program on the Z80 core by answering its bus requests tick by tick. zex_load
 * reads the image; zex_run places it in a zeroed 64 KB memory and loops until a fetch at 0 or the
 * tick limit. Fetches at 5 go to bdos, which prints through put.
 */
#include "tools/z80_zex/zex_run.h"

#include <string.h>

#include <memory>

#include "cores/z80/z80.h"

long zex_load(const char* path, uint8_t* buf, size_t cap)
{
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    size_t n = fread(buf, 1, cap, f);
    // One more read tells a file of exactly cap bytes from a longer one, which is refused.
    bool too_big = fgetc(f) != EOF;
    fclose(f);
    return too_big || n == 0 ? -1 : (long)n;
}

namespace {

struct zex_machine {
    uint8_t mem[65536];
    FILE* echo;
    std::string* text;

    void put(char ch)
    {
        if (echo) {
            fputc(ch, echo);
            if (ch == '\n') fflush(echo);
        }
        if (text) *text += ch;
    }

    void bdos(const z80_t& c)
    {
        uint8_t fn = (uint8_t)c.bc;
        if (fn == 2) {
            put((char)(uint8_t)c.de);
        } else if (fn == 9) {
            // The address wraps at 0xFFFF, and n ends a string that has no '$'.
            for (uint16_t a = c.de, n = 0; mem[a] != '$' && n < 0xFFFF; a++, n++) put((char)mem[a]);
        }
    }
};

}  // namespace

zex_result zex_run(const uint8_t* com, size_t size, uint64_t max_ticks, FILE* echo, std::string* text)
{
    auto m = std::make_unique<zex_machine>();
    memset(m->mem, 0, sizeof m->mem);
    m->echo = echo;
    m->text = text;
    if (size > 0xEF00) size = 0xEF00;
    memcpy(m->mem + 0x100, com, size);
    // JP 0xF000 at 5: the program takes its stack top from the word at 6.
    m->mem[5] = 0xC3;
    m->mem[6] = 0x00;
    m->mem[7] = 0xF0;

    z80_t cpu;
    uint64_t pins = z80_init(&cpu);
    cpu.pc = 0x100;
    cpu.sp = 0xF000;
    zex_result r;
    uint8_t* mem = m->mem;
    uint64_t t = 0;
    for (; t < max_ticks; t++) {
        pins = z80_tick(&cpu, pins);
        if (pins & Z80_MREQ) {
            uint16_t a = z80_get_addr(pins);
            if (pins & Z80_RD) {
                uint8_t d = mem[a];
                // Only opcode fetches are intercepted; a data read of the word at 6 still gets
                // 0xF000.
                if ((pins & Z80_M1) && a < 8) {
                    if (a == 0) {
                        r.ended = true;
                        // The break skips the loop's increment, so this tick is counted here.
                        t++;
                        break;
                    }
                    if (a == 5) {
                        m->bdos(cpu);
                        d = 0xC9;
                    }
                }
                pins = z80_set_data(pins, d);
            } else if (pins & Z80_WR) {
                mem[a] = z80_get_data(pins);
            }
        } else if ((pins & (Z80_IORQ | Z80_RD)) == (Z80_IORQ | Z80_RD)) {
            pins = z80_set_data(pins, 0xFF);
        }
    }
    r.ticks = t;
    if (echo) fflush(echo);
    return r;
}
