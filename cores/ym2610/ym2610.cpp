#include "cores/ym2610/ym2610.h"

namespace ymfm {

ym2610::ym2610(ymfm_interface& intf, uint8_t channel_mask)
    : m_intf(intf), m_fm(intf), m_adpcm_a(intf), m_adpcm_b(intf), m_fm_mask(channel_mask),
      m_fidelity(FIDELITY_DEFAULT), m_address(0), m_eos_status(0), m_flag_mask(0), m_ssg_index(0), m_ssg_last(0)
{
    m_ssg.reset();
    m_adpcm_a.reset();
    m_adpcm_b.reset();
}

void ym2610::update_prescale()
{
    // The output rate follows the fidelity. The core builds one rate, input
    // clock / 144 with the SSG resampled 2 to 9, so every value acts as 2.
    m_fidelity = FIDELITY_DEFAULT;
}

void ym2610::reset()
{
    m_fm.reset();
    m_ssg.reset();
    m_adpcm_a.reset();
    m_adpcm_b.reset();
    m_eos_status = 0;
    m_flag_mask = 0;
}

uint8_t ym2610::read(uint32_t offset)
{
    switch (offset & 3) {
    case 0: {
        uint8_t result = m_fm.status() & (fm_engine::STATUS_TIMERA | fm_engine::STATUS_TIMERB);
        if (m_intf.ymfm_is_busy()) result |= 0x80;
        return result;
    }
    case 1:
        if (m_address < 0x0e) return m_ssg.read(m_address);
        if (m_address < 0x10) return 0xff;
        if (m_address == 0xff) return 0x01;
        return 0;
    case 2:
        return m_eos_status & ~m_flag_mask & 0xbf;
    default:
        return 0;
    }
}

void ym2610::write(uint32_t offset, uint8_t data)
{
    switch (offset & 3) {
    case 0:
        m_address = data;
        return;
    case 2:
        m_address = 0x100 | data;
        return;
    case 1:
        if (m_address & 0x100) return;
        if (m_address < 0x10)
            m_ssg.write(m_address, data);
        else if (m_address < 0x1c) {
            m_adpcm_b.write(m_address - 0x10, data);
        } else if (m_address == 0x1c) {
            m_flag_mask = data;
            m_eos_status &= ~(data & 0xbf);
        } else
            m_fm.write(m_address, data);
        break;
    case 3:
        if (!(m_address & 0x100)) return;
        if (m_address < 0x130)
            m_adpcm_a.write(m_address & 0xff, data);
        else
            m_fm.write(m_address, data);
        break;
    }
    m_intf.ymfm_set_busy_end(32 * 6);
}

void ym2610::clock_ssg(uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) m_ssg.clock();
}

int32_t ym2610::ssg_step()
{
    m_ssg.clock();
    return m_ssg_last = m_ssg.output();
}

void ym2610::generate(output_data* output, uint32_t numsamples)
{
    for (uint32_t s = 0; s < numsamples; s++, output++) {
        uint32_t env_counter = m_fm.clock(m_fm_mask);
        if (bitfield(env_counter, 0, 2) == 0) m_eos_status |= uint8_t(m_adpcm_a.clock(0x3f));
        m_adpcm_b.clock();
        // Bit 6 holds ADPCM-B's own end flag as last seen; the visible bit 7
        // follows it only when it changes, so 0x1C can clear bit 7 meanwhile.
        uint8_t live = m_adpcm_b.eos() ? 0x40 : 0x00;
        if ((live ^ m_eos_status) & 0x40) m_eos_status = uint8_t((m_eos_status & ~0xc0) | live | (live << 1));

        int32_t* out = output->data;
        out[0] = out[1] = 0;
        m_fm.output(out, 1, 32767, m_fm_mask);
        m_adpcm_a.output(out);
        m_adpcm_b.output(out, 1);
        out[0] = clamp(out[0], -32768, 32767);
        out[1] = clamp(out[1], -32768, 32767);

        // Nine SSG steps per two outputs; the step between them counts half in each.
        int32_t sum;
        if (m_ssg_index & 1) {
            sum = m_ssg_last;
            for (int i = 0; i < 4; i++) sum += 2 * ssg_step();
        } else {
            sum = 0;
            for (int i = 0; i < 4; i++) sum += 2 * ssg_step();
            sum += ssg_step();
        }
        m_ssg_index++;
        // Three channels into one, scaled by 2/3 to stay within 15 bits.
        out[2] = sum * 2 / (3 * 9);
    }
}

void ym2610::save_restore(ymfm_saved_state& state)
{
    m_fm.save_restore(state);
    m_ssg.save_restore(state);
    m_adpcm_a.save_restore(state);
    m_adpcm_b.save_restore(state);
    state.save_restore(m_fidelity);
    state.save_restore(m_address);
    state.save_restore(m_eos_status);
    state.save_restore(m_flag_mask);
    state.save_restore(m_ssg_index);
    state.save_restore(m_ssg_last);
}

bool ym2610::state_valid() const
{
    if (!m_fm.state_valid() || !m_ssg.state_valid() || !m_adpcm_a.state_valid() || !m_adpcm_b.state_valid())
        return false;
    // The address latch holds a byte, with bit 8 for the second half.
    if (m_fidelity != FIDELITY_DEFAULT || m_address > 0x1ff) return false;
    // The SSG's last sum: three channels of at most 16382 each.
    return m_ssg_last >= 0 && m_ssg_last <= 3 * 16382;
}

}  // namespace ymfm
