// Boss tracking in its worst case: the walk visits 400 objects, every one
// with a boss routine, eight of them followed in the slots and losing
// health each frame; the other 392 are parts sharing a boss's health, so
// each one costs the row search and the parent test.
#include <stdio.h>
#include <stdlib.h>

#include "extras/bosses.h"
#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "platform/sdl.h"

static void put32(uint32_t a, uint32_t v)
{
    uint8_t* p = vx.work_ram + (a & 0xFFFF);
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

static void put16(uint32_t a, uint16_t v)
{
    vx.work_ram[a & 0xFFFF] = (uint8_t)(v >> 8);
    vx.work_ram[(a + 1) & 0xFFFF] = (uint8_t)v;
}

int main(int argc, char** argv)
{
    long frames = argc > 1 ? atol(argv[1]) : 20000;
    char err[VX_ERROR_SIZE];
    if (vx_roms_load(&vx_roms, KP_COPY_DIR, err, sizeof err) != 0) {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    vx_power_on();
    const game_profile_desc* p = profile_current();
    if (!bossbar_supported()) {
        fprintf(stderr, "the copy is not the profile's: nothing to track\n");
        return 1;
    }
    // The last row's range is searched last: every object goes through the whole table.
    const boss_row& row = p->bosses[p->boss_count - 1];
    const uint32_t first = 0x101000, size = 0x60, count = 400;
    put32(p->object_list + 4, first);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t o = first + i * size;
        bool boss = i % 50 == 0;
        put32(o, row.code_from);
        put32(o + 4, i + 1 < count ? o + size : p->object_list);
        put32(o + 12, boss ? p->object_list : first + (i / 50) * 50 * size);
        put16(o + p->hp_offset, 5000);
        vx.work_ram[(o + p->state_offset) & 0xFFFF] = 0;
    }
    bossbar_reset();
    uint64_t start = SDL_GetTicksNS();
    for (long f = 0; f < frames; f++) {
        vx.frame++;
        if (f % 64 == 63)   // the bosses and their parts lose health together
            for (uint32_t i = 0; i < count; i++) {
                uint32_t o = first + i * size + p->hp_offset;
                uint16_t h = (uint16_t)(vx.work_ram[o & 0xFFFF] << 8 | vx.work_ram[(o + 1) & 0xFFFF]);
                put16(o, h > 1500 ? h - 1 : 5000);
            }
        bossbar_frame();
    }
    double us = (double)(SDL_GetTicksNS() - start) / 1e3 / (double)frames;
    int tracked = 0;
    for (const boss_slot& s : boss_slots) tracked += s.addr != 0;
    printf("objects: %u, bosses tracked: %d, shown: %d, frames: %ld\n", count, tracked,
           bossbar_current(), frames);
    printf("boss tracking: %.2f us/frame\n", us);
    vx_roms_free(&vx_roms);
    return tracked == 8 ? 0 : 1;
}
