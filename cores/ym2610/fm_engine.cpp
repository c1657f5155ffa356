/*
 * Synthesises six channels of four operators each, along with the LFO, the two timers and the
 * interrupt flag. write() stores registers and marks the channels as changed; clock() then derives
 * the per-operator values in prepare_channel(), applies key changes and advances envelopes and
 * phases. output() turns that state into samples and leaves operator 1's value in feedback_in for
 * the next clock(), so the two belong in turn, one clock() per output. Mode writes and status
 * changes go out through the interface, and the engine_ methods are the matching entry points back
 * in.
 */
#include "cores/ym2610/fm_engine.h"

#include <limits.h>
#include <math.h>
#include <numbers>
#include <string.h>

namespace ymfm {

namespace {

// Marks a phase step that depends on the LFO. No real step can equal it, as compute_phase_step()
// gives at most 0x1ffff * 15.
const uint32_t PHASE_STEP_DYNAMIC = 0xffffffffu;
const uint32_t EG_QUIET = 0x380;
const uint32_t KEYON_NORMAL = 1, KEYON_CSM = 2;
const uint32_t OP_OFFSET[4] = {0, 8, 4, 12};  // operators 1-4 in register order 1, 3, 2, 4

// Sine as attenuation, 4.8 log2 steps, over a full period of 1024 entries;
// bit 15 marks the negative half. Built from the quarter-wave rule
// -log2(sin((i + 0.5) / 256 * pi / 2)) * 256.
uint16_t SINE[1024];
// Attenuation to 13-bit level: (2^(1 - (i + 1) / 256) - 1) * 1024 per
// fractional step i, with the leading 1 and two guard bits added on use.
uint16_t POWER[256];

// Fills both tables. SINE[0] comes to 2137 and SINE[255] to 0; bit 8 of the index mirrors the
// quarter wave and bit 9 sets the sign. POWER runs from 1018 at index 0 down to 0 at 255.
bool build_tables()
{
    for (int i = 0; i < 1024; i++) {
        int q = i & 0xff;
        if (i & 0x100) q = 0xff - q;
        double s = sin((q + 0.5) * std::numbers::pi / 512.0);
        int v = int(lround(-log2(s) * 256.0));
        SINE[i] = uint16_t(v | ((i & 0x200) ? 0x8000 : 0));
    }
    for (int i = 0; i < 256; i++) POWER[i] = uint16_t(lround(pow(2.0, (255 - i) / 256.0) * 1024.0) - 1024);
    return true;
}

// The low 8 bits pick the fraction and the rest shift: attenuation 0 gives 8168, 256 gives 4084,
// and from 13 * 256 on the result is 0.
inline uint32_t attenuation_to_volume(uint32_t att)
{
    return ((POWER[att & 0xff] | 0x400u) << 2) >> (att >> 8);
}

// Envelope increments per rate, one nibble for each of the eight steps.
const uint32_t EG_INCREMENT[64] = {
    0x00000000, 0x00000000, 0x10101010, 0x10101010, 0x10101010, 0x10101010, 0x11101110, 0x11101110,
    0x10101010, 0x10111010, 0x11101110, 0x11111110, 0x10101010, 0x10111010, 0x11101110, 0x11111110,
    0x10101010, 0x10111010, 0x11101110, 0x11111110, 0x10101010, 0x10111010, 0x11101110, 0x11111110,
    0x10101010, 0x10111010, 0x11101110, 0x11111110, 0x10101010, 0x10111010, 0x11101110, 0x11111110,
    0x10101010, 0x10111010, 0x11101110, 0x11111110, 0x10101010, 0x10111010, 0x11101110, 0x11111110,
    0x10101010, 0x10111010, 0x11101110, 0x11111110, 0x10101010, 0x10111010, 0x11101110, 0x11111110,
    0x11111111, 0x21112111, 0x21212121, 0x22212221, 0x22222222, 0x42224222, 0x42424242, 0x44424442,
    0x44444444, 0x84448444, 0x84848484, 0x88848884, 0x88888888, 0x88888888, 0x88888888, 0x88888888,
};

// Detune in phase steps by key code and DT magnitude (DT bit 2 negates).
const uint8_t DETUNE[32][4] = {
    {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},   {0, 0, 1, 2},   {0, 1, 2, 2},   {0, 1, 2, 3},
    {0, 1, 2, 3},  {0, 1, 2, 3},  {0, 1, 2, 4},   {0, 1, 3, 4},   {0, 1, 3, 4},   {0, 1, 3, 5},
    {0, 2, 4, 5},  {0, 2, 4, 6},  {0, 2, 4, 6},   {0, 2, 5, 7},   {0, 2, 5, 8},   {0, 3, 6, 8},
    {0, 3, 6, 9},  {0, 3, 7, 10}, {0, 4, 8, 11},  {0, 4, 8, 12},  {0, 4, 9, 13},  {0, 5, 10, 14},
    {0, 5, 11, 16}, {0, 6, 12, 17}, {0, 6, 13, 19}, {0, 7, 14, 20}, {0, 8, 16, 22}, {0, 8, 16, 22},
    {0, 8, 16, 22}, {0, 8, 16, 22},
};

// Pitch modulation: two shifts of the F-number's top seven bits per PMS and
// LFO step (7 means no term), a cheap multiply by a small constant.
const uint8_t PM_SHIFTS[8][8] = {
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, {0x77, 0x77, 0x77, 0x77, 0x72, 0x72, 0x72, 0x72},
    {0x77, 0x77, 0x77, 0x72, 0x72, 0x72, 0x17, 0x17}, {0x77, 0x77, 0x72, 0x72, 0x17, 0x17, 0x12, 0x12},
    {0x77, 0x77, 0x72, 0x17, 0x17, 0x17, 0x12, 0x07}, {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01},
    {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01}, {0x77, 0x77, 0x17, 0x12, 0x07, 0x07, 0x02, 0x01},
};

// LFO divider per rate (steps of the 7-bit LFO value, in outputs).
const uint8_t LFO_MAX_COUNT[8] = {109, 78, 72, 68, 63, 45, 9, 6};

// Per algorithm: modulator inputs of operators 2, 3, 4 (index into the
// computed values) and which of operators 1-3 join the sum.
#define ALG(op2in, op3in, op4in, o1, o2, o3) \
    ((op2in) | ((op3in) << 1) | ((op4in) << 4) | ((o1) << 7) | ((o2) << 8) | ((o3) << 9))
// Index 0 is a constant zero, 1 to 3 are single operators, 5 is 1+2, 6 is 1+3 and 7 is 2+3. In
// algorithm 3, operator 2 takes operator 1, operator 3 has no input and operator 4 takes the sum
// of 2 and 3.
const uint16_t ALGORITHM[8] = {
    ALG(1, 2, 3, 0, 0, 0), ALG(0, 5, 3, 0, 0, 0), ALG(0, 2, 6, 0, 0, 0), ALG(1, 0, 7, 0, 0, 0),
    ALG(1, 0, 3, 0, 1, 0), ALG(1, 1, 1, 0, 1, 1), ALG(1, 0, 0, 0, 1, 1), ALG(0, 0, 0, 1, 1, 1),
};
#undef ALG

inline uint32_t choffs(int ch) { return (ch >= 3 ? 0x100 : 0) + uint32_t(ch % 3); }

inline uint32_t effective_rate(uint32_t raw, uint32_t ksr) { return raw == 0 ? 0 : (raw + ksr > 63 ? 63 : raw + ksr); }

// fnum_bits has seven bits, so a shift of 7 yields zero. With fnum_bits 64, pms 7 and lfo_pm 7 the
// shifts are 1 and 0, giving 32 + 64 = 96; times 4 and over 4 leaves 96, against 24 for pms 5.
inline int32_t pm_adjustment(uint32_t fnum_bits, uint32_t pms, int32_t lfo_pm)
{
    uint32_t abs_pm = uint32_t(lfo_pm < 0 ? -lfo_pm : lfo_pm);
    uint32_t shifts = PM_SHIFTS[pms][abs_pm & 7];
    int32_t adjust = int32_t((fnum_bits >> (shifts & 15)) + (fnum_bits >> (shifts >> 4)));
    if (pms > 5) adjust <<= pms - 5;
    adjust >>= 2;
    return lfo_pm < 0 ? -adjust : adjust;
}

// A key-on starts the phase and the SSG-EG inversion afresh; a restart from clock_ssg_eg() keeps
// the inversion and leaves the phase to its caller. An operator already in attack is left alone.
inline void start_attack(fm_operator& op, bool restart)
{
    if (op.env_state == fm_engine::EG_ATTACK) return;
    op.env_state = fm_engine::EG_ATTACK;
    if (!restart) {
        op.ssg_inverted = bitfield(op.ssg_eg, 3) & bitfield(op.ssg_eg, 2);
        op.phase = 0;
    }
    if (op.eg_rate[fm_engine::EG_ATTACK] >= 62) op.env_att = 0;
}

inline void start_release(fm_operator& op)
{
    if (op.env_state >= fm_engine::EG_RELEASE) return;
    op.env_state = fm_engine::EG_RELEASE;
    // compute_volume() stops inverting from here on, so the heard level is written into env_att:
    // 0x080 becomes 0x180 and there is no jump.
    if (op.ssg_inverted) {
        op.env_att = (0x200 - op.env_att) & 0x3ff;
        op.ssg_inverted = 0;
    }
}

// Acts on edges only: an off and on between two runs leaves key_state equal and triggers nothing.
// The CSM bit is used up here, so the next run sees the key released unless KEYON_NORMAL holds it.
inline void clock_keystate(fm_operator& op)
{
    uint32_t key = op.keyon_live != 0;
    if (key != op.key_state) {
        op.key_state = key;
        if (key)
            start_attack(op, false);
        else
            start_release(op);
    }
    op.keyon_live &= ~KEYON_CSM;
}

// Acts once the attenuation has reached 0x200, the bottom of an SSG-EG ramp. Odd modes hold there;
// even modes start over, and bit 1 then chooses between turning the next pass the other way up and
// resetting the phase.
inline void clock_ssg_eg(fm_operator& op)
{
    if (!bitfield(op.env_att, 9)) return;
    uint32_t mode = op.ssg_eg & 7;
    if (mode & 1) {
        // Hold: the end level is high for modes 3 and 5, low for 1 and 7.
        op.ssg_inverted = bitfield(mode, 2) ^ bitfield(mode, 1);
        if (op.env_state != fm_engine::EG_ATTACK) op.env_att = op.ssg_inverted ? 0x200 : 0x3ff;
    } else {
        op.ssg_inverted ^= bitfield(mode, 1);
        if (op.env_state == fm_engine::EG_DECAY || op.env_state == fm_engine::EG_SUSTAIN) start_attack(op, true);
        if (bitfield(mode, 1) == 0) op.phase = 0;
    }
    if (op.env_state == fm_engine::EG_RELEASE) op.env_att = 0x3ff;
}

inline void clock_envelope(fm_operator& op, uint32_t env_counter)
{
    if (op.env_state == fm_engine::EG_ATTACK && op.env_att == 0) op.env_state = fm_engine::EG_DECAY;
    if (op.env_state == fm_engine::EG_DECAY && op.env_att >= op.eg_sustain) op.env_state = fm_engine::EG_SUSTAIN;

    uint32_t rate = op.eg_rate[op.env_state];
    uint32_t rate_shift = rate >> 2;
    // A step is due only when the shifted counter has its low 11 bits clear: rate 4 shifts by 1
    // and steps every 1024 ticks, rate 44 shifts by 11 and steps every tick. From 48 on it is the
    // increments that grow.
    env_counter <<= rate_shift;
    if (bitfield(env_counter, 0, 11) != 0) return;
    uint32_t relevant = bitfield(env_counter, rate_shift <= 11 ? 11 : int(rate_shift), 3);
    uint32_t increment = bitfield(EG_INCREMENT[rate], int(4 * relevant), 4);

    // The attack closes in exponentially: from 0x3ff an increment of 8 takes off 512, leaving 511.
    // The shift rounds towards minus infinity, so a small value still drops, 1 going to 0 on an
    // increment of 1.
    if (op.env_state == fm_engine::EG_ATTACK) {
        // Rates 62 and 63 jump at key-on and never step.
        if (rate < 62) op.env_att += uint32_t((-int32_t(op.env_att) - 1) * int32_t(increment) >> 4);
    } else {
        // With SSG-EG on, the fall is four times as fast and stops once 0x200 is reached, where
        // clock_ssg_eg() takes over.
        if (!bitfield(op.ssg_eg, 3))
            op.env_att += increment;
        else if (op.env_att < 0x200)
            op.env_att += 4 * increment;
        if (op.env_att >= 0x400) op.env_att = 0x3ff;
    }
}

inline int32_t compute_volume(const fm_operator& op, uint32_t phase, uint32_t am_offset)
{
    if (op.env_att > EG_QUIET) return 0;
    uint32_t sin_att = SINE[phase & 1023];
    uint32_t env = op.env_att;
    if (op.ssg_inverted) env = (0x200 - env) & 0x3ff;
    if (op.am_enable) env += am_offset;
    env += op.total_level;
    if (env > 0x3ff) env = 0x3ff;
    // One envelope step is four sine-table steps, so both add up as one logarithm; the 0x3ff cap
    // keeps the shift in attenuation_to_volume() at 24 or less.
    int32_t result = int32_t(attenuation_to_volume((sin_att & 0x7fff) + (env << 2)));
    return (sin_att & 0x8000) ? -result : result;
}

}  // namespace

// Only zeroes the state; reset() is what puts the operators in release at full attenuation and
// switches the pans on. The static local builds the tables once however many engines exist.
fm_engine::fm_engine(ymfm_interface& intf) : m_intf(intf)
{
    static const bool tables_built = build_tables();
    (void)tables_built;
    memset(m_regs, 0, sizeof(m_regs));
    memset(m_op, 0, sizeof(m_op));
    memset(m_ch, 0, sizeof(m_ch));
    m_env_counter = m_lfo_counter = m_lfo_am = m_total_clocks = 0;
    m_status = m_irq_state = 0;
    m_timer_running[0] = m_timer_running[1] = 0;
    m_modified = 0x3f;
    m_prepare_count = m_active = 0;
    intf.m_engine = this;
}

void fm_engine::reset()
{
    set_reset_status(0, 0xff);
    memset(m_regs, 0, sizeof(m_regs));
    // Both pans on for every channel.
    m_regs[0xb4] = m_regs[0xb5] = m_regs[0xb6] = 0xc0;
    m_regs[0x1b4] = m_regs[0x1b5] = m_regs[0x1b6] = 0xc0;
    write(0x27, 0);
    memset(m_ch, 0, sizeof(m_ch));
    for (auto& chan : m_op)
        for (auto& op : chan) {
            op.phase = 0;
            op.env_att = 0x3ff;
            op.env_state = EG_RELEASE;
            op.ssg_inverted = 0;
            op.key_state = 0;
            op.keyon_live = 0;
        }
    m_modified = 0x3f;
}

// Works out the values that depend on registers alone, so that clock() need not decode them for
// each output. Detune and multiple have to be set before compute_phase_step() reads them, and
// pm_last gets a value no LFO step can have, so that the cached pm_step is computed again.
void fm_engine::prepare_channel(int ch)
{
    uint32_t co = choffs(ch);
    uint32_t lfo_on = bitfield(m_regs[0x22], 3);
    uint32_t pms = m_regs[0xb4 + co] & 7;
    bool multi = bitfield(m_regs[0x27], 6, 2) != 0 && co == 2;
    for (int n = 0; n < 4; n++) {
        fm_operator& op = m_op[ch][n];
        uint32_t oo = co + OP_OFFSET[n];
        uint32_t bf = ((m_regs[0xa4 + co] & 0x3f) << 8) | m_regs[0xa0 + co];
        if (multi) {
            // Channel 3 special mode: operators 1, 2, 3 take 0xA9, 0xAA, 0xA8.
            static const int MULTI_REG[4] = {1, 2, 0, -1};
            int m = MULTI_REG[n];
            if (m >= 0) bf = ((m_regs[0xac + m] & 0x3f) << 8) | m_regs[0xa8 + m];
        }
        op.block_freq = bf;

        // Block and the F-number's top bit, then one bit picked by its top four bits: block 4 with
        // F-number 0x400 gives 18, with 0x480 it gives 19.
        uint32_t keycode = (bitfield(bf, 10, 4) << 1) | bitfield(0xfe80, int(bitfield(bf, 7, 4)));
        uint32_t dt = bitfield(m_regs[0x30 + oo], 4, 3);
        int32_t det = DETUNE[keycode][dt & 3];
        op.detune = (dt & 4) ? -det : det;
        // Held in halves: register value 0 becomes 1 for one half, 1 becomes 2, and
        // compute_phase_step() halves the product.
        op.multiple = (m_regs[0x30 + oo] & 15) * 2;
        if (op.multiple == 0) op.multiple = 1;
        op.total_level = uint32_t(m_regs[0x40 + oo] & 0x7f) << 3;
        uint32_t sl = m_regs[0x80 + oo] >> 4;
        // Level 15 becomes 31, so eg_sustain is 0x3e0; the others stay as they are, 14 giving
        // 0x1c0.
        sl |= (sl + 1) & 0x10;
        op.eg_sustain = sl << 5;
        uint32_t ksrval = keycode >> ((m_regs[0x50 + oo] >> 6) ^ 3);
        op.eg_rate[EG_ATTACK] = effective_rate((m_regs[0x50 + oo] & 0x1f) * 2, ksrval);
        op.eg_rate[EG_DECAY] = effective_rate((m_regs[0x60 + oo] & 0x1f) * 2, ksrval);
        op.eg_rate[EG_SUSTAIN] = effective_rate((m_regs[0x70 + oo] & 0x1f) * 2, ksrval);
        // The four-bit release rate runs from 2 to 62 before key scaling, so it cannot be 0 and a
        // released note dies away.
        op.eg_rate[EG_RELEASE] = effective_rate((m_regs[0x80 + oo] & 0x0f) * 4 + 2, ksrval);
        op.ssg_eg = m_regs[0x90 + oo] & 15;
        op.am_enable = bitfield(m_regs[0x60 + oo], 7);
        op.phase_step = (lfo_on && pms) ? PHASE_STEP_DYNAMIC : compute_phase_step(op, ch, 0);
        op.pm_last = INT32_MIN;
    }
}

uint32_t fm_engine::compute_phase_step(const fm_operator& op, int ch, int32_t lfo_pm) const
{
    uint32_t fnum = bitfield(op.block_freq, 0, 11) << 1;
    uint32_t pms = m_regs[0xb4 + choffs(ch)] & 7;
    if (pms != 0) {
        fnum += uint32_t(pm_adjustment(bitfield(op.block_freq, 4, 7), pms, lfo_pm));
        fnum &= 0xfff;
    }
    uint32_t block = bitfield(op.block_freq, 11, 3);
    // F-number 0x400 at block 4 with register multiple 1 gives 8192, so one sine period, 2^20 of
    // phase, takes 128 outputs. A negative detune may go below zero; the 17-bit mask wraps it.
    uint32_t step = (fnum << block) >> 2;
    step += uint32_t(op.detune);
    step &= 0x1ffff;
    return (step * op.multiple) >> 1;
}

uint32_t fm_engine::clock_lfo()
{
    if (!bitfield(m_regs[0x22], 3)) {
        // Held at position 0, whose AM value is full depth.
        m_lfo_counter = 0;
        m_lfo_am = 0x3f;
        return 0;
    }
    // The low 8 bits divide and the 7-bit LFO value sits above them. On reaching the limit the
    // divider restarts at 2 and carries one into bit 8, so rate 0 runs from 2 to 109, 108 outputs
    // a step.
    uint32_t sub = m_lfo_counter & 0xff;
    m_lfo_counter++;
    if (sub >= LFO_MAX_COUNT[m_regs[0x22] & 7]) m_lfo_counter += 0x101 - sub;

    m_lfo_am = bitfield(m_lfo_counter, 8, 6);
    if (bitfield(m_lfo_counter, 14) == 0) m_lfo_am ^= 0x3f;
    // PM counts 0 to 7 and back, then the same below zero: bit 13 mirrors it and bit 14 negates
    // it.
    int32_t pm = int32_t(bitfield(m_lfo_counter, 10, 3));
    if (bitfield(m_lfo_counter, 13)) pm ^= 7;
    return uint32_t(bitfield(m_lfo_counter, 14) ? -pm : pm);
}

uint32_t fm_engine::clock(uint32_t chanmask)
{
    m_total_clocks++;
    // m_active is worked out only in this pass, so the one forced after some 4096 outputs without
    // a change is what drops channels that have faded.
    if (m_modified != 0 || m_prepare_count++ >= 4096) {
        m_active = 0;
        uint32_t again = 0;
        for (int ch = 0; ch < CHANNELS; ch++) {
            if (!bitfield(chanmask, ch)) continue;
            prepare_channel(ch);
            for (auto& op : m_op[ch]) {
                // A CSM key lasts one output: prepare again to release it.
                if (op.keyon_live & KEYON_CSM) again |= 1u << ch;
                clock_keystate(op);
                if (op.env_state != EG_RELEASE || op.env_att < EG_QUIET) m_active |= 1u << ch;
            }
        }
        m_modified = again;
        m_prepare_count = 0;
    }

    // Skips the values ending in 3, giving 1, 2, 4, 5, 6, 8: the low two bits are 0 on every third
    // output, which is when clock_operator() steps the envelope.
    if (bitfield(++m_env_counter, 0, 2) == 3) m_env_counter += 1;
    int32_t lfo_pm = int32_t(clock_lfo());

    for (int ch = 0; ch < CHANNELS; ch++) {
        if (!bitfield(chanmask, ch)) continue;
        fm_channel& c = m_ch[ch];
        // The history moves before output_channel() writes the next feedback_in, so feedback sees
        // the two previous values of operator 1.
        c.feedback[0] = c.feedback[1];
        c.feedback[1] = c.feedback_in;
        for (auto& op : m_op[ch]) clock_operator(op, ch, m_env_counter, lfo_pm);
    }
    return m_env_counter;
}

void fm_engine::clock_operator(fm_operator& op, int ch, uint32_t env_counter, int32_t lfo_pm)
{

    if (bitfield(op.ssg_eg, 3))
        clock_ssg_eg(op);
    else
        op.ssg_inverted = 0;

    if (bitfield(env_counter, 0, 2) == 0) clock_envelope(op, env_counter >> 2);

    uint32_t step = op.phase_step;
    if (step == PHASE_STEP_DYNAMIC) {
        if (op.pm_last != lfo_pm) {
            op.pm_step = compute_phase_step(op, ch, lfo_pm);
            op.pm_last = lfo_pm;
        }
        step = op.pm_step;
    }
    op.phase += step;
}

void fm_engine::output(int32_t out[2], uint32_t rshift, int32_t clipmax, uint32_t chanmask)
{
    chanmask &= m_active;
    for (int ch = 0; ch < CHANNELS; ch++)
        if (bitfield(chanmask, ch)) output_channel(ch, out, rshift, clipmax);
}

void fm_engine::output_channel(int ch, int32_t out[2], uint32_t rshift, int32_t clipmax)
{
    uint32_t co = choffs(ch);
    const fm_operator* op = m_op[ch];
    fm_channel& c = m_ch[ch];

    // AM depth by AMS: shifts 7, 3, 1, 0 of the 7-bit LFO value.
    uint32_t pan = m_regs[0xb4 + co];
    uint32_t am_offset = (m_lfo_am << 1) >> ((1u << (bitfield(pan, 4, 2) ^ 3)) - 1);

    uint32_t fb = bitfield(m_regs[0xb0 + co], 3, 3);
    // Feedback 7 shifts the sum by 3, so two values of 8168 move the phase by 2042 entries, nearly
    // two periods; feedback 1 shifts by 9.
    int32_t opmod = fb ? (c.feedback[0] + c.feedback[1]) >> (10 - fb) : 0;
    int32_t opout[8];
    opout[0] = 0;
    opout[1] = c.feedback_in = compute_volume(op[0], (op[0].phase >> 10) + uint32_t(opmod), am_offset);
    // Operator 1 is computed before this return so that its feedback history continues while both
    // pans are off.
    if ((pan & 0xc0) == 0) return;

    uint32_t alg = ALGORITHM[m_regs[0xb0 + co] & 7];
    opout[2] = compute_volume(op[1], (op[1].phase >> 10) + uint32_t(opout[bitfield(alg, 0, 1)] >> 1), am_offset);
    opout[5] = opout[1] + opout[2];
    opout[3] = compute_volume(op[2], (op[2].phase >> 10) + uint32_t(opout[bitfield(alg, 1, 3)] >> 1), am_offset);
    opout[6] = opout[1] + opout[3];
    opout[7] = opout[2] + opout[3];
    int32_t result =
        compute_volume(op[3], (op[3].phase >> 10) + uint32_t(opout[bitfield(alg, 4, 3)] >> 1), am_offset);
    result >>= rshift;
    int32_t clipmin = -clipmax - 1;
    if (bitfield(alg, 7)) result = clamp(result + (opout[1] >> rshift), clipmin, clipmax);
    if (bitfield(alg, 8)) result = clamp(result + (opout[2] >> rshift), clipmin, clipmax);
    if (bitfield(alg, 9)) result = clamp(result + (opout[3] >> rshift), clipmin, clipmax);
    if (pan & 0x80) out[0] += result;
    if (pan & 0x40) out[1] += result;
}

void fm_engine::write(uint32_t reg, uint8_t data)
{
    if (reg == 0x27) {
        m_intf.ymfm_sync_mode_write(data);
        return;
    }
    m_modified = 0x3f;

    if ((reg & 0xf0) == 0xa0) {
        if ((reg & 3) == 3) return;
        // The high byte waits in a latch (one per half and group) until the
        // low byte commits both; a low byte without it is dropped.
        uint32_t latch = (reg & 0x100) | 0xb8 | bitfield(reg, 3);
        // 0xa4 = 0x22 and then 0xa0 = 0x69 leave block 4 with F-number 0x269. Bit 7 marks the
        // latch as filled, and clearing it on commit means each low byte needs its own high byte.
        if (bitfield(reg, 2))
            m_regs[latch] = data | 0x80;
        else if (m_regs[latch] & 0x80) {
            m_regs[reg] = data;
            m_regs[reg | 4] = m_regs[latch] & 0x3f;
            m_regs[latch] = 0;
        }
        return;
    }
    m_regs[reg] = data;

    // 0xf5 keys on all four operators of channel index 4. Only keyon_live changes here; the
    // envelopes react when clock() next prepares that channel.
    if (reg == 0x28) {
        uint32_t ch = data & 3;
        if (ch == 3) return;
        if (data & 4) ch += 3;
        for (int n = 0; n < 4; n++) {
            fm_operator& op = m_op[ch][n];
            op.keyon_live = (op.keyon_live & ~KEYON_NORMAL) | bitfield(data, 4 + n);
        }
    }
}

void fm_engine::set_reset_status(uint32_t set, uint32_t reset)
{
    m_status = (m_status | set) & ~reset;
    m_intf.ymfm_sync_check_interrupts();
}

void fm_engine::engine_check_interrupts()
{
    uint32_t old = m_irq_state;
    m_irq_state = (m_status & (STATUS_TIMERA | STATUS_TIMERB)) != 0;
    if (m_irq_state)
        m_status |= STATUS_IRQ;
    else
        m_status &= ~STATUS_IRQ;
    if (old != m_irq_state) m_intf.ymfm_update_irq(m_irq_state != 0);
}

void fm_engine::engine_mode_write(uint8_t data)
{
    m_modified = 0x3f;
    m_regs[0x27] = data;
    uint32_t reset_mask = 0;
    if (bitfield(data, 5)) reset_mask |= STATUS_TIMERB;
    if (bitfield(data, 4)) reset_mask |= STATUS_TIMERA;
    set_reset_status(0, reset_mask);
    // Timer B's x16 prescaler runs freely, so its first period is short.
    update_timer(1, bitfield(data, 1), -int32_t(m_total_clocks & 15));
    update_timer(0, bitfield(data, 0), 0);
}

// A running timer is left alone, so writing 0x27 again with the bit still set does not restart it.
// The period is at least 1: timer A loaded with 1023 expires after 144 clocks, and timer B's
// shortest 16 less the largest delta of 15 also leaves 1.
void fm_engine::update_timer(uint32_t tnum, uint32_t enable, int32_t delta)
{
    if (enable && !m_timer_running[tnum]) {
        int32_t period = tnum == 0 ? 1024 - int32_t((m_regs[0x24] << 2) | (m_regs[0x25] & 3))
                                   : 16 * (256 - int32_t(m_regs[0x26]));
        period += delta;
        m_intf.ymfm_set_timer(tnum, period * 144);
        m_timer_running[tnum] = 1;
    } else if (!enable) {
        m_intf.ymfm_set_timer(tnum, -1);
        m_timer_running[tnum] = 0;
    }
}

void fm_engine::engine_timer_expired(uint32_t tnum)
{
    tnum &= 1;
    if (tnum == 0 && bitfield(m_regs[0x27], 2))
        set_reset_status(STATUS_TIMERA, 0);
    else if (tnum == 1 && bitfield(m_regs[0x27], 3))
        set_reset_status(STATUS_TIMERB, 0);

    // CSM: timer A keys every operator of channel 3 on for one output.
    if (tnum == 0 && bitfield(m_regs[0x27], 6, 2) == 2) {
        for (auto& op : m_op[2]) op.keyon_live |= KEYON_CSM;
        m_modified |= 1u << 2;
    }
    // Cleared first, since update_timer() would otherwise see the timer running and not load the
    // next period.
    m_timer_running[tnum] = 0;
    update_timer(tnum, 1, 0);
}

void fm_engine::save_restore(ymfm_saved_state& state)
{
    state.save_restore(m_regs);
    for (auto& chan : m_op)
        for (auto& op : chan) {
            state.save_restore(op.phase);
            state.save_restore(op.env_att);
            state.save_restore(op.env_state);
            state.save_restore(op.ssg_inverted);
            state.save_restore(op.key_state);
            state.save_restore(op.keyon_live);
        }
    for (auto& c : m_ch) {
        state.save_restore(c.feedback);
        state.save_restore(c.feedback_in);
    }
    state.save_restore(m_env_counter);
    state.save_restore(m_lfo_counter);
    state.save_restore(m_lfo_am);
    state.save_restore(m_total_clocks);
    state.save_restore(m_status);
    state.save_restore(m_irq_state);
    state.save_restore(m_timer_running);
    state.save_restore(m_modified);
    state.save_restore(m_prepare_count);
    state.save_restore(m_active);
    // The derived values follow from the registers alone.
    if (!state.saving())
        for (int ch = 0; ch < CHANNELS; ch++) prepare_channel(ch);
}

bool fm_engine::state_valid() const
{
    // The registers are the program's own bytes and every use masks them;
    // the phase wraps freely and is masked where it reads the sine.
    for (const auto& chan : m_op)
        for (const auto& op : chan) {
            if (op.env_att > 0x3ff || op.env_state > EG_RELEASE) return false;
            if ((op.ssg_inverted | op.key_state) > 1 || op.keyon_live > (KEYON_NORMAL | KEYON_CSM)) return false;
        }
    // Operator 1's last values: 13-bit signed.
    for (const auto& c : m_ch)
        for (int32_t v : {c.feedback[0], c.feedback[1], c.feedback_in})
            if (v < -8192 || v > 8191) return false;
    // The envelope counter skips the values ending in 3; the LFO's divider
    // stays at or below its longest count.
    if ((m_env_counter & 3) == 3 || (m_lfo_counter & 0xff) > LFO_MAX_COUNT[0] || m_lfo_am > 0x3f) return false;
    if ((m_status & ~(STATUS_TIMERA | STATUS_TIMERB | STATUS_IRQ)) != 0 || m_irq_state > 1) return false;
    if ((m_timer_running[0] | m_timer_running[1]) > 1 || m_modified > 0x3f || m_active > 0x3f) return false;
    // clock() sets the count back to 0 in the pass that finds it at 4096, so 4096 is the largest
    // value left behind.
    return m_prepare_count <= 4096;
}

}  // namespace ymfm
