#include "host/machine_start.h"

#include <stdlib.h>
#include <string.h>

#include "gamedata/digest.h"
#include "gamedata/env.h"
#include "gamedata/rom_set.h"
#include "host/launch_options.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"

// Digests of the program and BIOS the native routines were made for; empty
// while no routines exist, so the runtime always interprets.
static const char program_p1_sha256[] = "";
static const char program_bios_sha256[] = "";

int machine_recompiled(void)
{
    char p[65], b[65];
    hex_string(vx_roms.program_sha256, 32, p);
    hex_string(vx_roms.bios_sha256, 32, b);
    return program_p1_sha256[0] && strcmp(program_p1_sha256, p) == 0 &&
           strcmp(program_bios_sha256, b) == 0 && !gd_getenv("QM_INTERPRETER");
}

void machine_start(const run_options* o)
{
    static int started;
    if (!started) {
        if (machine_recompiled()) program_register();
        else rc_interpreter_only = 1;
        rc_interpreter_init();
        started = 1;
    }
    if (o->date_set) vx_rtc_set(o->year, o->month, o->day, o->weekday, o->hour, o->minute, o->second);
    vx_power_on();
}
