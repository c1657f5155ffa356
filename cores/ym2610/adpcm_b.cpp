/*
 * Decodes one ADPCM stream at a programmable rate and interpolates between its last two samples.
 * write() starts or stops playback through register 0x00, clock() adds delta-N to a 16-bit
 * position and decodes a nibble when that overflows, and output() blends prev_accum and
 * accumulator by the position left over. The ROM is reached through the interface passed to
 * clock(), so the struct keeps no reference to it. Call reset() first, as no constructor sets the
 * fields.
 */
#include "cores/ym2610/adpcm_b.h"

#include <string.h>

namespace ymfm {

static const int32_t ADPCMB_STEP_MIN = 127;
static const int32_t ADPCMB_STEP_MAX = 24576;
// Step scale per nibble magnitude, in 1/64: 0.9 0.9 0.9 0.9 1.2 1.6 2.0 2.4.
static const int32_t ADPCMB_STEP_SCALE[8] = {57, 57, 57, 57, 77, 102, 128, 153};

void adpcm_b_engine::reset()
{
    memset(regs, 0, sizeof(regs));
    regs[0x00] = 0x20;
    playing = eos = curnibble = curbyte = curaddress = position = 0;
    accumulator = prev_accum = 0;
    adpcm_step = ADPCMB_STEP_MIN;
}

void adpcm_b_engine::load_start()
{
    playing = 1;
    eos = 0;
    curaddress = uint32_t(regs[0x02] | (regs[0x03] << 8)) << 8;
    curnibble = 0;
    curbyte = 0;
    position = 0;
    accumulator = 0;
    prev_accum = 0;
    adpcm_step = ADPCMB_STEP_MIN;
}

void adpcm_b_engine::write(uint32_t reg, uint8_t data)
{
    if (reg == 0x00) data = (data | 0x20) & ~0x40;
    regs[reg] = data;
    if (reg != 0x00) return;
    if (data & 0x80)
        load_start();
    else
        eos = 0;
    // Reset stops at once and silences; a plain stop holds the last level.
    if (data & 0x01) {
        playing = 0;
        accumulator = prev_accum = 0;
    }
}

void adpcm_b_engine::clock(ymfm_interface& intf)
{
    // A control write that clears bit 7 without setting bit 0 leaves playing set; it is dropped
    // here, on the next clock().
    if (!playing || !(regs[0x00] & 0x80)) {
        playing = 0;
        return;
    }
    uint32_t pos = position + uint32_t(regs[0x09] | (regs[0x0a] << 8));
    position = pos & 0xffff;
    // Both terms are at most 0xffff, so an output advances by one nibble at most; a delta-N of
    // 0x8000 decodes on every second output.
    if (pos < 0x10000) return;

    if (curnibble == 0) curbyte = intf.ymfm_external_read(ACCESS_ADPCM_B, curaddress);
    uint32_t data = uint8_t(curbyte << (4 * curnibble)) >> 4;
    curnibble ^= 1;

    if (curnibble == 0) {
        // An end register of 0x0012 makes 0x12ff the last address, compared after the low nibble
        // of a byte has been taken.
        uint32_t last = ((uint32_t(regs[0x04] | (regs[0x05] << 8)) + 1) << 8) - 1;
        if (curaddress == last) {
            if (regs[0x00] & 0x10)
                load_start();
            else {
                accumulator = prev_accum = 0;
                playing = 0;
                eos = 1;
                return;
            }
        } else
            curaddress = (curaddress + 1) & 0xffffff;
    }

    prev_accum = accumulator;
    int32_t delta = (2 * int32_t(data & 7) + 1) * adpcm_step / 8;
    if (data & 8) delta = -delta;
    accumulator = clamp(accumulator + delta, -32768, 32767);
    // At the minimum of 127, magnitude 7 gives 127 * 153 / 64 = 303, while magnitude 0 gives 113
    // and is raised back to 127.
    adpcm_step = clamp(adpcm_step * ADPCMB_STEP_SCALE[data & 7] / 64, ADPCMB_STEP_MIN, ADPCMB_STEP_MAX);
}

void adpcm_b_engine::output(int32_t out[2], uint32_t rshift) const
{
    int32_t result = (prev_accum * int32_t(0x10000 - position) + accumulator * int32_t(position)) >> 16;
    result = (result * int32_t(regs[0x0b])) >> (8 + rshift);
    if (regs[0x01] & 0x80) out[0] += result;
    if (regs[0x01] & 0x40) out[1] += result;
}

void adpcm_b_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(regs);
    state.save_restore(playing);
    state.save_restore(eos);
    state.save_restore(curnibble);
    state.save_restore(curbyte);
    state.save_restore(curaddress);
    state.save_restore(position);
    state.save_restore(accumulator);
    state.save_restore(prev_accum);
    state.save_restore(adpcm_step);
}

bool adpcm_b_engine::state_valid() const
{
    if ((playing | eos | curnibble) > 1 || curbyte > 0xff || curaddress > 0xffffff || position > 0xffff) return false;
    if (accumulator < -32768 || accumulator > 32767 || prev_accum < -32768 || prev_accum > 32767) return false;
    return adpcm_step >= ADPCMB_STEP_MIN && adpcm_step <= ADPCMB_STEP_MAX;
}

}  // namespace ymfm
