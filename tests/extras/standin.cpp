#include "standin.h"

#include <gtest/gtest.h>

#include "extras/cheats.h"
#include "gamedata/game_constants.h"
#include "gamedata/loader.h"
#include "gamedata/profile_seam.h"
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/hooks.h"
#include "machine/vx.h"

game_profile_desc test_profile;

bool standin_boot(int frames)
{
    // -1 means not tried yet; 0 keeps a failed load, so later boots return false without trying
    // again.
    static int loaded = -1;
    if (loaded < 0) {
        char err[VX_ERROR_SIZE];
        loaded = vx_roms_load(&vx_roms, KP_COPY_DIR, err, sizeof err) == 0;
        if (!loaded) ADD_FAILURE() << err;
        rc_interpreter_only = 1;
        rc_interpreter_init();
    }
    if (!loaded) return false;
    test_profile = game_profile;
    test_profile.windows_sha256 = VX_PROFILE_WINDOWS_SHA256;
    profile_install(&test_profile);
    standin_supported(true);
    if (cheats_spawn_log) fclose(cheats_spawn_log);
    cheats_spawn_log = nullptr;
    cheats_reset();
    for (forced_read& f : vx_forced_read) f = {};
    vx_power_on();
    // Player 1 presses start: the game begins at the first vblank.
    vx.p1_sys = 1;
    standin_frames(frames);
    vx.p1_sys = 0;
    return true;
}

void standin_frames(int n)
{
    for (int i = 0; i < n; i++) vx_run_frame();
}

void standin_supported(bool yes)
{
    // A byte of a window far from the stand-in's code.
    static int original = -1;
    uint8_t& b = vx_roms.program[test_profile.windows[5].start];
    // Read before the first flip, so that passing true later restores exactly this byte.
    if (original < 0) original = b;
    uint8_t want = (uint8_t)(yes ? original : original ^ 1);
    if (b != want) {
        b = want;
        vx_roms_serial++;
    }
}

uint8_t ram(uint32_t address) { return vx.work_ram[address & 0xFFFF]; }
uint16_t ram_w(uint32_t address) { return (uint16_t)(ram(address) << 8 | ram(address + 1)); }
void set_ram(uint32_t address, uint8_t v) { vx.work_ram[address & 0xFFFF] = v; }
void set_ram_w(uint32_t address, uint16_t v)
{
    set_ram(address, (uint8_t)(v >> 8));
    set_ram(address + 1, (uint8_t)v);
}
void set_ram_l(uint32_t address, uint32_t v)
{
    set_ram_w(address, (uint16_t)(v >> 16));
    set_ram_w(address + 2, (uint16_t)v);
}
std::vector<uint8_t> ram_copy(void)
{
    return std::vector<uint8_t>(vx.work_ram, vx.work_ram + 65536);
}
uint8_t form_gfx(uint32_t i) { return (uint8_t)(i * 5 + 3); }
