#include "gamedata/convert.h"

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
// four planes into eight packed nibbles.
static uint32_t SPREAD[256];

static void build_spread()
{
    for (uint32_t b = 0; b < 256; b++) {
        uint32_t v = 0;
        for (uint32_t p = 0; p < 8; p++) v |= ((b >> (7 - p)) & 1) << (4 * p);
        SPREAD[b] = v;
    }
}

void sprites_to_zarnet(const uint8_t* first, const uint8_t* second, uint32_t len, uint8_t* out)
{
    if (SPREAD[1] == 0) build_spread();
    for (uint32_t n = 0; n < len / 64; n++) {
        const uint8_t* a = first + 64 * n;
        const uint8_t* b = second + 64 * n;
        uint8_t* tile = out + 128 * n;
        for (uint32_t r = 0; r < 16; r++) {
            for (uint32_t half = 0; half < 2; half++) {
                // Positions 0-7 come from the second 32 bytes, 8-15 from the first.
                uint32_t o = 2 * r + (half ? 0 : 32);
                uint32_t v = SPREAD[a[o]] | SPREAD[a[o + 1]] << 1 | SPREAD[b[o]] << 2 |
                             SPREAD[b[o + 1]] << 3;
                uint8_t* dst = tile + 8 * r + 4 * half;
                dst[0] = (uint8_t)v;
                dst[1] = (uint8_t)(v >> 8);
                dst[2] = (uint8_t)(v >> 16);
                dst[3] = (uint8_t)(v >> 24);
            }
        }
    }
}

static inline uint8_t nibble_swap(uint8_t b) { return (uint8_t)(b << 4 | b >> 4); }

void pc_sprites_reorder(uint8_t* data, uint32_t len)
{
    for (uint32_t i = 0; i + 4 <= len; i += 4) {
        uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2], b3 = data[i + 3];
        data[i] = nibble_swap(b3);
        data[i + 1] = nibble_swap(b2);
        data[i + 2] = nibble_swap(b1);
        data[i + 3] = nibble_swap(b0);
    }
}

void word_swap(uint8_t* data, uint32_t len)
{
    for (uint32_t i = 0; i + 2 <= len; i += 2) {
        uint8_t t = data[i];
        data[i] = data[i + 1];
        data[i + 1] = t;
    }
}
