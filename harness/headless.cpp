/*
 * Drives the emulated machine for a given number of frames and turns the outcome into an exit
 * code. headless_prepare must come first: it fills the script and the recording that headless_run
 * plays and frees at its end. Each pass of the frame loop sets the inputs, runs the frame, changes
 * memory through pokes and cheats, and only then saves state and writes outputs. The file's
 * statics carry the inputs and options to the hooks, which receive no pointer to them. After the
 * loop the outputs are closed before the self-tests run, and these may still draw on the script.
 */
#include "harness/headless.h"

#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "gamedata/rom_set.h"
#include "harness/harness_env.h"
#include "harness/headless_cheats.h"
#include "harness/headless_extras.h"
#include "harness/input_recording.h"
#include "harness/input_script.h"
#include "harness/instr_hooks.h"
#include "harness/out_files.h"
#include "harness/outputs.h"
#include "harness/self_tests.h"
#include "host/launch_options.h"
#include "host/runahead.h"
#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "platform/sdl.h"

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static input_script script;
static input_recording recording;
static poke_entry pokes[MAX_POKES];
// -1 until the first apply_pokes call has read QM_POKE; afterwards the number of entries, 0 when
// there are none.
static int32_t n_pokes = -1;
static int save_state_set;
static uint64_t save_state_frame;
static char save_state_name[OUT_PATH_SIZE];
static volatile sig_atomic_t interrupted;

// The script and the recording are read before anything is written, so a
// run they refuse leaves every earlier output as it was.
static int read_inputs(const run_options* o)
{
    if (o->script && script_load(&script, o->script) != SCRIPT_OK) return 2;
    // The frame count is the limit for stored frame lines: a run of 600 frames keeps lines for
    // frames 0 to 599.
    if (o->inputs && recording_load(&recording, o->inputs, (uint64_t)o->frames) != 0) return 2;
    return 0;
}

int headless_prepare(const run_options* o)
{
    int bad = headless_cheats_check();
    if (!bad) bad = read_inputs(o);
    if (bad) return bad;
    if (o->wav && outputs_wav_create(o->wav) != 0) {
        fprintf(stderr, "Could not create %s\n", o->wav);
        return 1;
    }
    // The audio switch is also set for the state test and the two sound options, which can run
    // without a WAV file.
    if (o->wav || o->test_state || o->sound_catalog || o->test_sounds) vx_audio_enabled = 1;
    return 0;
}

void changes_apply(void)
{
    // Works on the CPU's present cycle count, so a change takes effect at the first input read at
    // or after its time, even in the middle of a frame.
    recording_apply(&recording, vx_cpu.cycles, vx.raw);
}

static void arm_blood(const run_options* o)
{
    if (!o->blood && !gd_getenv("QM_BLOOD")) return;
    forced_read& e = vx_forced_read[0];
    e.enabled = 1;
    e.address = profile_current()->blood_addr;
    e.mask = profile_current()->blood_mask;
    // Keeps bit 0 of each byte, and only where the mask covers it: a mask of 0x00FF gives 0x0001.
    e.value = profile_current()->blood_mask & 0x0101;
    e.pc_from = 0;
    e.pc_to = 0;
}

static void arm_inputs(const run_options* o)
{
    if (o->inputs) {
        if (recording.n_changes) vx_before_input_read = changes_apply;
        vx.raw_mode = 1;
        // These values stand until the recording sets a port. With change lines there are no frame
        // lines left, so they hold until the first change falls due.
        const uint8_t start[5] = {0xFF, 0xFF, 0xFF, 0x1F, 0x80};
        for (int i = 0; i < 5; i++) vx.raw[i] = start[i];
    }
}

static void arm_watches(void)
{
    const char* v = gd_getenv("QM_WATCH_W");
    // Reduced to an even address of 24 bits: 100011 watches the word at 100010.
    if (v) vx_watch_write = (uint32_t)strtoul(v, NULL, 16) & 0xFFFFFE;
    v = gd_getenv("QM_TRACE_READS");
    if (v) {
        vx_trace_reads = out_stream_open(v, "w");
        // The cycle range is shared with vx_trace_io. It is opened to the whole run only when that
        // trace is off, so a range already chosen for it is kept.
        if (!vx_trace_io) {
            vx_trace_from = 0;
            vx_trace_to = INT64_MAX;
        }
    }
}

static void set_inputs(const run_options* o, uint64_t n)
{
    if (o->inputs) {
        const raw_port_frame* r = recording_frame(&recording, n);
        // A frame without a line of its own leaves the raw ports at their last values.
        if (!r) return;
        vx.raw[0] = r->p1;
        vx.raw[1] = r->p2;
        vx.raw[2] = r->sis;
        vx.raw[3] = r->mon;
        vx.raw[4] = r->test;
        return;
    }
    // Unpacks the bytes as the script's word table lays them out: "start1" is 0x0100 and arrives
    // as 1 in p1_sys.
    uint32_t bits = script_bits(&script, n);
    vx.p1_joy = (uint8_t)bits;
    vx.p1_sys = (uint8_t)(bits >> 8);
    vx.p2_sys = (uint8_t)(bits >> 16);
    // The test input is active low: a set flag gives 0, a clear one 0x80.
    vx.test = (bits >> 24) & 0xFF ? 0 : 0x80;
}

static void apply_pokes(uint64_t n)
{
    if (n_pokes < 0) {
        const char* v = gd_getenv("QM_POKE");
        n_pokes = v ? env_pokes(v, pokes) : 0;
    }
    // Runs after frame n, so the game first sees the value in the frame that follows. Addresses
    // outside 100000-10FFFF are skipped; 100010 lands at work_ram[0x10].
    for (int i = 0; i < n_pokes; i++)
        if (pokes[i].frame == n && pokes[i].address >= 0x100000 && pokes[i].address <= 0x10FFFF)
            vx.work_ram[pokes[i].address & 0xFFFF] = pokes[i].value;
}

// The whole machine after the chosen frame, as one file.
static void save_state(uint64_t n)
{
    if (!save_state_set || save_state_frame != n) return;
    uint64_t size;
    uint8_t* blob = vx_state_save(&size);
    if (!blob) {
        output_failed(save_state_name);
        return;
    }
    // The blob belongs to this function, which frees it once it has been written.
    output_write(save_state_name, blob, size);
    free(blob);
}

// An interrupted run stops after its frame and completes its outputs (the
// WAV header then matches the samples written), then dies of the signal.
static void on_signal(int sig)
{
    // Only sets a flag, as a signal handler may do little else; the frame loop tests it between
    // frames.
    interrupted = sig;
}

// The self-tests' frames take the script's inputs; a recording's raw port
// values stay as they are.
static const run_options* run_opts;
static void selftest_frame_inputs(uint64_t n)
{
    if (!run_opts->inputs) set_inputs(run_opts, n);
}

int headless_run(const run_options* o)
{
    arm_blood(o);
    headless_cheats_prepare();
    headless_extras_start();
    arm_inputs(o);
    // Must be set before the self-tests run, because selftest_frame_inputs reads the options
    // through this pointer.
    run_opts = o;
    selftest_inputs = selftest_frame_inputs;
    hooks_arm();
    headless_cheats_open_log();
    headless_extras_load();
    arm_watches();
    const char* v = gd_getenv("QM_SAVE_STATE");
    // A value that does not parse leaves the flag at 0, and no state is saved.
    save_state_set = v && env_frame_file(v, &save_state_frame, save_state_name,
                                         sizeof save_state_name);
    outputs_start(o);

    // Run-ahead after every frame; it leaves the machine as it was.
    v = gd_getenv("QM_RUNAHEAD");
    int ahead = v ? atoi(v) : 0;

    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    uint64_t start = SDL_GetTicksNS();
    for (int k = 0; k < o->frames && !interrupted; k++) {
        // Taken before the frame runs, so that the steps below agree on one number for it.
        uint64_t n = vx.frame;
        // Comes before the cheats, which add their bits to player 1's input; in the other order
        // this call would overwrite them.
        set_inputs(o, n);
        headless_cheats_before(n);
        vx_run_frame();
        // Pokes and cheats come before save_state, so the saved machine contains their changes for
        // this frame.
        apply_pokes(n);
        headless_cheats_after(n);
        headless_extras_progress(n);
        save_state(n);
        headless_extras_after(n);
        count_end_frame();
        outputs_frame(n);
        if (ahead > 0) runahead_frames(ahead);
    }
    outputs_wait();   // the run ends with its last file
    double seconds = (double)(SDL_GetTicksNS() - start) / 1e9;
    printf("frames: %llu in %.2f s (%.0f frames/s)  recompiled steps: %llu  interpreted: %llu\n",
           (unsigned long long)vx.frame, seconds,
           (double)vx.frame / (seconds > 0 ? seconds : 1.0),
           (unsigned long long)rc_recompiled_steps, (unsigned long long)rc_interpreted_steps);
    printf("unmapped reads: %llu  unmapped writes: %llu  watchdog resets: %u\n",
           (unsigned long long)vx.unmapped_reads, (unsigned long long)vx.unmapped_writes,
           vx.resets);
    count_summary();
    // The self-tests below can run further frames, and a trace pointer left set would then write
    // to a closed stream.
    vx_trace = vx_trace_io = vx_trace_reads = z80_trace = ym_trace = NULL;   // closed with the other outputs
    rc_trace = NULL;
    headless_cheats_end();
    outputs_end();
    fflush(stdout);
    // The script is freed only after this call, since the self-tests' frames take their inputs
    // from it.
    int code = selftests_run(o);
    script_free(&script);
    recording_free(&recording);
    vx_roms_free(&vx_roms);
    if (interrupted) {
        fflush(stderr);
#ifdef _WIN32
        // The code the signal's default action ends with, 3, but through a
        // normal return: that action skips the exit handlers, and with them
        // the console relay's drain (app/console.cpp).
        return 3;
#else
        signal(interrupted, SIG_DFL);
        raise(interrupted);
#endif
    }
    // A self-test's code takes precedence over the 1 for outputs that could not be written.
    if (code) return code;
    return output_failures() ? 1 : 0;
}
