#include "host/runahead.h"

#include <stdlib.h>
#include <string.h>

#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/video.h"
#include "machine/vx.h"

// Every hook and trace of the board, as the caller had them.
struct hook_set {
    void (*before_input_read)(void);
    uint32_t hook_word;
    void (*on_hook_write)(uint16_t, uint16_t);
    uint32_t watch_write;
    void (*on_vblank_ack)(void);
    void (*on_sound_command)(uint8_t);
    void (*trace_step)(rc_cpu*);
    FILE* trace;
    FILE* trace_io;
    FILE* trace_reads;
    FILE* z80;
    FILE* ym;
    uint32_t audio;
};

static void hooks_save_off(hook_set* h)
{
    *h = hook_set{vx_before_input_read, vx_hook_word, vx_on_hook_write, vx_watch_write, vx_on_vblank_ack,
                  vx_on_sound_command, rc_trace, vx_trace, vx_trace_io, vx_trace_reads, z80_trace, ym_trace,
                  vx_audio_enabled};
    vx_before_input_read = nullptr;
    vx_hook_word = 0;
    vx_on_hook_write = nullptr;
    vx_watch_write = 0;
    vx_on_vblank_ack = nullptr;
    vx_on_sound_command = nullptr;
    rc_trace = nullptr;
    vx_trace = nullptr;
    vx_trace_io = nullptr;
    vx_trace_reads = nullptr;
    z80_trace = nullptr;
    ym_trace = nullptr;
    vx_audio_enabled = 0;
}

static void hooks_restore(const hook_set* h)
{
    vx_before_input_read = h->before_input_read;
    vx_hook_word = h->hook_word;
    vx_on_hook_write = h->on_hook_write;
    vx_watch_write = h->watch_write;
    vx_on_vblank_ack = h->on_vblank_ack;
    vx_on_sound_command = h->on_sound_command;
    rc_trace = h->trace_step;
    vx_trace = h->trace;
    vx_trace_io = h->trace_io;
    vx_trace_reads = h->trace_reads;
    z80_trace = h->z80;
    ym_trace = h->ym;
    vx_audio_enabled = h->audio;
}

int runahead_frames(int n)
{
    static uint32_t ahead[VX_WIDTH * VX_HEIGHT];
    if (n <= 0) return 0;
    int k = n < RUNAHEAD_MAX ? n : RUNAHEAD_MAX;
    uint64_t size = 0;
    uint8_t* saved = vx_state_save(&size);
    if (!saved) return 0;
    hook_set h;
    hooks_save_off(&h);
    for (int i = 0; i < k; i++) vx_run_frame();
    memcpy(ahead, vx.frame_argb, sizeof ahead);
    int loaded = vx_state_load(saved, size);
    free(saved);
    hooks_restore(&h);
    if (loaded != 0) return 0;
    memcpy(vx.frame_argb, ahead, sizeof ahead);
    return 1;
}
