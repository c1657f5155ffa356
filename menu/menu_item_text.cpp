// The items' value texts and help texts, and the choices they show.
#include <stdio.h>
#include <string.h>

#include "extras/bossrush.h"
#include "extras/cheats.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "gamedata/game_profile.h"
#include "host/debug_overlay.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"

// Turns an item id into the text shown beside its label and into its English help line. value()
// goes by the kind in the item's ITEMS row: toggles, percentages and cycles with a word list are
// read from their cfg field, while readouts, specials and other cycles go through special_value(),
// which returns a word or writes the caller's buffer itself. The choices defined here, such as the
// cheat player and the arcade continues, belong to no setting and are changed by the code that
// acts on items. No text is cached, so a change there shows at the next call.
int bind_player = 0;
int cheat_player = 0;
int cheat_weapon = 5;
int cheat_vehicle = 0;
int cheat_lives = 9;
// An index into ARC_CONTINUES, not a count: the initial 2 stands for 3 continues.
int arc_choice = 2;
// A negative entry reads as Infinite and is handed to fe_arcade_start() as it stands. The length 5
// is repeated in the wraps of arc_choice here and in special_action(), so a new entry needs those
// changed too.
const int ARC_CONTINUES[5] = {0, 1, 3, 5, -1};

// A word of a table, "" for an index a settings file should never give.
static const char* word(const char* const* words, int n, int i)
{
    return i >= 0 && i < n ? words[i] : "";
}
// sizeof counts entries only while table is a real array; a pointer would give a wrong bound.
// value() holds just a pointer and therefore calls word() directly with setting_values().
#define WORD(table, i) word(table, (int)(sizeof table / sizeof table[0]), i)

static const char* yes_no(int on) { return tr(on ? "Yes" : "No"); }

// The mask of a DIP item, 0 for other items.
uint16_t menu_dip_mask(int item)
{
    int entry = dip_entry(item);
    return entry >= 0 ? profile_current()->dip_masks[entry] : 0;
}

// Finds the table position of the form cheat_player has now. The search starts at 1 because 0 is
// also the answer for a code not in the table, so callers can't tell an unknown form from the
// first one.
int form_index(void)
{
    const game_profile_desc* p = profile_current();
    if (p->form_count < 2 || !p->forms) return 0;
    int f = cheats_form(cheat_player);
    for (int k = 1; k < p->form_count; k++)
        if ((int)p->forms[k].code == f) return k;
    return 0;
}

void time_text(uint64_t frames, char* buf, size_t size)
{
    // Takes 59.1856 frames as a second, scaled by 10000 to stay in whole numbers. The product
    // needs the 64-bit type: 32 bits would overflow after 429496 frames, about two hours. 3600
    // frames give 36000000 / 591856 = 60 s, shown as 0:01:00.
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

// The value texts that differ from their kind's: a word to copy, or NULL
// when the text is written into buf (or there is none).
static const char* special_value(int item, char* buf, size_t size)
{
    const game_profile_desc* p = profile_current();
    if (item_in(item, ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_8)) {
        int n = item_mission(item);
        if (!records_mission_has(n)) return "-";
        char t[32];
        records_time_text(records_mission_frames(n), t, sizeof t);
        snprintf(buf, size, "%s  \xC2\xB7  %u", t, records_mission_score(n));
        return NULL;
    }
    if (dip_entry(item) >= 0) {
        uint16_t mask = menu_dip_mask(item);
        // Yes needs every bit of the mask: with mask 0x0006 and only 0x0002 set the answer is No.
        // A mask of 0 is also No, which the comparison alone would get wrong.
        return yes_no(mask && (cheats_dips & mask) == mask);
    }
    switch (item) {
    case ITEM_SAVE_GAME:
    // The translation is itself the format string, so each language's text must keep the %d. The
    // same holds for the other tr() formats below.
    case ITEM_LOAD_GAME: snprintf(buf, size, tr("Slot %d"), cfg.slot); return NULL;
    case ITEM_ARCADE: {
        // The double modulo keeps the index in 0..4 for negative choices too: -1 gives -1 + 5 = 4,
        // the Infinite entry.
        int c = ARC_CONTINUES[((arc_choice % 5) + 5) % 5];
        if (c < 0) return tr("Infinite");
        snprintf(buf, size, "%d", c);
        return NULL;
    }
    case ITEM_SCORE:
    case ITEM_TIME:
    case ITEM_CONTINUES_USED: {
        int32_t score;
        uint64_t frames;
        uint32_t used;
        // One call fills all three results and the item picks its own. In rush mode the time goes
        // through records_time_text(), as the best rush time does, so both read in the same form.
        fe_arcade_result(&score, &frames, &used);
        if (item == ITEM_SCORE)
            snprintf(buf, size, "%u", (uint32_t)score);
        else if (item == ITEM_CONTINUES_USED)
            snprintf(buf, size, "%d", (int)used);
        else if (fe_rush_mode())
            records_time_text((uint32_t)frames, buf, (int)size);
        else
            time_text(frames, buf, size);
        return NULL;
    }
    case ITEM_BEST_SCORE:
    case ITEM_RECORD_ARCADE_SCORE:
        if (uint32_t s = records_arcade_score()) {
            snprintf(buf, size, "%u", s);
            return NULL;
        }
        return "-";
    case ITEM_BOSSES_DEFEATED: {
        int32_t defeated, total;
        uint32_t cleared;
        fe_rush_result(&defeated, &total, &cleared);
        snprintf(buf, size, "%d / %d%s%s", defeated, total, cleared ? "  \xC2\xB7  " : "",
                 cleared ? tr("Cleared!") : "");
        return NULL;
    }
    case ITEM_BEST_TIME:
    case ITEM_RECORD_RUSH_TIME: record_time(records_rush_frames(), buf, size); return NULL;
    case ITEM_RECORD_RUSH_BOSSES:
        if (int d = records_rush_defeated()) {
            snprintf(buf, size, "%d / %d", d, bossrush_total());
            return NULL;
        }
        return "-";
    case ITEM_RECORD_ARCADE_MISSION:
        if (int n = records_arcade_mission()) {
            snprintf(buf, size, tr("Mission %d"), n);
            return NULL;
        }
        return "-";
    case ITEM_WINDOW_SIZE: snprintf(buf, size, "x%d", cfg.scale); return NULL;
    case ITEM_RUNAHEAD:
        if (cfg.runahead <= 0) return tr("Off");
        snprintf(buf, size, tr(cfg.runahead == 1 ? "%d frame" : "%d frames"), cfg.runahead);
        return NULL;
    case ITEM_SLOWDOWN:
        if (cfg.turbo == 0) return tr("Original");
        // turbo is a power of two: 1 shows x2, 2 shows x4. The & 15 keeps the shift within 0..15
        // whatever the settings hold.
        snprintf(buf, size, tr("Off (x%d)"), 1 << (cfg.turbo & 15));
        return NULL;
    case ITEM_BLOOD: return tr(cfg.blood ? "Red" : "Original");
    case ITEM_BIND_PLAYER: snprintf(buf, size, "%d", bind_player + 1); return NULL;
    case ITEM_GAMEPAD: {
        SDL_Gamepad* pad = fe_player_gamepad(bind_player);
        if (!pad) return tr("None");
        const char* name = SDL_GetGamepadName(pad);
        snprintf(buf, size, "%.30s", name ? name : "");
        return NULL;
    }
    case ITEM_PROFILE:
        // Profiles are stored from 0 and shown from 1. The & 1 keeps bind_player inside the
        // two-player arrays.
        snprintf(buf, size, "%d  \xC2\xB7  %s", cfg.profile_of[bind_player & 1] + 1,
                 tr(WORD(STYLE_WORD, cfg.style[bind_player & 1])));
        return NULL;
    case ITEM_GAMEPAD_TYPE: return tr(WORD(STYLE_WORD, cfg.style[bind_player & 1]));
    case ITEM_DEBUG_PANEL: return yes_no(debug_enabled());
    case ITEM_START_MISSION:
        if (cheats_start_mission == 0) return tr("Normal");
        // 0 means no override, so the stored number is one below the mission shown: 1 reads
        // Mission 2, and Mission 1 is never offered.
        snprintf(buf, size, tr("Mission %d"), cheats_start_mission + 1);
        return NULL;
    case ITEM_CHEAT_PLAYER: snprintf(buf, size, "%d", cheat_player + 1); return NULL;
    case ITEM_WEAPON: {
        const char* name = cheats_weapon_name(cheat_weapon);
        return name ? tr(name) : NULL;
    }
    case ITEM_VEHICLE:
        if (p->vehicles && cheat_vehicle >= 0 && cheat_vehicle < p->vehicle_count)
            return tr(p->vehicles[cheat_vehicle].name);
        return NULL;
    case ITEM_LIVES: snprintf(buf, size, "%d", cheat_lives); return NULL;
    case ITEM_SOLDIER: return cheats_soldier_name(cheats_soldier(cheat_player));
    case ITEM_FORM: return p->forms && p->form_count > 0 ? tr(p->forms[form_index()].name) : NULL;
    default: return NULL;
    }
}

void value(int item, char* buf, size_t size)
{
    if (!buf || !size) return;
    // Emptied first, so an item without a value leaves "" and not old bytes when special_value()
    // returns NULL without writing. row_value() tests the first character to draw nothing.
    buf[0] = 0;
    if (item < 0 || item >= ITEM_COUNT) return;
    const item_row& r = ITEMS[item];
    const char* text = NULL;   // a word to copy
    switch (r.kind) {
    case KIND_TOGGLE: text = yes_no(*setting_field(&cfg, r.setting)); break;
    case KIND_PERCENT: {
        int32_t v = *setting_field(&cfg, r.setting);
        if (v == 0 && r.off_word)
            text = tr(r.off_word);
        else
            snprintf(buf, size, "%d%%", v);
        break;
    }
    case KIND_CYCLE:
        // A cycle without menu words needs its own case in special_value(), or its value stays
        // empty.
        if (const char* const* words = SETTINGS[r.setting].menu_words) {
            text = word(words, setting_values(r.setting), *setting_field(&cfg, r.setting));
            if (r.words_tr) text = tr(text);
            break;
        }
        text = special_value(item, buf, size);
        break;
    case KIND_READOUT:
    case KIND_SPECIAL: text = special_value(item, buf, size); break;
    default: break;
    }
    if (text) snprintf(buf, size, "%s", text);
}

const char* help_en(int item)
{
    const game_profile_desc* p = profile_current();
    switch (item) {
    case ITEM_RESTORE_DEFAULTS:
        // The depth is -1 while the menu is closed, so it must be tested before it indexes the
        // stack.
        return m.depth >= 0 && m.stack[m.depth] == &P_GAMEPAD
                   ? "The default buttons of this player's profile and of the shortcuts"
                   : "The default keys of this tab, for both players";
    case ITEM_WEAPON:
        return p->weapon_spawn_type == 0 ? "</>: choose, Enter/A: give it (during a mission)"
                                         : "</>: choose, Enter/A: its item appears in front of you";
    case ITEM_FORM: return p->form_help ? p->form_help : "";
    default: break;
    }
    // Gives "" and never NULL, for ids out of range as well, so callers may look at the first
    // character straight away.
    return item >= 0 && item < ITEM_COUNT && ITEMS[item].help ? ITEMS[item].help : "";
}
