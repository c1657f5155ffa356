#include "cores/ym2610/ssg_engine.h"

#include <string.h>

namespace ymfm {

// The 32 envelope levels as output amplitudes, about 1.5 dB apart, 0 silent.
static const int16_t SSG_AMPLITUDE[32] = {
    0,    32,   78,   141,  178,  222,  262,   306,   369,   441,   509,
    585,  701,  836,  965,  1112, 1334, 1595,  1853,  2146,  2576,  3081,
    3576, 4135, 5000, 6006, 7023, 8155, 9963, 11976, 14132, 16382,
};

static void update_periods(ssg_engine& s)
{
    for (int c = 0; c < 3; c++) s.tone_period[c] = s.regs[2 * c] | ((s.regs[2 * c + 1] & 0x0f) << 8);
    s.noise_period = s.regs[6] & 0x1f;
    s.envelope_period = s.regs[11] | (s.regs[12] << 8);
}

void ssg_engine::reset()
{
    memset(regs, 0, sizeof(regs));
    for (int c = 0; c < 3; c++) tone_count[c] = tone_state[c] = 0;
    noise_count = 0;
    noise_state = 1;
    envelope_count = 0;
    envelope_state = 0;
    update_periods(*this);
}

void ssg_engine::write(uint32_t reg, uint8_t data)
{
    regs[reg & 15] = data;
    if ((reg & 15) == 13) envelope_state = 0;
    update_periods(*this);
}

void ssg_engine::clock()
{
    for (int c = 0; c < 3; c++) {
        if (++tone_count[c] >= tone_period[c]) {
            tone_state[c] ^= 1;
            tone_count[c] = 0;
        }
    }

    // Noise periods count in units of two steps; period 0 behaves as 1.
    noise_count++;
    if ((noise_count >> 1) >= noise_period && noise_count != 1) {
        noise_state ^= (bitfield(noise_state, 0) ^ bitfield(noise_state, 3)) << 17;
        noise_state >>= 1;
        noise_count = 0;
    }

    if (++envelope_count >= envelope_period) {
        envelope_state++;
        envelope_count = 0;
    }
}

int32_t ssg_engine::output()
{
    uint32_t shape = regs[13];
    uint32_t hold = bitfield(shape, 0), alternate = bitfield(shape, 1);
    uint32_t attack = bitfield(shape, 2), cont = bitfield(shape, 3);

    uint32_t env_volume;
    if ((hold | (cont ^ 1)) && envelope_state >= 32) {
        envelope_state = 32;
        env_volume = ((attack ^ alternate) & cont) ? 31 : 0;
    } else {
        uint32_t up = attack;
        if (alternate) up ^= bitfield(envelope_state, 5);
        env_volume = (envelope_state & 31) ^ (up ? 0 : 31);
    }

    int32_t sum = 0;
    for (int c = 0; c < 3; c++) {
        uint32_t noise_on = bitfield(regs[7], c + 3) | (noise_state & 1);
        uint32_t tone_on = bitfield(regs[7], c) | tone_state[c];
        uint32_t volume;
        if ((noise_on & tone_on) == 0)
            volume = 0;
        else if (bitfield(regs[8 + c], 4))
            volume = env_volume;
        else {
            // Fixed level 15 matches envelope level 31.
            volume = (regs[8 + c] & 15) * 2;
            if (volume != 0) volume |= 1;
        }
        sum += SSG_AMPLITUDE[volume];
    }
    return sum;
}

void ssg_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(regs);
    state.save_restore(tone_count);
    state.save_restore(tone_state);
    state.save_restore(noise_count);
    state.save_restore(noise_state);
    state.save_restore(envelope_count);
    state.save_restore(envelope_state);
    if (!state.saving()) update_periods(*this);
}

bool ssg_engine::state_valid() const
{
    // A counter that reaches its period restarts, so each stays below the
    // longest period its register can give. The envelope step is free: every
    // use masks it, and repeating shapes run it through all values.
    for (int c = 0; c < 3; c++)
        if (tone_count[c] >= 0xfff || tone_state[c] > 1) return false;
    if (noise_count >= 2 * 32 || envelope_count >= 0xffff) return false;
    // The 17-bit noise register never holds 0: from any other value it never gets there.
    return noise_state != 0 && noise_state <= 0x1ffff;
}

}  // namespace ymfm
