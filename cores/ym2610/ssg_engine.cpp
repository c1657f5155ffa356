#include "cores/ym2610/ssg_engine.h"

#include <string.h>

namespace ymfm {

namespace {

// The 32 envelope levels as output amplitudes, about 1.5 dB apart, 0 silent.
const int16_t AMPLITUDE[32] = {
    0,    32,   78,   141,  178,  222,  262,   306,   369,   441,   509,
    585,  701,  836,  965,  1112, 1334, 1595,  1853,  2146,  2576,  3081,
    3576, 4135, 5000, 6006, 7023, 8155, 9963, 11976, 14132, 16382,
};

}  // namespace

void ssg_engine::update_periods()
{
    for (int c = 0; c < 3; c++) m_tone_period[c] = m_regs[2 * c] | ((m_regs[2 * c + 1] & 0x0f) << 8);
    m_noise_period = m_regs[6] & 0x1f;
    m_envelope_period = m_regs[11] | (m_regs[12] << 8);
}

void ssg_engine::reset()
{
    memset(m_regs, 0, sizeof(m_regs));
    for (int c = 0; c < 3; c++) m_tone_count[c] = m_tone_state[c] = 0;
    m_noise_count = 0;
    m_noise_state = 1;
    m_envelope_count = 0;
    m_envelope_state = 0;
    update_periods();
}

void ssg_engine::write(uint32_t reg, uint8_t data)
{
    m_regs[reg & 15] = data;
    if ((reg & 15) == 13) m_envelope_state = 0;
    update_periods();
}

void ssg_engine::clock()
{
    for (int c = 0; c < 3; c++) {
        if (++m_tone_count[c] >= m_tone_period[c]) {
            m_tone_state[c] ^= 1;
            m_tone_count[c] = 0;
        }
    }

    // Noise periods count in units of two steps; period 0 behaves as 1.
    m_noise_count++;
    if ((m_noise_count >> 1) >= m_noise_period && m_noise_count != 1) {
        m_noise_state ^= (bitfield(m_noise_state, 0) ^ bitfield(m_noise_state, 3)) << 17;
        m_noise_state >>= 1;
        m_noise_count = 0;
    }

    if (++m_envelope_count >= m_envelope_period) {
        m_envelope_state++;
        m_envelope_count = 0;
    }
}

int32_t ssg_engine::output()
{
    uint32_t shape = m_regs[13];
    uint32_t hold = bitfield(shape, 0), alternate = bitfield(shape, 1);
    uint32_t attack = bitfield(shape, 2), cont = bitfield(shape, 3);

    uint32_t env_volume;
    if ((hold | (cont ^ 1)) && m_envelope_state >= 32) {
        m_envelope_state = 32;
        env_volume = ((attack ^ alternate) & cont) ? 31 : 0;
    } else {
        uint32_t up = attack;
        if (alternate) up ^= bitfield(m_envelope_state, 5);
        env_volume = (m_envelope_state & 31) ^ (up ? 0 : 31);
    }

    int32_t sum = 0;
    for (int c = 0; c < 3; c++) {
        uint32_t noise_on = bitfield(m_regs[7], c + 3) | (m_noise_state & 1);
        uint32_t tone_on = bitfield(m_regs[7], c) | m_tone_state[c];
        uint32_t volume;
        if ((noise_on & tone_on) == 0)
            volume = 0;
        else if (bitfield(m_regs[8 + c], 4))
            volume = env_volume;
        else {
            // Fixed level 15 matches envelope level 31.
            volume = (m_regs[8 + c] & 15) * 2;
            if (volume != 0) volume |= 1;
        }
        sum += AMPLITUDE[volume];
    }
    return sum;
}

void ssg_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(m_regs);
    state.save_restore(m_tone_count);
    state.save_restore(m_tone_state);
    state.save_restore(m_noise_count);
    state.save_restore(m_noise_state);
    state.save_restore(m_envelope_count);
    state.save_restore(m_envelope_state);
    if (!state.saving()) update_periods();
}

bool ssg_engine::state_valid() const
{
    // A counter that reaches its period restarts, so each stays below the
    // longest period its register can give. The envelope step is free: every
    // use masks it, and repeating shapes run it through all values.
    for (int c = 0; c < 3; c++)
        if (m_tone_count[c] >= 0xfff || m_tone_state[c] > 1) return false;
    if (m_noise_count >= 2 * 32 || m_envelope_count >= 0xffff) return false;
    // The 17-bit noise register never holds 0: from any other value it never gets there.
    return m_noise_state != 0 && m_noise_state <= 0x1ffff;
}

}  // namespace ymfm
