// Run-ahead on the synthetic copy, whose program colours the backdrop from
// player 1's joystick and starts a tone on the sound board when A goes down:
// the picture shown is the one k frames on, and the machine, its hooks and
// its traces are exactly as a run without run-ahead leaves them.
#include "host/runahead.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "machine/bus.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/video.h"
#include "machine/vx.h"

// Every allocation counted: the linker's --wrap sends the C allocations
// of the code under test here (CMakeLists.txt); the C++ ones come here too,
// and both go on to the C library's own functions.
static unsigned long g_allocations;
extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t n, size_t size);
void* __real_realloc(void* p, size_t n);
void __real_free(void* p);
void* __wrap_malloc(size_t n)
{
    g_allocations++;
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size)
{
    g_allocations++;
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n)
{
    g_allocations++;
    return __real_realloc(p, n);
}
void __wrap_free(void* p) { __real_free(p); }
}
void* operator new(size_t n)
{
    g_allocations++;
    if (void* p = __real_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __real_free(p); }
void operator delete(void* p, size_t) noexcept { __real_free(p); }

namespace {

const int FRAMES = 70;

// Player 1's joystick per frame: A from 20 to 44, right from 30 to 54.
uint8_t joy_at(int f)
{
    return (uint8_t)((f >= 20 && f <= 44 ? 0x10 : 0) | (f >= 30 && f <= 54 ? 0x08 : 0));
}

// When set, the samples drained are kept here.
std::vector<int16_t>* heard;

void drain_audio()
{
    static int16_t buf[2 * 4096];
    while (uint32_t n = vx_audio_read(buf, 4096)) {
        if (heard) heard->insert(heard->end(), buf, buf + 2 * n);
    }
}

// The state blob without the picture, which run-ahead alone changes.
std::vector<uint8_t> state_without_picture()
{
    uint64_t size = 0;
    uint8_t* blob = vx_state_save(&size);
    std::vector<uint8_t> v(blob, blob + size);
    free(blob);
    size_t at = STATE_HEADER + offsetof(vx_machine, frame_argb);
    memset(v.data() + at, 0, sizeof vx.frame_argb);
    return v;
}

std::vector<uint32_t> picture()
{
    return std::vector<uint32_t>(vx.frame_argb, vx.frame_argb + VX_WIDTH * VX_HEIGHT);
}

class RunAhead : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char err[1200];
        ASSERT_EQ(vx_roms_load(&vx_roms, KP_COPY_DIR, err, sizeof err), 0) << err;
        rc_interpreter_only = 1;
        rc_interpreter_init();
        // Every run starts from one state, so the calendar's start is shared too.
        vx_audio_enabled = 1;
        vx_power_on();
        start = vx_state_save(&start_size);
    }
    static void TearDownTestSuite()
    {
        free(start);
        vx_roms_free(&vx_roms);
    }
    void SetUp() override { restart(); }
    static void restart()
    {
        vx_audio_enabled = 1;
        ASSERT_EQ(vx_state_load(start, start_size), 0);
    }
    static uint8_t* start;
    static uint64_t start_size;
    void TearDown() override
    {
        vx_audio_enabled = 0;
        vx_on_vblank_ack = nullptr;
        vx_on_sound_command = nullptr;
        vx_before_input_read = nullptr;
        rc_trace = nullptr;
        vx_trace = nullptr;
        vx_hook_word = 0;
        vx_on_hook_write = nullptr;
    }
    // One pass of the loop: the frame with its input, the audio taken, then
    // run-ahead when k > 0.
    static int pass(int f, int k)
    {
        vx.p1_joy = joy_at(f);
        vx_run_frame();
        drain_audio();
        return k > 0 ? runahead_frames(k) : 0;
    }
};

uint8_t* RunAhead::start;
uint64_t RunAhead::start_size;

TEST_F(RunAhead, ThePictureIsKFramesOnAndTheMachineAsWithout)
{
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<std::vector<uint8_t>> states;
    for (int f = 0; f < FRAMES; f++) {
        pass(f, 0);
        pictures.push_back(picture());
        states.push_back(state_without_picture());
    }
    ASSERT_NE(pictures[25], pictures[15]) << "A shows in the picture";
    ASSERT_NE(states[25], states[15]);

    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        int k = n < 2 ? n : 2;
        restart();
        for (int f = 0; f < FRAMES; f++) {
            // The frames run ahead are k frames' work: the program's busy loop runs as long in each.
            uint64_t s0 = rc_interpreted_steps;
            vx.p1_joy = joy_at(f);
            vx_run_frame();
            drain_audio();
            uint64_t s1 = rc_interpreted_steps;
            ASSERT_EQ(runahead_frames(n), 1);
            double ratio = double(rc_interpreted_steps - s1) / double(s1 - s0);
            if (f > 2) {
                EXPECT_NEAR(ratio, k, 0.05) << "frame " << f;
            }
            ASSERT_TRUE(state_without_picture() == states[f]) << "frame " << f;
            // With the input held for the frames run ahead, the picture is that of frame f + k.
            bool held = true;
            for (int j = 1; j <= k; j++) held = held && joy_at(f + j) == joy_at(f);
            if (held && f + k < FRAMES) {
                EXPECT_TRUE(picture() == pictures[f + k]) << "frame " << f;
            }
        }
    }
}

// The state saved before the frames ahead is kept from pass to pass: after
// the first pass, run-ahead allocates nothing, at either setting.
TEST_F(RunAhead, APassAllocatesNothing)
{
    for (int k : {2, 1}) {
        SCOPED_TRACE(k);
        restart();
        pass(0, k);
        unsigned long before = g_allocations;
        for (int f = 1; f < 20; f++) ASSERT_EQ(pass(f, k), 1);
        EXPECT_EQ(g_allocations - before, 0u) << "allocations in 19 passes";
    }
    // The counter counts: a state saved on its own is one allocation.
    unsigned long before = g_allocations;
    uint64_t size = 0;
    free(vx_state_save(&size));
    EXPECT_EQ(g_allocations - before, 1u);
}

int vblanks, commands, reads, steps, hook_writes;
void count_vblank() { vblanks++; }
void count_command(uint8_t) { commands++; }
void count_read() { reads++; }
void count_step(rc_cpu*) { steps++; }
void count_hook_write(uint16_t, uint16_t) { hook_writes++; }

TEST_F(RunAhead, HooksAndTracesSeeOnlyTheRealFrames)
{
    auto run = [](int k, std::string* trace_text, std::vector<int16_t>* sound_out) {
        restart();
        vblanks = commands = reads = steps = hook_writes = 0;
        FILE* trace = tmpfile();
        FILE* io = tmpfile();
        FILE* in = tmpfile();
        FILE* z80 = tmpfile();
        vx_trace_io = io;
        vx_trace_reads = in;
        vx_trace_from = 0;
        vx_trace_to = INT64_MAX;
        z80_trace = z80;
        z80_trace_from = 0;
        z80_trace_to = (int64_t)24 * 400000;   // the first 0.4 s, while the tone starts
        vx_on_vblank_ack = count_vblank;
        vx_on_sound_command = count_command;
        vx_before_input_read = count_read;
        rc_trace = count_step;
        vx_hook_word = 0x100004;   // the joystick byte the program keeps
        vx_on_hook_write = count_hook_write;
        vx_trace = trace;
        std::vector<int16_t> sound;
        heard = &sound;
        for (int f = 0; f < FRAMES; f++) {
            pass(f, k);
            EXPECT_EQ(vx_on_vblank_ack, count_vblank);
            EXPECT_EQ(vx_on_sound_command, count_command);
            EXPECT_EQ(vx_before_input_read, count_read);
            EXPECT_EQ(rc_trace, count_step);
            EXPECT_EQ(vx_hook_word, 0x100004u);
            EXPECT_EQ(vx_on_hook_write, count_hook_write);
            EXPECT_EQ(vx_trace, trace);
            EXPECT_EQ(vx_trace_io, io);
            EXPECT_EQ(vx_trace_reads, in);
            EXPECT_EQ(z80_trace, z80);
            EXPECT_EQ(vx_audio_enabled, 1u);
        }
        heard = nullptr;
        // The sound of the real frames, sample for sample: none of the
        // frames ahead, none lost.
        *sound_out = sound;
        vx_trace = vx_trace_io = vx_trace_reads = z80_trace = nullptr;
        *trace_text = "";
        for (FILE* f : {trace, io, in, z80}) {
            rewind(f);
            std::string text;
            char buf[65536];
            size_t got;
            while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
            fclose(f);
            EXPECT_FALSE(text.empty());
            *trace_text += text + "\n----\n";
        }
        return std::vector<int>{vblanks, commands, reads, steps, hook_writes};
    };
    std::string plain_trace, ahead_trace;
    std::vector<int16_t> plain_sound, ahead_sound;
    std::vector<int> plain = run(0, &plain_trace, &plain_sound);
    EXPECT_EQ(plain[1], 2) << "the tone on and off";
    EXPECT_GT(plain[4], 0);
    EXPECT_NE(plain_trace.find("CMD 30"), std::string::npos);
    ASSERT_NE(std::count(plain_sound.begin(), plain_sound.end(), 0), (long)plain_sound.size()) << "the tone sounds";
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(run(k, &ahead_trace, &ahead_sound), plain);
        EXPECT_EQ(ahead_trace, plain_trace);
        EXPECT_TRUE(ahead_sound == plain_sound) << ahead_sound.size() << " samples, " << plain_sound.size() << " without";
    }
}

TEST_F(RunAhead, NothingHappensForNoFramesAndARefusedLoadKeepsTheHooks)
{
    for (int f = 0; f < 5; f++) pass(f, 0);
    std::vector<uint8_t> before = state_without_picture();
    std::vector<uint32_t> pic = picture();
    EXPECT_EQ(runahead_frames(0), 0);
    EXPECT_EQ(runahead_frames(-3), 0);
    EXPECT_TRUE(state_without_picture() == before);
    EXPECT_TRUE(picture() == pic);

    // A watchdog time far past any the board sets: the state saved before
    // the frames ahead is one the load refuses.
    vblanks = commands = reads = steps = hook_writes = 0;
    vx_on_vblank_ack = count_vblank;
    vx_on_sound_command = count_command;
    vx_before_input_read = count_read;
    rc_trace = count_step;
    vx_hook_word = 0x100004;
    vx_on_hook_write = count_hook_write;
    FILE* trace = tmpfile();
    vx_trace = trace;
    vx.watchdog_at = vx_cpu.cycles + ((int64_t)1 << 40);
    vx.p1_joy = joy_at(25);   // A held: the frames ahead start the tone
    EXPECT_EQ(runahead_frames(2), 0);
    EXPECT_EQ(vx_on_vblank_ack, count_vblank);
    EXPECT_EQ(vx_on_sound_command, count_command);
    EXPECT_EQ(vx_before_input_read, count_read);
    EXPECT_EQ(rc_trace, count_step);
    EXPECT_EQ(vx_hook_word, 0x100004u);
    EXPECT_EQ(vx_on_hook_write, count_hook_write);
    EXPECT_EQ(vx_trace, trace);
    EXPECT_EQ(vx_audio_enabled, 1u);
    // The frames ahead were still seen by nothing.
    EXPECT_EQ(vblanks + commands + reads + steps + hook_writes, 0);
    int16_t left[2 * 16];
    EXPECT_EQ(vx_audio_read(left, 16), 0u);
    EXPECT_EQ(ftell(trace), 0);
    vx_trace = nullptr;
    fclose(trace);
}

}  // namespace
