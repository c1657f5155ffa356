// The machine the state fuzzers load into: blank ROM images, powered on and
// run for a few frames; its state is the good blob. An input is a list of
// patches over a copy of it (offset, length, bytes).
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"

inline std::vector<uint8_t> fuzz_state_save()
{
    uint64_t size = 0;
    uint8_t* blob = vx_state_save(&size);
    if (!blob) abort();
    std::vector<uint8_t> v(blob, blob + size);
    free(blob);
    return v;
}

inline uint8_t* fuzz_blank(uint32_t size)
{
    uint8_t* p = (uint8_t*)calloc(size, 1);
    if (!p) abort();
    return p;
}

// Powers the blank machine on; returns its state after three frames.
inline std::vector<uint8_t> fuzz_machine_boot()
{
    vx_roms.program_size = 1 << 20;
    vx_roms.program = fuzz_blank(vx_roms.program_size);
    vx_roms.bios = fuzz_blank(128 << 10);
    vx_roms.fix_game_size = 128 << 10;
    vx_roms.fix_game = fuzz_blank(vx_roms.fix_game_size);
    vx_roms.fix_bios = fuzz_blank(128 << 10);
    vx_roms.zoom = fuzz_blank(128 << 10);
    vx_roms.tile_count = 1024;
    vx_roms.tiles = fuzz_blank(vx_roms.tile_count * 128);
    vx_roms.z80_size = 128 << 10;
    vx_roms.z80 = fuzz_blank(vx_roms.z80_size);
    vx_roms.adpcm_size = 1 << 20;
    vx_roms.adpcm = fuzz_blank(vx_roms.adpcm_size);
    rc_interpreter_only = 1;
    rc_interpreter_init();
    vx_audio_enabled = 1;
    vx_power_on();
    for (int i = 0; i < 3; i++) vx_run_frame();
    return fuzz_state_save();
}

// Applies the input's patches, from data[i] on, to blob.
inline void fuzz_patch(std::vector<uint8_t>& blob, const uint8_t* data, size_t size, size_t i)
{
    while (i + 5 <= size && !blob.empty()) {
        uint32_t at;
        memcpy(&at, data + i, 4);
        size_t n = data[i + 4];
        i += 5;
        if (n > size - i) n = size - i;
        at %= (uint32_t)blob.size();
        if (n > blob.size() - at) n = blob.size() - at;
        memcpy(blob.data() + at, data + i, n);
        i += n;
    }
}
