// The item table: a row per menu item, in id order.
#include "extras/cheats.h"
#include "host/frontend.h"
#include "host/lang.h"
#include "machine/runtime.h"
#include "menu/menu.h"
#include "menu/menu_item.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"

const char* const ASPECT_WORD[2] = {"4:3", "Square"};
const char* const FILTER_WORD[3] = {"Sharp", "Smooth", "Pixel"};
const char* const CRT_WORD[4] = {"Off", "Arcade", "TV", "Soft"};
const char* const AUTOFIRE_WORD[3] = {"Off", "Own button", "On fire"};
const char* const SPEED_WORD[3] = {"10/s", "7.5/s", "5/s"};
const char* const LANGUAGE_WORD[2] = {"English", "Espa\xC3\xB1ol"};
const char* const STYLE_WORD[5] = {"Automatic", "Xbox / XInput", "PlayStation", "Nintendo", "Arcade stick"};

// The operations the rows apply.
static void back_to_start(void)
{
    fe_back_to_start();
    menu_start();
}
static void apply_language(void) { lang_set((uint32_t)cfg.language); }
static void apply_rumble(void) { rumble_strength(cfg.rumble); }
static void apply_turbo(void) { cpu_turbo = cfg.turbo; }
static void apply_devmode(void)
{
    cheats_devmode = cfg.devmode;
    cheats_apply();
}

static const char CLEAN_ONLY[] = "Only clean games count: no cheats, debug options, slowdown off or loaded games";
static const char OWN_BUTTON[] = "Own button: B / G on the keyboard, RB on the gamepad";

// The rows by kind; each fills the fields its kind reads and leaves the rest empty.
#define ROW(label, kind, setting, words, words_tr, apply, page, closes, off, taint, help) \
    {label, kind, setting, words, words_tr, apply, page, closes, off, taint, help}
#define PAGE(label, page, help) \
    ROW(label, KIND_PAGE, SET_NONE, nullptr, false, nullptr, page, false, nullptr, TAINT_NONE, help)
#define COMMAND(label, closes, op, help) \
    ROW(label, KIND_COMMAND, SET_NONE, nullptr, false, op, nullptr, closes, nullptr, TAINT_NONE, help)
#define TOGGLE(label, set, op, help) \
    ROW(label, KIND_TOGGLE, set, nullptr, false, op, nullptr, false, nullptr, TAINT_NONE, help)
#define CYCLE(label, set, words, words_tr, op, help) \
    ROW(label, KIND_CYCLE, set, words, words_tr, op, nullptr, false, nullptr, TAINT_NONE, help)
#define PERCENT(label, set, off, op, help) \
    ROW(label, KIND_PERCENT, set, nullptr, false, op, nullptr, false, off, TAINT_NONE, help)
#define READOUT(label, help) \
    ROW(label, KIND_READOUT, SET_NONE, nullptr, false, nullptr, nullptr, false, nullptr, TAINT_NONE, help)
#define SPECIAL(label, taint, help) \
    ROW(label, KIND_SPECIAL, SET_NONE, nullptr, false, nullptr, nullptr, false, nullptr, taint, help)
// A special row that edits a setting in its own way.
#define SPECIAL_SETTING(label, set, help) \
    ROW(label, KIND_SPECIAL, set, nullptr, false, nullptr, nullptr, false, nullptr, TAINT_NONE, help)
#define HEADER(label) \
    ROW(label, KIND_HEADER, SET_NONE, nullptr, false, nullptr, nullptr, false, nullptr, TAINT_NONE, nullptr)
#define CONTROL \
    ROW("?", KIND_CONTROL, SET_NONE, nullptr, false, nullptr, nullptr, false, nullptr, TAINT_NONE, nullptr)
#define CONTROLS4 CONTROL, CONTROL, CONTROL, CONTROL
#define MISSION_RECORD READOUT("?", nullptr)
#define MISSION_CARD SPECIAL("?", TAINT_NONE, nullptr)

const item_row ITEMS[] = {
    COMMAND("Play", true, fe_play, "A new game from the beginning"),
    COMMAND("Continue", true, nullptr, "Back to the game"),
    SPECIAL_SETTING("Save game", SET_SLOT, "Saves the game in this slot; </> choose the slot"),
    SPECIAL_SETTING("Load game", SET_SLOT, "Load a saved game; </> choose the slot"),
    SPECIAL("Settings", TAINT_NONE, "Video, audio, game, controls and system"),
    COMMAND("Music and sounds", false, sounds_show, "Listen to the music, voices and effects of the game"),
    PAGE("Extras", &P_EXTRAS, "Music and sounds, cheats, debug, service menu"),
    COMMAND("Back to start screen", false, back_to_start, "Ends this game and goes back to the start screen"),
    COMMAND("Quit", false, fe_quit, "Closes the game"),
    PAGE("Game modes", &P_MODES, "Arcade, Mission mode and more"),
    PAGE("Saves", &P_SAVES, "Save or load the game in one of nine slots"),
    SPECIAL("Continue", TAINT_NONE, "Back to the game you left when you quit"),

    SPECIAL("Arcade", TAINT_NONE, "The whole game like the original machine. No saving or cheats."),
    PAGE("Mission", &P_MISSIONS, "Start at any mission you have already reached."),
    SPECIAL("Boss Rush", TAINT_NONE, "Every boss in a row in one game, with one credit."),

    READOUT("Score", nullptr),
    READOUT("Time", nullptr),
    READOUT("Continues used", nullptr),
    READOUT("Best score", CLEAN_ONLY),
    READOUT("Bosses defeated", "In one game: two in Mission 2, two in Mission 5"),
    READOUT("Best time", CLEAN_ONLY),
    COMMAND("Back to start screen", false, back_to_start, "Back to the start screen"),

    PAGE("Records", &P_RECORDS, "Best times and scores of each mission and of Arcade mode"),
    READOUT("Boss Rush: best time", CLEAN_ONLY),
    READOUT("Boss Rush: most bosses", CLEAN_ONLY),
    READOUT("Arcade: best score", CLEAN_ONLY),
    READOUT("Arcade: furthest mission", CLEAN_ONLY),
    MISSION_RECORD, MISSION_RECORD, MISSION_RECORD, MISSION_RECORD,
    MISSION_RECORD, MISSION_RECORD, MISSION_RECORD, MISSION_RECORD,

    MISSION_CARD, MISSION_CARD, MISSION_CARD, MISSION_CARD,
    MISSION_CARD, MISSION_CARD, MISSION_CARD, MISSION_CARD,

    TOGGLE("Integer scale", SET_INTEGER_SCALE, nullptr,
           "Sharpest pixels at any resolution (4K, 8K): black borders may appear"),
    SPECIAL_SETTING("Window size", SET_SCALE, "Up to the largest that fits your monitor"),
    TOGGLE("Pause when inactive", SET_FOCUS_PAUSE, nullptr, "The game pauses when you switch to another window"),
    TOGGLE("Fast boot", SET_FAST_BOOT, nullptr, "Skip the green boot screen: the boot runs unseen in an instant"),
    TOGGLE("Boss health bar", SET_BOSS_BAR, nullptr,
           "The life of the bosses, from their first hit (drawn over the game, the game is not changed)"),
    CYCLE("Run-ahead", SET_RUNAHEAD, nullptr, false, nullptr,
          "Less input lag: the game's reaction is shown sooner by emulating ahead (the game is not "
          "changed). 1 frame is enough for Korvan 3; 2 may make the image jump"),
    TOGGLE("Gamepad hides the cursor", SET_GAMEPAD_HIDES_CURSOR, nullptr,
           "Using the gamepad hides the mouse cursor, and the mouse stops moving the selection, until "
           "you move the mouse or press a key"),
    CYCLE("Language", SET_LANGUAGE, LANGUAGE_WORD, false, apply_language, "Language / Idioma"),
    TOGGLE("Fullscreen", SET_FULLSCREEN, fe_apply_video, "Also with F11 or Alt+Enter"),
    TOGGLE("V-sync", SET_VSYNC, fe_apply_video, "No tearing; at 60 Hz the game runs 1.4% faster"),
    CYCLE("Aspect", SET_ASPECT, ASPECT_WORD, true, nullptr, "4:3 like the original monitor, or square pixels"),
    CYCLE("Filter", SET_FILTER, FILTER_WORD, true, nullptr,
          "Sharp: even pixels without blurry edges. Smooth: a softer image. Pixel: no filter"),
    TOGGLE("Scanlines", SET_SCANLINES, nullptr, "Dark lines between the rows, like a CRT monitor"),
    CYCLE("CRT effect", SET_CRT, CRT_WORD, true, nullptr,
          "Like a tube screen. Arcade: an arcade monitor (RGB stripes). TV: a home TV (slot mask). "
          "Soft: scanlines and a little glow only"),
    TOGGLE("Curvature", SET_CRT_CURVE, nullptr,
           "The tube's curved glass: the edges bow out a little (more on the TV style)"),
    PERCENT("Volume", SET_VOLUME, nullptr, fe_apply_volume, "Music and effects"),
    PERCENT("Rumble", SET_RUMBLE, "Off", apply_rumble, "Gamepad vibration with explosions and hits"),
    CYCLE("Slowdown", SET_TURBO, nullptr, false, apply_turbo, "Original: slows down with many sprites, like the arcade"),
    SPECIAL_SETTING("Blood", SET_BLOOD, "Original: as set in the service menu (BLOOD, off in the US)"),
    CYCLE("Autofire P1", SET_AUTOFIRE1, AUTOFIRE_WORD, true, nullptr, OWN_BUTTON),
    CYCLE("Autofire P2", SET_AUTOFIRE2, AUTOFIRE_WORD, true, nullptr, OWN_BUTTON),
    CYCLE("Autofire speed", SET_AUTOFIRE_PER_SECOND, SPEED_WORD, false, nullptr, "Shots per second of the autofire"),
    TOGGLE("Start screen", SET_START_SCREEN, nullptr, "Show this menu when the game opens"),

    SPECIAL("Player", TAINT_NONE, "The game controls of player 1 or 2; the shortcuts are shared by both"),
    SPECIAL("Gamepad", TAINT_NONE, "Which of the connected gamepads this player uses; remembered for next time"),
    SPECIAL("Profile", TAINT_NONE,
            "Four gamepad setups, each with its buttons and type. The one you choose with a gamepad "
            "connected loads by itself when that gamepad connects again"),
    SPECIAL("Gamepad type", TAINT_NONE,
            "The buttons' names and the picture: as detected, or as your gamepad prints them. Arcade "
            "stick: a lever and eight buttons (XInput sticks such as Mayflash's)"),
    HEADER("Game controls"),
    CONTROLS4, CONTROLS4, CONTROL, CONTROL, CONTROL,   // the eleven player actions
    HEADER("Shortcuts"),
    CONTROLS4, CONTROLS4, CONTROLS4,                   // the twelve shortcuts
    SPECIAL("Restore defaults", TAINT_NONE, nullptr),

    SPECIAL_SETTING("Debug panel (F3)", SET_DEBUG, "68000 load, slowdown, sprites, palette, RAM"),
    COMMAND("Service menu", true, fe_service, "BIOS menu: difficulty, lives, time (also with F2)"),
    COMMAND("Reset the machine", true, fe_reset, "Like switching the machine off and on"),
    SPECIAL("Cheats", TAINT_NONE, "Weapons, bombs, lives, invincibility"),
    PAGE("Debug", &P_DEBUG, "The developers' own debug switches and hidden menu"),

    SPECIAL("Start mission", TAINT_NONE, "New games start at this mission"),
    SPECIAL("Player", TAINT_NONE, nullptr),
    SPECIAL("Weapon", TAINT_ACCEPT, nullptr),
    SPECIAL("Vehicle", TAINT_ACCEPT, "</>: choose, Enter/A: it appears in front of you"),
    SPECIAL("Give 99 bombs", TAINT_ACCEPT, nullptr),
    SPECIAL("Set lives", TAINT_ACCEPT, nullptr),
    SPECIAL("Soldier", TAINT_ALWAYS, "Takes effect when the player respawns"),
    SPECIAL("Form", TAINT_ALWAYS, nullptr),
    SPECIAL("Invincible", TAINT_NONE, nullptr),
    SPECIAL("Infinite bombs", TAINT_NONE, nullptr),
    SPECIAL("Infinite ammo", TAINT_NONE, nullptr),
    SPECIAL("D kills all enemies", TAINT_NONE, "Press D in game: every enemy on screen dies"),

    TOGGLE("Developer mode", SET_DEVMODE, apply_devmode, "The game believes it runs on Dravik's development hardware"),
    ROW("Open developer menu (F4)", KIND_COMMAND, SET_NONE, nullptr, false, fe_dev_menu, nullptr, true, nullptr,
        TAINT_ACCEPT, "Stage select, test stages, sound test, debug dips"),
    SPECIAL("Collision boxes", TAINT_NONE, nullptr),
    SPECIAL("Game info", TAINT_NONE, nullptr),
    SPECIAL("Ground lines", TAINT_NONE, nullptr),
    SPECIAL("CPU load meter", TAINT_NONE, "The screen darkens while the 68000 is busy"),
    SPECIAL("PA point", TAINT_NONE, "Marks a reference point used by the developers"),
    SPECIAL("Pause anywhere", TAINT_NONE, nullptr),
};
static_assert(sizeof ITEMS / sizeof ITEMS[0] == ITEM_COUNT, "a row per item");

#undef MISSION_CARD
#undef MISSION_RECORD
#undef CONTROLS4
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
