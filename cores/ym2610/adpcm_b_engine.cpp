/*
 * Plays a single ADPCM channel whose pitch is set by delta-N, through an interface reference held
 * since construction. A control write with bit 7 set reloads the decoder through load_start();
 * clock() then steps the 16-bit position, fetches a byte for every two nibbles and updates the
 * accumulator pair that output() interpolates. At the end of the sample the channel either loads
 * itself again or stops with m_eos raised, which eos() reports. The constructor sets only the
 * reference, so reset() must run before the other calls.
 */
#include "cores/ym2610/adpcm_b_engine.h"

#include <string.h>

namespace ymfm {

namespace {

// The decoder's step size bounds.
const int32_t STEP_MIN = 127;
const int32_t STEP_MAX = 24576;
// Step scale per nibble magnitude, in 1/64: 0.9 0.9 0.9 0.9 1.2 1.6 2.0 2.4.
const int32_t STEP_SCALE[8] = {57, 57, 57, 57, 77, 102, 128, 153};

}  // namespace

void adpcm_b_engine::reset()
{
    memset(m_regs, 0, sizeof(m_regs));
    m_regs[0x00] = 0x20;
    m_playing = m_eos = m_curnibble = m_curbyte = m_curaddress = m_position = 0;
    m_accumulator = m_prev_accum = 0;
    m_step = STEP_MIN;
}

void adpcm_b_engine::load_start()
{
    m_playing = 1;
    m_eos = 0;
    m_curaddress = uint32_t(m_regs[0x02] | (m_regs[0x03] << 8)) << 8;
    m_curnibble = 0;
    m_curbyte = 0;
    m_position = 0;
    m_accumulator = 0;
    m_prev_accum = 0;
    m_step = STEP_MIN;
}

void adpcm_b_engine::write(uint32_t reg, uint8_t data)
{
    if (reg == 0x00) data = (data | 0x20) & ~0x40;
    m_regs[reg] = data;
    if (reg != 0x00) return;
    if (data & 0x80)
        load_start();
    else
        m_eos = 0;
    // Reset stops at once and silences; a plain stop holds the last level.
    if (data & 0x01) {
        // Coming after load_start(), this wins when both bits are set: a write of 0x81 ends up
        // stopped.
        m_playing = 0;
        m_accumulator = m_prev_accum = 0;
    }
}

void adpcm_b_engine::clock()
{
    if (!m_playing || !(m_regs[0x00] & 0x80)) {
        m_playing = 0;
        return;
    }
    uint32_t pos = m_position + uint32_t(m_regs[0x09] | (m_regs[0x0a] << 8));
    m_position = pos & 0xffff;
    if (pos < 0x10000) return;

    if (m_curnibble == 0) m_curbyte = m_intf.ymfm_external_read(ACCESS_ADPCM_B, m_curaddress);
    // The high nibble comes first: 0xa7 gives 0xa and then, with the upper half cut off by the
    // 8-bit cast, 7.
    uint32_t data = uint8_t(m_curbyte << (4 * m_curnibble)) >> 4;
    m_curnibble ^= 1;

    if (m_curnibble == 0) {
        uint32_t last = ((uint32_t(m_regs[0x04] | (m_regs[0x05] << 8)) + 1) << 8) - 1;
        if (m_curaddress == last) {
            // With repeat, load_start() reads the start registers again and m_eos stays clear, so
            // a looping sample raises no end flag.
            if (m_regs[0x00] & 0x10)
                load_start();
            else {
                m_accumulator = m_prev_accum = 0;
                m_playing = 0;
                m_eos = 1;
                return;
            }
        } else
            m_curaddress = (m_curaddress + 1) & 0xffffff;
    }

    m_prev_accum = m_accumulator;
    int32_t delta = (2 * int32_t(data & 7) + 1) * m_step / 8;
    if (data & 8) delta = -delta;
    m_accumulator = clamp(m_accumulator + delta, -32768, 32767);
    m_step = clamp(m_step * STEP_SCALE[data & 7] / 64, STEP_MIN, STEP_MAX);
}

void adpcm_b_engine::output(int32_t out[2], uint32_t rshift) const
{
    // With 100 then 200 decoded and a position of 0x4000, the result is 125. The weights add up to
    // 0x10000, which keeps the sum of two 16-bit samples within 32 bits.
    int32_t result = (m_prev_accum * int32_t(0x10000 - m_position) + m_accumulator * int32_t(m_position)) >> 16;
    result = (result * int32_t(m_regs[0x0b])) >> (8 + rshift);
    if (m_regs[0x01] & 0x80) out[0] += result;
    if (m_regs[0x01] & 0x40) out[1] += result;
}

void adpcm_b_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(m_regs);
    state.save_restore(m_playing);
    state.save_restore(m_eos);
    state.save_restore(m_curnibble);
    state.save_restore(m_curbyte);
    state.save_restore(m_curaddress);
    state.save_restore(m_position);
    state.save_restore(m_accumulator);
    state.save_restore(m_prev_accum);
    state.save_restore(m_step);
}

bool adpcm_b_engine::state_valid() const
{
    if ((m_playing | m_eos | m_curnibble) > 1 || m_curbyte > 0xff || m_curaddress > 0xffffff || m_position > 0xffff) return false;
    if (m_accumulator < -32768 || m_accumulator > 32767 || m_prev_accum < -32768 || m_prev_accum > 32767) return false;
    return m_step >= STEP_MIN && m_step <= STEP_MAX;
}

}  // namespace ymfm
