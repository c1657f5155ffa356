/*
 * Carries out between frames what the setters queued. cheats_frame handles start-mission requests
 * first, then, with the CPU inside the profile's idle range, the spawn and the weapon gift, and
 * last the kept forms. Spawn and gift both go through call_game, which borrows stack space below
 * SP and puts its contents back, while other changes the routine makes to work RAM stay.
 */
#include <string.h>

#include "extras/cheats.h"
#include "extras/cheats_internal.h"
#include "machine/bus.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"

int cheats_start_mission;
int cheats_start_mission_once = -1;
int cheats_start_section_once = -1;
uint64_t cheats_mission_from;

enum : uint32_t {
    STACK_AREA = 1024,        // saved below SP and restored after a call
    STACK_GAP = 256,          // the routine's own stack starts this far below SP
    GAME_BASE = 0x108000,     // the game's A5
    CALL_STEPS = 2000000,
};

static void clear_once(void)
{
    cheats_start_mission_once = -1;
    cheats_start_section_once = -1;
}

static void start_mission_step(void)
{
    const game_profile_desc* p = prof();
    int once = cheats_start_mission_once;
    int m = once >= 0 ? once : cheats_start_mission;
    int sup = profile_supported();
    // The armed path does not wait for a player to be playing. While it lasts, entry 5 is set up
    // to force the masked bits at start_mission_addr to 0.
    bool armed = once >= 0 && cheats_mission_from != 0 && p->start_mission_addr != 0 &&
                 p->mission_count != 0 && sup && vx.frame >= cheats_mission_from;
    forced_read& e = vx_forced_read[5];
    e.enabled = armed;
    e.address = p->start_mission_addr;
    e.mask = p->start_mission_mask;
    e.value = 0;
    e.pc_from = e.pc_to = 0;

    uint8_t hi = ram8(p->section_word), lo = ram8(p->section_word + 1);
    if (armed) {
        if (hi == 0 && lo == 0) {
            poke8(p->section_word, (uint8_t)m);
        } else if (hi == m && lo == 0xFF) {
            cheats_start_mission_once = -1;
            cheats_mission_from = 0;
            e.enabled = 0;
        }
        return;
    }
    bool playing = ram8(PLAYER_STATE) == 1 || ram8(PLAYER_STATE + 1) == 1;
    if (p->mission_count == 0 || !(m > 0 || once >= 0) || !sup || !playing) return;
    // A standing start mission carries no section, so s is -1 and the low byte is left alone.
    int s = once >= 0 ? cheats_start_section_once : -1;
    if (hi == 0 && lo == 0) {
        if (m > 0) poke8(p->section_word, (uint8_t)m);
        // Without a section, this one write completes the request. With one, the request stays
        // until that mission shows 0xFF, so a word that falls back to 0/0 is written again.
        if (s >= 0) poke8(p->section_word + 1, (uint8_t)s);
        else clear_once();
    } else if (s >= 0 && hi == m && lo == 0xFF) {
        clear_once();
    }
}

static void put16(uint8_t* block, uint32_t len, uint32_t at, uint32_t v)
{
    // A field that does not fit whole is dropped: in a 10-byte block position 8 is written,
    // position 9 is not.
    if (at + 1 >= len) return;
    block[at] = (uint8_t)(v >> 8);
    block[at + 1] = (uint8_t)v;
}

static void spawn_now(void)
{
    const game_profile_desc* p = prof();
    uint8_t block[20] = {};
    bool pickup = spawn_param >= 0;
    uint32_t len = pickup ? 20 : 10;
    memcpy(block, p->spawn_header, 4);
    // The length replaces the header's second byte, so it has to follow the copy.
    block[1] = (uint8_t)len;
    int32_t x = pickup ? p->item_spawn_dx : p->vehicle_spawn_dx, y = p->spawn_dy;
    if (p->camera_addr) {
        uint32_t pos = p->player_objects[0] + (p->object_pos_offset ? p->object_pos_offset : 60);
        // Turns an offset from player 1 into a position relative to the camera: player at 300,
        // camera at 200 and offset 40 give 140. Without a camera address the offset is passed as
        // it is.
        x += ram16(pos) - ram16(p->camera_addr);
        y += ram16(pos + 4) - ram16(p->camera_addr + 4);
    }
    put16(block, len, p->spawn_type_pos, (uint32_t)spawn_type);
    put16(block, len, p->spawn_x_pos, (uint32_t)x);
    put16(block, len, p->spawn_y_pos, (uint32_t)y);
    if (pickup) {
        block[11] = (uint8_t)spawn_param;
        block[12] = block[13] = 0xFF;
    }
    uint32_t d[8] = {}, a[8] = {};
    a[6] = p->spawn_a6;
    call_game(p->spawn_routine, d, a, block, len);
}

// Whether a form byte stands for form 2.
static bool is_fat(uint8_t b)
{
    const game_profile_desc* p = prof();
    return b == 2 || (p->form_gfx_table && rom8(p->form_kind_table, b) == p->fat_kind);
}

static void keep_forms(void)
{
    const game_profile_desc* p = prof();
    for (int pl = 0; pl < 2; pl++) {
        if (!keep_fat[pl]) continue;
        uint32_t o = form_at(pl);
        // cheats_set_form changes the second byte alone, so either byte may be the one showing the
        // form. Refilling the timer each frame keeps it from running out.
        if (profile_supported() && cheats_in_game(pl) && (is_fat(ram8(o)) || is_fat(ram8(o + 1)))) {
            poke16(p->player_block + p->fat_timer_offset + (uint32_t)pl * p->player_word_stride,
                   p->fat_timer_value);
        } else {
            keep_fat[pl] = 0;
            // Entry 4 has to be worked out again; it stays on if the other player still keeps the
            // form.
            cheats_apply();
        }
    }
}

void cheats_frame(void)
{
    const game_profile_desc* p = prof();
    start_mission_step();
    bool safe = vx_cpu.pc >= p->idle_pc_from && vx_cpu.pc < p->idle_pc_to;
    if (spawn_type >= 0 && safe) {
        // Tested again because the player may have left since the request was queued. The request
        // is dropped either way.
        if (profile_supported() && cheats_in_game(0)) spawn_now();
        spawn_type = -1;
    }
    if (give_player >= 0 && safe) {
        if (profile_supported() && cheats_in_game(give_player)) {
            uint32_t d[8] = {}, a[8] = {};
            d[0] = (uint32_t)give_player;
            d[1] = (uint32_t)give_weapon;
            call_game(p->give_weapon_routine, d, a, nullptr, 0);
        }
        give_player = -1;
    }
    keep_forms();
}

int call_game(uint32_t address, const uint32_t d[8], uint32_t a[8], const uint8_t* data,
              uint32_t len)
{
    static uint8_t before[65536];
    uint32_t sp = vx_cpu.a[7] & ~1u;
    // The data block and the routine's stack must fall inside the area that
    // is restored, which is work RAM below SP.
    if (sp < 0x100000 + STACK_AREA || sp > 0x110000 || len > STACK_AREA - STACK_GAP) return 0;
    // The data lies from SP - 1024 upwards and the routine's stack grows down towards it from SP -
    // 256, so a 20-byte block leaves 748 bytes of stack.
    uint32_t block = sp - STACK_AREA;
    if (cheats_spawn_log) memcpy(before, vx.work_ram, sizeof before);
    uint8_t saved[STACK_AREA];
    for (uint32_t j = 0; j < STACK_AREA; j++) saved[j] = ram8(block + j);
    if (len > 0) {
        for (uint32_t j = 0; j < len; j++) bus_w8(block + j, data[j]);
        a[0] = block;
    }
    a[5] = GAME_BASE;
    a[7] = sp - STACK_GAP;
    vx_call68k(address, d, a, CALL_STEPS);
    // Restoring comes before the comparison below, so the routine's stack scratch stays out of the
    // poke log.
    for (uint32_t j = 0; j < STACK_AREA; j++) vx.work_ram[(block + j) & 0xFFFF] = saved[j];
    if (cheats_spawn_log) {
        for (uint32_t off = 0; off < sizeof before; off++)
            if (vx.work_ram[off] != before[off]) log_poke(off, vx.work_ram[off]);
        fflush(cheats_spawn_log);
    }
    return 1;
}
