// What accepting an item, or changing it left or right, does.
#include <stdio.h>
#include <string.h>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "gamedata/game_profile.h"
#include "host/debug_overlay.h"
#include "menu/menu.h"
#include "menu/menu_clock.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/config_table.h"
#include "services/lang.h"
#include "services/notice.h"

// The mathematical modulo: 0..n-1 for negative sums too; 0 when n < 1.
static int menu_wrap(int v, int n)
{
    if (n < 1) return 0;
    int r = v % n;
    return r < 0 ? r + n : r;
}

// menu_clock() is divided down to milliseconds, the unit of both the capture deadline and the
// Restore defaults window.
static uint64_t now_ms(void) { return menu_clock() / 1000000ull; }

static void notify(const char* english) { fe_notify("%s", tr(english)); }

static void close_menu(void)
{
    // Depth -1 closes every level at once. The settings changed on the way are saved here, since
    // the levels are not left one by one through go_back().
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

// Any nonzero value counts as on, so a setting that holds 2 goes to 0 and from there to 1.
static void toggle(int32_t* setting) { *setting = *setting ? 0 : 1; }

// Volume and Rumble: steps of 10; a change stops at 0 and 100, accept wraps past 100 to 0.
static void step_percent(int32_t* setting, int dir)
{
    int v;
    if (dir == 0) {
        // Values off the grid of ten work too: 95 becomes 105 and so 0, while 90 becomes 100 and
        // stays there until the next accept.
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
    // Without a gamepad the profiles keep the devices they remember.
    if (!pad) return;
    char guid[CONFIG_DEVICE_LEN];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(SDL_GetGamepadID(pad)), guid, (int)sizeof guid);
    // An empty text would wipe the device already stored in the chosen profile.
    if (!guid[0]) return;
    for (pad_profile& pr : cfg.profiles)
        if (strcmp(pr.device, guid) == 0) pr.device[0] = 0;
    snprintf(cfg.profiles[cfg.profile_of[player]].device, CONFIG_DEVICE_LEN, "%s", guid);
}

// The items that differ from their kind's general path.
static void special_action(int item, int dir, int s)
{
    // Static, because the two presses arrive as separate calls.
    static uint64_t armed = 0;   // ms tick until which a second Restore defaults acts
    const game_profile_desc* p = profile_current();
    const int player = bind_player & 1;

    if (dip_entry(item) >= 0) {
        uint16_t mask = menu_dip_mask(item);
        // A partly set mask counts as off, just as special_value() shows it, so the first press
        // completes it: with mask 0x0006, 0x0002 becomes 0x0006 and the next press clears both
        // bits. Left, right and accept all do the same.
        if ((cheats_dips & mask) != mask)
            cheats_dips |= mask;
        else
            cheats_dips &= (uint16_t)~mask;
        cheats_apply();
        return;
    }
    if (item_in(item, ITEM_MISSION_1, ITEM_MISSION_8)) {
        if (dir != 0) return;
        int mission = item - ITEM_MISSION_1;
        // mission counts from 0, which makes it also the 1-based number of the mission before.
        // With 2 unlocked, the third item has mission 2 and is refused with "Complete mission 2
        // first".
        if (mission >= progress_unlocked()) {
            fe_notify(tr("Complete mission %d first"), mission);
        } else {
            close_menu();
            fe_mission_start(mission);
        }
        return;
    }

    switch (item) {
    case ITEM_SAVE_GAME:
    case ITEM_LOAD_GAME:
        if (dir == 0) {
            // Over a running game the menu closes before the save or load, whatever comes of it.
            // From the start page the load runs first and its result decides. Left and right
            // change the slot, which both items share.
            if (item == ITEM_SAVE_GAME) {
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
            cfg.slot = setting_wrap(SET_SLOT, cfg.slot, dir);
        }
        break;
    case ITEM_SETTINGS:
        // last_tab is wrapped before it indexes the six tabs, so Settings opens on the tab used
        // last.
        if (dir == 0) menu_push(SETTINGS_TABS[menu_wrap(last_tab, 6)]);
        break;
    case ITEM_RESUME:
        // fe_resume() must come first: when it fails, the page stays open.
        if (dir == 0 && fe_resume()) close_menu();
        break;
    case ITEM_ARCADE:
        if (dir == 0) {
            close_menu();
            fe_arcade_start(ARC_CONTINUES[menu_wrap(arc_choice, 5)]);
        } else {
            arc_choice = menu_wrap(arc_choice + dir, 5);
        }
        break;
    case ITEM_BOSS_RUSH:
        if (dir != 0) break;
        if (progress_rush_unlocked()) {
            close_menu();
            fe_rush_start();
        } else {
            notify("Complete the game in Arcade or Mission mode first");
        }
        break;
    case ITEM_WINDOW_SIZE: {
        // At least one scale always exists, so the wrap below has a range to work in.
        int max = fe_max_window_scale();
        if (max < 1) max = 1;
        // Scales run from 1 to max while menu_wrap() works from 0. With max 4, accept on 4 gives
        // wrap(4) + 1 = 1, and left on 1 gives wrap(-1) + 1 = 4.
        cfg.scale = dir == 0 ? menu_wrap(cfg.scale, max) + 1 : menu_wrap(cfg.scale - 1 + dir, max) + 1;
        fe_window_size(cfg.scale);
        break;
    }
    case ITEM_BLOOD:
        if (profile_supported()) {
            toggle(&cfg.blood);
            fe_apply_blood();
        } else {
            notify("Unrecognized game version: cheats and debug are off");
        }
        break;
    case ITEM_BIND_PLAYER: bind_player = 1 - player; break;
    case ITEM_GAMEPAD: fe_cycle_gamepad(player, s); break;
    case ITEM_PROFILE:
        // The number must change before the calls below: profile_takes_gamepad() writes the GUID
        // into whichever profile profile_of names at that moment.
        cfg.profile_of[player] = menu_wrap(cfg.profile_of[player] + s, CONFIG_PROFILES);
        config_profile_load(&cfg, player);
        profile_takes_gamepad(player);
        break;
    case ITEM_GAMEPAD_TYPE:
        cfg.style[player] = menu_wrap(cfg.style[player] + s, 5);
        config_profile_store(&cfg, player);
        break;
    case ITEM_RESTORE_DEFAULTS:
        if (dir != 0) break;
        // The first press opens a window of 3000 ms and only asks; a second one inside it acts and
        // clears armed, so a third press has to ask again.
        if (now_ms() < armed) {
            bind_defaults();
            armed = 0;
        } else {
            armed = now_ms() + 3000;
            notify("Press again to restore the defaults");
        }
        break;
    case ITEM_DEBUG_PANEL:
        debug_enable(!debug_enabled());
        // Read back and not assumed, so the setting records the state the panel really took.
        cfg.debug = debug_enabled();
        break;
    case ITEM_CHEATS:
        if (dir != 0) break;
        if (profile_supported())
            menu_push(&P_CHEATS);
        else
            notify("Unrecognized game version: cheats and debug are off");
        break;
    // With 8 missions the values run 0..7, shown as Normal and then Mission 2 to Mission 8.
    case ITEM_START_MISSION: cheats_start_mission = menu_wrap(cheats_start_mission + s, p->mission_count); break;
    case ITEM_CHEAT_PLAYER: cheat_player = 1 - (cheat_player & 1); break;
    case ITEM_WEAPON:
        if (dir == 0)
            mission_only(cheats_give_weapon(cheat_player, cheat_weapon));
        else
            cheat_weapon = menu_wrap(cheat_weapon + dir, cheats_weapons());
        break;
    case ITEM_VEHICLE:
        if (dir == 0)
            mission_only(cheats_spawn_vehicle(cheat_vehicle));
        else
            cheat_vehicle = menu_wrap(cheat_vehicle + dir, p->vehicle_count);
        break;
    case ITEM_BOMBS:
        if (dir == 0) mission_only(cheats_set_bombs(cheat_player, 99));
        break;
    case ITEM_LIVES:
        if (dir == 0)
            mission_only(cheats_set_lives(cheat_player, cheat_lives));
        else
            cheat_lives = menu_wrap(cheat_lives + dir, 10);
        break;
    // The & 3 wraps over four soldiers in both directions: 3 + 1 gives 0 and 0 - 1 gives 3.
    case ITEM_SOLDIER:
        // The menu stays open: the soldier changes when the player respawns.
        if (!cheats_set_soldier(cheat_player, (cheats_soldier(cheat_player) + s) & 3))
            notify("Only during a mission");
        break;
    case ITEM_FORM: {
        if (!p->forms || p->form_count < 1) break;
        int k = form_index();
        // Accept steps forward like right. With 3 forms, right on 2 gives 0, which is sent as code
        // 0 and not as the table's own code. Every step applies the form at once, so a success
        // closes the menu.
        k = menu_wrap(dir < 0 ? k - 1 : k + 1, p->form_count);
        mission_only(cheats_set_form(cheat_player, k == 0 ? 0 : (int)p->forms[k].code));
        break;
    }
    default: break;
    }
}

// Entry point for keys, pads and the mouse: dir is 0 for accept, -1 for left and +1 for right. Ids
// out of range are ignored.
void do_action(int item, int dir)
{
    if (item < 0 || item >= ITEM_COUNT) return;
    const item_row& r = ITEMS[item];
    // Where accept simply moves to the next value, s stands in for dir; code that must tell accept
    // from right has to look at dir.
    const int s = dir ? dir : 1;
    // Runs before the action and doesn't wait for its result, so an item marked this way
    // invalidates the records even when its action is then refused.
    if (r.taint == TAINT_ALWAYS || (r.taint == TAINT_ACCEPT && dir == 0)) records_invalidate();

    switch (r.kind) {
    case KIND_PAGE:
        if (dir == 0) menu_push(r.page);
        return;
    case KIND_COMMAND:
        if (dir != 0) return;
        // Closing comes first: after apply() it would also throw away a page that apply() had
        // opened.
        if (r.closes) close_menu();
        if (r.apply) r.apply();
        return;
    case KIND_TOGGLE: toggle(setting_field(&cfg, r.setting)); break;
    case KIND_CYCLE: {
        int32_t* v = setting_field(&cfg, r.setting);
        *v = menu_wrap(*v + s, setting_values(r.setting));
        break;
    }
    case KIND_PERCENT: step_percent(setting_field(&cfg, r.setting), dir); break;
    case KIND_CONTROL:
        if (dir == 0) {
            m.capture = item;
            // From here the next input belongs to the binding: hit_at() and the wheel ignore the
            // mouse while capture holds an item. The wait is 6000 ms.
            m.capture_deadline = now_ms() + 6000;
        }
        return;
    case KIND_SPECIAL: special_action(item, dir, s); return;
    case KIND_READOUT:
    case KIND_HEADER: return;
    }
    // Toggles, cycles and percentages arrive here with the new value already in cfg, so apply()
    // can read it there.
    if (r.apply) r.apply();
}
