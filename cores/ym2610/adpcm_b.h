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

struct adpcm_b_engine {
    uint8_t regs[0x10];
    uint32_t playing;
    uint32_t eos;       // the sample ended; cleared by any write of the control register
    uint32_t curnibble;
    uint32_t curbyte;
    uint32_t curaddress;
    uint32_t position;  // fraction of the current sample, 16 bits
    int32_t accumulator;
    int32_t prev_accum;
    int32_t adpcm_step;

    void reset();
    void write(uint32_t reg, uint8_t data);
    void clock(ymfm_interface& intf);
    void output(int32_t out[2], uint32_t rshift) const;
    void save_restore(ymfm_saved_state& state);
    // The decoder within what clock() and write() can leave.
    bool state_valid() const;

private:
    void load_start();
};

}  // namespace ymfm
