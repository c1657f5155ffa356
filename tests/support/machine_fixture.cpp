/*
 * Builds a complete ROM set in memory, from two assembled images plus tiles and tables computed
 * with a fixed hash, and starts the emulated machine on it. A cart_script gathers 16-bit words,
 * which cart_load lays out big-endian in the program image at 0x80000, with the options at 0x100
 * and the colours at 0xC0000. cart_boot loads first, then sets up the interpreter once, then
 * powers on. The set lives in the global vx_roms, so a new load frees the last one, and
 * sprite_pixel reads whatever set is current.
 */
#include "tests/support/machine_fixture.h"
#include "tests/support/files.h"

#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// An op is its code followed by its operands, with a 32-bit address split high word first:
// 0x100004 goes in as 0x0010, 0x0004.
void cart_script::write_word(uint32_t address, uint16_t value)
{
    words.insert(words.end(), {1, (uint16_t)(address >> 16), (uint16_t)address, value});
}

void cart_script::write_byte(uint32_t address, uint8_t value)
{
    words.insert(words.end(), {2, (uint16_t)(address >> 16), (uint16_t)address, value});
}

void cart_script::read_word(uint32_t address, uint16_t slot)
{
    words.insert(words.end(), {3, (uint16_t)(address >> 16), (uint16_t)address, slot});
}

void cart_script::vram(uint16_t address, uint16_t modulo, const std::vector<uint16_t>& data)
{
    // The count goes ahead of the data in a single word, so one op can carry at most 65535 words.
    words.insert(words.end(), {4, address, modulo, (uint16_t)data.size()});
    words.insert(words.end(), data.begin(), data.end());
}

void cart_script::palette(uint16_t entry, const std::vector<uint16_t>& data)
{
    words.insert(words.end(), {5, entry, (uint16_t)data.size()});
    words.insert(words.end(), data.begin(), data.end());
}

static uint8_t* zalloc(size_t n) { return static_cast<uint8_t*>(calloc(n, 1)); }

// Each step can be undone modulo 2^32, so different inputs give different results, and 0 gives 0.
// Changing a constant changes all the generated images.
uint32_t fixture_mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352D;
    x ^= x >> 15;
    x *= 0x846CA68B;
    x ^= x >> 16;
    return x;
}

static void generate_images(void)
{
    vx_roms.tile_count = CART_TILES;
    vx_roms.tiles = zalloc((size_t)CART_TILES * 128);
    for (size_t i = 0; i < (size_t)CART_TILES * 128; i++) {
        uint32_t r = fixture_mix((uint32_t)i * 2654435761u + 17);
        // About one pixel in eight transparent.
        uint8_t lo = (r & 7) == 0 ? 0 : (uint8_t)(1 + (r >> 3) % 15);
        // 1 + n % 15 stays within 1 to 15, so a pixel meant to be opaque never comes out as the
        // transparent 0.
        uint8_t hi = ((r >> 8) & 7) == 0 ? 0 : (uint8_t)(1 + (r >> 11) % 15);
        vx_roms.tiles[i] = (uint8_t)(hi << 4 | lo);
    }
    // Vertical shrink v keeps v + 1 of the 256 rows of a sprite half.
    vx_roms.zoom = zalloc(128 << 10);
    // For v = 127 rows 0 to 127 give 0, 2, ... 254 and the rest 255; for v = 255 each row gives
    // itself.
    for (int v = 0; v < 256; v++)
        for (int r = 0; r < 256; r++) vx_roms.zoom[v * 256 + r] = (uint8_t)(r <= v ? r * 256 / (v + 1) : 255);
    vx_roms.fix_bios = zalloc(128 << 10);
    for (size_t i = 0; i < (128 << 10); i++) vx_roms.fix_bios[i] = (uint8_t)fixture_mix((uint32_t)i + 99);
    vx_roms.fix_game_size = 512 << 10;
    vx_roms.fix_game = zalloc(vx_roms.fix_game_size);
    for (size_t i = 0; i < vx_roms.fix_game_size; i++) vx_roms.fix_game[i] = (uint8_t)fixture_mix((uint32_t)i + 7777);
    // Tile 0 of every bank is blank, as an empty fix map expects.
    memset(vx_roms.fix_bios, 0, 32);
    // 512 KiB holds 16384 tiles of 32 bytes, so this blanks tiles 0, 4096, 8192 and 12288. It has
    // to follow the random fill.
    for (size_t bank = 0; bank < vx_roms.fix_game_size / 32; bank += 4096) memset(vx_roms.fix_game + bank * 32, 0, 32);
}

void roms_for_render(void)
{
    vx_roms_free(&vx_roms);
    generate_images();
}

bool cart_load(const cart_script& script, uint32_t options, const std::vector<uint16_t>& colours)
{
    vx_roms_free(&vx_roms);
    vx_roms.program_size = CART_PROGRAM_SIZE;
    vx_roms.program = zalloc(CART_PROGRAM_SIZE);
    vx_roms.bios = zalloc(128 << 10);
    size_t got = 0;
    if (!read_file_into(std::string(KP_CART_DIR) + "/cart.bin", vx_roms.program, 0x80000, &got) ||
        !read_file_into(std::string(KP_CART_DIR) + "/bios.bin", vx_roms.bios, 128 << 10, &got)) {
        vx_roms_free(&vx_roms);
        return false;
    }
    uint8_t* p = vx_roms.program;
    // Patched in after cart.bin is read, which would otherwise overwrite it. CART_BUSY is stored
    // as the bytes 0, 0, 0, 2.
    for (int i = 0; i < 4; i++) p[0x100 + i] = (uint8_t)(options >> (24 - 8 * i));
    size_t at = 0x80000;
    for (uint16_t w : script.words) {
        p[at++] = (uint8_t)(w >> 8);
        p[at++] = (uint8_t)w;
    }
    // The op codes start at 1, so this zero word cannot be taken for an op. Script and terminator
    // must fit in the 0x40000 bytes below the colours.
    p[at] = p[at + 1] = 0;
    at = 0xC0000;
    for (uint16_t w : colours) {
        p[at++] = (uint8_t)(w >> 8);
        p[at++] = (uint8_t)w;
    }
    // Each 1 MiB bank of the P2 area starts with its own number.
    for (uint32_t bank = 1; bank < CART_PROGRAM_SIZE / 0x100000; bank++) {
        p[bank * 0x100000] = 0xBA;
        p[bank * 0x100000 + 1] = (uint8_t)bank;
    }
    generate_images();
    vx_roms.source = ROM_SOURCE_OLVENIC;
    return true;
}

void cart_free(void) { vx_roms_free(&vx_roms); }

bool cart_boot(const cart_script& script, uint32_t options, const std::vector<uint16_t>& colours)
{
    if (!cart_load(script, options, colours)) return false;
    static bool core_ready;
    if (!core_ready) {
        rc_interpreter_init();
        core_ready = true;
    }
    vx_power_on();
    return true;
}

unsigned sprite_pixel(uint32_t tile, int row, int column)
{
    // Each half of eight pixels is stored right to left: column 0 becomes 7, the high nibble of
    // byte 3, and column 8 becomes 15, the high nibble of byte 7.
    int q = column ^ 7;
    uint8_t b = vx_roms.tiles[(size_t)tile * 128 + row * 8 + q / 2];
    return (q & 1) ? b >> 4 : b & 15;
}

unsigned fix_pixel(const uint8_t* image, uint32_t tile, int row, int x)
{
    uint8_t b = image[(size_t)tile * 32 + row * 4 + x / 2];
    return (x & 1) ? b >> 4 : b & 15;
}

uint16_t ram_word(uint32_t address)
{
    // The mask drops the bank and the lowest bit: 0x101000 reads offset 0x1000, and an odd address
    // reads the word it lies in.
    const uint8_t* p = vx.work_ram + (address & 0xFFFE);
    return (uint16_t)(p[0] << 8 | p[1]);
}

uint32_t ram_long(uint32_t address) { return (uint32_t)ram_word(address) << 16 | ram_word(address + 2); }
