// The machine start of the entry: in this build the runtime always interprets.
#include "gamedata/rom_set.h"
#include "host/entry.h"
#include "host/launch_options.h"
#include "machine/runtime.h"
#include "machine/vx.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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
    vx_roms_free(&vx_roms);
}
