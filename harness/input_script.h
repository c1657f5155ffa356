// The input script of a headless run: held inputs over ranges of frames.
//
// Each line "FROM TO word word ..." holds the named inputs on frames FROM to
// TO inclusive; '#' starts a comment line. Spans may overlap: a frame carries
// the OR of every span covering it.
#pragma once
#include <stdint.h>
#include <stdio.h>

// bits: byte 0 player 1's joystick, byte 1 player 1's system byte, byte 2
// player 2's system byte, byte 3 the test flag.
struct script_span {
    uint64_t from;
    uint64_t to;
    uint32_t bits;
};

struct input_script {
    script_span* spans;
    uint64_t n_spans;
    uint64_t capacity;
};

enum {
    SCRIPT_OK = 0,
    SCRIPT_NOT_OPENED = -1,
    SCRIPT_UNKNOWN_WORD = -2,
    SCRIPT_READ_ERROR = -3,
};

// Reads the file into s (empty before); reports an open failure, a read
// error or an unknown word on stderr with the harness's messages. Only a
// regular file or a pipe is read.
int script_load(input_script* s, const char* path);
// The same over an open stream, without messages (the unknown word, when
// there is one, is copied into word[512]).
int script_read(input_script* s, FILE* f, char word[512]);
// The OR of the bits of every span with from <= frame <= to.
uint32_t script_bits(const input_script* s, uint64_t frame);
void script_free(input_script* s);
