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

#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/notice.h"
#include "tools/fuzz_common.h"
#include "tools/fuzz_machine.h"

static std::vector<uint8_t> good;
static std::vector<uint8_t> current;

static void boot()
{
    good = fuzz_machine_boot();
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
    fuzz_patch(blob, data, size, i);
    const std::string slot = fuzz_dir() + "/state_1.bin";
    if (!fuzz_write(slot, blob.data(), blob.size())) abort();
    notice[0] = 0;
    fe_state_load();
    if (strcmp(notice, "State loaded from slot 1") != 0) {
        if (fuzz_state_save() != current) {
            fprintf(stderr, "a refused slot changed the machine (%s)\n", notice);
            abort();
        }
        return 0;
    }
    if (vx_state_load(good.data(), good.size()) != 0) abort();
    current = fuzz_state_save();
    return 0;
}
