// What accepting an item, or changing it left or right, does.
#include <stdio.h>
#include <string.h>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "gamedata/game_profile.h"
#include "host/config.h"
#include "host/debug_overlay.h"
#include "host/frontend.h"
#include "host/lang.h"
#include "host/notice.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"

uint16_t menu_dip_mask(int item);

// The mathematical modulo: 0..n-1 for negative sums too; 0 when n < 1.
static int wrap(int v, int n)
{
    if (n < 1) return 0;
    int r = v % n;
    return r < 0 ? r + n : r;
}

static uint64_t now_ms(void) { return menu_clock() / 1000000ull; }

static void notify(const char* english) { fe_notify("%s", tr(english)); }

static void close_menu(void)
{
    m.depth = -1;
    fe_save_config();
}

// A mission-only cheat: its success closes the menu.
static void mission_only(int ok)
{
    if (ok)
        close_menu();
    else
        notify("Only during a mission");
}

static void toggle(int32_t* setting) { *setting = *setting ? 0 : 1; }

// Volume and Rumble: steps of 10; a change stops at 0 and 100, accept wraps past 100 to 0.
static void step_percent(int32_t* setting, int dir)
{
    int v;
    if (dir == 0) {
        v = *setting + 10;
        if (v > 100) v = 0;
    } else {
        v = *setting + 10 * dir;
        if (v < 0) v = 0;
        if (v > 100) v = 100;
    }
    *setting = v;
}

// The player's gamepad brings the chosen profile back: its GUID text leaves
// every other profile and goes into this one.
static void profile_takes_gamepad(int player)
{
    SDL_Gamepad* pad = fe_player_gamepad(player);
    if (!pad) return;
    char guid[CONFIG_DEVICE_LEN];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(SDL_GetGamepadID(pad)), guid, (int)sizeof guid);
    if (!guid[0]) return;
    for (pad_profile& pr : cfg.profiles)
        if (strcmp(pr.device, guid) == 0) pr.device[0] = 0;
    snprintf(cfg.profiles[cfg.profile_of[player]].device, CONFIG_DEVICE_LEN, "%s", guid);
}

static bool control_row(int item) { return (item >= 71 && item <= 81) || (item >= 83 && item <= 94); }

void do_action(int item, int dir)
{
    static uint64_t armed = 0;   // ms tick until which a second Restore defaults acts
    const game_profile_desc* p = profile_current();
    const int s = dir ? dir : 1;
    const int player = bind_player & 1;

    if (((item >= 103 && item <= 108) || item == 114) && dir == 0) records_invalidate();
    if ((item == 107 || item == 108) && dir != 0) records_invalidate();

    if (control_row(item)) {
        if (dir == 0) {
            m.capture = item;
            m.capture_deadline = now_ms() + 6000;
        }
        return;
    }
    if (item >= 109 && item <= 120 && item != 113 && item != 114) {
        uint16_t mask = menu_dip_mask(item);
        if ((cheats_dips & mask) != mask)
            cheats_dips |= mask;
        else
            cheats_dips &= (uint16_t)~mask;
        cheats_apply();
        return;
    }
    if (item >= 35 && item <= 42) {
        if (dir != 0) return;
        int mission = item - 35;
        if (mission >= progress_unlocked()) {
            fe_notify(tr("Complete mission %d first"), mission);
        } else {
            close_menu();
            fe_mission_start(mission);
        }
        return;
    }

    switch (item) {
    case 0:
        if (dir == 0) {
            close_menu();
            fe_play();
        }
        break;
    case 1:
        if (dir == 0) close_menu();
        break;
    case 2:
    case 3:
        if (dir == 0) {
            if (item == 2) {
                close_menu();
                fe_state_save();
            } else if (m.stack[0] != &P_START) {
                close_menu();
                fe_state_load();
            } else if (fe_state_load()) {
                // A failed load leaves no game to go to: the start page stays with its notice.
                close_menu();
            }
        } else {
            cfg.slot = wrap(cfg.slot - 1 + dir, 9) + 1;
        }
        break;
    case 4:
        if (dir == 0) menu_push(SETTINGS_TABS[wrap(last_tab, 6)]);
        break;
    case 5:
        if (dir == 0) sounds_show();
        break;
    case 6:
        if (dir == 0) menu_push(&P_EXTRAS);
        break;
    case 7:
    case 21:
        if (dir == 0) {
            fe_back_to_start();
            menu_start();
        }
        break;
    case 8:
        if (dir == 0) fe_quit();
        break;
    case 9:
        if (dir == 0) menu_push(&P_MODES);
        break;
    case 10:
        if (dir == 0) menu_push(&P_SAVES);
        break;
    case 11:
        if (dir == 0 && fe_resume()) close_menu();
        break;
    case 12:
        if (dir == 0) {
            close_menu();
            fe_arcade_start(ARC_CONTINUES[wrap(arc_choice, 5)]);
        } else {
            arc_choice = wrap(arc_choice + dir, 5);
        }
        break;
    case 13:
        if (dir == 0) menu_push(&P_MISSIONS);
        break;
    case 14:
        if (dir != 0) break;
        if (progress_rush_unlocked()) {
            close_menu();
            fe_rush_start();
        } else {
            notify("Complete the game in Arcade or Mission mode first");
        }
        break;
    case 22:
        if (dir == 0) menu_push(&P_RECORDS);
        break;
    case 43: toggle(&cfg.integer_scale); break;
    case 44: {
        int max = fe_max_window_scale();
        if (max < 1) max = 1;
        cfg.scale = dir == 0 ? wrap(cfg.scale, max) + 1 : wrap(cfg.scale - 1 + dir, max) + 1;
        fe_window_size(cfg.scale);
        break;
    }
    case 45: toggle(&cfg.focus_pause); break;
    case 46: toggle(&cfg.fast_boot); break;
    case 47: toggle(&cfg.boss_bar); break;
    case 48: cfg.runahead = wrap(cfg.runahead + s, 3); break;
    case 49: toggle(&cfg.gamepad_hides_cursor); break;
    case 50:
        cfg.language = wrap(cfg.language + s, 2);
        lang_set((uint32_t)cfg.language);
        break;
    case 51:
        toggle(&cfg.fullscreen);
        fe_apply_video();
        break;
    case 52:
        toggle(&cfg.vsync);
        fe_apply_video();
        break;
    case 53: cfg.aspect = wrap(cfg.aspect + s, 2); break;
    case 54: cfg.filter = wrap(cfg.filter + s, 3); break;
    case 55: toggle(&cfg.scanlines); break;
    case 56: cfg.crt = wrap(cfg.crt + s, 4); break;
    case 57: toggle(&cfg.crt_curve); break;
    case 58:
        step_percent(&cfg.volume, dir);
        fe_apply_volume();
        break;
    case 59:
        step_percent(&cfg.rumble, dir);
        rumble_strength(cfg.rumble);
        break;
    case 60:
        cfg.turbo = wrap(cfg.turbo + s, 3);
        cpu_turbo = cfg.turbo;
        break;
    case 61:
        if (profile_supported()) {
            toggle(&cfg.blood);
            fe_apply_blood();
        } else {
            notify("Unrecognized game version: cheats and debug are off");
        }
        break;
    case 62: cfg.autofire1 = wrap(cfg.autofire1 + s, 3); break;
    case 63: cfg.autofire2 = wrap(cfg.autofire2 + s, 3); break;
    case 64: cfg.autofire_per_second = wrap(cfg.autofire_per_second + s, 3); break;
    case 65: toggle(&cfg.start_screen); break;
    case 66: bind_player = 1 - player; break;
    case 67: fe_cycle_gamepad(player, s); break;
    case 68:
        cfg.profile_of[player] = wrap(cfg.profile_of[player] + s, CONFIG_PROFILES);
        config_profile_load(&cfg, player);
        profile_takes_gamepad(player);
        break;
    case 69:
        cfg.style[player] = wrap(cfg.style[player] + s, 5);
        config_profile_store(&cfg, player);
        break;
    case 95:
        if (dir != 0) break;
        if (now_ms() < armed) {
            bind_defaults();
            armed = 0;
        } else {
            armed = now_ms() + 3000;
            notify("Press again to restore the defaults");
        }
        break;
    case 96:
        debug_enable(!debug_enabled());
        cfg.debug = debug_enabled();
        break;
    case 97:
        if (dir == 0) {
            close_menu();
            fe_service();
        }
        break;
    case 98:
        if (dir == 0) {
            close_menu();
            fe_reset();
        }
        break;
    case 99:
        if (dir != 0) break;
        if (profile_supported())
            menu_push(&P_CHEATS);
        else
            notify("Unrecognized game version: cheats and debug are off");
        break;
    case 100:
        if (dir == 0) menu_push(&P_DEBUG);
        break;
    case 101: cheats_start_mission = wrap(cheats_start_mission + s, p->mission_count); break;
    case 102: cheat_player = 1 - (cheat_player & 1); break;
    case 103:
        if (dir == 0)
            mission_only(cheats_give_weapon(cheat_player, cheat_weapon));
        else
            cheat_weapon = wrap(cheat_weapon + dir, cheats_weapons());
        break;
    case 104:
        if (dir == 0)
            mission_only(cheats_spawn_vehicle(cheat_vehicle));
        else
            cheat_vehicle = wrap(cheat_vehicle + dir, p->vehicle_count);
        break;
    case 105:
        if (dir == 0) mission_only(cheats_set_bombs(cheat_player, 99));
        break;
    case 106:
        if (dir == 0)
            mission_only(cheats_set_lives(cheat_player, cheat_lives));
        else
            cheat_lives = wrap(cheat_lives + dir, 10);
        break;
    case 107:
        // The menu stays open: the soldier changes when the player respawns.
        if (!cheats_set_soldier(cheat_player, (cheats_soldier(cheat_player) + s) & 3))
            notify("Only during a mission");
        break;
    case 108: {
        if (!p->forms || p->form_count < 1) break;
        int k = form_index();
        k = wrap(dir < 0 ? k - 1 : k + 1, p->form_count);
        mission_only(cheats_set_form(cheat_player, k == 0 ? 0 : (int)p->forms[k].code));
        break;
    }
    case 113:
        toggle(&cfg.devmode);
        cheats_devmode = cfg.devmode;
        cheats_apply();
        break;
    case 114:
        if (dir == 0) {
            close_menu();
            fe_dev_menu();
        }
        break;
    default: break;   // header rows and the results' and records' readouts
    }
}
