// bench_ym2610: YM2610 outputs per second with every channel busy: four FM
// channels with the LFO modulating pitch and level, three SSG tones with
// noise, six ADPCM-A channels and ADPCM-B looping, one output per call as the
// sound side makes them.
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
    // ADPCM-A: six channels over the whole ROM.
    w(chip, 0x101, 0x3f);
    for (uint32_t c = 0; c < 6; c++) {
        w(chip, 0x108 + c, 0xdf);
        w(chip, 0x110 + c, uint8_t(c * 0x10));
        w(chip, 0x118 + c, 0x00);
        w(chip, 0x120 + c, 0xff);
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
    chip.reset();
    setup(chip);

    ymfm::output_data out;
    int64_t sum = 0;
    for (int i = 0; i < 100000; i++) {  // warm up past the attacks
        chip.generate(&out);
        sum += out.data[0];
    }
    // Best of five rounds: the figure is the core's, not the machine's load.
    const int N = 2000000;
    double best = 1e9;
    for (int round = 0; round < 5; round++) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < N; i++) {
            chip.generate(&out);
            sum += out.data[0] + out.data[1] + out.data[2];
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        printf("round %d: %d outputs in %.3f s\n", round + 1, N, s);
        if (s < best) best = s;
    }
    double rate = N / best / 1e6;
    printf("checksum %lld\n", (long long)sum);
    printf("%.1f x real time\n", N / best / 55555.0);
    printf("ym2610: %.2f Moutputs/s\n", rate);
    return 0;
}
