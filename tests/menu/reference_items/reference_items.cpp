// The menu items' accept/change actions, value texts, help texts, labels and
// the pages' visibility rules as they were written before the item table:
// the comparison tests run the table against these, item by item.
#include "reference_items.h"
#include "extras/bossrush.h"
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
#include <stdio.h>
#include <string.h>
#include "extras/bosses.h"
#include "menu/menu_draw.h"

namespace ref {

// The settings index these word tables directly. Their lengths must agree with the wrap counts in
// ref_do_action: 2 aspects, 3 filters, 4 CRT styles, 3 autofire modes and speeds, 2 languages and
// 5 gamepad types.
static const char* const ASPECT_WORD[2] = {"4:3", "Square"};
static const char* const FILTER_WORD[3] = {"Sharp", "Smooth", "Pixel"};
static const char* const CRT_WORD[4] = {"Off", "Arcade", "TV", "Soft"};
static const char* const AUTOFIRE_WORD[3] = {"Off", "Own button", "On fire"};
static const char* const SPEED_WORD[3] = {"10/s", "7.5/s", "5/s"};
static const char* const LANGUAGE_WORD[2] = {"English", "Espa\xC3\xB1ol"};
static const char* const STYLE_WORD[5] = {"Automatic", "Xbox / XInput", "PlayStation", "Nintendo",
                                          "Arcade stick"};

// A word of a table, "" for an index a settings file should never give.
static const char* word(const char* const* words, int n, int i)
{
    return i >= 0 && i < n ? words[i] : "";
}
// Takes the length with sizeof, so the argument must be a real array; a pointer would give a wrong
// count.
#define WORD(table, i) word(table, (int)(sizeof table / sizeof table[0]), i)

static const char* yes_no(int on) { return tr(on ? "Yes" : "No"); }

// The mask of a DIP item: entries 0-3 for 109-112, 4-9 for 115-120; 0 for others.
uint16_t menu_dip_mask(int item)
{
    const game_profile_desc* p = profile_current();
    if (item >= 109 && item <= 112) return p->dip_masks[item - 109];
    if (item >= 115 && item <= 120) return p->dip_masks[item - 111];
    return 0;
}

int form_index(void)
{
    // Entry 0 is the fallback, for profiles with fewer than two forms and for a code that matches
    // no entry. That is why the search starts at 1.
    const game_profile_desc* p = profile_current();
    if (p->form_count < 2 || !p->forms) return 0;
    int f = cheats_form(cheat_player);
    for (int k = 1; k < p->form_count; k++)
        if ((int)p->forms[k].code == f) return k;
    return 0;
}

void time_text(uint64_t frames, char* buf, size_t size)
{
    // The rate is 59.1856 frames a second: 591856 frames are 10000 s, shown as 2:46:40. The
    // product needs the 64-bit type, as 32 bits would overflow after 429496 frames, about two
    // hours.
    uint32_t s = (uint32_t)(frames * 10000 / 591856);
    snprintf(buf, size, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
}

// "-" for 0, else the record's time.
static void record_time(uint32_t frames, char* buf, size_t size)
{
    if (frames)
        records_time_text(frames, buf, (int)size);
    else
        snprintf(buf, size, "-");
}

void ref_value(int item, char* buf, size_t size)
{
    if (!buf || !size) return;
    // Emptied first, so an item without a value, or a name that is not found, reads as an empty
    // string.
    buf[0] = 0;
    const game_profile_desc* p = profile_current();
    // A case either prints into buf itself or sets this pointer, which the last line copies. Doing
    // both would lose what was printed.
    const char* text = NULL;   // a word to copy, when the case sets one
    switch (item) {
    case 2:
    case 3: snprintf(buf, size, tr("Slot %d"), cfg.slot); break;
    case 12: {
        // Adding 5 after the first modulo keeps the index in range for a negative choice: -1 gives
        // 4. A negative entry in the table stands for no limit.
        int c = ARC_CONTINUES[((arc_choice % 5) + 5) % 5];
        if (c < 0)
            text = tr("Infinite");
        else
            snprintf(buf, size, "%d", c);
        break;
    }
    case 15:
    case 16:
    case 17: {
        int32_t score;
        uint64_t frames;
        uint32_t used;
        // One call fetches the three results, and the item then picks the one to show.
        fe_arcade_result(&score, &frames, &used);
        if (item == 15)
            snprintf(buf, size, "%u", (uint32_t)score);
        else if (item == 17)
            snprintf(buf, size, "%d", (int)used);
        else if (fe_rush_mode())
            records_time_text((uint32_t)frames, buf, (int)size);
        else
            time_text(frames, buf, size);
        break;
    }
    case 18:
    // The results page and the records page show the same best score under two ids; 0 means no
    // record and shows as a dash.
    case 25:
        if (uint32_t s = records_arcade_score())
            snprintf(buf, size, "%u", s);
        else
            text = "-";
        break;
    case 19: {
        int32_t defeated, total;
        uint32_t cleared;
        fe_rush_result(&defeated, &total, &cleared);
        // The suffix, a middle dot in UTF-8 and the word, appears when the run was cleared;
        // otherwise both strings are empty.
        snprintf(buf, size, "%d / %d%s%s", defeated, total, cleared ? "  \xC2\xB7  " : "",
                 cleared ? tr("Cleared!") : "");
        break;
    }
    case 20:
    case 23: record_time(records_rush_frames(), buf, size); break;
    case 24:
        // The total comes from bossrush_total at display time; the record itself holds the number
        // defeated.
        if (int d = records_rush_defeated())
            snprintf(buf, size, "%d / %d", d, bossrush_total());
        else
            text = "-";
        break;
    case 26:
        if (int n = records_arcade_mission())
            snprintf(buf, size, tr("Mission %d"), n);
        else
            text = "-";
        break;
    case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 34: {
        // Item 27 is mission 1 and item 34 is mission 8. The record functions count missions from
        // 1.
        int n = item - 26;
        // Asked before the time and score are fetched, so a mission without a record shows a dash
        // instead of figures.
        if (!records_mission_has(n)) {
            text = "-";
            break;
        }
        char t[32];
        records_time_text(records_mission_frames(n), t, sizeof t);
        snprintf(buf, size, "%s  \xC2\xB7  %u", t, records_mission_score(n));
        break;
    }
    case 43: text = yes_no(cfg.integer_scale); break;
    case 44: snprintf(buf, size, "x%d", cfg.scale); break;
    case 45: text = yes_no(cfg.focus_pause); break;
    case 46: text = yes_no(cfg.fast_boot); break;
    case 47: text = yes_no(cfg.boss_bar); break;
    case 48:
        if (cfg.runahead <= 0)
            text = tr("Off");
        else
            snprintf(buf, size, tr(cfg.runahead == 1 ? "%d frame" : "%d frames"), cfg.runahead);
        break;
    case 49: text = yes_no(cfg.gamepad_hides_cursor); break;
    case 50: text = WORD(LANGUAGE_WORD, cfg.language); break;
    // The language names are shown as they stand, without tr, so a player can find their own
    // language whichever one is active.
    case 51: text = yes_no(cfg.fullscreen); break;
    case 52: text = yes_no(cfg.vsync); break;
    case 53: text = tr(WORD(ASPECT_WORD, cfg.aspect)); break;
    case 54: text = tr(WORD(FILTER_WORD, cfg.filter)); break;
    case 55: text = yes_no(cfg.scanlines); break;
    case 56: text = tr(WORD(CRT_WORD, cfg.crt)); break;
    case 57: text = yes_no(cfg.crt_curve); break;
    case 58: snprintf(buf, size, "%d%%", cfg.volume); break;
    case 59:
        if (cfg.rumble == 0)
            text = tr("Off");
        else
            snprintf(buf, size, "%d%%", cfg.rumble);
        break;
    case 60:
        // Setting 1 shows x2 and setting 2 shows x4. The mask holds the shift count at 15 or less,
        // even for an odd value from the settings.
        if (cfg.turbo == 0)
            text = tr("Original");
        else
            snprintf(buf, size, tr("Off (x%d)"), 1 << (cfg.turbo & 15));
        break;
    case 61: text = tr(cfg.blood ? "Red" : "Original"); break;
    case 62: text = tr(WORD(AUTOFIRE_WORD, cfg.autofire1)); break;
    case 63: text = tr(WORD(AUTOFIRE_WORD, cfg.autofire2)); break;
    case 64: text = WORD(SPEED_WORD, cfg.autofire_per_second); break;
    case 65: text = yes_no(cfg.start_screen); break;
    case 66: snprintf(buf, size, "%d", bind_player + 1); break;
    case 67: {
        // A connected gamepad without a name shows an empty value; "None" is kept for no gamepad
        // at all. The name is cut at 30 bytes.
        SDL_Gamepad* pad = fe_player_gamepad(bind_player);
        const char* name = pad ? SDL_GetGamepadName(pad) : NULL;
        if (pad)
            snprintf(buf, size, "%.30s", name ? name : "");
        else
            text = tr("None");
        break;
    }
    case 68:
        // The mask keeps the player index at 0 or 1. Profiles are stored from 0 and shown from 1.
        snprintf(buf, size, "%d  \xC2\xB7  %s", cfg.profile_of[bind_player & 1] + 1,
                 tr(WORD(STYLE_WORD, cfg.style[bind_player & 1])));
        break;
    case 69: text = tr(WORD(STYLE_WORD, cfg.style[bind_player & 1])); break;
    case 96: text = yes_no(debug_enabled()); break;
    case 101:
        // The stored value is a zero-based mission, where 0 leaves the normal start; a stored 1
        // therefore shows as "Mission 2".
        if (cheats_start_mission == 0)
            text = tr("Normal");
        else
            snprintf(buf, size, tr("Mission %d"), cheats_start_mission + 1);
        break;
    case 102: snprintf(buf, size, "%d", cheat_player + 1); break;
    case 103:
        if (const char* name = cheats_weapon_name(cheat_weapon)) text = tr(name);
        break;
    case 104:
        // The table may be absent and the choice may lie beyond this profile's count; the value
        // stays empty then.
        if (p->vehicles && cheat_vehicle >= 0 && cheat_vehicle < p->vehicle_count)
            text = tr(p->vehicles[cheat_vehicle].name);
        break;
    case 106: snprintf(buf, size, "%d", cheat_lives); break;
    case 107: text = cheats_soldier_name(cheats_soldier(cheat_player)); break;
    case 108:
        if (p->forms && p->form_count > 0) text = tr(p->forms[form_index()].name);
        break;
    case 109: case 110: case 111: case 112:
    case 115: case 116: case 117: case 118: case 119: case 120: {
        uint16_t mask = menu_dip_mask(item);
        // An entry can have several bits, and it counts as on when they are all set. The test for
        // a zero mask is needed because (dips & 0) == 0 would show "Yes".
        text = yes_no(mask && (cheats_dips & mask) == mask);
        break;
    }
    case 113: text = yes_no(cfg.devmode); break;
    default: break;
    }
    // Copied through "%s", so a percent sign in a translated word or a name is not taken for a
    // format.
    if (text) snprintf(buf, size, "%s", text);
}

// The help texts of the items that have a fixed one.
struct help_row {
    int item;
    const char* text;
};
// Looked up by item number, not by position, so gaps are allowed: an item missing here gets an
// empty help text.
static const help_row HELP[] = {
    {0, "A new game from the beginning"},
    {1, "Back to the game"},
    {2, "Saves the game in this slot; </> choose the slot"},
    {3, "Load a saved game; </> choose the slot"},
    {4, "Video, audio, game, controls and system"},
    {5, "Listen to the music, voices and effects of the game"},
    {6, "Music and sounds, cheats, debug, service menu"},
    {7, "Ends this game and goes back to the start screen"},
    {8, "Closes the game"},
    {9, "Arcade, Mission mode and more"},
    {10, "Save or load the game in one of nine slots"},
    {11, "Back to the game you left when you quit"},
    {12, "The whole game like the original machine. No saving or cheats."},
    {13, "Start at any mission you have already reached."},
    {14, "Every boss in a row in one game, with one credit."},
    {18, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {19, "In one game: two in Mission 2, two in Mission 5"},
    {20, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {21, "Back to the start screen"},
    {22, "Best times and scores of each mission and of Arcade mode"},
    {23, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {24, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {25, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {26, "Only clean games count: no cheats, debug options, slowdown off or loaded games"},
    {43, "Sharpest pixels at any resolution (4K, 8K): black borders may appear"},
    {44, "Up to the largest that fits your monitor"},
    {45, "The game pauses when you switch to another window"},
    {46, "Skip the green boot screen: the boot runs unseen in an instant"},
    {47, "The life of the bosses, from their first hit (drawn over the game, the game is not changed)"},
    {48, "Less input lag: the game's reaction is shown sooner by emulating ahead (the game is not "
         "changed). 1 frame is enough for Korvan 3; 2 may make the image jump"},
    {49, "Using the gamepad hides the mouse cursor, and the mouse stops moving the selection, until "
         "you move the mouse or press a key"},
    {50, "Language / Idioma"},
    {51, "Also with F11 or Alt+Enter"},
    {52, "No tearing; at 60 Hz the game runs 1.4% faster"},
    {53, "4:3 like the original monitor, or square pixels"},
    {54, "Sharp: even pixels without blurry edges. Smooth: a softer image. Pixel: no filter"},
    {55, "Dark lines between the rows, like a CRT monitor"},
    {56, "Like a tube screen. Arcade: an arcade monitor (RGB stripes). TV: a home TV (slot mask). "
         "Soft: scanlines and a little glow only"},
    {57, "The tube's curved glass: the edges bow out a little (more on the TV style)"},
    {58, "Music and effects"},
    {59, "Gamepad vibration with explosions and hits"},
    {60, "Original: slows down with many sprites, like the arcade"},
    {61, "Original: as set in the service menu (BLOOD, off in the US)"},
    {62, "Own button: B / G on the keyboard, RB on the gamepad"},
    {63, "Own button: B / G on the keyboard, RB on the gamepad"},
    {64, "Shots per second of the autofire"},
    {65, "Show this menu when the game opens"},
    {66, "The game controls of player 1 or 2; the shortcuts are shared by both"},
    {67, "Which of the connected gamepads this player uses; remembered for next time"},
    {68, "Four gamepad setups, each with its buttons and type. The one you choose with a gamepad "
         "connected loads by itself when that gamepad connects again"},
    {69, "The buttons' names and the picture: as detected, or as your gamepad prints them. Arcade "
         "stick: a lever and eight buttons (XInput sticks such as Mayflash's)"},
    {96, "68000 load, slowdown, sprites, palette, RAM"},
    {97, "BIOS menu: difficulty, lives, time (also with F2)"},
    {98, "Like switching the machine off and on"},
    {99, "Weapons, bombs, lives, invincibility"},
    {100, "The developers' own debug switches and hidden menu"},
    {101, "New games start at this mission"},
    {104, "</>: choose, Enter/A: it appears in front of you"},
    {107, "Takes effect when the player respawns"},
    {112, "Press D in game: every enemy on screen dies"},
    {113, "The game believes it runs on Dravik's development hardware"},
    {114, "Stage select, test stages, sound test, debug dips"},
    {118, "The screen darkens while the 68000 is busy"},
    {119, "Marks a reference point used by the developers"},
};

const char* ref_help_en(int item)
{
    const game_profile_desc* p = profile_current();
    switch (item) {
    case 95:
        // The same item sits on two pages, and the open page decides the text. The depth is tested
        // first because a closed menu, at -1, has no current stack entry.
        return m.depth >= 0 && m.stack[m.depth] == &P_GAMEPAD
                   ? "The default buttons of this player's profile and of the shortcuts"
                   : "The default keys of this tab, for both players";
    case 103:
        // Type 0 hands the weapon over directly; other types place an item in front of the player.
        return p->weapon_spawn_type == 0 ? "</>: choose, Enter/A: give it (during a mission)"
                                         : "</>: choose, Enter/A: its item appears in front of you";
    case 108: return p->form_help ? p->form_help : "";
    default: break;
    }
    // The texts are returned in English; translating them is left to the caller.
    for (const help_row& r : HELP)
        if (r.item == item) return r.text;
    return "";
}



// The mathematical modulo: 0..n-1 for negative sums too; 0 when n < 1.
static int wrap(int v, int n)
{
    if (n < 1) return 0;
    // The remainder takes the sign of v in C++: wrap(-1, 9) gets -1 and returns 8, and wrap(9, 9)
    // returns 0.
    int r = v % n;
    return r < 0 ? r + n : r;
}

static uint64_t now_ms(void) { return menu_clock() / 1000000ull; }

static void notify(const char* english) { fe_notify("%s", tr(english)); }

static void close_menu(void)
{
    // Closing also saves the settings. The actions that start, load or reset something call this
    // first, so changes made in the menu are written before the game goes on.
    m.depth = -1;
    fe_save_config();
}

// A mission-only cheat: its success closes the menu.
static void mission_only(int ok)
{
    // On failure the menu stays open, so the notice appears and the choice can be tried again
    // later.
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
    // Accept goes round: 90 gives 100, and 100 gives 0. With a direction the value stops at the
    // ends instead, so 100 stays at 100 and 5 goes down to 0.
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
    // Without a connected gamepad the profiles keep their devices, and the choice of profile still
    // stands.
    SDL_Gamepad* pad = fe_player_gamepad(player);
    if (!pad) return;
    char guid[CONFIG_DEVICE_LEN];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(SDL_GetGamepadID(pad)), guid, (int)sizeof guid);
    // An empty text would match profiles that have no device and wipe the device of the chosen
    // one.
    if (!guid[0]) return;
    // Clearing comes before writing. The other way round, the loop would find the new entry too
    // and empty it. Afterwards this GUID belongs to one profile.
    for (pad_profile& pr : cfg.profiles)
        if (strcmp(pr.device, guid) == 0) pr.device[0] = 0;
    snprintf(cfg.profiles[cfg.profile_of[player]].device, CONFIG_DEVICE_LEN, "%s", guid);
}

// Items 70 and 82 are the headings of the two groups, so they are left out of the ranges.
static bool control_row(int item) { return (item >= 71 && item <= 81) || (item >= 83 && item <= 94); }

void ref_do_action(int item, int dir)
{
    // Static, so it lasts from one call to the next and also when the menu closes in between. It
    // starts at 0, so the first press does not restore.
    static uint64_t armed = 0;   // ms tick until which a second Restore defaults acts
    const game_profile_desc* p = profile_current();
    // Where accept and right do the same, s turns accept (0) into one step forward.
    const int s = dir ? dir : 1;
    const int player = bind_player & 1;

    // The records are given up before the cheat is tried, so a cheat refused outside a mission
    // costs them too. Left and right on weapon, vehicle and lives change the choice alone and
    // leave the records valid.
    if (((item >= 103 && item <= 108) || item == 114) && dir == 0) records_invalidate();
    // Soldier and form act at once on left and right as well, so a step counts as using the cheat.
    if ((item == 107 || item == 108) && dir != 0) records_invalidate();

    // Accept starts waiting for a key or button for this row and gives up to six seconds for it.
    // Left and right do nothing here.
    if (control_row(item)) {
        if (dir == 0) {
            m.capture = item;
            m.capture_deadline = now_ms() + 6000;
        }
        return;
    }
    // The direction is ignored: accept, left and right all toggle. Items 113 and 114 fall inside
    // the range but are not DIP entries, and the switch below handles them.
    if (item >= 109 && item <= 120 && item != 113 && item != 114) {
        uint16_t mask = menu_dip_mask(item);
        // A partly set mask is completed first; a full one is cleared. With a zero mask the test
        // is false and the clearing changes nothing.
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
        // The mission counts from 0, so its number is also the one-based number of the mission
        // before it. Item 37 is labelled "Mission 3", has index 2, and asks for mission 2 to be
        // completed.
        if (mission >= progress_unlocked()) {
            fe_notify(tr("Complete mission %d first"), mission);
        } else {
            // The menu closes before the mission starts; a locked mission leaves it open.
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
                // Closed before the save, so the state is taken with the menu already gone.
                close_menu();
                fe_state_save();
            } else if (m.stack[0] != &P_START) {
                close_menu();
                fe_state_load();
            } else if (fe_state_load()) {
                close_menu();
            }
        } else {
            // Slots run from 1 to 9, so the step is taken on a zero-based value: from 9 right
            // gives 1, from 1 left gives 9.
            cfg.slot = wrap(cfg.slot - 1 + dir, 9) + 1;
        }
        break;
    case 4:
        // Opens the settings at the tab used last; wrap keeps the index within the six tabs.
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
            // The menu is rebuilt with the start page as its only level, so Back cannot lead into
            // the pause menu of the game that ended.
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
        // The direction is tested first, so left and right do not resume the game. The menu stays
        // open when resuming fails.
        if (dir == 0 && fe_resume()) close_menu();
        break;
    case 12:
        if (dir == 0) {
            close_menu();
            // The game gets the number of continues from the table, not the index. Left and right
            // step through the five choices and start nothing.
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
        // The row can be visible while the mode is still locked; accept then explains the
        // condition instead of starting.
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
        // At least one size must exist even when the front end reports none.
        if (max < 1) max = 1;
        // Accept goes one size up and from the largest back to 1: with a maximum of 4, wrap(4, 4)
        // + 1 is 1. Sizes count from 1, so a step subtracts 1 first.
        cfg.scale = dir == 0 ? wrap(cfg.scale, max) + 1 : wrap(cfg.scale - 1 + dir, max) + 1;
        fe_window_size(cfg.scale);
        break;
    }
    case 45: toggle(&cfg.focus_pause); break;
    case 46: toggle(&cfg.fast_boot); break;
    case 47: toggle(&cfg.boss_bar); break;
    // Three settings, 0 to 2 frames: accept from 2 returns to 0, which shows as "Off".
    case 48: cfg.runahead = wrap(cfg.runahead + s, 3); break;
    case 49: toggle(&cfg.gamepad_hides_cursor); break;
    case 50:
        cfg.language = wrap(cfg.language + s, 2);
        // The new language takes effect at once, so labels and values fetched after this are
        // already translated into it.
        lang_set((uint32_t)cfg.language);
        break;
    case 51:
        // The call after it passes no value, so the setting must change first. V-sync and volume
        // below keep the same order.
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
        // Rumble is passed on as a value, unlike the volume.
        rumble_strength(cfg.rumble);
        break;
    case 60:
        cfg.turbo = wrap(cfg.turbo + s, 3);
        // The running machine reads its own copy, so the change acts at once and not at the next
        // start.
        cpu_turbo = cfg.turbo;
        break;
    case 61:
        // On an unrecognized game both the setting and the game stay as they are.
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
    // Switches between 0 and 1. It starts from the masked player, so an odd stored value is put
    // right by the first press.
    case 66: bind_player = 1 - player; break;
    case 67: fe_cycle_gamepad(player, s); break;
    case 68:
        // The new index goes in first, because profile_takes_gamepad reads it to know which
        // profile receives the gamepad.
        cfg.profile_of[player] = wrap(cfg.profile_of[player] + s, CONFIG_PROFILES);
        config_profile_load(&cfg, player);
        profile_takes_gamepad(player);
        break;
    case 69:
        cfg.style[player] = wrap(cfg.style[player] + s, 5);
        // The type belongs to the profile too, so it is stored there; otherwise loading the
        // profile again would bring the old one back.
        config_profile_store(&cfg, player);
        break;
    case 95:
        if (dir != 0) break;
        // A press at 1000 ms arms until 4000: a second one at 3999 restores the defaults, while
        // one at 4000 arms again.
        if (now_ms() < armed) {
            bind_defaults();
            // Disarmed after acting, so a third quick press asks for confirmation again.
            armed = 0;
        } else {
            armed = now_ms() + 3000;
            notify("Press again to restore the defaults");
        }
        break;
    case 96:
        debug_enable(!debug_enabled());
        // Read back from the panel itself, so the saved setting holds the state it really took.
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
        // Checked on accept although the row is visible, so the player learns why the page does
        // not open.
        if (profile_supported())
            menu_push(&P_CHEATS);
        else
            notify("Unrecognized game version: cheats and debug are off");
        break;
    case 100:
        if (dir == 0) menu_push(&P_DEBUG);
        break;
    // Without missions in the profile, wrap gives 0, the normal start.
    case 101: cheats_start_mission = wrap(cheats_start_mission + s, p->mission_count); break;
    case 102: cheat_player = 1 - (cheat_player & 1); break;
    case 103:
        // Accept gives the weapon, left and right choose it. Vehicle and lives follow the same
        // pattern.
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
        // Lives go from 0 to 9, and left from 0 gives 9.
        break;
    // There are four soldiers, and & 3 wraps both ways: 3 + 1 gives 0, and 0 - 1 gives 3.
    case 107:
        // The menu stays open: the soldier changes when the player respawns.
        if (!cheats_set_soldier(cheat_player, (cheats_soldier(cheat_player) + s) & 3))
            notify("Only during a mission");
        break;
    case 108: {
        if (!p->forms || p->form_count < 1) break;
        int k = form_index();
        // Accept moves on like right, so there is no choosing without applying. With three forms,
        // right from 2 gives 0 and left from 0 gives 2.
        k = wrap(dir < 0 ? k - 1 : k + 1, p->form_count);
        // Entry 0 is sent as code 0, whatever its row holds, and the others send their own code.
        // Success closes the menu, even after left or right.
        mission_only(cheats_set_form(cheat_player, k == 0 ? 0 : (int)p->forms[k].code));
        break;
    }
    case 113:
        toggle(&cfg.devmode);
        // cheats_apply works from the cheats' own copy, so that is updated before the call.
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


// English, by id; "?" where label builds the text itself.
static const char* const LABEL[] = {
    "Play", "Continue", "Save game", "Load game", "Settings", "Music and sounds", "Extras",
    "Back to start screen", "Quit", "Game modes", "Saves", "Continue", "Arcade", "Mission", "Boss Rush",
    "Score", "Time", "Continues used", "Best score", "Bosses defeated", "Best time", "Back to start screen",
    "Records", "Boss Rush: best time", "Boss Rush: most bosses", "Arcade: best score",
    "Arcade: furthest mission",
    "?", "?", "?", "?", "?", "?", "?", "?",   // 27-34
    "?", "?", "?", "?", "?", "?", "?", "?",   // 35-42
    "Integer scale", "Window size", "Pause when inactive", "Fast boot", "Boss health bar", "Run-ahead",
    "Gamepad hides the cursor", "Language", "Fullscreen", "V-sync", "Aspect", "Filter", "Scanlines",
    "CRT effect", "Curvature", "Volume", "Rumble", "Slowdown", "Blood", "Autofire P1", "Autofire P2",
    "Autofire speed", "Start screen", "Player", "Gamepad", "Profile", "Gamepad type", "Game controls",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",   // 71-81
    "Shortcuts",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",   // 83-94
    "Restore defaults", "Debug panel (F3)", "Service menu", "Reset the machine", "Cheats", "Debug",
    "Start mission", "Player", "Weapon", "Vehicle", "Give 99 bombs", "Set lives", "Soldier", "Form",
    "Invincible", "Infinite bombs", "Infinite ammo", "D kills all enemies", "Developer mode",
    "Open developer menu (F4)", "Collision boxes", "Game info", "Ground lines", "CPU load meter", "PA point",
    "Pause anywhere",
};
// Labels are found by position, so a missing entry would shift those after it. This catches a
// wrong count, not two entries swapped.
static_assert(sizeof LABEL / sizeof LABEL[0] == 121, "one label per item");

const char* ref_label(int id)
{
    // These names come from tables shared with the key bindings: 71 is action 0 and 83 is hotkey
    // 0.
    if (id >= 71 && id <= 81) return tr(ACTION_LABEL[id - 71]);
    if (id >= 83 && id <= 94) return tr(HOTKEY_LABEL[id - 83]);
    if (id >= 27 && id <= 42) {
        // The buffer is shared by the mission labels: a returned pointer shows the new text after
        // the next such call, so a caller that keeps one must copy it.
        static char b[32];
        // Both mission lists use the same formula: 27 and 35 give mission 1, 34 and 42 give
        // mission 8.
        snprintf(b, sizeof b, tr("Mission %d"), (id - 27) % 8 + 1);
        return b;
    }
    if (id >= 0 && id <= 120) return tr(LABEL[id]);
    return tr("?");
}


// The pages' visibility rules.
static bool dip_shown(const game_profile_desc* p, int entry)
{
    // An entry needs a known game, an address for the DIPs and a mask of its own; a profile can
    // leave out single entries with a zero mask.
    return profile_supported() && p->dips_addr != 0 && p->dip_masks[entry] != 0;
}

// Whether the item shows on the page; items without a rule always do.
static bool shown(const menu_page* page, int id)
{
    const game_profile_desc* p = profile_current();
    // The offset turns the id into a mission number from 1. With five missions, items 27-31 show
    // here and items 35-39 on the next line.
    if (id >= 27 && id <= 34) return records_supported() && id - 26 <= p->mission_count;
    if (id >= 35 && id <= 42) return id - 34 <= p->mission_count;
    if (id >= 109 && id <= 112) return dip_shown(p, id - 109);
    if (id >= 115 && id <= 120) return dip_shown(p, id - 115 + 4);
    switch (id) {
    // Hidden during an Arcade game, which allows neither saving nor cheats; loading, the service
    // menu, the reset and the debug rows go with them.
    case 2: case 3: case 10: case 96: case 97: case 98: case 100: return !fe_arcade_active();
    case 11: return fe_resume_available();
    case 13: return progress_supported();
    case 14: case 20: case 23: case 24: return bossrush_supported();
    case 18: case 22: case 25: case 26: return records_supported();
    // The window size means nothing in fullscreen, so the row goes away there.
    case 44: return cfg.fullscreen == 0;
    case 47: return bossbar_supported();
    // The CRT effect replaces filter and scanlines, so these two rows and the curvature are shown
    // in turn, never together.
    case 54: case 55: return cfg.crt == 0;
    case 57: return cfg.crt != 0;
    // Boss Rush keeps the slowdown row even while an Arcade game counts as active.
    case 60: return !fe_arcade_active() || fe_rush_mode();
    case 61: return p->blood_addr != 0;
    // The page decides here: the player's device, profile and type belong to the gamepad page,
    // even if another page lists these items.
    case 67: case 68: case 69: return page == &P_GAMEPAD;
    case 99: {
        if (fe_arcade_active()) return false;
        int rows[MENU_ROWS];
        // The entry to the cheats shows when at least one row inside would. This calls back into
        // shown for the rows of that page, so P_CHEATS must not list item 99 itself, or the two
        // would call each other without end.
        return ref_page_ops(&P_CHEATS, rows) > 0;
    }
    // With one mission there is nothing to choose; the same goes for forms below.
    case 101: return p->mission_count >= 2;
    // These act on the player's block in memory, so without its address in the profile they have
    // no target.
    case 102: case 105: case 106: case 107: return p->player_block != 0;
    case 103: return p->weapon_count != 0;
    case 104: return p->vehicle_count > 0;
    case 108: return p->form_count >= 2;
    case 113: return profile_supported() && p->devmode_addr_a != 0;
    // Opening the hidden menu needs an input value from the profile on top of what developer mode
    // needs.
    case 114: return profile_supported() && p->devmode_addr_a != 0 && p->dev_menu_input != 0;
    default: return true;
    }
}

int ref_page_ops(const menu_page* page, int rows[MENU_ROWS])
{
    int n = 0;
    // Rows keep the page's order, and the count stops at MENU_ROWS, the size of the caller's
    // array. Entries past the returned count are left unset.
    for (int i = 0; i < page->count && n < MENU_ROWS; i++)
        if (shown(page, page->items[i])) rows[n++] = page->items[i];
    return n;
}

}  // namespace ref
