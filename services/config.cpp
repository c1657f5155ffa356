/*
 * Builds the default configuration and keeps each player's working pad bindings in step with the
 * stored profiles. The tables pair index values with text, so their order must follow the enums
 * and each other. config_defaults fills a whole config; config_profile_load then copies a profile
 * into a player's bindings and config_profile_store copies them back. profile_of picks the
 * profile, and both players may share one.
 */
#include "services/config.h"
#include "services/config_table.h"

#include <string.h>

config cfg;

const char* const ACTION_KEY[ACT_COUNT] = {
    "up", "down", "left", "right", "a", "b", "c", "d", "start", "coin", "auto",
};
const char* const ACTION_KEY_OLD[ACT_COUNT] = {
    "arriba", "abajo", "izquierda", "derecha", "a", "b", "c", "d", "start", "moneda", "auto",
};
const char* const ACTION_LABEL[ACT_COUNT] = {
    "Up", "Down", "Left", "Right", "A (fire)", "B (jump)", "C (grenade)", "D",
    "Start", "Coin", "Autofire",
};
const char* const HOTKEY_KEY[HK_COUNT] = {
    "menu", "pause", "quick_save", "quick_load", "slot_previous", "slot_next",
    "fast_forward", "screenshot", "fullscreen", "debug_panel", "service", "developer_menu",
};
const char* const HOTKEY_LABEL[HK_COUNT] = {
    "Menu", "Pause", "Quick save", "Quick load", "Previous slot", "Next slot",
    "Fast forward", "Screenshot", "Fullscreen", "Debug panel", "Service button",
    "Developer menu",
};
const char* const STICK_NAME[8] = {
    "leftstick_up", "leftstick_down", "leftstick_left", "leftstick_right",
    "rightstick_up", "rightstick_down", "rightstick_left", "rightstick_right",
};
const char* const AUTO_NAME[3] = {"off", "button", "fire"};
const char* const AUTO_NAME_OLD[3] = {"no", "boton", "disparo"};
const char* const ASPECT_NAME[2] = {"4:3", "square"};
const char* const FILTER_NAME[3] = {"sharp", "smooth", "pixel"};
const char* const CRT_NAME[4] = {"off", "arcade", "tv", "soft"};
const char* const SPEED_NAME[3] = {"10", "7.5", "5"};
const char* const LANGUAGE_NAME[2] = {"en", "es"};
const char* const STYLE_NAME[5] = {"auto", "xbox", "playstation", "nintendo", "arcade"};
// Periods in sixtieths of a second, parallel to SPEED_NAME: 60 / 6 = 10, 60 / 8 = 7.5, 60 / 12 =
// 5.
const int32_t AUTO_PERIOD[3] = {6, 8, 12};
const char* const ASPECT_WORD[2] = {"4:3", "Square"};
const char* const FILTER_WORD[3] = {"Sharp", "Smooth", "Pixel"};
const char* const CRT_WORD[4] = {"Off", "Arcade", "TV", "Soft"};
const char* const AUTOFIRE_WORD[3] = {"Off", "Own button", "On fire"};
const char* const SPEED_WORD[3] = {"10/s", "7.5/s", "5/s"};
// The bytes C3 B1 are the UTF-8 form of n with a tilde.
const char* const LANGUAGE_WORD[2] = {"English", "Espa\xC3\xB1ol"};

// SDL scancodes of the default keys.
static const int32_t DEFAULT_KEYS[2][ACT_COUNT] = {
    {82, 81, 80, 79, 29, 27, 6, 25, 30, 34, 5},   // arrows, Z X C V, 1, 5, B
    {12, 14, 13, 15, 4, 22, 7, 9, 31, 35, 10},    // I K J L, A S D F, 2, 6, G
};
// D-pad, west, south, east, north, start, back, right shoulder.
static const int32_t DEFAULT_PAD[ACT_COUNT] = {11, 12, 13, 14, 2, 0, 1, 3, 6, 4, 10};
// Escape P F5 F9 F7 F8 Tab F12 F11 F3 F2 F4.
static const int32_t DEFAULT_HOTKEY_KEYS[HK_COUNT] = {41, 19, 62, 66, 64, 65, 43, 69, 68, 60, 59, 61};

void config_defaults(config* c)
{
    // Clearing first leaves the text settings, which the loop below skips, and each profile's
    // device and style at zero.
    memset(c, 0, sizeof *c);
    for (int id = 0; id < SET_COUNT; id++)
        if (SETTINGS[id].kind != SETTING_TEXT) *setting_field(c, id) = SETTINGS[id].init;
    for (int p = 0; p < 2; p++) {
        memcpy(c->keys[p], DEFAULT_KEYS[p], sizeof c->keys[p]);
        memcpy(c->pad[p], DEFAULT_PAD, sizeof c->pad[p]);
    }
    memcpy(c->hotkey_keys, DEFAULT_HOTKEY_KEYS, sizeof c->hotkey_keys);
    // Zero is a real button number, as DEFAULT_PAD shows, so unbound needs PAD_NONE. The three
    // exceptions must come after this loop.
    for (int i = 0; i < HK_COUNT; i++) c->hotkey_pad[i] = PAD_NONE;
    c->hotkey_pad[HK_MENU] = 5;           // guide
    c->hotkey_pad[HK_FAST_FORWARD] = 27;  // right trigger
    c->hotkey_pad[HK_SCREENSHOT] = 15;    // misc1
    for (int i = 0; i < CONFIG_PROFILES; i++)
        memcpy(c->profiles[i].bind, DEFAULT_PAD, sizeof c->profiles[i].bind);
    c->profile_of[0] = 0;
    c->profile_of[1] = 1;
}

// Replaces the player's working bindings and style with those of its profile. The masks keep the
// indexes at 0 to 1 and 0 to 3: a profile_of of 5 reads profile 1.
void config_profile_load(config* c, int player)
{
    int p = player & 1;
    const pad_profile* prof = &c->profiles[c->profile_of[p] & 3];
    memcpy(c->pad[p], prof->bind, sizeof c->pad[p]);
    c->style[p] = prof->style;
}

void config_profile_store(config* c, int player)
{
    int p = player & 1;
    pad_profile* prof = &c->profiles[c->profile_of[p] & 3];
    memcpy(prof->bind, c->pad[p], sizeof prof->bind);
    prof->style = c->style[p];
    // When both players use one profile, the other's working copy is refreshed too; otherwise its
    // next store would write the old bindings back over these.
    if ((c->profile_of[p ^ 1] & 3) == (c->profile_of[p] & 3)) config_profile_load(c, p ^ 1);
}

int config_profile_of(const config* c, const char* guid)
{
    // After config_defaults each device is empty, so an empty guid would match profile 0. It gives
    // -1 instead, as an unknown guid does.
    if (!guid || !*guid) return -1;
    for (int i = 0; i < CONFIG_PROFILES; i++)
        if (strcmp(c->profiles[i].device, guid) == 0) return i;
    return -1;
}
