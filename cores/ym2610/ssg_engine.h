// The SSG block of the YM2610: three square-wave tone channels, one noise
// generator and one envelope generator, as on the AY-3-8910 family.
//
// Registers 0x00-0x0D: tone periods (0-5, 12 bits each), noise period (6),
// mixer (7: bits 0-2 tone off, 3-5 noise off), amplitudes (8-10, bit 4 selects
// the envelope), envelope period (11-12) and shape (13; a write restarts it).
// One clock() is one step at input clock / 32 (250 kHz from 8 MHz): a tone
// toggles every `period` steps; the envelope walks its 32 levels at one level
// per `period` steps. output() gives the channels' amplitudes summed.
#pragma once
#include "cores/ym2610/ym_interface.h"

namespace ymfm {

class ssg_engine {
public:
    void reset();
    void write(uint32_t reg, uint8_t data);
    uint8_t read(uint32_t reg) const { return m_regs[reg & 15]; }
    // One step at input clock / 32.
    void clock();
    // Sum of the three channels' levels (0-16382 each).
    int32_t output();
    void save_restore(ymfm_saved_state& state);
    // The counters and generators within what clock() and write() can leave.
    bool state_valid() const;

private:
    void update_periods();

    uint8_t m_regs[16];
    uint32_t m_tone_count[3];
    uint32_t m_tone_state[3];
    uint32_t m_noise_count;
    uint32_t m_noise_state;
    uint32_t m_envelope_count;
    uint32_t m_envelope_state;
    // Periods as the registers give them, kept at each write.
    uint32_t m_tone_period[3];
    uint32_t m_noise_period;
    uint32_t m_envelope_period;
};

}  // namespace ymfm
