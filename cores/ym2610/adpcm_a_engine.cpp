/*
 * Plays six channels of 4-bit ADPCM. write() stores each register, and a write to 0x00 starts or
 * stops the channels it names. clock() then decodes one nibble per playing channel into its
 * accumulator, and output() scales the accumulators and adds them to the mix without changing any
 * state. Start addresses are read at key-on but end addresses at each byte fetch, so an end
 * written during playback still counts.
 */
#include "cores/ym2610/adpcm_a_engine.h"

#include <string.h>

namespace ymfm {

namespace {

// The decoder's step sizes, and the move of the step index per nibble magnitude.
const uint16_t STEP_SIZE[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552,
};
const int8_t STEP_INC[8] = {-1, -1, -1, -1, 2, 5, 7, 9};

}  // namespace

void adpcm_a_engine::reset()
{
    // The total level at 0x01 stays 0, which output() turns into an attenuation of 63, so nothing
    // is heard until that register is written.
    memset(m_regs, 0, sizeof(m_regs));
    // Both pans on and full channel level until the program says otherwise.
    for (int c = 0; c < 6; c++) m_regs[0x08 + c] = 0xdf;
    memset(m_ch, 0, sizeof(m_ch));
}

void adpcm_a_engine::write(uint32_t reg, uint8_t data)
{
    m_regs[reg] = data;
    if (reg != 0x00) return;
    for (int c = 0; c < 6; c++) {
        if (!bitfield(data, c)) continue;
        adpcm_a_channel& a = m_ch[c];
        a.playing = bitfield(data, 7) ^ 1;
        if (a.playing) {
            a.curaddress = uint32_t(m_regs[0x10 + c] | (m_regs[0x18 + c] << 8)) << 8;
            a.curnibble = 0;
            a.curbyte = 0;
            a.accumulator = 0;
            a.step_index = 0;
        }
    }
}

uint32_t adpcm_a_engine::clock(uint32_t chanmask)
{
    uint32_t ended = 0;
    for (int c = 0; c < 6; c++) {
        adpcm_a_channel& a = m_ch[c];
        if (!bitfield(chanmask, c)) continue;
        if (!a.playing) {
            a.accumulator = 0;
            continue;
        }
        uint32_t data;
        if (a.curnibble == 0) {
            // One block past the inclusive end: an end of 0x12ff gives 0x130000. The test comes
            // before the fetch, so the byte there is not read.
            uint32_t end = uint32_t((m_regs[0x20 + c] | (m_regs[0x28 + c] << 8)) + 1) << 8;
            if (((a.curaddress ^ end) & 0xfffff) == 0) {
                a.playing = 0;
                a.accumulator = 0;
                ended |= 1u << c;
                continue;
            }
            a.curbyte = m_intf.ymfm_external_read(ACCESS_ADPCM_A, a.curaddress);
            a.curaddress = (a.curaddress + 1) & 0xffffff;
            data = a.curbyte >> 4;
            a.curnibble = 1;
        } else {
            data = a.curbyte & 15;
            a.curnibble = 0;
        }
        int32_t delta = (2 * int32_t(data & 7) + 1) * STEP_SIZE[a.step_index] / 8;
        if (data & 8) delta = -delta;
        // With step 16, nibble 0xf gives a delta of -30; from 0 the accumulator wraps to 0xfe2,
        // and the step index moves from 0 to 9.
        a.accumulator = (a.accumulator + delta) & 0xfff;
        a.step_index = clamp(a.step_index + STEP_INC[data & 7], 0, 48);
    }
    return ended;
}

void adpcm_a_engine::output(int32_t out[2]) const
{
    uint32_t total = m_regs[0x01] & 0x3f;
    for (int c = 0; c < 6; c++) {
        const adpcm_a_channel& a = m_ch[c];
        uint8_t pan = m_regs[0x08 + c];
        // Both levels are attenuations in 0.75 dB steps; 63 or more is silence.
        int32_t vol = int32_t((pan & 0x1f) ^ 0x1f) + int32_t(total ^ 0x3f);
        if (vol >= 63) continue;
        int32_t mul = 15 - (vol & 7);
        int32_t shift = 4 + 1 + (vol >> 3);
        // The shift by 4 puts bit 11 of the accumulator in the sign bit, so 0xfe2 reads as -480.
        // Each 8 in vol halves the level through shift, and the 15 down to 8 in mul covers the
        // steps between.
        int32_t value = ((int32_t(int16_t(a.accumulator << 4)) * mul) >> shift) & ~3;
        if (pan & 0x80) out[0] += value;
        if (pan & 0x40) out[1] += value;
    }
}

void adpcm_a_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(m_regs);
    for (auto& a : m_ch) {
        state.save_restore(a.playing);
        state.save_restore(a.curnibble);
        state.save_restore(a.curbyte);
        state.save_restore(a.curaddress);
        state.save_restore(a.accumulator);
        state.save_restore(a.step_index);
    }
}

bool adpcm_a_engine::state_valid() const
{
    for (const auto& a : m_ch) {
        // OR-ing the two flags tests both at once; the step_index bound below keeps it inside
        // STEP_SIZE.
        if ((a.playing | a.curnibble) > 1 || a.curbyte > 0xff || a.curaddress > 0xffffff) return false;
        if (a.accumulator < 0 || a.accumulator > 0xfff || a.step_index < 0 || a.step_index > 48) return false;
    }
    return true;
}

}  // namespace ymfm
