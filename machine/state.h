// Save states: the whole board in one memory block, and back.
//
// Layout (host byte order, no gaps): "QMVXEST\0", version 5 (uint32), then
// the blocks vx, vx_cpu, irq_since[4], vblank_done, reload_done, the
// calendar (96 bytes), the sound record with its ring, the YM2610 block's
// length n (uint32) and its n bytes. A blob is accepted only at exactly the
// size this build writes, and only when every record in it is one this
// build could have written: a value out of range rejects the whole blob
// before anything is copied, so a refused load leaves the machine as it was.
//
// Each block function serves four passes over a cursor: measuring (no
// buffer), saving, checking (a load's first pass, which only reads and
// validates) and loading.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct state_cursor {
    uint8_t* buffer;        // null while measuring
    uint64_t capacity;
    uint64_t position;      // offset of the next block
    uint32_t saving;        // 1 saving or measuring, 0 loading or checking
    uint32_t checking;      // 1 in the check pass
    uint32_t ok;            // check pass: nothing out of range so far
    int64_t cycles;         // check pass: the blob's CPU cycle count
};

enum : uint32_t { STATE_VERSION = 5, STATE_HEADER = 12 };

// How far behind the CPU a device's time may lie in a blob: the board
// catches up at least once a line, and a second's worth of events is the
// most a load may leave to run.
constexpr int64_t STATE_MAX_LAG = 12000000;
// Times beyond this are damage (about 190 years of emulated time).
constexpr int64_t STATE_MAX_TIME = (int64_t)1 << 56;

void vx_state_block(state_cursor* c, void* p, uint64_t len);
void vx_machine_state(state_cursor* c);
uint8_t* vx_state_save(uint64_t* size_out);
// The same blob into the caller's buffer, which nothing allocates: the
// state's size, written only when it fits the capacity (else nothing is).
uint64_t vx_state_save_into(uint8_t* buffer, uint64_t capacity);
// The length of every blob this build writes (and so the only one it loads).
uint64_t vx_state_size(void);
int vx_state_load(const uint8_t* blob, uint64_t size);

// Check pass: a field of the record of type R that starts at the cursor.
#define STATE_PEEK(cur, R, field) state_peek<decltype(R::field)>((cur), offsetof(R, field))
template <class T> inline T state_peek(const state_cursor* c, size_t offset)
{
    T v;
    memcpy(&v, c->buffer + c->position + offset, sizeof v);
    return v;
}

inline bool state_time_ok(int64_t t) { return t >= -STATE_MAX_TIME && t <= STATE_MAX_TIME; }
