// Test cartridge and ROM set for the machine tests.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The command list that the cartridge program runs at boot (see tests/cart/cart.s).
struct cart_script {
    std::vector<uint16_t> words;
    void write_word(uint32_t address, uint16_t value);
    void write_byte(uint32_t address, uint8_t value);
    void read_word(uint32_t address, uint16_t slot);
    void vram(uint16_t address, uint16_t modulo, const std::vector<uint16_t>& data);
    void palette(uint16_t entry, const std::vector<uint16_t>& data);
};

enum : uint32_t {
    CART_NO_KICK = 1,     // never kick the watchdog
    CART_BUSY = 2,        // busy main loop instead of STOP
    CART_PROGRAM_SIZE = 0x400000,
    CART_TILES = 4096,
    CART_ADD_STORE = 0x200,
    CART_SPIN = 0x220,
    CART_POP_OUT = 0x240,
    CART_FRAMES = 0x100000,
    CART_VLINE = 0x100004,
    CART_PASSES = 0x100008,
    CART_READS = 0x101000,
};

// Builds vx_roms from the assembled cartridge, the script and generated
// tiles, zoom table and fix tiles; false when the images are missing.
bool cart_load(const cart_script& script, uint32_t options, const std::vector<uint16_t>& colours = {});
void cart_free(void);
// cart_load, rc_interpreter_init once, then vx_power_on.
bool cart_boot(const cart_script& script, uint32_t options, const std::vector<uint16_t>& colours = {});

// Decoders of the generated images, written from the documented formats.
unsigned sprite_pixel(uint32_t tile, int row, int column);
unsigned fix_pixel(const uint8_t* image, uint32_t tile, int row, int x);
// A cheap integer hash: the pseudo-random bytes of generated images.
uint32_t fixture_mix(uint32_t x);
uint16_t ram_word(uint32_t address);
uint32_t ram_long(uint32_t address);

// A ROM set without a program run: generated tiles, zoom and fix images only.
void roms_for_render(void);
