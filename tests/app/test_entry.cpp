// The machine start of the entry: in this build the runtime always interprets,
// and --date fixes the calendar before power-on.
#include "app/entry.h"
#include "gamedata/rom_set.h"
#include "host/launch_options.h"
#include "host/machine_start.h"
#include "machine/rtc.h"
#include "machine/runtime.h"
#include "machine/vx.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

TEST(MachineStart, InterpreterOnlyAndPowerOn)
{
    vx_roms.program = (uint8_t*)calloc(1, 1 << 20);
    vx_roms.program_size = 1 << 20;
    vx_roms.bios = (uint8_t*)calloc(1, 0x20000);
    vx_roms.bios[6] = 0x12;   // reset vector 0x00001200, read from the BIOS at power-on
    vx_roms.zoom = (uint8_t*)calloc(1, 0x20000);
    vx_roms.fix_bios = (uint8_t*)calloc(1, 0x20000);

    EXPECT_EQ(machine_recompiled(), 0);
    run_options o;
    launch_defaults(&o);
    rc_interpreter_only = 0;
    machine_start(&o);
    EXPECT_EQ(rc_interpreter_only, 1u);
    EXPECT_EQ(machine_recompiled(), 0);
    EXPECT_EQ(vx.frame, 0u);
    EXPECT_EQ(vx_cpu.pc, 0x1200u);
    EXPECT_EQ(vx_rtc.fixed, 0u);

    const char* argv[] = {"korvan-port", "--date", "2024-02-29-23-59-58-4"};
    launch_traces t = {};
    ASSERT_EQ(launch_parse(3, (char**)argv, &o, &t), LAUNCH_RUN);
    machine_start(&o);
    const uint8_t when[6] = {0x58, 0x59, 0x23, 0x29, 0x24, 0x24};   // BCD, month << 4 | weekday
    EXPECT_EQ(memcmp(vx_rtc.time, when, 6), 0);
    EXPECT_EQ(vx_rtc.fixed, 1u);
    vx_roms_free(&vx_roms);
}
