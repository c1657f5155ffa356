// The item table: a row per menu item, in id order.
#include <iterator>

#include "extras/cheats.h"
#include "frontend/frontend.h"
#include "host/debug_overlay.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "menu/menu_pages.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "services/lang.h"

const char* const STYLE_WORD[5] = {"Automatic", "Xbox / XInput", "PlayStation", "Nintendo", "Arcade stick"};
static_assert(std::size(STYLE_WORD) == std::size(STYLE_NAME), "a gamepad type's word per file word");

// The operations the rows apply.
static void back_to_start(void)
{
    fe_back_to_start();
    menu_start();
}
static void apply_language(void) { lang_set((uint32_t)cfg.language); }
static void apply_rumble(void) { rumble_strength(cfg.rumble); }
static void apply_turbo(void) { cpu_turbo = cfg.turbo; }
static void apply_debug(void) { debug_enable(cfg.debug); }
static void apply_devmode(void)
{
    cheats_devmode = cfg.devmode;
    cheats_apply();
}

// The settings that act at start-up, each at its moment and in this order
// within it; the items that edit them apply the same functions.
struct startup_apply {
    int setting;
    settings_moment at;
    void (*apply)(void);
};
static constexpr startup_apply STARTUP[] = {
    {SET_LANGUAGE, AT_SETTINGS_READ, apply_language},
    {SET_TURBO, AT_MACHINE_START, apply_turbo},
    {SET_DEBUG, AT_MACHINE_READY, apply_debug},
    {SET_BLOOD, AT_MACHINE_READY, fe_apply_blood},
    {SET_DEVMODE, AT_MACHINE_READY, apply_devmode},
    {SET_RUMBLE, AT_MACHINE_READY, apply_rumble},
    {SET_FULLSCREEN, AT_WINDOW_OPEN, fe_apply_video},   // and vsync
    {SET_VOLUME, AT_AUDIO_OPEN, fe_apply_volume},
};

void menu_settings_apply(settings_moment when)
{
    for (const startup_apply& s : STARTUP)
        if (s.at == when) s.apply();
}

static const char CLEAN_ONLY[] = "Only clean games count: no cheats, debug options, slowdown off or loaded games";
static const char OWN_BUTTON[] = "Own button: B / G on the keyboard, RB on the gamepad";

// The rows by kind, each with its id first; each fills the fields its kind
// reads and leaves the rest empty.
#define ROW(id, label, kind, setting, words_tr, apply, page, closes, off, taint, help) \
    {id, #id, label, kind, setting, words_tr, apply, page, closes, off, taint, help}
#define PAGE(id, label, page, help) \
    ROW(id, label, KIND_PAGE, SET_NONE, false, nullptr, page, false, nullptr, TAINT_NONE, help)
#define COMMAND(id, label, closes, op, help) \
    ROW(id, label, KIND_COMMAND, SET_NONE, false, op, nullptr, closes, nullptr, TAINT_NONE, help)
#define TOGGLE(id, label, set, op, help) \
    ROW(id, label, KIND_TOGGLE, set, false, op, nullptr, false, nullptr, TAINT_NONE, help)
#define CYCLE(id, label, set, words_tr, op, help) \
    ROW(id, label, KIND_CYCLE, set, words_tr, op, nullptr, false, nullptr, TAINT_NONE, help)
#define PERCENT(id, label, set, off, op, help) \
    ROW(id, label, KIND_PERCENT, set, false, op, nullptr, false, off, TAINT_NONE, help)
#define READOUT(id, label, help) \
    ROW(id, label, KIND_READOUT, SET_NONE, false, nullptr, nullptr, false, nullptr, TAINT_NONE, help)
#define SPECIAL(id, label, taint, help) \
    ROW(id, label, KIND_SPECIAL, SET_NONE, false, nullptr, nullptr, false, nullptr, taint, help)
// A special row that edits a setting in its own way.
#define SPECIAL_SETTING(id, label, set, help) \
    ROW(id, label, KIND_SPECIAL, set, false, nullptr, nullptr, false, nullptr, TAINT_NONE, help)
#define HEADER(id, label) \
    ROW(id, label, KIND_HEADER, SET_NONE, false, nullptr, nullptr, false, nullptr, TAINT_NONE, nullptr)
#define CONTROL(id) \
    ROW(id, "?", KIND_CONTROL, SET_NONE, false, nullptr, nullptr, false, nullptr, TAINT_NONE, nullptr)
#define MISSION_RECORD(id) READOUT(id, "?", nullptr)
#define MISSION_CARD(id) SPECIAL(id, "?", TAINT_NONE, nullptr)

constexpr item_row ITEMS[] = {
    COMMAND(ITEM_PLAY, "Play", true, fe_play, "A new game from the beginning"),
    COMMAND(ITEM_CONTINUE, "Continue", true, nullptr, "Back to the game"),
    SPECIAL_SETTING(ITEM_SAVE_GAME, "Save game", SET_SLOT, "Saves the game in this slot; </> choose the slot"),
    SPECIAL_SETTING(ITEM_LOAD_GAME, "Load game", SET_SLOT, "Load a saved game; </> choose the slot"),
    SPECIAL(ITEM_SETTINGS, "Settings", TAINT_NONE, "Video, audio, game, controls and system"),
    COMMAND(ITEM_SOUNDS, "Music and sounds", false, sounds_show, "Listen to the music, voices and effects of the game"),
    PAGE(ITEM_EXTRAS, "Extras", &P_EXTRAS, "Music and sounds, cheats, debug, service menu"),
    COMMAND(ITEM_BACK_TO_START, "Back to start screen", false, back_to_start,
            "Ends this game and goes back to the start screen"),
    COMMAND(ITEM_QUIT, "Quit", false, fe_quit, "Closes the game"),
    PAGE(ITEM_GAME_MODES, "Game modes", &P_MODES, "Arcade, Mission mode and more"),
    PAGE(ITEM_SAVES, "Saves", &P_SAVES, "Save or load the game in one of nine slots"),
    SPECIAL(ITEM_RESUME, "Continue", TAINT_NONE, "Back to the game you left when you quit"),

    SPECIAL(ITEM_ARCADE, "Arcade", TAINT_NONE, "The whole game like the original machine. No saving or cheats."),
    PAGE(ITEM_MISSION_MODE, "Mission", &P_MISSIONS, "Start at any mission you have already reached."),
    SPECIAL(ITEM_BOSS_RUSH, "Boss Rush", TAINT_NONE, "Every boss in a row in one game, with one credit."),

    READOUT(ITEM_SCORE, "Score", nullptr),
    READOUT(ITEM_TIME, "Time", nullptr),
    READOUT(ITEM_CONTINUES_USED, "Continues used", nullptr),
    READOUT(ITEM_BEST_SCORE, "Best score", CLEAN_ONLY),
    READOUT(ITEM_BOSSES_DEFEATED, "Bosses defeated", "In one game: two in Mission 2, two in Mission 5"),
    READOUT(ITEM_BEST_TIME, "Best time", CLEAN_ONLY),
    COMMAND(ITEM_RESULTS_BACK, "Back to start screen", false, back_to_start, "Back to the start screen"),

    PAGE(ITEM_RECORDS, "Records", &P_RECORDS, "Best times and scores of each mission and of Arcade mode"),
    READOUT(ITEM_RECORD_RUSH_TIME, "Boss Rush: best time", CLEAN_ONLY),
    READOUT(ITEM_RECORD_RUSH_BOSSES, "Boss Rush: most bosses", CLEAN_ONLY),
    READOUT(ITEM_RECORD_ARCADE_SCORE, "Arcade: best score", CLEAN_ONLY),
    READOUT(ITEM_RECORD_ARCADE_MISSION, "Arcade: furthest mission", CLEAN_ONLY),
    MISSION_RECORD(ITEM_RECORD_MISSION_1), MISSION_RECORD(ITEM_RECORD_MISSION_1 + 1),
    MISSION_RECORD(ITEM_RECORD_MISSION_1 + 2), MISSION_RECORD(ITEM_RECORD_MISSION_1 + 3),
    MISSION_RECORD(ITEM_RECORD_MISSION_1 + 4), MISSION_RECORD(ITEM_RECORD_MISSION_1 + 5),
    MISSION_RECORD(ITEM_RECORD_MISSION_1 + 6), MISSION_RECORD(ITEM_RECORD_MISSION_1 + 7),

    MISSION_CARD(ITEM_MISSION_1), MISSION_CARD(ITEM_MISSION_1 + 1), MISSION_CARD(ITEM_MISSION_1 + 2),
    MISSION_CARD(ITEM_MISSION_1 + 3), MISSION_CARD(ITEM_MISSION_1 + 4), MISSION_CARD(ITEM_MISSION_1 + 5),
    MISSION_CARD(ITEM_MISSION_1 + 6), MISSION_CARD(ITEM_MISSION_1 + 7),

    TOGGLE(ITEM_INTEGER_SCALE, "Integer scale", SET_INTEGER_SCALE, nullptr,
           "Sharpest pixels at any resolution (4K, 8K): black borders may appear"),
    SPECIAL_SETTING(ITEM_WINDOW_SIZE, "Window size", SET_SCALE, "Up to the largest that fits your monitor"),
    TOGGLE(ITEM_FOCUS_PAUSE, "Pause when inactive", SET_FOCUS_PAUSE, nullptr,
           "The game pauses when you switch to another window"),
    TOGGLE(ITEM_FAST_BOOT, "Fast boot", SET_FAST_BOOT, nullptr,
           "Skip the green boot screen: the boot runs unseen in an instant"),
    TOGGLE(ITEM_BOSS_BAR, "Boss health bar", SET_BOSS_BAR, nullptr,
           "The life of the bosses, from their first hit (drawn over the game, the game is not changed)"),
    CYCLE(ITEM_RUNAHEAD, "Run-ahead", SET_RUNAHEAD, false, nullptr,
          "Less input lag: the game's reaction is shown sooner by emulating ahead (the game is not "
          "changed). 1 frame is enough for Korvan 3; 2 may make the image jump"),
    TOGGLE(ITEM_GAMEPAD_HIDES_CURSOR, "Gamepad hides the cursor", SET_GAMEPAD_HIDES_CURSOR, nullptr,
           "Using the gamepad hides the mouse cursor, and the mouse stops moving the selection, until "
           "you move the mouse or press a key"),
    CYCLE(ITEM_LANGUAGE, "Language", SET_LANGUAGE, false, apply_language, "Language / Idioma"),
    TOGGLE(ITEM_FULLSCREEN, "Fullscreen", SET_FULLSCREEN, fe_apply_video, "Also with F11 or Alt+Enter"),
    TOGGLE(ITEM_VSYNC, "V-sync", SET_VSYNC, fe_apply_video, "No tearing; at 60 Hz the game runs 1.4% faster"),
    CYCLE(ITEM_ASPECT, "Aspect", SET_ASPECT, true, nullptr, "4:3 like the original monitor, or square pixels"),
    CYCLE(ITEM_FILTER, "Filter", SET_FILTER, true, nullptr,
          "Sharp: even pixels without blurry edges. Smooth: a softer image. Pixel: no filter"),
    TOGGLE(ITEM_SCANLINES, "Scanlines", SET_SCANLINES, nullptr, "Dark lines between the rows, like a CRT monitor"),
    CYCLE(ITEM_CRT, "CRT effect", SET_CRT, true, nullptr,
          "Like a tube screen. Arcade: an arcade monitor (RGB stripes). TV: a home TV (slot mask). "
          "Soft: scanlines and a little glow only"),
    TOGGLE(ITEM_CRT_CURVE, "Curvature", SET_CRT_CURVE, nullptr,
           "The tube's curved glass: the edges bow out a little (more on the TV style)"),
    PERCENT(ITEM_VOLUME, "Volume", SET_VOLUME, nullptr, fe_apply_volume, "Music and effects"),
    PERCENT(ITEM_RUMBLE, "Rumble", SET_RUMBLE, "Off", apply_rumble, "Gamepad vibration with explosions and hits"),
    CYCLE(ITEM_SLOWDOWN, "Slowdown", SET_TURBO, false, apply_turbo,
          "Original: slows down with many sprites, like the arcade"),
    SPECIAL_SETTING(ITEM_BLOOD, "Blood", SET_BLOOD, "Original: as set in the service menu (BLOOD, off in the US)"),
    CYCLE(ITEM_AUTOFIRE_P1, "Autofire P1", SET_AUTOFIRE1, true, nullptr, OWN_BUTTON),
    CYCLE(ITEM_AUTOFIRE_P2, "Autofire P2", SET_AUTOFIRE2, true, nullptr, OWN_BUTTON),
    CYCLE(ITEM_AUTOFIRE_SPEED, "Autofire speed", SET_AUTOFIRE_PER_SECOND, false, nullptr,
          "Shots per second of the autofire"),
    TOGGLE(ITEM_START_SCREEN, "Start screen", SET_START_SCREEN, nullptr, "Show this menu when the game opens"),

    SPECIAL(ITEM_BIND_PLAYER, "Player", TAINT_NONE,
            "The game controls of player 1 or 2; the shortcuts are shared by both"),
    SPECIAL(ITEM_GAMEPAD, "Gamepad", TAINT_NONE,
            "Which of the connected gamepads this player uses; remembered for next time"),
    SPECIAL(ITEM_PROFILE, "Profile", TAINT_NONE,
            "Four gamepad setups, each with its buttons and type. The one you choose with a gamepad "
            "connected loads by itself when that gamepad connects again"),
    SPECIAL(ITEM_GAMEPAD_TYPE, "Gamepad type", TAINT_NONE,
            "The buttons' names and the picture: as detected, or as your gamepad prints them. Arcade "
            "stick: a lever and eight buttons (XInput sticks such as Mayflash's)"),
    HEADER(ITEM_GAME_CONTROLS, "Game controls"),
    CONTROL(ITEM_ACTION_FIRST), CONTROL(ITEM_ACTION_FIRST + 1), CONTROL(ITEM_ACTION_FIRST + 2),
    CONTROL(ITEM_ACTION_FIRST + 3), CONTROL(ITEM_ACTION_FIRST + 4), CONTROL(ITEM_ACTION_FIRST + 5),
    CONTROL(ITEM_ACTION_FIRST + 6), CONTROL(ITEM_ACTION_FIRST + 7), CONTROL(ITEM_ACTION_FIRST + 8),
    CONTROL(ITEM_ACTION_FIRST + 9), CONTROL(ITEM_ACTION_FIRST + 10),   // the eleven player actions
    HEADER(ITEM_SHORTCUTS, "Shortcuts"),
    CONTROL(ITEM_HOTKEY_FIRST), CONTROL(ITEM_HOTKEY_FIRST + 1), CONTROL(ITEM_HOTKEY_FIRST + 2),
    CONTROL(ITEM_HOTKEY_FIRST + 3), CONTROL(ITEM_HOTKEY_FIRST + 4), CONTROL(ITEM_HOTKEY_FIRST + 5),
    CONTROL(ITEM_HOTKEY_FIRST + 6), CONTROL(ITEM_HOTKEY_FIRST + 7), CONTROL(ITEM_HOTKEY_FIRST + 8),
    CONTROL(ITEM_HOTKEY_FIRST + 9), CONTROL(ITEM_HOTKEY_FIRST + 10),
    CONTROL(ITEM_HOTKEY_FIRST + 11),   // the twelve shortcuts
    SPECIAL(ITEM_RESTORE_DEFAULTS, "Restore defaults", TAINT_NONE, nullptr),

    SPECIAL_SETTING(ITEM_DEBUG_PANEL, "Debug panel (F3)", SET_DEBUG, "68000 load, slowdown, sprites, palette, RAM"),
    COMMAND(ITEM_SERVICE_MENU, "Service menu", true, fe_service, "BIOS menu: difficulty, lives, time (also with F2)"),
    COMMAND(ITEM_RESET, "Reset the machine", true, fe_reset, "Like switching the machine off and on"),
    SPECIAL(ITEM_CHEATS, "Cheats", TAINT_NONE, "Weapons, bombs, lives, invincibility"),
    PAGE(ITEM_DEBUG, "Debug", &P_DEBUG, "The developers' own debug switches and hidden menu"),

    SPECIAL(ITEM_START_MISSION, "Start mission", TAINT_NONE, "New games start at this mission"),
    SPECIAL(ITEM_CHEAT_PLAYER, "Player", TAINT_NONE, nullptr),
    SPECIAL(ITEM_WEAPON, "Weapon", TAINT_ACCEPT, nullptr),
    SPECIAL(ITEM_VEHICLE, "Vehicle", TAINT_ACCEPT, "</>: choose, Enter/A: it appears in front of you"),
    SPECIAL(ITEM_BOMBS, "Give 99 bombs", TAINT_ACCEPT, nullptr),
    SPECIAL(ITEM_LIVES, "Set lives", TAINT_ACCEPT, nullptr),
    SPECIAL(ITEM_SOLDIER, "Soldier", TAINT_ALWAYS, "Takes effect when the player respawns"),
    SPECIAL(ITEM_FORM, "Form", TAINT_ALWAYS, nullptr),
    SPECIAL(ITEM_INVINCIBLE, "Invincible", TAINT_NONE, nullptr),
    SPECIAL(ITEM_INFINITE_BOMBS, "Infinite bombs", TAINT_NONE, nullptr),
    SPECIAL(ITEM_INFINITE_AMMO, "Infinite ammo", TAINT_NONE, nullptr),
    SPECIAL(ITEM_D_KILLS_ALL, "D kills all enemies", TAINT_NONE, "Press D in game: every enemy on screen dies"),

    TOGGLE(ITEM_DEVMODE, "Developer mode", SET_DEVMODE, apply_devmode,
           "The game believes it runs on Dravik's development hardware"),
    ROW(ITEM_DEV_MENU, "Open developer menu (F4)", KIND_COMMAND, SET_NONE, false, fe_dev_menu, nullptr, true, nullptr,
        TAINT_ACCEPT, "Stage select, test stages, sound test, debug dips"),
    SPECIAL(ITEM_COLLISION_BOXES, "Collision boxes", TAINT_NONE, nullptr),
    SPECIAL(ITEM_GAME_INFO, "Game info", TAINT_NONE, nullptr),
    SPECIAL(ITEM_GROUND_LINES, "Ground lines", TAINT_NONE, nullptr),
    SPECIAL(ITEM_CPU_LOAD, "CPU load meter", TAINT_NONE, "The screen darkens while the 68000 is busy"),
    SPECIAL(ITEM_PA_POINT, "PA point", TAINT_NONE, "Marks a reference point used by the developers"),
    SPECIAL(ITEM_PAUSE_ANYWHERE, "Pause anywhere", TAINT_NONE, nullptr),
};

// Each row stands at its id's place, one per id: the first id whose place
// holds another row, or none, fails the build with both names.
template <menu_item Id, menu_item Found>
consteval bool item_row_in_place(void)
{
    static_assert(Id == Found, "an item's row is missing or out of its place (Id: the item; Found: the row there)");
    return true;
}
consteval int item_out_of_place(void)
{
    for (int i = 0; i < ITEM_COUNT; i++)
        if (i >= (int)std::size(ITEMS) || ITEMS[i].id != i) return i;
    return -1;
}
constexpr int ITEM_MISPLACED = item_out_of_place();
static_assert(item_row_in_place<menu_item(ITEM_MISPLACED < 0 ? 0 : ITEM_MISPLACED),
                                menu_item(ITEM_MISPLACED < 0                        ? 0
                                          : ITEM_MISPLACED < (int)std::size(ITEMS) ? ITEMS[ITEM_MISPLACED].id
                                                                                   : ITEM_COUNT)>());
// An item that edits a setting of the start-up table applies its function
// (the special rows apply it in their own code).
consteval int item_applying_another(void)
{
    for (const item_row& r : ITEMS)
        for (const startup_apply& s : STARTUP)
            if (r.setting == s.setting && r.kind != KIND_SPECIAL && r.apply != s.apply) return r.id;
    return ITEM_COUNT;
}
template <menu_item Item>
consteval bool item_applies_the_startup_function(void)
{
    static_assert(Item == ITEM_COUNT, "the item applies another function than its setting's at start-up");
    return true;
}
static_assert(item_applies_the_startup_function<menu_item(item_applying_another())>());

// Every item stands on a page: the first that stands on none fails the build
// with its name.
struct item_name {
    char text[48];
};
consteval item_name name_of_item_on_no_page(void)
{
    for (int id = 0; id < ITEM_COUNT; id++) {
        bool listed = false;
        for (const page_items& p : PAGE_LISTS)
            for (int k = 0; k < p.count; k++) listed = listed || p.items[k] == id;
        if (listed) continue;
        item_name n{};
        const char* s = id < (int)std::size(ITEMS) ? ITEMS[id].name : "(an id without its row)";
        for (size_t i = 0; s[i] && i + 1 < sizeof n.text; i++) n.text[i] = s[i];
        return n;
    }
    return item_name{};
}
template <item_name Item>
consteval bool item_stands_on_a_page(void)
{
    static_assert(Item.text[0] == 0, "an item stands on no page (Item: its name)");
    return true;
}
static_assert(item_stands_on_a_page<name_of_item_on_no_page()>());

template <menu_item Extra>
consteval bool item_row_without_id(void)
{
    static_assert(Extra == ITEM_COUNT, "a row past the last id (Extra: its id)");
    return true;
}
static_assert(item_row_without_id<menu_item(std::size(ITEMS) > ITEM_COUNT ? ITEMS[ITEM_COUNT].id : ITEM_COUNT)>());

#undef MISSION_CARD
#undef MISSION_RECORD
#undef CONTROL
#undef HEADER
#undef SPECIAL_SETTING
#undef SPECIAL
#undef READOUT
#undef PERCENT
#undef CYCLE
#undef TOGGLE
#undef COMMAND
#undef PAGE
#undef ROW
