/*
 * Steps a run through rush_steps with a small state machine driven by writes to the section word.
 * bossrush_start arms the hook and the one-shot start request; bossrush_on_write then goes from
 * phase 0 to 1 and alternates between 2 and 1, with seg naming the row in play. Results leave
 * through one pending event, cleared by bossrush_frame, and the defeated count.
 */
#include "extras/bossrush.h"

#include "extras/cheats.h"
#include "extras/extras_ram.h"
#include "machine/hooks.h"

static uint8_t active;
static int defeated;
static int seg;
static int phase;
static int event;

int bossrush_supported(void)
{
    const game_profile_desc* p = profile_current();
    return p->rush_step_count > 0 && p->section_word != 0 && profile_supported();
}

void bossrush_start(void)
{
    if (!bossrush_supported()) return;
    const game_profile_desc* p = profile_current();
    active = 1;
    defeated = seg = phase = event = 0;
    // Bit 0 is dropped and the address cut to 24 bits, so the hook gets an even address.
    vx_hook_word = p->section_word & 0xFFFFFE;
    vx_on_hook_write = bossrush_on_write;
    cheats_start_mission_once = p->rush_steps[0].mission;
    cheats_start_section_once = p->rush_steps[0].section;
}

void bossrush_stop(void)
{
    active = 0;
    vx_hook_word = 0;
    cheats_start_section_once = -1;
}

int bossrush_frame(void)
{
    int e = event;
    event = 0;
    return e;
}

int bossrush_running(void) { return active && phase == 1; }
int bossrush_defeated(void) { return defeated; }

int bossrush_total(void)
{
    const game_profile_desc* p = profile_current();
    int n = 0;
    for (int i = 0; p->rush_steps && i < p->rush_step_count; i++) n += p->rush_steps[i].bosses;
    return n;
}

void bossrush_on_write(uint16_t old_value, uint16_t new_value)
{
    if (!active) return;
    const game_profile_desc* p = profile_current();
    const rush_step& row = p->rush_steps[seg];
    uint8_t old_lo = (uint8_t)old_value, new_lo = (uint8_t)new_value, new_hi = new_value >> 8;
    switch (phase) {
    case 0:
        // Matching the old section against the row keeps an end marker from another section of
        // this mission from counting.
        if (new_lo == 0xFF && old_lo == row.section && new_hi == row.mission) phase = 1;
        break;
    case 1:
        if (old_lo != 0xFF || new_lo == 0xFF) break;
        defeated += row.bosses;
        // With two rows, seg going from 1 to 2 ends the run here and leaves the game's own write
        // in place.
        if (++seg >= p->rush_step_count) {
            event = 2;
            active = 0;
            vx_hook_word = 0;
            break;
        }
        // Straight into work RAM: the game's own write is replaced, not seen again.
        vx.work_ram[p->section_word & 0xFFFF] = p->rush_steps[seg].mission;
        vx.work_ram[(p->section_word + 1) & 0xFFFF] = p->rush_steps[seg].section;
        phase = 2;
        event = 1;
        break;
    default:
        if (new_lo == 0xFF && new_hi == row.mission) phase = 1;
        break;
    }
}

int bossrush_phase(void) { return active ? phase : -1; }
int bossrush_row(void) { return active ? seg : -1; }
