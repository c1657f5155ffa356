/*
 * Describes the settings held in config as rows of data, so that code can handle them without
 * naming each field. A row starts with its section and key, each followed by a Spanish alternative
 * or null. The macros then fill the seven middle columns: offset, kind, lowest and highest value,
 * the two word lists and the default. Last come two optional pieces of text, an explanatory line
 * starting with a semicolon and a blank line.
 */
#include "host/config_table.h"

// Older Spanish value words, index for index with the current tables; an
// empty entry has no older word.
static const char* const ASPECT_NAME_OLD[2] = {nullptr, "pixeles"};
static const char* const FILTER_NAME_OLD[3] = {"nitido", "suave", "pixeles"};

// The byte offset of the field inside config, which must stay a standard-layout type for offsetof
// to be dependable.
#define FIELD(name) offsetof(config, name)
#define FLAG(name, init) FIELD(name), SETTING_FLAG, 0, 1, nullptr, nullptr, init
// Both bounds are allowed values: turbo's 0 and 2 are its slowest and fastest settings.
#define RANGE(name, lo, hi, init) FIELD(name), SETTING_RANGE, lo, hi, nullptr, nullptr, init
// The value is an index into words, and the highest is the entry count less one: three filter
// words give 0 to 2. This needs a true array, as sizeof on a pointer would miscount. The length of
// old is not compared, so a word added to the current list needs an entry there too, nullptr if it
// has none.
#define WORDS(name, words, old, init) \
    FIELD(name), SETTING_WORDS, 0, (int32_t)(sizeof words / sizeof words[0]) - 1, words, old, init
// Here the upper bound is the field's size in bytes, not a value, so the field must be an array
// inside config and not a pointer. The default column holds a plain 0, since it cannot carry text.
#define TEXT(name) FIELD(name), SETTING_TEXT, 0, (int32_t)sizeof(config::name), nullptr, nullptr, 0

// Columns are matched by position alone. More rows than SET_COUNT do not compile, but fewer do,
// leaving zeroed rows with null names at the end. For WORDS rows the default is an index too: the
// 0 of autofire_per_second picks the first word of SPEED_NAME, not a speed of zero.
const setting_row SETTINGS[SET_COUNT] = {
    {"video", nullptr, "scale", "escala", RANGE(scale, 1, 16, 3),
     "; scale: initial window size (x 224 lines)\n", nullptr},
    {"video", nullptr, "fullscreen", "pantalla_completa", FLAG(fullscreen, 0), nullptr, nullptr},
    {"video", nullptr, "aspect", "aspecto", WORDS(aspect, ASPECT_NAME, ASPECT_NAME_OLD, ASPECT_4_3),
     "; aspect: 4:3 (like the original monitor) or square (square pixels, 320x224)\n", nullptr},
    {"video", nullptr, "filter", "filtro", WORDS(filter, FILTER_NAME, FILTER_NAME_OLD, FILTER_SHARP),
     "; filter: sharp (even pixels with soft edges), smooth or pixel\n", nullptr},
    {"video", nullptr, "scanlines", nullptr, FLAG(scanlines, 0), nullptr, "\n"},
    {"video", nullptr, "vsync", nullptr, FLAG(vsync, 1),
     "; vsync: 1 = synced to the monitor (no tearing), 0 = exact board timing\n", nullptr},
    {"video", nullptr, "integer_scale", nullptr, FLAG(integer_scale, 0),
     "; integer_scale: 1 = the image at a whole multiple of 224 lines (sharpest on 4K/8K)\n", nullptr},
    {"video", nullptr, "crt", nullptr, WORDS(crt, CRT_NAME, nullptr, CRT_OFF),
     "; crt: CRT effect, off, arcade (aperture grille), tv (slot mask) or soft (lines only)\n", nullptr},
    {"video", nullptr, "crt_curve", nullptr, FLAG(crt_curve, 1),
     "; crt_curve: 1 = the CRT effect's screen is curved\n", "\n"},

    {"audio", nullptr, "volume", "volumen", RANGE(volume, 0, 100, 100), nullptr, "\n"},

    {"game", "juego", "turbo", nullptr, RANGE(turbo, 0, 2, 0),
     "; turbo: 0 = like the original (with slowdown), 1 = 68000 at 2x, 2 = at 4x\n", nullptr},
    {"game", "juego", "slot", "ranura", RANGE(slot, 1, 9, 1), nullptr, nullptr},
    {"game", "juego", "roms", nullptr, TEXT(roms), nullptr, nullptr},
    {"game", "juego", "autofire1", "autodisparo1", WORDS(autofire1, AUTO_NAME, AUTO_NAME_OLD, AUTOFIRE_BUTTON),
     "; autofire: off, button (its own key or button, \"auto\" in the controls) or fire\n", nullptr},
    {"game", "juego", "autofire2", "autodisparo2", WORDS(autofire2, AUTO_NAME, AUTO_NAME_OLD, AUTOFIRE_BUTTON),
     nullptr, nullptr},
    {"game", "juego", "autofire_per_second", "autodisparo_por_segundo",
     WORDS(autofire_per_second, SPEED_NAME, nullptr, 0),
     "; autofire_per_second: 10 (the pistol's maximum), 7.5 or 5\n", nullptr},
    {"game", "juego", "debug", nullptr, FLAG(debug, 0), "; debug: debug panel (F3)\n", nullptr},
    {"game", "juego", "devmode", nullptr, FLAG(devmode, 0),
     "; devmode: developer mode, the game's hidden menu (F4 in game)\n", nullptr},
    {"game", "juego", "rumble", "vibracion", RANGE(rumble, 0, 100, 70),
     "; rumble: gamepad strength on explosions and shots, 0-100 (0 = off)\n", nullptr},
    {"game", "juego", "start_screen", "pantalla_inicio", FLAG(start_screen, 1),
     "; start_screen: start menu when the game opens (1) or straight into the game (0)\n", nullptr},
    {"game", "juego", "blood", "sangre", FLAG(blood, 0),
     "; blood: 0 = as set in the service menu (BLOOD, off in the US), 1 = always red\n", nullptr},
    {"game", "juego", "focus_pause", nullptr, FLAG(focus_pause, 1),
     "; focus_pause: 1 = the game pauses while the window is not active\n", nullptr},
    {"game", "juego", "fast_boot", nullptr, FLAG(fast_boot, 1),
     "; fast_boot: 1 = the BIOS boot runs unseen and as fast as possible\n", nullptr},
    {"game", "juego", "boss_bar", nullptr, FLAG(boss_bar, 1),
     "; boss_bar: 1 = the bosses' health bar (drawn over the game)\n", nullptr},
    {"game", "juego", "runahead", nullptr, RANGE(runahead, 0, 2, 0),
     "; runahead: 0 = off, 1 or 2 = the game's reaction shown that many frames sooner\n", nullptr},
    {"game", "juego", "gamepad_hides_cursor", nullptr, FLAG(gamepad_hides_cursor, 1),
     "; gamepad_hides_cursor: 1 = using the gamepad hides the mouse cursor until the mouse or a key "
     "is used\n", nullptr},
    {"game", "juego", "language", "idioma", WORDS(language, LANGUAGE_NAME, nullptr, LANG_EN),
     "; language: menu language, en (English) or es (Spanish)\n", nullptr},
};

#undef TEXT
#undef WORDS
#undef RANGE
#undef FLAG
#undef FIELD
