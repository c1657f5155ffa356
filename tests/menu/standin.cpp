#include "standin.h"

#include <stdlib.h>

#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"

uint64_t standin_now = 1000000000ull;
uint64_t standin_clock(void) { return standin_now; }

int standin_fail_big_alloc;

// The link wraps malloc for the libraries linked here: a save state that
// cannot get its memory.
extern "C" void* __real_malloc(size_t n);
extern "C" void* __wrap_malloc(size_t n)
{
    if (standin_fail_big_alloc && n > 65536) {
        standin_fail_big_alloc = 0;
        return NULL;
    }
    return __real_malloc(n);
}

bool standin_load(void)
{
    static int loaded = -1;
    if (loaded < 0) {
        char err[1200] = "";
        loaded = vx_roms_load(&vx_roms, KP_COPY_DIR, err, sizeof err) == 0;
        rc_interpreter_only = 1;
        rc_interpreter_init();
    }
    if (loaded) vx_power_on();
    return loaded;
}

std::vector<uint8_t> standin_state(void)
{
    // A load empties the ring: so does this, for states to compare.
    int16_t buf[8192];
    while (vx_audio_read(buf, 4096)) {}
    uint64_t size = 0;
    uint8_t* blob = vx_state_save(&size);
    std::vector<uint8_t> v(blob, blob + size);
    free(blob);
    return v;
}
