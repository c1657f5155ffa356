#include "host/runahead.h"

#include <stdlib.h>
#include <string.h>

#include "machine/hooks.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"

// The state saved before the frames ahead, kept from pass to pass: a pass
// allocates nothing, and the buffer grows only when a state outgrows it.
static uint8_t* saved;
static uint64_t saved_capacity;

static uint64_t save_state(void)
{
    uint64_t size = vx_state_save_into(saved, saved_capacity);
    if (size <= saved_capacity) return size;
    uint8_t* grown = static_cast<uint8_t*>(realloc(saved, size));
    if (!grown) return 0;
    saved = grown;
    saved_capacity = size;
    return vx_state_save_into(saved, saved_capacity);
}

int runahead_frames(int n)
{
    static uint32_t ahead[VX_WIDTH * VX_HEIGHT];
    if (n <= 0) return 0;
    int k = n < RUNAHEAD_MAX ? n : RUNAHEAD_MAX;
    uint64_t size = save_state();
    if (size == 0) return 0;
    // Every hook and trace off, and the audio: the frames ahead are seen by nothing but the picture.
    vx_hook_set hooks = vx_hooks_save();
    uint32_t audio = vx_audio_enabled;
    vx_hooks_off();
    vx_audio_enabled = 0;
    for (int i = 0; i < k; i++) vx_run_frame();
    memcpy(ahead, vx.frame_argb, sizeof ahead);
    int loaded = vx_state_load(saved, size);
    vx_hooks_restore(&hooks);
    vx_audio_enabled = audio;
    if (loaded != 0) return 0;
    memcpy(vx.frame_argb, ahead, sizeof ahead);
    return 1;
}
