// libFuzzer target for the quick-save slot loader: a machine with blank ROM
// images is powered on and run for a few frames; its state is the good
// blob. Each input is a list of patches over a copy of it (offset, length,
// bytes), written as slot 1's file and loaded through the slot as F9 loads
// it. A refused load must leave the machine byte for byte as it was; after
// an accepted one the good blob is put back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gamedata/rom_set.h"
#include "host/config.h"
#include "host/frontend.h"
#include "host/lang.h"
#include "host/notice.h"
#include "host/window_handles.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "tools/fuzz_common.h"

static std::vector<uint8_t> good;
static std::vector<uint8_t> current;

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
    snprintf(pref_dir, sizeof pref_dir, "%s/", fuzz_dir().c_str());
    config_defaults(&cfg);
    cfg.slot = 1;
    lang_set(LANG_EN);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (good.empty()) boot();
    std::vector<uint8_t> blob = good;
    size_t i = 0;
    // A first byte of 0xEE cuts the blob to the length in the next two.
    if (size >= 3 && data[0] == 0xEE) {
        size_t keep = (size_t)data[1] << 8 | data[2];
        if (keep < blob.size()) blob.resize(keep);
        i = 3;
    }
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
    const std::string slot = fuzz_dir() + "/state_1.bin";
    if (!fuzz_write(slot, blob.data(), blob.size())) abort();
    notice[0] = 0;
    fe_state_load();
    if (strcmp(notice, "State loaded from slot 1") != 0) {
        if (save() != current) {
            fprintf(stderr, "a refused slot changed the machine (%s)\n", notice);
            abort();
        }
        return 0;
    }
    if (vx_state_load(good.data(), good.size()) != 0) abort();
    current = save();
    return 0;
}
