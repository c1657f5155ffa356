/*
 * Builds the constant table that ties each plain setting to its section and key, its place in the
 * record, its accepted values, its default and its comments in the file. The reader searches it by
 * section and key, then parses the value by the row's kind; the writer walks it from top to
 * bottom. Elsewhere a setting's id is used directly as the index, so a row out of place would
 * reach another setting's field. The compile-time checks at the end turn that into a build error.
 */
#include "services/config_table.h"

#include <iterator>

// Older Spanish value words, index for index with the current tables; an
// empty entry has no older word.
static const char* const ASPECT_NAME_OLD[2] = {nullptr, "pixeles"};
// Tried only after the current words, so old and new files load the same index, and saving writes
// the current word. "pixeles" is entry 2 here but entry 1 for the aspect; each row searches its
// own lists, so the two don't clash.
static const char* const FILTER_NAME_OLD[3] = {"nitido", "suave", "pixeles"};

// A word list's length, the same for the file's, the older and the menu's
// words: a list of another length fails the build naming the setting.
template <setting_id Id, size_t N, size_t Menu>
consteval int32_t word_count(const char* const (&)[N], const char* const (&)[Menu])
{
    static_assert(N == Menu, "the setting's file words and menu words differ in length");
    return (int32_t)N;
}
// The array references make the compiler deduce each length. A nullptr cannot bind to one, so a
// setting without older words uses the two-list form.
template <setting_id Id, size_t N, size_t Old, size_t Menu>
consteval int32_t word_count(const char* const (&words)[N], const char* const (&)[Old], const char* const (&menu)[Menu])
{
    static_assert(N == Old, "the setting's file words and older words differ in length");
    return word_count<Id>(words, menu);
}

// These macros fill the row's members from field to init by position, so they must follow the
// member order of setting_row.
#define FIELD(name) offsetof(config, name)
#define FLAG(name, init) FIELD(name), SETTING_FLAG, 0, 1, nullptr, nullptr, nullptr, init
// Both limits are accepted values. For scale, 1 to 16, setting_wrap takes 16 one step up to (16 -
// 1 + 1) % 16 = 0, which is 1 again.
#define RANGE(name, lo, hi, init) FIELD(name), SETTING_RANGE, lo, hi, nullptr, nullptr, nullptr, init
// The upper limit is the last index: four CRT words give 3, and the reader and writer add 1 to get
// the count back.
#define WORDS(id, name, words, menu, init) \
    FIELD(name), SETTING_WORDS, 0, word_count<id>(words, menu) - 1, words, nullptr, menu, init
#define WORDS_OLD(id, name, words, old, menu, init) \
    FIELD(name), SETTING_WORDS, 0, word_count<id>(words, old, menu) - 1, words, old, menu, init
// The upper limit is the whole array with its terminator, so the 1024 bytes of roms take a path of
// at most 1023 characters.
#define TEXT(name) FIELD(name), SETTING_TEXT, 0, (int32_t)sizeof(config::name), nullptr, nullptr, nullptr, 0

// The writer starts a new section header whenever the section differs from the row before, so rows
// of one section must stay together. Comment texts carry their own line breaks and start with a
// semicolon, which the reader skips. Being constexpr lets the checks below read the rows during
// the build.
constexpr setting_row SETTINGS[] = {
    {SET_SCALE, "video", nullptr, "scale", "escala", RANGE(scale, 1, 16, 3),
     "; scale: initial window size (x 224 lines)\n", nullptr},
    {SET_FULLSCREEN, "video", nullptr, "fullscreen", "pantalla_completa", FLAG(fullscreen, 0), nullptr, nullptr},
    {SET_ASPECT, "video", nullptr, "aspect", "aspecto",
     WORDS_OLD(SET_ASPECT, aspect, ASPECT_NAME, ASPECT_NAME_OLD, ASPECT_WORD, ASPECT_4_3),
     "; aspect: 4:3 (like the original monitor) or square (square pixels, 320x224)\n", nullptr},
    {SET_FILTER, "video", nullptr, "filter", "filtro",
     WORDS_OLD(SET_FILTER, filter, FILTER_NAME, FILTER_NAME_OLD, FILTER_WORD, FILTER_SHARP),
     "; filter: sharp (even pixels with soft edges), smooth or pixel\n", nullptr},
    {SET_SCANLINES, "video", nullptr, "scanlines", nullptr, FLAG(scanlines, 0), nullptr, "\n"},
    {SET_VSYNC, "video", nullptr, "vsync", nullptr, FLAG(vsync, 1),
     "; vsync: 1 = synced to the monitor (no tearing), 0 = exact board timing\n", nullptr},
    {SET_INTEGER_SCALE, "video", nullptr, "integer_scale", nullptr, FLAG(integer_scale, 0),
     "; integer_scale: 1 = the image at a whole multiple of 224 lines (sharpest on 4K/8K)\n", nullptr},
    {SET_CRT, "video", nullptr, "crt", nullptr, WORDS(SET_CRT, crt, CRT_NAME, CRT_WORD, CRT_OFF),
     "; crt: CRT effect, off, arcade (aperture grille), tv (slot mask) or soft (lines only)\n", nullptr},
    {SET_CRT_CURVE, "video", nullptr, "crt_curve", nullptr, FLAG(crt_curve, 1),
     "; crt_curve: 1 = the CRT effect's screen is curved\n", "\n"},

    {SET_VOLUME, "audio", nullptr, "volume", "volumen", RANGE(volume, 0, 100, 100), nullptr, "\n"},

    {SET_TURBO, "game", "juego", "turbo", nullptr, RANGE(turbo, 0, 2, 0),
     "; turbo: 0 = like the original (with slowdown), 1 = 68000 at 2x, 2 = at 4x\n", nullptr},
    {SET_SLOT, "game", "juego", "slot", "ranura", RANGE(slot, 1, 9, 1), nullptr, nullptr},
    {SET_ROMS, "game", "juego", "roms", nullptr, TEXT(roms), nullptr, nullptr},
    {SET_AUTOFIRE1, "game", "juego", "autofire1", "autodisparo1",
     WORDS_OLD(SET_AUTOFIRE1, autofire1, AUTO_NAME, AUTO_NAME_OLD, AUTOFIRE_WORD, AUTOFIRE_BUTTON),
     "; autofire: off, button (its own key or button, \"auto\" in the controls) or fire\n", nullptr},
    {SET_AUTOFIRE2, "game", "juego", "autofire2", "autodisparo2",
     WORDS_OLD(SET_AUTOFIRE2, autofire2, AUTO_NAME, AUTO_NAME_OLD, AUTOFIRE_WORD, AUTOFIRE_BUTTON),
     nullptr, nullptr},
    {SET_AUTOFIRE_PER_SECOND, "game", "juego", "autofire_per_second", "autodisparo_por_segundo",
     WORDS(SET_AUTOFIRE_PER_SECOND, autofire_per_second, SPEED_NAME, SPEED_WORD, 0),
     "; autofire_per_second: 10 (the pistol's maximum), 7.5 or 5\n", nullptr},
    {SET_DEBUG, "game", "juego", "debug", nullptr, FLAG(debug, 0), "; debug: debug panel (F3)\n", nullptr},
    {SET_DEVMODE, "game", "juego", "devmode", nullptr, FLAG(devmode, 0),
     "; devmode: developer mode, the game's hidden menu (F4 in game)\n", nullptr},
    {SET_RUMBLE, "game", "juego", "rumble", "vibracion", RANGE(rumble, 0, 100, 70),
     "; rumble: gamepad strength on explosions and shots, 0-100 (0 = off)\n", nullptr},
    {SET_START_SCREEN, "game", "juego", "start_screen", "pantalla_inicio", FLAG(start_screen, 1),
     "; start_screen: start menu when the game opens (1) or straight into the game (0)\n", nullptr},
    {SET_BLOOD, "game", "juego", "blood", "sangre", FLAG(blood, 0),
     "; blood: 0 = as set in the service menu (BLOOD, off in the US), 1 = always red\n", nullptr},
    {SET_FOCUS_PAUSE, "game", "juego", "focus_pause", nullptr, FLAG(focus_pause, 1),
     "; focus_pause: 1 = the game pauses while the window is not active\n", nullptr},
    {SET_FAST_BOOT, "game", "juego", "fast_boot", nullptr, FLAG(fast_boot, 1),
     "; fast_boot: 1 = the BIOS boot runs unseen and as fast as possible\n", nullptr},
    {SET_BOSS_BAR, "game", "juego", "boss_bar", nullptr, FLAG(boss_bar, 1),
     "; boss_bar: 1 = the bosses' health bar (drawn over the game)\n", nullptr},
    {SET_RUNAHEAD, "game", "juego", "runahead", nullptr, RANGE(runahead, 0, 2, 0),
     "; runahead: 0 = off, 1 or 2 = the game's reaction shown that many frames sooner\n", nullptr},
    {SET_GAMEPAD_HIDES_CURSOR, "game", "juego", "gamepad_hides_cursor", nullptr, FLAG(gamepad_hides_cursor, 1),
     "; gamepad_hides_cursor: 1 = using the gamepad hides the mouse cursor until the mouse or a key "
     "is used\n", nullptr},
    {SET_LANGUAGE, "game", "juego", "language", "idioma",
     WORDS(SET_LANGUAGE, language, LANGUAGE_NAME, LANGUAGE_WORD, LANG_EN),
     "; language: menu language, en (English) or es (Spanish)\n", nullptr},
};

#undef TEXT
#undef WORDS_OLD
#undef WORDS
#undef RANGE
#undef FLAG
#undef FIELD

// Each row stands at its id's place, one per id: the first id whose place
// holds another row, or none, fails the build with both names.
template <setting_id Id, setting_id Found>
consteval bool setting_row_in_place(void)
{
    static_assert(Id == Found,
                  "a setting's row is missing or out of its place (Id: the setting; Found: the row there)");
    return true;
}
consteval int setting_out_of_place(void)
{
    // Counts ids rather than rows, so a table that ends early is caught too; the size test comes
    // first to keep the index inside the array.
    for (int i = 0; i < SET_COUNT; i++)
        if (i >= (int)std::size(SETTINGS) || SETTINGS[i].id != i) return i;
    return -1;
}
constexpr int SET_MISPLACED = setting_out_of_place();
// With every row in place both arguments are 0 and the check passes. If the SET_VOLUME row were
// removed, place 9 would hold SET_TURBO and the error would name those two; past the table's end,
// SET_COUNT stands for the absent row.
static_assert(setting_row_in_place<setting_id(SET_MISPLACED < 0 ? 0 : SET_MISPLACED),
                                   setting_id(SET_MISPLACED < 0                           ? 0
                                              : SET_MISPLACED < (int)std::size(SETTINGS) ? SETTINGS[SET_MISPLACED].id
                                                                                          : SET_COUNT)>());
// The search above stops at SET_COUNT, so only this check notices extra rows after the last id.
static_assert(std::size(SETTINGS) == SET_COUNT, "a row per setting");
