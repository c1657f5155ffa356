// The board's hooks and traces as one set: saved, switched off for a
// stretch of frames, and restored.
#include "machine/bus.h"
#include "machine/hooks.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "tests/support/sound_fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace {

// How often each hook was called.
struct calls {
    int input_reads, vblank_acks, sound_commands, hook_writes, steps;
} g_calls;

void on_input_read() { g_calls.input_reads++; }
void on_vblank_ack() { g_calls.vblank_acks++; }
void on_sound_command(uint8_t) { g_calls.sound_commands++; }
void on_hook_write(uint16_t, uint16_t) { g_calls.hook_writes++; }
void on_step(rc_cpu*) { g_calls.steps++; }

struct trace_files {
    FILE* run = tmpfile();
    FILE* io = tmpfile();
    FILE* reads = tmpfile();
    FILE* z80 = tmpfile();
    FILE* ym = tmpfile();
    ~trace_files()
    {
        for (FILE* f : {run, io, reads, z80, ym}) fclose(f);
    }
};

// Bytes written to each trace so far, and the watch lines on the standard output.
struct written {
    long run, io, reads, z80, ym;
    bool watch_lines;
};

// Frames of the sound cartridge, each followed by a read of player 1's port
// (the cartridge itself reads only the ports the read trace leaves out).
written run_frames(const trace_files& t, int frames)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < frames; i++) {
        vx_run_frame();
        bus_r16(0x300000);
    }
    std::string out = testing::internal::GetCapturedStdout();
    return {ftell(t.run), ftell(t.io), ftell(t.reads), ftell(t.z80), ftell(t.ym),
            out.find("W f=") != std::string::npos};
}

void set_everything(const trace_files& t)
{
    vx_before_input_read = on_input_read;
    vx_on_vblank_ack = on_vblank_ack;
    vx_on_sound_command = on_sound_command;
    vx_hook_word = 0x100002;   // the low word of the driver's frame count
    vx_on_hook_write = on_hook_write;
    rc_trace = on_step;
    vx_watch_write = 0x100002;
    vx_trace = t.run;
    vx_trace_io = t.io;
    vx_trace_reads = t.reads;
    vx_trace_from = 0;
    vx_trace_to = INT64_MAX;
    z80_trace = t.z80;
    ym_trace = t.ym;
    z80_trace_from = 0;
    z80_trace_to = INT64_MAX;
}

TEST(Hooks, ASwitchedOffStretchCallsNoneAndRestoreBringsBackWhatWasSet)
{
    // A command each frame: the 68000 polls the reply, the Z80 drives the YM2610.
    sound_script s;
    s.command(CMD_FM_ON);
    s.wait(1);
    s.again();
    ASSERT_TRUE(sound_boot(s)) << "the cartridge images are missing";
    trace_files t;
    set_everything(t);
    vx_forced_read[0] = {1, 0x100100, 0x00FF, 0x0042, 0, 0};

    vx_hook_set saved = vx_hooks_save();
    vx_hooks_off();
    g_calls = {};
    written off = run_frames(t, 4);
    EXPECT_EQ(g_calls.input_reads + g_calls.vblank_acks + g_calls.sound_commands + g_calls.hook_writes +
                  g_calls.steps,
              0);
    EXPECT_EQ(off.run + off.io + off.reads + off.z80 + off.ym, 0);
    EXPECT_FALSE(off.watch_lines);
    EXPECT_EQ(vx_forced_read[0].enabled, 1u) << "the forced reads change the game: they stay";

    vx_hooks_restore(&saved);
    EXPECT_EQ(vx_before_input_read, on_input_read);
    EXPECT_EQ(vx_on_vblank_ack, on_vblank_ack);
    EXPECT_EQ(vx_on_sound_command, on_sound_command);
    EXPECT_EQ(vx_hook_word, 0x100002u);
    EXPECT_EQ(vx_on_hook_write, on_hook_write);
    EXPECT_EQ(rc_trace, on_step);
    EXPECT_EQ(vx_watch_write, 0x100002u);
    EXPECT_EQ(vx_trace, t.run);
    EXPECT_EQ(vx_trace_io, t.io);
    EXPECT_EQ(vx_trace_reads, t.reads);
    EXPECT_EQ(vx_trace_from, 0);
    EXPECT_EQ(vx_trace_to, INT64_MAX);
    EXPECT_EQ(z80_trace, t.z80);
    EXPECT_EQ(ym_trace, t.ym);
    EXPECT_EQ(z80_trace_from, 0);
    EXPECT_EQ(z80_trace_to, INT64_MAX);

    // The same stretch with the set back in place calls every one of them.
    written on = run_frames(t, 4);
    EXPECT_GT(g_calls.input_reads, 0);
    EXPECT_GT(g_calls.vblank_acks, 0);
    EXPECT_GT(g_calls.sound_commands, 0);
    EXPECT_GT(g_calls.hook_writes, 0);
    EXPECT_GT(g_calls.steps, 0);
    EXPECT_GT(on.run, 0);
    EXPECT_GT(on.io, 0);
    EXPECT_GT(on.reads, 0);
    EXPECT_GT(on.z80, 0);
    EXPECT_GT(on.ym, 0);
    EXPECT_TRUE(on.watch_lines);

    vx_hooks_off();
    vx_forced_read[0] = {};
}

}  // namespace
