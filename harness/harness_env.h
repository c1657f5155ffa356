// The value formats of the harness's environment variables.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum { SPRITE_COUNT = 381, MAX_POKES = 16 };

struct poke_entry {
    uint64_t frame;
    uint32_t address;     // 68000 address
    uint8_t value;
};

// "FRAME,FILE": the file name is the whole rest of the line. 0 when a part is
// missing or the name does not fit name_size.
int env_frame_file(const char* text, uint64_t* frame, char* name, size_t name_size);
// "FRAME,FILE" where the file name is one word: leading blanks are skipped
// and the name ends at the next blank (the sprite dump).
int env_frame_word(const char* text, uint64_t* frame, char* name, size_t name_size);
// "FRAME,FROM,TO,FILE" of the sprite capture, the name one word as above;
// FROM and TO are held to the sprite table (0-380).
int env_capture(const char* text, uint64_t* frame, int* from, int* to, char* name,
                size_t name_size);
// "FRAME,ADDR,VALUE;..." (decimal, hexadecimal, hexadecimal), up to 16
// entries; the list ends at the first entry that does not match.
int env_pokes(const char* text, poke_entry out[MAX_POKES]);
// "ADDR[,FRAME]" in hexadecimal and decimal; 0 when no address is given.
int env_watch_pc(const char* text, uint32_t* pc, uint64_t* from);
// "FILE,FIRST,LAST" with cycle numbers; 1 only when all three are given.
int env_trace_instr(const char* text, char* name, size_t name_size, int64_t* from, int64_t* to);
