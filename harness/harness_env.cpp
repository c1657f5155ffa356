/*
 * Parses the text of the harness's variables into frame numbers, addresses, cycles and file names.
 * Numbers are scanned with sscanf; a name that follows them goes through take_name or take_word,
 * while env_trace_instr splits its leading name off first. In the readers that yield a name, the
 * numeric outputs are set last, so a refused text leaves them unchanged.
 */
#include "harness/harness_env.h"

#include <stdio.h>
#include <string.h>

static int take_name(const char* rest, char* name, size_t size)
{
    size_t n = strcspn(rest, "\n");
    // The ending zero needs a place too: with size 8, seven characters fit and eight are refused.
    if (n == 0 || n >= size) return 0;
    memcpy(name, rest, n);
    name[n] = 0;
    return 1;
}

// The first word of rest: blanks (as scanf's %s knows them) before it are
// skipped, and it ends at the next one.
static int take_word(const char* rest, char* name, size_t size)
{
    static const char BLANKS[] = " \t\n\v\f\r";
    rest += strspn(rest, BLANKS);
    size_t n = strcspn(rest, BLANKS);
    if (n == 0 || n >= size) return 0;
    memcpy(name, rest, n);
    name[n] = 0;
    return 1;
}

int env_frame_word(const char* text, uint64_t* frame, char* name, size_t name_size)
{
    unsigned long long f;
    int used = 0;
    // sscanf does not count %n in its result, and reaches it only when the comma matched. "12"
    // therefore leaves used at 0 and is refused, while "12,out" gives 3, where the name begins.
    if (sscanf(text, "%llu,%n", &f, &used) < 1 || used == 0) return 0;
    if (!take_word(text + used, name, name_size)) return 0;
    *frame = f;
    return 1;
}

int env_frame_file(const char* text, uint64_t* frame, char* name, size_t name_size)
{
    unsigned long long f;
    int used = 0;
    if (sscanf(text, "%llu,%n", &f, &used) < 1 || used == 0) return 0;
    if (!take_name(text + used, name, name_size)) return 0;
    *frame = f;
    return 1;
}

static int clamp_sprite(int n)
{
    // For example, -5 becomes 0 and 400 becomes 380.
    return n < 0 ? 0 : n >= SPRITE_COUNT ? SPRITE_COUNT - 1 : n;
}

int env_capture(const char* text, uint64_t* frame, int* from, int* to, char* name,
                size_t name_size)
{
    unsigned long long f;
    int a, b, used = 0;
    if (sscanf(text, "%llu,%d,%d,%n", &f, &a, &b, &used) < 3 || used == 0) return 0;
    if (!take_word(text + used, name, name_size)) return 0;
    *frame = f;
    *from = clamp_sprite(a);
    *to = clamp_sprite(b);
    return 1;
}

int env_pokes(const char* text, poke_entry out[MAX_POKES])
{
    int n = 0;
    const char* p = text;
    while (n < MAX_POKES) {
        unsigned long long f;
        unsigned addr, value;
        int used = 0;
        if (sscanf(p, "%llu,%x,%x%n", &f, &addr, &value, &used) != 3) break;
        // Only the low byte of the value is kept: 1FF is stored as FF.
        out[n++] = {f, addr, (uint8_t)value};
        p += used;
        if (*p != ';') break;
        p++;
    }
    return n;
}

int env_watch_pc(const char* text, uint32_t* pc, uint64_t* from)
{
    unsigned a;
    unsigned long long f = 0;
    // The address alone is enough; f then keeps its 0 and the watch holds from frame 0.
    if (sscanf(text, "%x,%llu", &a, &f) < 1) return 0;
    *pc = a;
    *from = f;
    return 1;
}

int env_trace_instr(const char* text, char* name, size_t name_size, int64_t* from, int64_t* to)
{
    long long a, b;
    int used = 0;
    size_t n = strcspn(text, ",");
    // Without a comma strcspn returns the whole length, so text[n] is the ending zero and the text
    // is refused.
    if (n == 0 || n >= name_size || text[n] != ',') return 0;
    if (sscanf(text + n, ",%lld,%lld%n", &a, &b, &used) != 2) return 0;
    memcpy(name, text, n);
    name[n] = 0;
    *from = a;
    *to = b;
    return 1;
}
