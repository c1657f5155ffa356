/*
 * Turns the running machine into one flat block of bytes and back. A measuring walk fixes the
 * block's size, a save fills a buffer of that size, and a load demands the same size before it
 * looks further. These walks run the same chain of block functions, so the order of the chain is
 * the format. The cursor carries position and mode from block to block, and in a load's first walk
 * also the verdict and the CPU's cycle count, which later checks use as their reference time.
 */
#include "machine/state.h"

#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"

#include <stdlib.h>

static const char MAGIC[8] = "QMVXEST";

// Every record is copied raw: pin the layouts so a blob means the same on
// every platform this builds for.
static_assert(sizeof(vx_machine) == 569472 && offsetof(vx_machine, vram) == 212992 &&
                  offsetof(vx_machine, shadow) == 282624 && offsetof(vx_machine, palette_bank) == 282628 &&
                  offsetof(vx_machine, p2_offset) == 282632 && offsetof(vx_machine, vram_addr) == 282636 &&
                  offsetof(vx_machine, anim_speed) == 282642 && offsetof(vx_machine, timer_ctrl) == 282646 &&
                  offsetof(vx_machine, timer_reload) == 282648 && offsetof(vx_machine, timer_at) == 282656 &&
                  offsetof(vx_machine, irq_vblank) == 282664 && offsetof(vx_machine, p1_joy) == 282667 &&
                  offsetof(vx_machine, dips) == 282671 && offsetof(vx_machine, raw) == 282675 &&
                  offsetof(vx_machine, watchdog_at) == 282680 && offsetof(vx_machine, resets) == 282688 &&
                  offsetof(vx_machine, reset_cycle) == 282696 && offsetof(vx_machine, line_offset) == 282704 &&
                  offsetof(vx_machine, frame_base) == 282712 && offsetof(vx_machine, next_line) == 282720 &&
                  offsetof(vx_machine, frame) == 282728 && offsetof(vx_machine, frame_argb) == 282736 &&
                  offsetof(vx_machine, unmapped_writes) == 569464,
              "vx_machine is saved raw: its layout is fixed");
static_assert(sizeof(rc_cpu) == 112 && offsetof(rc_cpu, pc) == 64 && offsetof(rc_cpu, x) == 76 &&
                  offsetof(rc_cpu, mask) == 83 && offsetof(rc_cpu, cycles) == 88 && offsetof(rc_cpu, stopped) == 96 &&
                  offsetof(rc_cpu, ir) == 98 && offsetof(rc_cpu, start) == 104,
              "rc_cpu is saved raw: its layout is fixed");
static_assert(sizeof(sound_state) == 264360 && offsetof(sound_state, pins) == 48 &&
                  offsetof(sound_state, ram) == 72 && offsetof(sound_state, bank) == 2120 &&
                  offsetof(sound_state, ym_irq) == 2128 && offsetof(sound_state, timer_at) == 2136 &&
                  offsetof(sound_state, next_sample) == 2160 && offsetof(sound_state, reply_sync) == 2176 &&
                  offsetof(sound_state, ring) == 2184 && offsetof(sound_state, ring_write) == 264328 &&
                  offsetof(sound_state, ssg_count) == 264336 && offsetof(sound_state, ssg_clocks) == 264352,
              "sound_state is saved raw: its layout is fixed");
static_assert(sizeof(sound_frame) == 4 && sizeof(irq_since) == 32 && sizeof(vblank_done) == 4 &&
                  sizeof(reload_done) == 4,
              "state blocks have fixed sizes");

// The position moves on even when nothing is copied, which is what lets a cursor without a buffer
// measure. Do not call this in the check pass: saving is 0 there, so it would copy the blob over
// live data.
void vx_state_block(state_cursor* c, void* p, uint64_t len)
{
    if (c->buffer && c->position + len <= c->capacity) {
        if (c->saving) memcpy(c->buffer + c->position, p, len);
        else memcpy(p, c->buffer + c->position, len);
    }
    c->position += len;
}

// The CPU context and the board record as this build writes them: indexes
// inside their tables, one-bit latches and flags 0 or 1, and every event
// time near the CPU's clock, so that a loaded machine neither reads outside
// its memory nor spends an age catching up.
static bool cpu_ok(const state_cursor* c)
{
    int64_t cycles = STATE_PEEK(c, rc_cpu, cycles);
    if (cycles < 0 || cycles > STATE_MAX_TIME || !state_time_ok(STATE_PEEK(c, rc_cpu, start))) return false;
    if (STATE_PEEK(c, rc_cpu, pc) > 0xFFFFFF || STATE_PEEK(c, rc_cpu, mask) > 7) return false;
    // The OR is at most 1 only if no flag has a higher bit set: 1 | 0 passes, 1 | 2 gives 3 and
    // fails.
    return (STATE_PEEK(c, rc_cpu, x) | STATE_PEEK(c, rc_cpu, n) | STATE_PEEK(c, rc_cpu, z) | STATE_PEEK(c, rc_cpu, v) |
            STATE_PEEK(c, rc_cpu, c) | STATE_PEEK(c, rc_cpu, s) | STATE_PEEK(c, rc_cpu, t) |
            STATE_PEEK(c, rc_cpu, stopped)) <= 1;
}

// The caller's cycles has already passed cpu_ok, so it lies between 0 and STATE_MAX_TIME and
// neither bound can overflow.
static inline bool near(int64_t t, int64_t cycles, int64_t ahead)
{
    return state_time_ok(t) && t >= cycles - STATE_MAX_LAG && t <= cycles + ahead;
}

static bool board_ok(const state_cursor* c, int64_t cycles)
{
    if (STATE_PEEK(c, vx_machine, palette_bank) > 1 || STATE_PEEK(c, vx_machine, vram_addr) >= VX_VRAM_WORDS) return false;
    uint32_t p2 = STATE_PEEK(c, vx_machine, p2_offset);
    // Leaves the eight multiples of 0x100000 from 0x100000 to 0x800000; 0x180000, for instance,
    // fails on the remainder.
    if (p2 % 0x100000 || p2 < 0x100000 || p2 > 0x800000) return false;
    if ((STATE_PEEK(c, vx_machine, shadow) | STATE_PEEK(c, vx_machine, vector_latch) |
         STATE_PEEK(c, vx_machine, fix_source) | STATE_PEEK(c, vx_machine, backup_unlock) |
         STATE_PEEK(c, vx_machine, irq_vblank) | STATE_PEEK(c, vx_machine, irq_timer) |
         STATE_PEEK(c, vx_machine, irq_reset)) > 1)
        return false;
    int32_t line = STATE_PEEK(c, vx_machine, next_line), offset = STATE_PEEK(c, vx_machine, line_offset);
    if (line < 0 || line > VX_FRAME_LINES || (offset != 0 && offset != -1)) return false;
    int64_t base = STATE_PEEK(c, vx_machine, frame_base);
    if (!state_time_ok(base) || !near(base + offset + (int64_t)line * VX_LINE_CYCLES, cycles, 2 * VX_FRAME_CYCLES))
        return false;
    if (!near(STATE_PEEK(c, vx_machine, watchdog_at), cycles, 1622015 + STATE_MAX_LAG)) return false;
    int64_t timer = STATE_PEEK(c, vx_machine, timer_at);
    // A timer_at of -1 is exempt from the window, since it is a marker and not a time.
    if (timer != -1 && !near(timer, cycles, ((int64_t)1 << 33) + 2 * VX_FRAME_CYCLES)) return false;
    return state_time_ok(STATE_PEEK(c, vx_machine, reset_cycle));
}

void vx_machine_state(state_cursor* c)
{
    if (c->checking) {
        bool ok = true;
        uint64_t at = c->position;
        // The board record comes first in the blob, but its check needs the cycle count from the
        // CPU record behind it. So the cursor skips ahead for cpu_ok, then returns to the start
        // for board_ok.
        c->position = at + sizeof vx;
        // Later checks do arithmetic on the blob's cycle count: it is kept
        // only once the CPU's own check has passed.
        ok = c->ok && cpu_ok(c);
        int64_t cycles = c->cycles = ok ? STATE_PEEK(c, rc_cpu, cycles) : 0;
        c->position = at;
        ok = ok && board_ok(c, cycles);
        c->position = at + sizeof vx + sizeof vx_cpu;
        for (int i = 0; i < 4; i++) ok = ok && state_time_ok(state_peek<int64_t>(c, 8 * i));
        c->position += sizeof irq_since;
        ok = ok && (state_peek<uint32_t>(c, 0) | state_peek<uint32_t>(c, 4)) <= 1;
        c->position += sizeof vblank_done + sizeof reload_done;
        // The verdict is only ever cleared here, so a failure found in one block survives the
        // blocks after it.
        if (!ok) c->ok = 0;
        return;
    }
    if (c->saving && c->buffer) rc_sync();
    vx_state_block(c, &vx, sizeof vx);
    vx_state_block(c, &vx_cpu, sizeof vx_cpu);
    vx_state_block(c, irq_since, sizeof irq_since);
    vx_state_block(c, &vblank_done, sizeof vblank_done);
    vx_state_block(c, &reload_done, sizeof reload_done);
    // These calls need the loaded vx and vx_cpu in place, so they follow the copies. The calendar
    // and sound blocks still hold their old contents at this point.
    if (!c->saving) {
        rc_discard();
        vx_irq_update();
    }
}

// The machine block must come first because its check sets the cycle count that the sound check
// reads. The sound block must come last because its check requires its own end to be the end of
// the blob.
static void all_blocks(state_cursor* c)
{
    vx_machine_state(c);
    vx_rtc_state(c);
    vx_sound_state(c);
}

static uint64_t measure(void)
{
    state_cursor c = {};
    c.position = STATE_HEADER;
    // Measuring must pose as a save: with saving at 0 the block functions would take their load
    // branches, call rc_discard and empty the live sound ring.
    c.saving = 1;
    all_blocks(&c);
    return c.position;
}

uint64_t vx_state_size(void) { return measure(); }

uint64_t vx_state_save_into(uint8_t* buffer, uint64_t capacity)
{
    uint64_t size = measure();
    // The needed size is returned whether or not anything was written, so the caller must compare
    // it with its capacity.
    if (!buffer || capacity < size) return size;
    uint32_t version = STATE_VERSION;
    memcpy(buffer, MAGIC, 8);
    memcpy(buffer + 8, &version, 4);
    state_cursor c = {};
    c.buffer = buffer;
    c.capacity = size;
    c.position = STATE_HEADER;
    c.saving = 1;
    all_blocks(&c);
    return size;
}

// The caller owns the malloc'd block and must free it. If the allocation fails the result is null
// and size_out is left unset.
uint8_t* vx_state_save(uint64_t* size_out)
{
    uint64_t size = measure();
    uint8_t* blob = static_cast<uint8_t*>(malloc(size));
    if (!blob) return nullptr;
    vx_state_save_into(blob, size);
    *size_out = size;
    return blob;
}

int vx_state_load(const uint8_t* blob, uint64_t size)
{
    // The size tests come before the header is read, so the 12 bytes used below are known to
    // exist.
    if (!blob || size < STATE_HEADER || size != measure()) return -1;
    uint32_t version;
    memcpy(&version, blob + 8, 4);
    if (memcmp(blob, MAGIC, 8) != 0 || version != STATE_VERSION) return -1;

    state_cursor c = {};
    c.buffer = const_cast<uint8_t*>(blob);   // read only: checking and loading never write it
    c.capacity = size;
    c.position = STATE_HEADER;
    c.checking = 1;
    c.ok = 1;
    all_blocks(&c);
    if (!c.ok || c.position != size) return -1;

    // The copying pass starts again at the first block and reports no failure of its own, so it
    // relies on the checks above and on the blob staying unchanged between the two passes.
    c.position = STATE_HEADER;
    c.checking = 0;
    all_blocks(&c);
    return 0;
}
