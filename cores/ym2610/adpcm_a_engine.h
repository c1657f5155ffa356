// The ADPCM-A block of the YM2610: six channels of 4-bit ADPCM played from
// the sample ROM at input clock / 432 (18.5 kHz from 8 MHz).
//
// Registers (second half, 0x100-0x12D): 0x00 key-on (bits 0-5 the channels)
// or dump (bit 7 set: the named channels stop); 0x01 total level (6 bits);
// 0x08-0x0D pan (bit 7 left, bit 6 right) and channel level (bits 0-4);
// 0x10-0x15 / 0x18-0x1D start and 0x20-0x25 / 0x28-0x2D end, in 256-byte
// blocks. The end block is inclusive and compared on the low 20 address
// bits; the 12-bit decoder accumulator wraps. clock() returns the channels
// that reached their end in this step.
#pragma once
#include "cores/ym2610/ym_interface.h"

namespace ymfm {

struct adpcm_a_channel {
    uint32_t playing;
    uint32_t curnibble;
    uint32_t curbyte;
    uint32_t curaddress;
    int32_t accumulator;
    int32_t step_index;
};

class adpcm_a_engine {
public:
    static constexpr int CHANNELS = 6;

    explicit adpcm_a_engine(ymfm_interface& intf) : m_intf(intf) {}

    void reset();
    void write(uint32_t reg, uint8_t data);
    // One decoder step of every channel in chanmask; returns the end flags.
    uint32_t clock(uint32_t chanmask);
    // Adds the channels to left and right.
    void output(int32_t out[2]) const;
    void save_restore(ymfm_saved_state& state);
    // Every channel's decoder within what clock() and write() can leave.
    bool state_valid() const;

private:
    ymfm_interface& m_intf;
    uint8_t m_regs[0x30];
    adpcm_a_channel m_ch[CHANNELS];
};

}  // namespace ymfm
