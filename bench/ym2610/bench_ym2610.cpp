// bench_ym2610: YM2610 outputs per second with every channel busy: four FM
// channels with the LFO modulating pitch and level, three SSG tones with
// noise, six ADPCM-A channels and ADPCM-B looping, one output per call as the
// sound side makes them.
//
// The script has two parts of different weight: the FM envelopes decay to
// silence about 3.1 M outputs in, and from there the FM block costs little.
// Each round runs the whole script from a reset; the heavy part (FM
// sounding) and the light part (FM silent) are timed apart, the outputs
// between them only in the whole.
#include <stdio.h>

#include <chrono>
#include <vector>

#include "cores/ym2610/ym2610.h"

namespace {

struct bench_board : ymfm::ymfm_interface {
    std::vector<uint8_t> rom;
    uint8_t ymfm_external_read(ymfm::access_class, uint32_t address) override
    {
        return rom[address & (rom.size() - 1)];
    }
};

void w(ymfm::ym2610& chip, uint32_t reg, uint8_t v)
{
    chip.write(reg & 0x100 ? 2 : 0, uint8_t(reg));
    chip.write(reg & 0x100 ? 3 : 1, v);
}

void setup(ymfm::ym2610& chip)
{
    w(chip, 0x22, 0x0b);  // LFO on
    static const uint32_t CH[4] = {0x001, 0x002, 0x101, 0x102};
    for (int i = 0; i < 4; i++) {
        uint32_t c = CH[i];
        for (uint32_t op = 0; op < 16; op += 4) {
            w(chip, 0x30 + c + op, uint8_t(0x31 + op / 4));
            w(chip, 0x40 + c + op, op == 12 ? 0x04 : 0x20);
            w(chip, 0x50 + c + op, 0x1c);
            w(chip, 0x60 + c + op, 0x85);  // AM on
            w(chip, 0x70 + c + op, 0x02);
            w(chip, 0x80 + c + op, 0x25);
        }
        w(chip, 0xb0 + c, uint8_t(0x30 | (i * 2)));
        w(chip, 0xb4 + c, 0xf7);  // both pans, AMS 3, PMS 7
        w(chip, 0xa4 + c, uint8_t(0x22 + i));
        w(chip, 0xa0 + c, 0x69);
        w(chip, 0x28, uint8_t(0xf0 | (c & 3) | (c & 0x100 ? 4 : 0)));
    }
    // SSG: three tones with noise on channel C.
    const uint8_t ssg[] = {0x40, 0x01, 0x80, 0x00, 0x20, 0x02, 0x05, 0x18, 0x0f, 0x0c, 0x0a};
    for (uint32_t r = 0; r < sizeof ssg; r++) w(chip, r, ssg[r]);
    // ADPCM-A: six channels up to the ROM's last block but one. The end
    // block is compared on 20 address bits: block 0x0fff would end at
    // 0x100000, which is address 0 there, and stop channel 0 at once.
    w(chip, 0x101, 0x3f);
    for (uint32_t c = 0; c < 6; c++) {
        w(chip, 0x108 + c, 0xdf);
        w(chip, 0x110 + c, uint8_t(c * 0x10));
        w(chip, 0x118 + c, 0x00);
        w(chip, 0x120 + c, 0xfe);
        w(chip, 0x128 + c, 0x0f);
    }
    w(chip, 0x100, 0x3f);
    // ADPCM-B: looping over the ROM at about 22 kHz.
    w(chip, 0x11, 0xc0);
    w(chip, 0x12, 0x00);
    w(chip, 0x13, 0x00);
    w(chip, 0x14, 0xff);
    w(chip, 0x15, 0x0f);
    w(chip, 0x19, 0x9a);
    w(chip, 0x1a, 0x65);
    w(chip, 0x1b, 0xff);
    w(chip, 0x10, 0x90);
}

// The parts of the script, in outputs from its start.
constexpr int HEAVY_END = 3000000;
constexpr int LIGHT_BEGIN = 4000000;
constexpr int SCRIPT_END = 6000000;

struct round_times {
    double heavy, light, whole;
};

double run(ymfm::ym2610& chip, int n, int64_t& sum)
{
    ymfm::output_data out;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
        chip.generate(&out);
        sum += out.data[0] + out.data[1] + out.data[2];
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

round_times script(ymfm::ym2610& chip, int64_t& sum)
{
    chip.reset();
    setup(chip);
    round_times t;
    t.heavy = run(chip, HEAVY_END, sum);
    double middle = run(chip, LIGHT_BEGIN - HEAVY_END, sum);
    t.light = run(chip, SCRIPT_END - LIGHT_BEGIN, sum);
    t.whole = t.heavy + middle + t.light;
    return t;
}

// ADPCM-A channels still playing a little after the start (end flags clear).
int adpcm_a_playing(ymfm::ym2610& chip)
{
    chip.reset();
    setup(chip);
    ymfm::output_data out;
    for (int i = 0; i < 1000; i++) chip.generate(&out);
    int playing = 0;
    for (int c = 0; c < 6; c++) playing += !((chip.read(2) >> c) & 1);
    return playing;
}

}  // namespace

int main()
{
    static bench_board board;
    board.rom.resize(1 << 20);
    uint32_t x = 12345;
    for (auto& b : board.rom) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    static ymfm::ym2610 chip(board, 0x36);
    chip.set_fidelity(2);
    chip.update_prescale();
    printf("adpcm-a: %d of 6 channels playing\n", adpcm_a_playing(chip));

    // Best of five rounds, each part apart: the figures are the core's, not
    // the machine's load.
    int64_t sum = 0;
    round_times best = {1e9, 1e9, 1e9};
    for (int round = 0; round < 5; round++) {
        round_times t = script(chip, sum);
        printf("round %d: heavy %.3f s, light %.3f s, whole %.3f s\n", round + 1, t.heavy, t.light, t.whole);
        if (t.heavy < best.heavy) best.heavy = t.heavy;
        if (t.light < best.light) best.light = t.light;
        if (t.whole < best.whole) best.whole = t.whole;
    }
    printf("checksum %lld\n", (long long)sum);
    printf("%.1f x real time\n", SCRIPT_END / best.whole / 55555.0);
    printf("ym2610 heavy (outputs 0-%.1f M, FM sounding): %.2f Moutputs/s\n", HEAVY_END / 1e6, HEAVY_END / best.heavy / 1e6);
    printf("ym2610 light (outputs %.1f-%.1f M, FM silent): %.2f Moutputs/s\n", LIGHT_BEGIN / 1e6, SCRIPT_END / 1e6,
           (SCRIPT_END - LIGHT_BEGIN) / best.light / 1e6);
    printf("ym2610: %.2f Moutputs/s\n", SCRIPT_END / best.whole / 1e6);
    return 0;
}
