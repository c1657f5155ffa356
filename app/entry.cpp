/*
 * Carries the program from its command line to its exit code. entry_run sets up the standard
 * streams and the end events, then run_program picks a path: the window program when there are no
 * arguments or no headless option, otherwise the command-line side. That side loads the game into
 * the global vx_roms, tries the ROM tools and, when none of them ends the program, does the
 * headless run. Results of the tools and the headless run pass through tool_end, so lost output
 * shows in the exit code.
 */
#include "app/console.h"
#include "app/end_events.h"
#include "app/entry.h"
#include "host/machine_start.h"

#include "gamedata/digest.h"
#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/places.h"
#include "gamedata/rom_set.h"
#include "harness/headless.h"
#include "harness/outputs.h"
#include "harness/rom_tools.h"
#include "host/launch_options.h"
#include "machine/bus.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "platform/sdl.h"
#include "shell/window.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int print_places(const char* base)
{
    static char places[16][1024];
    int n = game_places(base, places, 16);
    for (int i = 0; i < n; i++) printf("place: %s\n", places[i]);
    return 0;
}

// A path given with --roms is the only one tried. Otherwise base is joined without a separator, so
// "/opt/k/" gives "/opt/k/game" and then "/opt/k/roms"; an empty base makes both relative to the
// working directory. When both fail, the second attempt's error is printed.
static int load_game(const run_options* o, const char* base)
{
    char err[VX_ERROR_SIZE];
    char path[2048];
    int failed;
    if (o->roms) {
        failed = vx_roms_load(&vx_roms, o->roms, err, sizeof err);
    } else {
        snprintf(path, sizeof path, "%sgame", base);
        failed = vx_roms_load(&vx_roms, path, err, sizeof err);
        if (failed) {
            snprintf(path, sizeof path, "%sroms", base);
            failed = vx_roms_load(&vx_roms, path, err, sizeof err);
        }
    }
    if (failed) {
        fprintf(stderr, "%s\n", err);
        fprintf(stderr, "Pass your copy of the game (a folder or a zip) with --roms.\n");
    }
    return failed ? 1 : 0;
}

static int compare_with(const char* other)
{
    static vx_rom_set second;
    char err[VX_ERROR_SIZE];
    if (vx_roms_load(&second, other, err, sizeof err) != 0) {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    printf("%s\n", second.description);
    int r = compare_roms(&vx_roms, &second, gd_getenv("QM_COMPARE_KNOWN"));
    vx_roms_free(&second);
    return r;
}

// Needs vx_roms loaded. Returns -1 when the run should go on, which includes QM_ROMS_INFO alone:
// it prints and falls through. With both other variables set, the comparison wins and nothing is
// dumped.
static int rom_tools(void)
{
    if (gd_getenv("QM_ROMS_INFO"))
        printf("%s\n%s\nprofile %s\n", vx_roms.description,
               machine_recompiled() ? "recompiled" : "interpreter",
               profile_supported() ? "supported" : "not supported");
    const char* other = gd_getenv("QM_COMPARE_ROMS");
    if (other) return compare_with(other);
    const char* folder = gd_getenv("QM_DUMP_ROMS");
    if (folder) return dump_roms(folder);
    return -1;
}

// The window program with its traces, completed when it ends.
static int window_program(run_options* o, const launch_traces* t)
{
    if (t) {
        outputs_trace_open(t->trace, &vx_trace);
        outputs_trace_open(t->trace_io, &vx_trace_io);
    }
    int code = window_run(o);
    // Cleared before outputs_end, so that no trace pointer outlives the outputs it was opened on.
    vx_trace = vx_trace_io = z80_trace = ym_trace = NULL;
    outputs_end();
    return code;
}

// A command-line run whose standard output or error stream could not be
// written (a pipe whose reader has gone, a full disk) has failed.
static int tool_end(int code)
{
    // Flushed first, since buffered text can fail only once it is written.
    bool out_lost = fflush(stdout) != 0 || ferror(stdout);
    if (out_lost) fprintf(stderr, "Could not write the standard output\n");
    // A failing code is kept: 0 with lost output becomes 1, but 2 stays 2.
    return code == 0 && (out_lost || ferror(stderr)) ? 1 : code;
}

static int run_program(int argc, char** argv)
{
    // The machine's Z80 trace is one of the outputs.
    vx_open_z80_trace = outputs_trace_stream;
    run_options o;
    launch_defaults(&o);
    if (argc < 2) return window_program(&o, nullptr);
    launch_traces t = {};
    switch (launch_parse(argc, argv, &o, &t)) {
    case LAUNCH_VERSION:
        launch_print_version(stdout);
        return tool_end(0);
    case LAUNCH_BAD:
        launch_print_usage(stderr);
        return 2;
    case LAUNCH_RUN:
        break;
    }
    vx_trace_from = t.trace_from;
    vx_trace_to = t.trace_to;
    if (!o.headless) return window_program(&o, &t);

    const char* base = SDL_GetBasePath();
    if (!base) base = "";
    // Comes before load_game, so the places can be listed without a copy of the game.
    if (gd_getenv("QM_FIND_PLACES")) return tool_end(print_places(base));
    if (load_game(&o, base)) return tool_end(1);
    // The ROM tools end before the run.
    int done = rom_tools();
    if (done >= 0) {
        vx_roms_free(&vx_roms);
        return tool_end(done);
    }
    cpu_turbo = o.turbo > 0 ? o.turbo : 0;
    // Prepared before the traces are opened, so a refused run opens neither.
    int refused = headless_prepare(&o);
    if (refused) return tool_end(refused);
    outputs_trace_open(t.trace, &vx_trace);
    outputs_trace_open(t.trace_io, &vx_trace_io);
    machine_start(&o);
    return tool_end(headless_run(&o));
}

int entry_run(int argc, char** argv)
{
    console_attach();
    end_events_start();
    int code = run_program(argc, argv);
    // Flushed before end_events_done, after which the system may end the process.
    fflush(stdout);
    fflush(stderr);
    end_events_done();
    int interrupted = headless_interrupted();
    if (interrupted) {
#ifdef _WIN32
        // The code the signal's default action ends with, 3, but through a
        // normal return: that action skips the exit handlers, and with them
        // the console relay's drain (console.cpp).
        return 3;
#else
        // Ends by the signal itself, so the parent sees an interruption; a shell reports SIGINT
        // (2) as 130.
        signal(interrupted, SIG_DFL);
        raise(interrupted);
#endif
    }
    return code;
}
