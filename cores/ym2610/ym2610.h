// The YM2610 (OPNB) sound chip: four FM channels, three SSG channels, six
// ADPCM-A channels and one ADPCM-B channel, on four ports.
//
// Ports: 0 address of the first half (registers 0x00-0xFF: SSG 0x00-0x0D,
// ADPCM-B 0x10-0x1B, flag control 0x1C, FM 0x20-0xB6), 1 its data; 2 address
// of the second half (ADPCM-A 0x100-0x12D, FM channels 4-6 0x130-0x1B6), 3 its
// data. Reads: 0 status (bit 7 busy, bits 0-1 timer flags), 1 the SSG
// register addressed (0xFF: the chip ID 0x01), 2 the end-of-sample flags
// (bits 0-5 ADPCM-A, bit 7 ADPCM-B; register 0x1C clears and masks them).
// Every data write makes the chip busy for 192 input clocks.
//
// Driving it, at an 8 MHz input clock:
//
//     ymfm::ym2610 chip(iface, 0x36);   // FM channels 1, 2, 4, 5 are wired
//     chip.set_fidelity(2);
//     chip.update_prescale();
//     chip.reset();
//     chip.write(0, 0x28); chip.write(1, 0xf1);   // key on channel 2
//     ymfm::output_data out;
//     chip.generate(&out);   // one output: 144 input clocks, 55,555 Hz
//
// At fidelity 2 each output is one FM and ADPCM-B sample (ADPCM-A steps on
// every third output) and averages 4.5 SSG steps: 5 and 4 on alternate
// outputs. Timers run through the interface (ym_interface.h).
#pragma once
#include "cores/ym2610/adpcm_a_engine.h"
#include "cores/ym2610/adpcm_b_engine.h"
#include "cores/ym2610/fm_engine.h"
#include "cores/ym2610/ssg_engine.h"
#include "cores/ym2610/ym_interface.h"

namespace ymfm {

class ym2610 {
public:
    static constexpr uint8_t FIDELITY_DEFAULT = 2;

    // channel_mask: the FM channels the package wires (bit n = channel n).
    ym2610(ymfm_interface& intf, uint8_t channel_mask = 0x36);

    void reset();
    // Fidelity picks the output rate; it takes effect at update_prescale().
    // Only 2 is built: one output per 144 input clocks.
    void set_fidelity(uint8_t fidelity) { m_fidelity = fidelity; }
    void update_prescale();
    uint8_t read(uint32_t offset);
    void write(uint32_t offset, uint8_t data);
    void generate(output_data* output, uint32_t numsamples = 1);
    void save_restore(ymfm_saved_state& state);
    // Every value save_restore brings back is one this chip could hold
    // itself: a restored state that passes cannot index outside the chip's
    // tables or its registers. Checked on a spare chip before the real one
    // takes a state from outside.
    bool state_valid() const;

    // Steps the SSG alone, count steps of input clock / 32, between outputs:
    // for an owner that carries the SSG's phase over a reset of the chip.
    void clock_ssg(uint32_t count);

private:
    int32_t ssg_step();

    ymfm_interface& m_intf;
    fm_engine m_fm;
    ssg_engine m_ssg;
    adpcm_a_engine m_adpcm_a;
    adpcm_b_engine m_adpcm_b;
    uint32_t m_fm_mask;
    uint8_t m_fidelity;
    uint16_t m_address;
    uint8_t m_eos_status;  // bits 0-5 ADPCM-A, 7 ADPCM-B, 6 ADPCM-B as last seen
    uint8_t m_flag_mask;   // register 0x1C
    uint32_t m_ssg_index;  // outputs made, for the 2:9 SSG pattern
    int32_t m_ssg_last;    // the SSG's last summed level
};

}  // namespace ymfm
