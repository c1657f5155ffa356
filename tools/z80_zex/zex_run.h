// A CP/M program (the Z80 instruction exerciser) run through the Z80 core's
// pin interface, with a BDOS shim of its own.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

struct zex_result {
    uint64_t ticks = 0;     // T-states run
    bool ended = false;     // the program jumped to 0
};

// Reads a .com file (at most 0xEF00 bytes) into buf; returns its size or -1.
long zex_load(const char* path, uint8_t* buf, size_t cap);

// Loads the program at 0x100 and runs it from there with SP at 0xF000 until
// it jumps to 0 or max_ticks have run. An opcode fetch at 5 is the BDOS call:
// C = 2 prints E, C = 9 prints the string at DE up to '$', and the fetch reads
// RET. What the program prints goes to echo and is appended to text (either
// may be null).
zex_result zex_run(const uint8_t* com, size_t size, uint64_t max_ticks, FILE* echo, std::string* text);
