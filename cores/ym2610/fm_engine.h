// The FM block of the YM2610 (OPN family): six channels of four operators,
// of which the YM2610 wires four (1, 2, 4, 5), with the LFO, the two timers
// and the status register.
//
// Registers: 0x22 LFO (bit 3 on, bits 0-2 rate); 0x24-0x26 timers A (10
// bits) and B (8 bits); 0x27 mode (bits 0-1 load A/B, 2-3 enable the flags,
// 4-5 reset the flags, 6-7 channel 3 special / CSM); 0x28 key-on (bits 0-2
// channel, 4-7 operators); per operator 0x30 DT/MUL, 0x40 TL, 0x50 KS/AR,
// 0x60 AM/DR, 0x70 SR, 0x80 SL/RR, 0x90 SSG-EG; per channel 0xA0/0xA4
// F-number and block (the high byte latches until the low byte is written),
// 0xA8-0xAE channel 3's operator frequencies, 0xB0 feedback/algorithm, 0xB4
// pan, AMS and PMS. The second half (0x1xx) serves channels 4-6.
//
// clock() advances one output (24 operator slots of 6 input clocks each,
// 144 clocks); output() adds the channels' 13-bit values to left and right.
#pragma once
#include "cores/ym2610/ym_interface.h"

namespace ymfm {

struct fm_operator {
    uint32_t phase;       // 10.10 fixed point of a sine period
    uint32_t env_att;     // 10-bit attenuation, 0 loudest
    uint32_t env_state;   // EG_ATTACK..EG_RELEASE
    uint32_t ssg_inverted;
    uint32_t key_state;
    uint32_t keyon_live;  // bit 0 key-on register, bit 1 CSM

    // Values derived from the registers when they change.
    uint32_t block_freq;
    uint32_t phase_step;  // PHASE_STEP_DYNAMIC while the LFO modulates pitch
    int32_t detune;
    uint32_t multiple;    // x.1: 1 means 0.5
    uint32_t total_level; // TL << 3
    uint32_t eg_sustain;
    uint32_t eg_rate[4];
    int32_t pm_last;      // LFO step of pm_step; the LFO moves seldom
    uint32_t pm_step;
    uint32_t ssg_eg;      // register 0x90 low nibble
    uint32_t am_enable;
};

struct fm_channel {
    int32_t feedback[2];
    int32_t feedback_in;
};

class fm_engine : public engine_callbacks {
public:
    static constexpr int CHANNELS = 6;
    static constexpr uint32_t STATUS_TIMERA = 0x01;
    static constexpr uint32_t STATUS_TIMERB = 0x02;
    static constexpr uint32_t STATUS_IRQ = 0x80;
    enum { EG_ATTACK = 0, EG_DECAY = 1, EG_SUSTAIN = 2, EG_RELEASE = 3 };

    explicit fm_engine(ymfm_interface& intf);

    void reset();
    // Advances one output for the channels in chanmask; returns the envelope
    // counter (x.2: its low two bits are 0 on envelope steps).
    uint32_t clock(uint32_t chanmask);
    // Also keeps operator 1's value for the next output's feedback.
    void output(int32_t out[2], uint32_t rshift, int32_t clipmax, uint32_t chanmask);
    void write(uint32_t reg, uint8_t data);
    uint8_t status() const { return uint8_t(m_status & ~STATUS_IRQ); }
    uint8_t reg(uint32_t r) const { return m_regs[r]; }
    ymfm_interface& intf() { return m_intf; }
    void save_restore(ymfm_saved_state& state);
    // The operators, counters and flags within what the engine can leave.
    bool state_valid() const;

    void engine_timer_expired(uint32_t tnum) override;
    void engine_check_interrupts() override;
    void engine_mode_write(uint8_t data) override;

private:
    void prepare_channel(int ch);
    uint32_t clock_lfo();
    void clock_operator(fm_operator& op, int ch, uint32_t env_counter, int32_t lfo_pm);
    uint32_t compute_phase_step(const fm_operator& op, int ch, int32_t lfo_pm) const;
    void output_channel(int ch, int32_t out[2], uint32_t rshift, int32_t clipmax);
    void update_timer(uint32_t tnum, uint32_t enable, int32_t delta);
    void set_reset_status(uint32_t set, uint32_t reset);

    ymfm_interface& m_intf;
    uint8_t m_regs[0x200];
    fm_operator m_op[CHANNELS][4];
    fm_channel m_ch[CHANNELS];
    uint32_t m_env_counter;
    uint32_t m_lfo_counter;
    uint32_t m_lfo_am;
    uint32_t m_total_clocks;
    uint32_t m_status;
    uint32_t m_irq_state;
    uint32_t m_timer_running[2];
    uint32_t m_modified;
    uint32_t m_prepare_count;
    uint32_t m_active;
};

}  // namespace ymfm
