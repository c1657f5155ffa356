// Save states: a load continues exactly where the save was taken; a damaged
// blob is refused and the machine stays as it was.
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "tests/support/ym_state_layout.h"
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Byte offsets of the blob's parts, in the order they are saved. Each builds on the one before, so
// a part that grows moves all that follow. The literal sizes 32, 8 and 96 must be kept in step
// with the saved format by hand; the size check in the damage test notices when the total no
// longer fits.
constexpr size_t MACHINE = STATE_HEADER;
constexpr size_t CPU = MACHINE + sizeof(vx_machine);
constexpr size_t IRQ_SINCE = CPU + sizeof(rc_cpu);
constexpr size_t VBLANK_DONE = IRQ_SINCE + 32;
constexpr size_t RTC = VBLANK_DONE + 8;
constexpr size_t SOUND = RTC + 96;
constexpr size_t YM_LENGTH = SOUND + sizeof(sound_state);
constexpr size_t YM = YM_LENGTH + 4;

// vx_state_save hands over a malloc'd block, which is copied and freed here. A failed save becomes
// an empty vector, so callers can test for it with empty().
std::vector<uint8_t> save(void)
{
    uint64_t size = 0;
    uint8_t* blob = vx_state_save(&size);
    if (!blob) return {};
    std::vector<uint8_t> v(blob, blob + size);
    free(blob);
    return v;
}

// Gives the saves something to lose: timers running, voices playing and a command script under
// way. It returns false when the cartridge images are missing, so each test asserts it first.
bool busy_boot(void)
{
    sound_script s;
    s.command(CMD_EVERYTHING);
    s.command(CMD_TIMER_A);
    s.command(CMD_TIMER_B);
    s.wait(5);
    s.command(CMD_SSG_ON);
    s.wait(5);
    s.again();
    return sound_boot(s);
}

// What a player would see and hear, plus the memory behind it. The load test compares the members
// one by one, so a failure names the part that differs.
struct snapshot {
    std::vector<uint8_t> work_ram, vram, palette, picture;
    std::vector<int16_t> audio;
    bool operator==(const snapshot&) const = default;
};

// a must be the array itself, since sizeof would measure just the pointer if one were passed. The
// two pointers in the braces select the vector's range constructor.
template <class T> std::vector<uint8_t> bytes(const T& a) { return {(const uint8_t*)&a, (const uint8_t*)&a + sizeof a}; }

// ring_take empties the ring, so the audio covers what was played since the last take. Callers
// need an empty ring at the start for two snapshots to be comparable.
snapshot run_and_take(int frames)
{
    for (int i = 0; i < frames; i++) vx_run_frame();
    return {bytes(vx.work_ram), bytes(vx.vram), bytes(vx.palette), bytes(vx.frame_argb), ring_take()};
}

TEST(SaveState, LoadRunsOnExactlyAsTheSavedMachineDid)
{
    ASSERT_TRUE(busy_boot());
    for (int i = 0; i < 12; i++) vx_run_frame();
    std::vector<uint8_t> blob = save();
    ASSERT_FALSE(blob.empty());
    // The ring still holds sound from the twelve frames before the save. Without this take the
    // straight run would have more audio than the one after the load, which starts with an empty
    // ring.
    ring_take();
    snapshot straight = run_and_take(8);
    ASSERT_GT(straight.audio.size(), 10000u);

    ASSERT_EQ(vx_state_load(blob.data(), blob.size()), 0);
    EXPECT_EQ(vx_sound.ring_read, vx_sound.ring_write);   // audio of before the load is gone
    snapshot again = run_and_take(8);
    EXPECT_TRUE(straight.work_ram == again.work_ram);
    EXPECT_TRUE(straight.vram == again.vram);
    EXPECT_TRUE(straight.palette == again.palette);
    EXPECT_TRUE(straight.picture == again.picture);
    EXPECT_TRUE(straight.audio == again.audio);
    // Twelve frames before the save and eight after the load make 20. A load that left the frame
    // counter alone would end at 28.
    EXPECT_EQ(vx.frame, 20u);
}

// Into the caller's buffer: the same bytes as a blob of its own; a buffer
// too small is left untouched and told the size that is needed.
TEST(SaveState, SavedIntoABufferTheBlobIsTheSame)
{
    ASSERT_TRUE(busy_boot());
    for (int i = 0; i < 12; i++) vx_run_frame();
    std::vector<uint8_t> blob = save();
    ASSERT_EQ(blob.size(), vx_state_size());
    std::vector<uint8_t> into(blob.size() + 16, 0xA5);
    EXPECT_EQ(vx_state_save_into(into.data(), into.size()), blob.size());
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), into.begin()));
    EXPECT_EQ(into[blob.size()], 0xA5) << "nothing past the state";
    // One byte too small is the tightest case. The call returns the size needed and not an error
    // code, so a caller has to compare the result with its capacity; a null buffer with capacity 0
    // serves as a plain size query.
    std::vector<uint8_t> small(blob.size() - 1, 0xA5);
    EXPECT_EQ(vx_state_save_into(small.data(), small.size()), blob.size());
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0xA5; }));
    EXPECT_EQ(vx_state_save_into(nullptr, 0), blob.size());
}

TEST(SaveState, LoadKeepsHooksSpeedUpAndAudioFlag)
{
    ASSERT_TRUE(busy_boot());
    vx_run_frame();
    std::vector<uint8_t> blob = save();
    // calls is static because a lambda converts to a plain function pointer only when it captures
    // nothing. The hook, the speed-up and the audio flag are all changed after the save, so a load
    // that restored them from the blob would show.
    static int calls;
    void (*hook)(uint8_t) = [](uint8_t) { calls++; };
    vx_on_sound_command = hook;
    cpu_turbo = 1;
    vx_audio_enabled = 0;
    EXPECT_EQ(vx_state_load(blob.data(), blob.size()), 0);
    EXPECT_EQ(vx_on_sound_command, hook);
    EXPECT_EQ(cpu_turbo, 1);
    EXPECT_EQ(vx_audio_enabled, 0u);
    // These are globals shared by the tests of one process, so they go back to their normal
    // values.
    vx_on_sound_command = nullptr;
    cpu_turbo = 0;
    vx_audio_enabled = 1;
}

// Writes sizeof(T) bytes, so the type named at the call must match the field's width; a plain int
// would spill into the neighbouring fields. memcpy also allows unaligned offsets, as in the YM
// block. Nothing checks that the value ends inside the blob.
template <class T> void poke(std::vector<uint8_t>& b, size_t at, T v) { memcpy(b.data() + at, &v, sizeof v); }
template <class T> T peek(const std::vector<uint8_t>& b, size_t at)
{
    T v;
    memcpy(&v, b.data() + at, sizeof v);
    return v;
}

TEST(SaveState, DamagedBlobsAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(busy_boot());
    for (int i = 0; i < 6; i++) vx_run_frame();
    const std::vector<uint8_t> good = save();
    // Ties the offsets above to the real blob. If the sizes disagreed, the edits below could land
    // in the wrong fields and be refused for the wrong reason.
    ASSERT_EQ(good.size(), YM + ym_layout::SIZE);
    // The time edits are made relative to the saved times, so they are wrong by a known distance.
    // The YM timer row, for example, sets the timer 6 ticks before the sound clock.
    const int64_t cycles = peek<int64_t>(good, CPU + offsetof(rc_cpu, cycles));
    const int64_t clock = peek<int64_t>(good, SOUND + offsetof(sound_state, clock));
    using edit = std::function<void(std::vector<uint8_t>&)>;
    struct row {
        const char* what;
        edit change;
    };
    // Nearly every row damages one thing in an otherwise good blob, so a refusal points to the
    // check for that field. The magic fills bytes 0 to 7, its last byte being zero, and the
    // version is the 32-bit word at 8.
    const row rows[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte long", [](auto& b) { b.push_back(0); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"version 4", [](auto& b) { poke<uint32_t>(b, 8, 4); }},
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"magic's zero byte", [](auto& b) { b[7] = 'T'; }},
        {"palette bank 2", [](auto& b) { poke<uint8_t>(b, MACHINE + offsetof(vx_machine, palette_bank), 2); }},
        {"VRAM address", [](auto& b) { poke<uint16_t>(b, MACHINE + offsetof(vx_machine, vram_addr), 0x8800); }},
        {"next line 265", [](auto& b) { poke<int32_t>(b, MACHINE + offsetof(vx_machine, next_line), 265); }},
        {"next line -1", [](auto& b) { poke<int32_t>(b, MACHINE + offsetof(vx_machine, next_line), -1); }},
        {"P2 offset", [](auto& b) { poke<uint32_t>(b, MACHINE + offsetof(vx_machine, p2_offset), 0x123456); }},
        {"frame base far back", [](auto& b) { poke<int64_t>(b, MACHINE + offsetof(vx_machine, frame_base), -(1ll << 40)); }},
        {"watchdog far back", [=](auto& b) { poke<int64_t>(b, MACHINE + offsetof(vx_machine, watchdog_at), cycles - (1ll << 32)); }},
        {"timer far back", [=](auto& b) { poke<int64_t>(b, MACHINE + offsetof(vx_machine, timer_at), cycles - (1ll << 32)); }},
        {"line offset", [](auto& b) { poke<int32_t>(b, MACHINE + offsetof(vx_machine, line_offset), 5000); }},
        {"shadow latch 7", [](auto& b) { poke<uint8_t>(b, MACHINE + offsetof(vx_machine, shadow), 7); }},
        {"CPU mask 8", [](auto& b) { poke<uint8_t>(b, CPU + offsetof(rc_cpu, mask), 8); }},
        {"CPU PC beyond 24 bits", [](auto& b) { poke<uint32_t>(b, CPU + offsetof(rc_cpu, pc), 0x1000000); }},
        {"CPU cycles negative", [](auto& b) { poke<int64_t>(b, CPU + offsetof(rc_cpu, cycles), -5); }},
        // Values the later checks would do arithmetic on: the checks stop at
        // the first that fails and test ranges before they compute.
        {"CPU cycles at their maximum", [](auto& b) { poke<int64_t>(b, CPU + offsetof(rc_cpu, cycles), INT64_MAX); }},
        {"CPU cycles at their minimum", [](auto& b) { poke<int64_t>(b, CPU + offsetof(rc_cpu, cycles), INT64_MIN); }},
        {"calendar second count at its minimum", [](auto& b) { poke<int64_t>(b, RTC + offsetof(rtc_state, time_base), INT64_MIN); }},
        {"CPU flag 2", [](auto& b) { poke<uint8_t>(b, CPU + offsetof(rc_cpu, z), 2); }},
        {"raise time huge", [](auto& b) { poke<int64_t>(b, IRQ_SINCE + 8, 1ll << 62); }},
        {"vblank done 2", [](auto& b) { poke<uint32_t>(b, VBLANK_DONE, 2); }},
        {"calendar command register", [](auto& b) { poke<uint8_t>(b, RTC + offsetof(rtc_state, cmd_shift), 16); }},
        {"calendar second count far back", [](auto& b) { poke<int64_t>(b, RTC + offsetof(rtc_state, time_base), -(1ll << 50)); }},
        {"calendar wave start", [](auto& b) { poke<int64_t>(b, RTC + offsetof(rtc_state, tp_start), INT64_MIN); }},
        {"calendar hold 2", [](auto& b) { poke<uint32_t>(b, RTC + offsetof(rtc_state, hold), 2); }},
        {"Z80 decoder step", [](auto& b) { poke<uint16_t>(b, SOUND + offsetof(sound_state, cpu) + offsetof(z80_t, step), 0xFFFF); }},
        {"Z80 interrupt mode 3", [](auto& b) { poke<uint8_t>(b, SOUND + offsetof(sound_state, cpu) + offsetof(z80_t, im), 3); }},
        {"Z80 IFF1 2", [](auto& b) { poke<uint8_t>(b, SOUND + offsetof(sound_state, cpu) + offsetof(z80_t, iff1), 2); }},
        {"sound clock far behind", [=](auto& b) { poke<int64_t>(b, SOUND + offsetof(sound_state, clock), clock - (1ll << 36)); }},
        {"next sample off the count", [](auto& b) { poke<int64_t>(b, SOUND + offsetof(sound_state, next_sample), 3); }},
        {"sample count off the clock", [](auto& b) { poke<uint64_t>(b, SOUND + offsetof(sound_state, samples), 1ull << 62); }},
        {"YM timer behind the clock", [=](auto& b) { poke<int64_t>(b, SOUND + offsetof(sound_state, timer_at), clock - 6); }},
        {"SSG credit", [](auto& b) { poke<int64_t>(b, SOUND + offsetof(sound_state, ssg_clocks), 1ll << 40); }},
        {"NMI enable 9", [](auto& b) { poke<uint8_t>(b, SOUND + offsetof(sound_state, nmi_enable), 9); }},
        {"YM block length", [](auto& b) { poke<uint32_t>(b, YM_LENGTH, peek<uint32_t>(b, YM_LENGTH) - 1); }},
        {"YM2610 ADPCM-A step index 49", [](auto& b) { poke<int32_t>(b, YM + ym_layout::adpcm_a(0, 5), 49); }},
        {"YM2610 envelope state 4", [](auto& b) { poke<uint32_t>(b, YM + ym_layout::fm_op(1, 0, 2), 4); }},
        {"YM2610 ADPCM-B nibble 2", [](auto& b) { poke<uint32_t>(b, YM + ym_layout::adpcm_b(2), 2); }},
        {"YM2610 ADPCM-B position 0x10000", [](auto& b) { poke<uint32_t>(b, YM + ym_layout::adpcm_b(5), 0x10000); }},
        {"YM2610 address latch 0x200", [](auto& b) { poke<uint16_t>(b, YM + ym_layout::CHIP + 1, 0x200); }},
        {"random bytes", [](auto& b) {
             // A fixed seed repeats the same bytes on each run with the same C library, so a
             // failure can be reproduced.
             srand(7);
             for (auto& x : b) x = (uint8_t)rand();
         }},
        {"random bytes behind a good header", [](auto& b) {
             // Keeping the header intact takes the load past the magic and version, so the checks
             // on the contents have to refuse the noise.
             srand(8);
             for (size_t i = STATE_HEADER; i < b.size(); i++) b[i] = (uint8_t)rand();
         }},
    };
    // Saving again and comparing with good covers the whole saved state, so a load that copied
    // some parts before finding the damage would fail here. It also means each row starts from the
    // same machine. For the empty row data() may be null, so the size has to be tested before any
    // byte is read.
    for (const row& r : rows) {
        std::vector<uint8_t> bad = good;
        r.change(bad);
        EXPECT_EQ(vx_state_load(bad.data(), bad.size()), -1) << r.what;
        EXPECT_TRUE(save() == good) << r.what << ": the machine changed";
    }
    // And the good one still loads.
    EXPECT_EQ(vx_state_load(good.data(), good.size()), 0);
}

}  // namespace
