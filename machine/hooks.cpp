/*
 * Copies the hook and trace globals to and from one struct, by value. The FILE pointers are copied
 * as they are, so no stream is opened, flushed or closed here. A field added to the struct needs
 * its line in both the save and the restore.
 */
#include "machine/hooks.h"

vx_hook_set vx_hooks_save(void)
{
    vx_hook_set h;
    h.before_input_read = vx_before_input_read;
    h.on_vblank_ack = vx_on_vblank_ack;
    h.on_sound_command = vx_on_sound_command;
    h.hook_word = vx_hook_word;
    h.on_hook_write = vx_on_hook_write;
    h.trace = rc_trace;
    h.watch_write = vx_watch_write;
    h.run_trace = vx_trace;
    h.trace_io = vx_trace_io;
    h.trace_reads = vx_trace_reads;
    h.trace_from = vx_trace_from;
    h.trace_to = vx_trace_to;
    h.z80 = z80_trace;
    h.ym = ym_trace;
    h.z80_from = z80_trace_from;
    h.z80_to = z80_trace_to;
    return h;
}

void vx_hooks_off(void)
{
    // The empty set is all zero, so the trace windows and the watched addresses go to 0 too; take
    // vx_hooks_save first, or they are lost.
    vx_hook_set none = {};
    vx_hooks_restore(&none);
}

void vx_hooks_restore(const vx_hook_set* h)
{
    vx_before_input_read = h->before_input_read;
    vx_on_vblank_ack = h->on_vblank_ack;
    vx_on_sound_command = h->on_sound_command;
    vx_hook_word = h->hook_word;
    vx_on_hook_write = h->on_hook_write;
    rc_trace = h->trace;
    vx_watch_write = h->watch_write;
    vx_trace = h->run_trace;
    vx_trace_io = h->trace_io;
    vx_trace_reads = h->trace_reads;
    vx_trace_from = h->trace_from;
    vx_trace_to = h->trace_to;
    z80_trace = h->z80;
    ym_trace = h->ym;
    z80_trace_from = h->z80_from;
    z80_trace_to = h->z80_to;
}
