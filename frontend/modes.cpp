// The game modes: Arcade runs and Boss Rush with their switches saved and
// restored, Mission starts, the machine reset that keeps the backup RAM, the
// way back to the start screen, and the per-frame rules they arm (the
// continue rule, the automatic coin and start, the run's bookkeeping).
#include <string.h>

#include "extras/bosses.h"
#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "extras/extras_ram.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "gamedata/game_profile.h"
#include "host/debug_overlay.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/notice.h"

arcade_state arc;
uint8_t mission_game;
int32_t play_frame = -1;
uint64_t play_ready;

constexpr uint64_t AUTO_START_AFTER = 900;    // frames after power-on before a normal game's coin
constexpr int32_t RUSH_WEAPON_DELAY = 120;

// Power on again with the backup RAM as it was: the player's saves and the
// game's settings survive a reset as they do on the board.
static void machine_reset(void)
{
    static uint8_t kept[sizeof vx.backup_ram];
    memcpy(kept, vx.backup_ram, sizeof kept);
    vx_power_on();
    memcpy(vx.backup_ram, kept, sizeof kept);
    power_on_frame = vx.frame;
    play_frame = -1;
    cheats_mission_from = 0;
    boot_until = cfg.fast_boot ? vx.frame + (uint64_t)profile_current()->boot_frames : 0;
    records_reset_tracking();
    bossbar_reset();
    fe_notify("%s", tr("Machine reset"));
}

void fe_reset(void) { machine_reset(); }

int fe_arcade_active(void) { return arc.active; }
int fe_rush_mode(void) { return arc.rush; }

void fe_arcade_start(int32_t continues)
{
    arc = arcade_state{};
    arc.active = 1;
    arc.continues_left = continues;
    mission_game = 0;
    arc.saved_dips = cheats_dips;
    arc.saved_devmode = cheats_devmode;
    arc.saved_start_mission = cheats_start_mission;
    arc.saved_turbo = cpu_turbo;
    arc.saved_debug = debug_enabled();
    cheats_dips = 0;
    cheats_devmode = 0;
    cheats_start_mission = 0;
    cheats_start_mission_once = -1;
    cheats_apply();
    cpu_turbo = 0;
    debug_enable(0);
    // No reset: the modes page is reached from the start page, behind which
    // the game has been running since the last power-on.
    play_frame = 0;
    play_ready = AUTO_START_AFTER;
    fe_notify("%s", tr("Arcade mode: good luck!"));
}

void fe_rush_start(void)
{
    fe_arcade_start(0);
    arc.rush = 1;
    arc.weapon_delay = profile_current()->rush_weapon ? RUSH_WEAPON_DELAY : -1;
    // The player's slowdown setting; a speed-up keeps the rush from the records.
    cpu_turbo = cfg.turbo;
    bossrush_start();
    fe_notify("%s", tr("Boss Rush: good luck!"));
}

int32_t fe_rush_result(int32_t* defeated, int32_t* total, uint32_t* cleared)
{
    if (defeated) *defeated = bossrush_defeated();
    if (total) *total = bossrush_total();
    if (cleared) *cleared = (uint32_t)arc.rush_cleared;
    return arc.rush_cleared;
}

uint32_t fe_arcade_result(int32_t* score, uint64_t* play_frames, uint32_t* continues_used)
{
    if (score) *score = (int32_t)fe_score_p1();
    if (play_frames) *play_frames = arc.play_frames;
    if (continues_used) *continues_used = (uint32_t)arc.continues_used;
    return (uint32_t)arc.continues_used;
}

void fe_mission_start(int mission)
{
    const game_profile_desc* P = profile_current();
    mission_game = 1;
    cheats_start_section_once = -1;
    if (P->start_mission_addr && profile_supported()) {
        machine_reset();
        cheats_start_mission_once = mission;
        // The request may act once the boot is over, and so may the start.
        cheats_mission_from = power_on_frame + (uint64_t)P->boot_frames;
        play_ready = (uint64_t)P->boot_frames;
        play_frame = 0;
        fe_notify(tr("Mission %d"), mission + 1);
        return;
    }
    cheats_start_mission_once = mission;
    cheats_mission_from = 0;
    play_ready = AUTO_START_AFTER;
    play_frame = 0;
}

static void leave_run(void)
{
    if (!arc.active) return;
    arc.active = 0;
    if (arc.rush) {
        bossrush_stop();
        arc.saved_turbo = cfg.turbo;
    }
    cheats_dips = arc.saved_dips;
    cheats_devmode = arc.saved_devmode;
    cheats_start_mission = arc.saved_start_mission;
    cheats_apply();
    cpu_turbo = arc.saved_turbo;
    debug_enable(arc.saved_debug);
}

void fe_back_to_start(void)
{
    if (resume_due_ok()) resume_save();
    leave_run();
    machine_reset();
}

void arcade_continue_rule(void)
{
    uint8_t coin = (uint8_t)((vx.p1_sys | vx.p2_sys) & 0x04);
    if (coin && !arc.last_coin) {
        if (arc.continues_left == 0) {
            arc.coin_blocked = 1;
            fe_notify("%s", tr("No continues left"));
        } else {
            if (arc.continues_left > 0) arc.continues_left--;
            arc.continues_used++;
        }
    }
    arc.last_coin = coin;
    // A refused coin never reaches the game; the block ends on release.
    if (arc.coin_blocked) {
        if (!coin) arc.coin_blocked = 0;
        vx.p1_sys &= (uint8_t)~0x04;
        vx.p2_sys &= (uint8_t)~0x04;
    }
}

void auto_coin_start(void)
{
    if (play_frame < 0 || vx.frame - power_on_frame < play_ready) return;
    if (play_frame <= 5) vx.p1_sys |= 0x04;
    else if (play_frame >= 50 && play_frame <= 55) vx.p1_sys |= 0x01;
    play_frame = play_frame >= 55 ? -1 : play_frame + 1;
}

static void new_record_notice(int is_new)
{
    if (is_new) fe_notify("%s", tr("New record!"));
}

static void rush_to_records(int cleared)
{
    if (arc.rush_unclean) fe_notify("%s", tr("Not recorded: slowdown off"));
    else new_record_notice(records_rush(bossrush_defeated(), (uint32_t)arc.play_frames, cleared));
}

// The furthest mission of an Arcade run: past the last one counts as none,
// so the records keep the furthest they had.
static int arcade_mission(void)
{
    const game_profile_desc* P = profile_current();
    if (!P->mission_byte) return 0;
    int m = ram8(P->mission_byte) + 1;
    return m > P->mission_count ? 0 : m;
}

void arcade_frame(void)
{
    if (!arc.active) return;
    bool someone = player_in_game(0) || player_in_game(1);
    if (ram8(PLAYER_STATE) == 1 || ram8(PLAYER_STATE + 1) == 1) arc.played = 1;
    if (arc.played && someone && !arc.finished) arc.play_frames++;
    if (arc.rush && cpu_turbo != 0) arc.rush_unclean = 1;
    if (arc.rush && arc.weapon_delay >= 0 && bossrush_running() && cheats_in_game(0)) {
        if (arc.weapon_delay-- == 0) cheats_give_weapon(0, profile_current()->rush_weapon);
    }
    if (arc.rush && !arc.finished) {
        int event = bossrush_frame();
        if (event == 2) {
            arc.rush_cleared = 1;
            arc.finished = 1;
            rush_to_records(1);
            if (fe_hook_arcade_results) fe_hook_arcade_results();
        } else if (event == 1) {
            fe_notify(tr("Next boss: %d/%d"), bossrush_defeated() + 1, bossrush_total());
        }
    }
    if (arc.played && !someone && !arc.finished) {   // game over
        arc.finished = 1;
        if (arc.rush) {
            rush_to_records(0);
            bossrush_stop();
        } else {
            new_record_notice(records_arcade(fe_score_p1(), arcade_mission()));
        }
        if (fe_hook_arcade_results) fe_hook_arcade_results();
    }
}
