/*
 * Turns a text of frame ranges and input words into bit masks and answers which inputs are held on
 * a frame. script_read adds one span per valid line to a growing array, and script_bits searches
 * that array for each frame asked. Loading stops at the first unknown word, with the spans read
 * before it still in the script.
 */
#include "harness/input_script.h"

#include "harness/text_lines.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct script_word {
    const char* word;
    uint32_t bits;
};

// English and Spanish words share the same bits. The shifts choose the byte, so "coin2" is 0x04 in
// byte 2, or 0x040000.
static const script_word WORDS[] = {
    {"up", 0x01}, {"arriba", 0x01},
    {"down", 0x02}, {"abajo", 0x02},
    {"left", 0x04}, {"izquierda", 0x04},
    {"right", 0x08}, {"derecha", 0x08},
    {"a", 0x10}, {"b", 0x20}, {"c", 0x40}, {"d", 0x80},
    {"start1", 0x01 << 8}, {"select1", 0x02 << 8},
    {"coin1", 0x04 << 8}, {"moneda1", 0x04 << 8},
    {"start2", 0x01 << 16},
    {"coin2", 0x04 << 16}, {"moneda2", 0x04 << 16},
    {"test", 0x01 << 24},
};

static int word_bits(const char* w, uint32_t* bits)
{
    for (const script_word& k : WORDS) {
        if (strcmp(w, k.word) == 0) {
            *bits |= k.bits;
            return 1;
        }
    }
    return 0;
}

// A span that cannot be stored for lack of memory is dropped.
static void append(input_script* s, const script_span& span)
{
    if (s->n_spans == s->capacity) {
        uint64_t cap = s->capacity ? s->capacity * 2 : 64;
        void* p = realloc(s->spans, cap * sizeof(script_span));
        // The result goes to p first, so a failed realloc does not lose the spans already held.
        if (!p) return;
        s->spans = (script_span*)p;
        s->capacity = cap;
    }
    s->spans[s->n_spans++] = span;
}

int script_read(input_script* s, FILE* f, char word[512])
{
    char line[512];
    while (read_line(f, line, sizeof line - 1)) {
        // Only a '#' in the first column makes a comment; later in a line it is read as part of a
        // word.
        if (line[0] == '#') continue;
        unsigned long long from, to;
        int used = 0;
        // A line that does not begin with two numbers is skipped without a message, blank lines
        // among them.
        if (sscanf(line, "%llu %llu %n", &from, &to, &used) < 2) continue;
        script_span span = {from, to, 0};
        // strtok cuts the line in place. "10 20 up a" gives 0x01 | 0x10 = 0x11 for frames 10 to
        // 20.
        for (char* w = strtok(line + used, " \t\r\n"); w; w = strtok(NULL, " \t\r\n")) {
            if (!word_bits(w, &span.bits)) {
                snprintf(word, 512, "%s", w);
                return SCRIPT_UNKNOWN_WORD;
            }
        }
        append(s, span);
    }
    return ferror(f) ? SCRIPT_READ_ERROR : SCRIPT_OK;
}

int script_load(input_script* s, const char* path)
{
    FILE* f = open_text_input(path);
    if (!f) {
        fprintf(stderr, "Could not open script %s\n", path);
        return SCRIPT_NOT_OPENED;
    }
    char word[512];
    int r = script_read(s, f, word);
    fclose(f);
    if (r == SCRIPT_UNKNOWN_WORD) fprintf(stderr, "Unknown input in script: %s\n", word);
    if (r == SCRIPT_READ_ERROR) fprintf(stderr, "Could not read script %s\n", path);
    return r;
}

uint32_t script_bits(const input_script* s, uint64_t frame)
{
    uint32_t bits = 0;
    // Spans may be in any order and may overlap, so the search goes through the whole list. One
    // whose from is above its to matches no frame.
    for (uint64_t i = 0; i < s->n_spans; i++)
        if (s->spans[i].from <= frame && frame <= s->spans[i].to) bits |= s->spans[i].bits;
    return bits;
}

void script_free(input_script* s)
{
    free(s->spans);
    memset(s, 0, sizeof *s);
}
