// Byte shuffles from the files' layouts into the machine's: fix tiles row by
// row (32 bytes per 8x8 tile, 4 bytes a row, even pixel in the low nibble)
// and sprite tiles as packed nibbles (128 bytes per 16x16 tile, 8 a row,
// column c at position c ^ 7). None allocates.
#pragma once
#include <stdint.h>

// len bytes (a multiple of 32) of arcade fix tiles; in and out apart.
void fix_to_zarnet(const uint8_t* in, uint8_t* out, uint32_t len);

// One sprite ROM pair (planes 0-1 in first, 2-3 in second, 64 bytes a tile
// each) into 2 * len bytes of machine tiles; len a multiple of 64.
void sprites_to_zarnet(const uint8_t* first, const uint8_t* second, uint32_t len, uint8_t* out);

// PC-release sprites, in place: each whole group of 4 bytes is reversed and
// each byte's nibbles exchanged. A short tail is left alone.
void pc_sprites_reorder(uint8_t* data, uint32_t len);

// The files hold words low byte first; the 68000 wants the high byte at the
// even offset. Whole words only: an odd last byte stays where it is.
void word_swap(uint8_t* data, uint32_t len);

enum : uint32_t {
    Z80_WINDOW_START = 0x10000,
    Z80_WINDOW_SIZE = 0x20000,
};
