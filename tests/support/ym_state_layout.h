// Where the YM2610 block keeps each value the chip counts or flags, in the
// core's save order, and the values each may hold. The registers, the FM
// phases, the SSG envelope step and the few other free fields take any bytes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace ym_layout {

// Each block starts where the one before ends, so a changed size moves all that follow: FM_OPS
// 512, FM_CHANNELS 1088, FM_COUNTERS 1160, SSG 1204, ADPCM_A 1260, ADPCM_B 1452, CHIP 1504, SIZE
// 1517.
constexpr size_t FM_OPS = 0x200;                           // after the FM registers
constexpr size_t FM_CHANNELS = FM_OPS + 6 * 4 * 6 * 4;     // 24 operators of six uint32
constexpr size_t FM_COUNTERS = FM_CHANNELS + 6 * 3 * 4;    // six channels of three int32
constexpr size_t SSG = FM_COUNTERS + 11 * 4;
constexpr size_t ADPCM_A = SSG + 16 + 10 * 4;
constexpr size_t ADPCM_B = ADPCM_A + 0x30 + 6 * 6 * 4;
constexpr size_t CHIP = ADPCM_B + 0x10 + 9 * 4;
constexpr size_t SIZE = CHIP + 13;

// Operators lie channel by channel, four to a channel, six words each: fm_op(1, 2, 3) is 512 + (6
// * 6 + 3) * 4 = 668.
constexpr size_t fm_op(int ch, int n, int k) { return FM_OPS + size_t((ch * 4 + n) * 6 + k) * 4; }
// The 0x30 bytes at the block's start come before the channels' words; adpcm_b skips 0x10 in the
// same way.
constexpr size_t adpcm_a(int ch, int k) { return ADPCM_A + 0x30 + size_t(ch * 6 + k) * 4; }
constexpr size_t adpcm_b(int k) { return ADPCM_B + 0x10 + size_t(k) * 4; }

struct field {
    std::string what;
    size_t at;
    int width;          // bytes, little-endian
    bool is_signed;
    uint32_t mask;      // unsigned fields: the bits the domain covers, taken as a number
    // Both ends are included and compare with what get returns, so for a masked field they count
    // from the mask's lowest bit.
    int64_t lo, hi;
};

// The place of the mask's lowest set bit: 0x7c gives 2. The mask must not be 0, or the loop finds
// no bit to stop at; signed fields carry 0 and so must never come here.
inline int mask_shift(uint32_t mask)
{
    int s = 0;
    while (!(mask >> s & 1)) s++;
    return s;
}

inline uint64_t raw(const std::vector<uint8_t>& b, const field& f)
{
    uint64_t v = 0;
    // Built byte by byte, so neither the host's byte order nor alignment matters: "SSG last sum"
    // starts at 1513. Nothing checks the bounds, so b must reach at + width.
    for (int i = 0; i < f.width; i++) v |= uint64_t(b[f.at + i]) << (8 * i);
    return v;
}

inline int64_t get(const std::vector<uint8_t>& b, const field& f)
{
    uint64_t v = raw(b, f);
    // Shifting the field's top bit up to bit 63 and back down spreads the sign: the four bytes of
    // 0xffffe000 come out as -8192.
    if (f.is_signed) return int64_t(v << (64 - 8 * f.width)) >> (64 - 8 * f.width);
    return int64_t((v & f.mask) >> mask_shift(f.mask));
}

inline void set(std::vector<uint8_t>& b, const field& f, int64_t value)
{
    uint64_t v = uint64_t(value);
    // Bits outside the mask keep their old value, as several fields may share a word. With mask
    // 0x7c, setting 1 in 0x83 gives 0x87. Value bits beyond the mask are dropped, so ask
    // representable first.
    if (!f.is_signed) v = (raw(b, f) & ~uint64_t(f.mask)) | ((v << mask_shift(f.mask)) & f.mask);
    for (int i = 0; i < f.width; i++) b[f.at + i] = uint8_t(v >> (8 * i));
}

// Whether the field can hold value at all.
inline bool representable(const field& f, int64_t value)
{
    if (f.is_signed) return value >= -(int64_t(1) << (8 * f.width - 1)) && value < (int64_t(1) << (8 * f.width - 1));
    // The limit is the mask moved down to bit 0: 0x7c allows up to 31. This is wider than lo to
    // hi, so a value can be representable and still out of range.
    return value >= 0 && uint64_t(value) <= (uint64_t(f.mask) >> mask_shift(f.mask));
}

inline bool in_range(const std::vector<uint8_t>& b, const field& f)
{
    int64_t v = get(b, f);
    return v >= f.lo && v <= f.hi;
}

// Builds the table anew on each call, in order of offset. Words that take any bytes have no row,
// such as word 0 of each operator, so an offset missing here is not a gap in the layout.
inline std::vector<field> fields()
{
    std::vector<field> t;
    auto u = [&](std::string what, size_t at, int64_t lo, int64_t hi, uint32_t mask = 0xffffffff, int width = 4) {
        t.push_back({std::move(what), at, width, false, mask, lo, hi});
    };
    auto s = [&](std::string what, size_t at, int64_t lo, int64_t hi) { t.push_back({std::move(what), at, 4, true, 0, lo, hi}); };

    for (int ch = 0; ch < 6; ch++)
        for (int n = 0; n < 4; n++) {
            std::string op = "FM " + std::to_string(ch) + "." + std::to_string(n) + " ";
            u(op + "attenuation", fm_op(ch, n, 1), 0, 0x3ff);
            u(op + "envelope state", fm_op(ch, n, 2), 0, 3);
            u(op + "SSG-EG inversion", fm_op(ch, n, 3), 0, 1);
            u(op + "key state", fm_op(ch, n, 4), 0, 1);
            u(op + "key-on sources", fm_op(ch, n, 5), 0, 3);
        }
    for (int ch = 0; ch < 6; ch++)
        for (int k = 0; k < 3; k++)
            s("FM " + std::to_string(ch) + " feedback " + std::to_string(k), FM_CHANNELS + size_t(ch * 3 + k) * 4, -8192, 8191);
    // Only the low two bits are bounded: 3 fits in them but is out of range, while the bits above
    // are free.
    u("FM envelope counter's low bits", FM_COUNTERS + 0, 0, 2, 0x3);
    u("FM LFO divider", FM_COUNTERS + 4, 0, 109, 0xff);
    u("FM LFO AM level", FM_COUNTERS + 8, 0, 0x3f);
    // Two rows share this word, and both must read 0; bits 0, 1 and 7 belong to neither and may
    // hold anything.
    u("FM status bits 2-6", FM_COUNTERS + 16, 0, 0, 0x7c);
    u("FM status bits 8-31", FM_COUNTERS + 16, 0, 0, 0xffffff00);
    u("FM IRQ state", FM_COUNTERS + 20, 0, 1);
    u("FM timer A running", FM_COUNTERS + 24, 0, 1);
    u("FM timer B running", FM_COUNTERS + 28, 0, 1);
    u("FM channels modified", FM_COUNTERS + 32, 0, 0x3f);
    u("FM prepare count", FM_COUNTERS + 36, 0, 4096);
    u("FM channels active", FM_COUNTERS + 40, 0, 0x3f);

    for (int c = 0; c < 3; c++) {
        u("SSG tone count " + std::to_string(c), SSG + 16 + size_t(c) * 4, 0, 0xffe);
        u("SSG tone state " + std::to_string(c), SSG + 28 + size_t(c) * 4, 0, 1);
    }
    u("SSG noise count", SSG + 40, 0, 63);
    // The lower end is 1, so an all-zero register is out of range.
    u("SSG noise register", SSG + 44, 1, 0x1ffff);
    u("SSG envelope count", SSG + 48, 0, 0xfffe);

    for (int ch = 0; ch < 6; ch++) {
        std::string a = "ADPCM-A " + std::to_string(ch) + " ";
        u(a + "playing", adpcm_a(ch, 0), 0, 1);
        u(a + "nibble", adpcm_a(ch, 1), 0, 1);
        u(a + "byte", adpcm_a(ch, 2), 0, 0xff);
        u(a + "address", adpcm_a(ch, 3), 0, 0xffffff);
        s(a + "accumulator", adpcm_a(ch, 4), 0, 0xfff);
        s(a + "step index", adpcm_a(ch, 5), 0, 48);
    }
    u("ADPCM-B playing", adpcm_b(0), 0, 1);
    u("ADPCM-B end flag", adpcm_b(1), 0, 1);
    u("ADPCM-B nibble", adpcm_b(2), 0, 1);
    u("ADPCM-B byte", adpcm_b(3), 0, 0xff);
    u("ADPCM-B address", adpcm_b(4), 0, 0xffffff);
    u("ADPCM-B position", adpcm_b(5), 0, 0xffff);
    s("ADPCM-B accumulator", adpcm_b(6), -32768, 32767);
    s("ADPCM-B previous accumulator", adpcm_b(7), -32768, 32767);
    s("ADPCM-B step", adpcm_b(8), 127, 24576);

    // lo and hi are equal, so 2 is the one value accepted.
    u("fidelity", CHIP + 0, 2, 2, 0xff, 1);
    u("address latch", CHIP + 1, 0, 0x1ff, 0xffff, 2);
    // The last four bytes of the block: CHIP + 9 to CHIP + 12, just before SIZE.
    s("SSG last sum", CHIP + 9, 0, 3 * 16382);
    return t;
}

}  // namespace ym_layout
