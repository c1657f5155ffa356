// The sound cartridge: the machine tests' BIOS and generated images, with
// the sound driver as the 68000 program, the sound Z80 program and a
// generated sample ROM.
#pragma once
#include <stdint.h>

#include <vector>

// The driver's op list (see tests/cart/sound_driver.s).
struct sound_script {
    std::vector<uint16_t> words;
    void command(uint8_t c) { words.insert(words.end(), {1, c}); }
    void wait(uint16_t frames) { words.insert(words.end(), {2, frames}); }
    void rtc_command(uint8_t c) { words.insert(words.end(), {3, c}); }
    void rtc_read(uint16_t slot) { words.insert(words.end(), {4, slot}); }
    void rtc_set(const uint8_t b[6]);
    void again() { words.push_back(6); }
};

enum : uint32_t {
    SOUND_Z80_SIZE = 0x20000,
    SOUND_ADPCM_SIZE = 0x4000,
    DRV_FRAMES = 0x100000,
    DRV_SENT = 0x100004,
    DRV_RESULTS = 0x100100,
    DRV_CALENDAR = 0x100400,
    // Z80 RAM of the sound program.
    Z_NMIS = 0x000,
    Z_COUNT_A = 0x001,
    Z_COUNT_B = 0x003,
    Z_LAST = 0x005,
    Z_BANKED = 0x006,
};

// Sound commands of the Z80 program (see tests/cart/sound.z80).
enum : uint8_t {
    CMD_TIMER_A = 0x10,
    CMD_TIMER_B = 0x11,
    CMD_TIMERS_OFF = 0x12,
    CMD_FM_ON = 0x20,
    CMD_FM_OFF = 0x21,
    CMD_SSG_ON = 0x30,
    CMD_SSG_LOW = 0x31,
    CMD_SSG_OFF = 0x32,
    CMD_ADPCM_A = 0x40,
    CMD_ADPCM_B = 0x50,
    CMD_EVERYTHING = 0x60,
    CMD_BANK = 0x70,
};

// Timer periods in master ticks as the program sets them.
constexpr int64_t TIMER_A_TICKS = 100 * 144 * 3;
constexpr int64_t TIMER_B_TICKS = 16 * 56 * 144 * 3;

// The byte of the generated Z80 ROM at an offset beyond the program.
uint8_t sound_rom_byte(uint32_t offset);
// Boots the sound cartridge with the op list; false when images are missing.
bool sound_boot(const sound_script& script);
// Boots it busy, as the benchmarks run it: every FM, SSG and ADPCM channel
// playing and both timers interrupting, again and again.
bool sound_boot_busy(void);
// The Z80's RAM word at F800 + offset, little-endian.
uint16_t z80_ram_word(uint32_t offset);
// FNV-1a over the frames in the ring, without taking them.
uint64_t ring_hash(void);
// Takes everything from the ring.
std::vector<int16_t> ring_take(void);
