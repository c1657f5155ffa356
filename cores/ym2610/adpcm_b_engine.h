// The ADPCM-B block of the YM2610: one channel of 4-bit ADPCM from the sample
// ROM at a programmable rate, linearly interpolated to the output rate.
//
// Registers (first half, 0x10-0x1B, here 0x00-0x0B): 0x00 control (bit 7
// start, bit 4 repeat, bit 0 reset; on this chip bit 5, ROM playback, reads
// as set and bit 6, recording, as clear); 0x01 pan (bit 7 left, bit 6 right);
// 0x02-0x03 start and 0x04-0x05 end, in 256-byte blocks, end inclusive;
// 0x09-0x0A delta-N, the step per output in 1/65536 samples; 0x0B level.
// clock() advances one output.
#pragma once
#include "cores/ym2610/ym_interface.h"

namespace ymfm {

class adpcm_b_engine {
public:
    explicit adpcm_b_engine(ymfm_interface& intf) : m_intf(intf) {}

    void reset();
    void write(uint32_t reg, uint8_t data);
    // Advances one output.
    void clock();
    // Adds the channel to left and right.
    void output(int32_t out[2], uint32_t rshift) const;
    // The sample ended; cleared by any write of the control register.
    bool eos() const { return m_eos != 0; }
    void save_restore(ymfm_saved_state& state);
    // The decoder within what clock() and write() can leave.
    bool state_valid() const;

private:
    void load_start();

    ymfm_interface& m_intf;
    uint8_t m_regs[0x10];
    uint32_t m_playing;
    uint32_t m_eos;
    uint32_t m_curnibble;
    uint32_t m_curbyte;
    uint32_t m_curaddress;
    uint32_t m_position;  // fraction of the current sample, 16 bits
    int32_t m_accumulator;
    int32_t m_prev_accum;
    int32_t m_step;
};

}  // namespace ymfm
