/*
 * Boots the machine with a sound driver as its main program and reads back what the sound side
 * produced. sound_boot goes through cart_boot for the BIOS and the generated graphics, then
 * replaces the program image, adds the Z80 and sample ROMs, and powers on again so that the
 * machine starts from the new contents. ring_hash leaves the output ring as it is, while ring_take
 * consumes it, so a test that wants both must hash first.
 */
#include "tests/support/sound_fixture.h"

#include "gamedata/rom_set.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "tests/support/files.h"
#include "tests/support/machine_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

void sound_script::rtc_set(const uint8_t b[6])
{
    words.push_back(5);
    // Packs the six bytes into three words, the earlier byte high: 0x12, 0x34 becomes 0x1234.
    for (int i = 0; i < 6; i += 2) words.push_back((uint16_t)(b[i] << 8 | b[i + 1]));
}

uint8_t sound_rom_byte(uint32_t offset) { return (uint8_t)fixture_mix(offset * 0x9E3779B1u + 5); }

// A cartridge image of the sound side; an empty file counts as missing.
static bool read_image(const std::string& name, uint8_t* dst, size_t max)
{
    size_t got = 0;
    return read_file_into(std::string(KP_CART_DIR) + "/" + name, dst, max, &got) && got > 0;
}

bool sound_boot_busy(void)
{
    sound_script s;
    s.command(CMD_EVERYTHING);
    s.command(CMD_TIMER_A);
    s.command(CMD_TIMER_B);
    s.wait(20);
    s.again();
    return sound_boot(s);
}

bool sound_boot(const sound_script& script)
{
    if (!cart_boot(cart_script{}, 0)) return false;
    uint8_t* p = vx_roms.program;
    // Wipes the test cartridge's code and bank marks, and leaves zeros after the script written
    // below.
    memset(p, 0, vx_roms.program_size);
    if (!read_image("sound_driver.bin", p, 0x80000)) return false;
    size_t at = 0x80000;
    for (uint16_t w : script.words) {
        p[at++] = (uint8_t)(w >> 8);
        p[at++] = (uint8_t)w;
    }
    vx_roms.z80_size = SOUND_Z80_SIZE;
    vx_roms.z80 = static_cast<uint8_t*>(malloc(SOUND_Z80_SIZE));
    for (uint32_t i = 0; i < SOUND_Z80_SIZE; i++) vx_roms.z80[i] = sound_rom_byte(i);
    // The order matters: the pattern fills the whole ROM, 0xFF then covers the first 32 KiB, and
    // the program goes on top, so the gap behind it reads 0xFF.
    memset(vx_roms.z80, 0xFF, 0x8000);
    if (!read_image("sound.bin", vx_roms.z80, 0x8000)) return false;
    // Sample ROM: ADPCM-A data in 0x0000-0x0FFF, ADPCM-B in 0x1000-0x1FFF.
    // Nibbles that wander up and down keep both decoders busy and audible.
    vx_roms.adpcm_size = SOUND_ADPCM_SIZE;
    vx_roms.adpcm = static_cast<uint8_t*>(malloc(SOUND_ADPCM_SIZE));
    for (uint32_t i = 0; i < SOUND_ADPCM_SIZE; i++) {
        // 0x88 sets the sign bit of both nibbles, so bytes 0 to 15 step up and 16 to 31 step down.
        uint8_t down = (i / 16) & 1 ? 0x88 : 0x00;
        vx_roms.adpcm[i] = (uint8_t)((fixture_mix(i) & 0x77) | down);
    }
    vx_audio_enabled = 1;   // the sound tests listen
    vx_power_on();
    return true;
}

uint16_t z80_ram_word(uint32_t offset) { return (uint16_t)(vx_sound.ram[offset] | vx_sound.ram[offset + 1] << 8); }

uint64_t ring_hash(void)
{
    uint64_t h = 1469598103934665603ull;
    // The indices are masked only on access, so != still ends the loop correctly after they wrap.
    for (uint32_t i = vx_sound.ring_read; i != vx_sound.ring_write; i++) {
        const sound_frame& f = vx_sound.ring[i & (SOUND_RING - 1)];
        // The 16-bit casts stop a negative left sample from spilling into the right one: left -1
        // with right 0 gives 0x0000FFFF.
        uint32_t v = (uint16_t)f.left | (uint32_t)(uint16_t)f.right << 16;
        for (int b = 0; b < 4; b++) h = (h ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    return h;
}

std::vector<int16_t> ring_take(void)
{
    std::vector<int16_t> out(2 * (size_t)(vx_sound.ring_write - vx_sound.ring_read));
    uint32_t n = vx_audio_read(out.data(), (uint32_t)(out.size() / 2));
    // Two samples make a frame; the vector shrinks to the frames actually delivered.
    out.resize(2 * (size_t)n);
    return out;
}
