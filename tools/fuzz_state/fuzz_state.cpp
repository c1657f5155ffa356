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

#include "tools/fuzz_machine.h"

static std::vector<uint8_t> good;
static std::vector<uint8_t> current;   // the machine as it stands (a load empties the sample ring)

static void boot()
{
    good = fuzz_machine_boot();
    current = good;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (good.empty()) boot();
    std::vector<uint8_t> blob = good;
    fuzz_patch(blob, data, size, 0);
    if (vx_state_load(blob.data(), blob.size()) != 0) {
        if (fuzz_state_save() != current) {
            fprintf(stderr, "a refused state changed the machine\n");
            abort();
        }
        return 0;
    }
    if (size && data[0] == 0x5A) vx_run_frame();
    if (vx_state_load(good.data(), good.size()) != 0) abort();
    current = fuzz_state_save();
    return 0;
}
