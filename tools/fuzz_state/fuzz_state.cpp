// libFuzzer target for the save-state loader. A machine with blank ROM images
// is powered on and run for a few frames; its state is the good blob. Each
// input is a list of patches over a copy of it (offset, length, bytes). A
// refused blob must leave the machine byte for byte as it was; an accepted
// one must run a frame cleanly (when the input's first byte is 0x5A: a frame
// of an odd state can cost a second of emulated catching up, a hundred times
// a load), after which the good blob is put back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"

static std::vector<uint8_t> good;
static std::vector<uint8_t> current;   // the machine as it stands (a load empties the sample ring)

static std::vector<uint8_t> save()
{
    uint64_t size = 0;
    uint8_t* blob = vx_state_save(&size);
    if (!blob) abort();
    std::vector<uint8_t> v(blob, blob + size);
    free(blob);
    return v;
}

static uint8_t* blank(uint32_t size)
{
    uint8_t* p = (uint8_t*)calloc(size, 1);
    if (!p) abort();
    return p;
}

static void boot()
{
    vx_roms.program_size = 1 << 20;
    vx_roms.program = blank(vx_roms.program_size);
    vx_roms.bios = blank(128 << 10);
    vx_roms.fix_game_size = 128 << 10;
    vx_roms.fix_game = blank(vx_roms.fix_game_size);
    vx_roms.fix_bios = blank(128 << 10);
    vx_roms.zoom = blank(128 << 10);
    vx_roms.tile_count = 1024;
    vx_roms.tiles = blank(vx_roms.tile_count * 128);
    vx_roms.z80_size = 128 << 10;
    vx_roms.z80 = blank(vx_roms.z80_size);
    vx_roms.adpcm_size = 1 << 20;
    vx_roms.adpcm = blank(vx_roms.adpcm_size);
    rc_interpreter_only = 1;
    rc_interpreter_init();
    vx_audio_enabled = 1;
    vx_power_on();
    for (int i = 0; i < 3; i++) vx_run_frame();
    good = save();
    current = good;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (good.empty()) boot();
    std::vector<uint8_t> blob = good;
    size_t i = 0;
    while (i + 5 <= size) {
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
    if (vx_state_load(blob.data(), blob.size()) != 0) {
        if (save() != current) {
            fprintf(stderr, "a refused state changed the machine\n");
            abort();
        }
        return 0;
    }
    if (size && data[0] == 0x5A) vx_run_frame();
    if (vx_state_load(good.data(), good.size()) != 0) abort();
    current = save();
    return 0;
}
