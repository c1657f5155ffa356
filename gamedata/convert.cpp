#include "gamedata/convert.h"

#include <string.h>

void fix_to_zarnet(const uint8_t* in, uint8_t* out, uint32_t len)
{
    for (uint32_t t = 0; t + 32 <= len; t += 32) {
        for (uint32_t j = 0; j < 8; j++) {
            out[t + 4 * j] = in[t + 16 + j];
            out[t + 4 * j + 1] = in[t + 24 + j];
            out[t + 4 * j + 2] = in[t + j];
            out[t + 4 * j + 3] = in[t + 8 + j];
        }
    }
}

// SPREAD[b] puts bit (7 - p) of a plane byte at bit 4p: the lowest bit of
// pixel position p's nibble. Shifting by the plane number then stacks the
// four planes into eight packed nibbles. At 1 KiB the table stays in the
// nearest cache, which a table indexed by two plane bytes (256 KiB) does
// not once the tiles hold real pictures.
static uint32_t SPREAD[256];

static void build_spread()
{
    for (uint32_t b = 0; b < 256; b++) {
        uint32_t v = 0;
        for (uint32_t p = 0; p < 8; p++) v |= ((b >> (7 - p)) & 1) << (4 * p);
        SPREAD[b] = v;
    }
}

static inline uint64_t planes(const uint8_t* a, const uint8_t* b)
{
    return SPREAD[a[0]] | SPREAD[a[1]] << 1 | SPREAD[b[0]] << 2 | SPREAD[b[1]] << 3;
}

void sprites_to_zarnet(const uint8_t* first, const uint8_t* second, uint32_t len, uint8_t* out)
{
    if (SPREAD[1] == 0) build_spread();
    for (uint32_t n = 0; n < len / 64; n++) {
        const uint8_t* a = first + 64 * n;
        const uint8_t* b = second + 64 * n;
        uint8_t* tile = out + 128 * n;
        for (uint32_t r = 0; r < 16; r++) {
            // Positions 0-7 come from the second 32 bytes, 8-15 from the first.
            uint64_t v = planes(a + 2 * r + 32, b + 2 * r + 32) | planes(a + 2 * r, b + 2 * r) << 32;
            memcpy(tile + 8 * r, &v, 8);  // little-endian hosts only
        }
    }
}

// Reversing a group and then exchanging each byte's nibbles is the same as
// reversing its eight nibbles. Two groups go through one 64-bit word: the
// byte swap reverses both and exchanges them, the rotation puts them back.
static inline uint64_t reverse_nibbles_in_groups(uint64_t v)
{
    v = __builtin_bswap64(v);
    v = v >> 32 | v << 32;
    return (v & 0x0F0F0F0F0F0F0F0Full) << 4 | (v >> 4 & 0x0F0F0F0F0F0F0F0Full);
}

void pc_sprites_reorder(uint8_t* data, uint32_t len)
{
    uint32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t v;
        memcpy(&v, data + i, 8);  // little-endian hosts only
        v = reverse_nibbles_in_groups(v);
        memcpy(data + i, &v, 8);
    }
    if (i + 4 <= len) {
        uint64_t v = 0;
        memcpy(&v, data + i, 4);
        v = reverse_nibbles_in_groups(v);
        memcpy(data + i, &v, 4);
    }
}

void word_swap(uint8_t* data, uint32_t len)
{
    uint32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t v;
        memcpy(&v, data + i, 8);
        v = (v & 0x00FF00FF00FF00FFull) << 8 | (v >> 8 & 0x00FF00FF00FF00FFull);
        memcpy(data + i, &v, 8);
    }
    for (; i + 2 <= len; i += 2) {
        uint8_t t = data[i];
        data[i] = data[i + 1];
        data[i + 1] = t;
    }
}
