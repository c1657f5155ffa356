// The settings file's writer as it was written before the settings table:
// the comparison tests check the table's writer against it byte for byte.
#include "reference_config_save.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "gamedata/rom_set.h"
#include "host/file_write.h"
#include "host/platform/sdl.h"

namespace ref {

// Matches the six blanks isspace knows in the C locale, whatever locale is set. text_of passes
// each byte as unsigned char, so bytes above 127 arrive positive and match none.
static int is_space(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}


// Key name as SDL spells it. The range is checked before the cast to the enum: 0, negatives and
// values from SDL_SCANCODE_COUNT up give an empty string, so such a binding is written as "down="
// with nothing after it.
static const char* scancode_name(int32_t sc)
{
    if (sc <= 0 || sc >= (int32_t)SDL_SCANCODE_COUNT) return "";
    const char* name = SDL_GetScancodeName((SDL_Scancode)sc);
    return name ? name : "";
}


// Appends printf-style text to out. vsnprintf returns the full length even when it had to cut the
// text, so n tells whether the stack buffer was enough: 2047 characters and the terminator just
// fit, 2048 take the second path.
static void add(std::string& out, const char* fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // On a formatting error out stays as it was.
    if (n < 0) return;
    if ((size_t)n < sizeof buf) {
        out.append(buf, (size_t)n);
        return;
    }
    // The first vsnprintf has used up ap, so it is started again for the second pass. The extra
    // byte holds the terminator, which the append leaves out.
    std::string big((size_t)n + 1, '\0');
    va_start(ap, fmt);
    vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), (size_t)n);
}

// The name of a table entry by a field's index; an index out of range writes
// nothing, which reads back as the default.
static const char* word(const char* const* names, int count, int32_t i)
{
    // count has to match the length of names, as nothing here can check it. With a count of 2,
    // index 1 gives the second word, while 2 or -1 give an empty string.
    return i >= 0 && i < count ? names[i] : "";
}

static const char* pad_name(pad_input in)
{
    // A null name must not reach add, where %s needs a valid string.
    const char* n = pad_input_name(in);
    return n ? n : "";
}

// A text field written up to its terminator or its size, whichever comes
// first, as the reader gives it back: without blanks at either end. A value
// with a line break, which no line can hold, is written empty.
static std::string text_of(const char* field, size_t cap)
{
    // A field that fills all its bytes has no terminator; strnlen stops at cap, so the read stays
    // inside the field.
    size_t n = strnlen(field, cap), a = 0;
    while (a < n && is_space((unsigned char)field[a])) a++;
    while (n > a && is_space((unsigned char)field[n - 1])) n--;
    std::string t(field + a, n - a);
    // Breaks are looked for after trimming, so only inner ones empty the value: " a b\n" gives "a
    // b", but "a\nb" gives "".
    return t.find_first_of("\r\n") == std::string::npos ? t : std::string();
}

// Builds the whole file in memory and writes it once, returning the writer's result. Numbers go
// out as they stand, without clamping. Section order, notes and blank lines all count in the byte
// comparison. vx_game must already be set, as its title heads the file.
int ref_config_save(const config* c, const char* path)
{
    std::string o;
    o.reserve(8192);
    add(o, "; %s (native port): settings. Rewritten on exit.\n\n", vx_game->title);
    add(o, "[video]\n; scale: initial window size (x 224 lines)\nscale=%d\nfullscreen=%d\n", c->scale,
        c->fullscreen);
    add(o, "; aspect: 4:3 (like the original monitor) or square (square pixels, 320x224)\naspect=%s\n",
        word(ASPECT_NAME, 2, c->aspect));
    add(o, "; filter: sharp (even pixels with soft edges), smooth or pixel\nfilter=%s\nscanlines=%d\n\n",
        word(FILTER_NAME, 3, c->filter), c->scanlines);
    add(o, "; vsync: 1 = synced to the monitor (no tearing), 0 = exact board timing\nvsync=%d\n", c->vsync);
    add(o, "; integer_scale: 1 = the image at a whole multiple of 224 lines (sharpest on 4K/8K)\n"
           "integer_scale=%d\n", c->integer_scale);
    add(o, "; crt: CRT effect, off, arcade (aperture grille), tv (slot mask) or soft (lines only)\n"
           "crt=%s\n; crt_curve: 1 = the CRT effect's screen is curved\ncrt_curve=%d\n\n",
        word(CRT_NAME, 4, c->crt), c->crt_curve);
    add(o, "[audio]\nvolume=%d\n\n", c->volume);
    add(o, "[game]\n; turbo: 0 = like the original (with slowdown), 1 = 68000 at 2x, 2 = at 4x\n");
    // The string from text_of lives until the end of this statement, so its c_str() is valid
    // throughout the call.
    add(o, "turbo=%d\nslot=%d\nroms=%s\n", c->turbo, c->slot, text_of(c->roms, sizeof c->roms).c_str());
    add(o, "; autofire: off, button (its own key or button, \"auto\" in the controls) or fire\n");
    add(o, "autofire1=%s\nautofire2=%s\n", word(AUTO_NAME, 3, c->autofire1), word(AUTO_NAME, 3, c->autofire2));
    // The field is an index into SPEED_NAME, not a rate; the file holds the word found there.
    add(o, "; autofire_per_second: 10 (the pistol's maximum), 7.5 or 5\nautofire_per_second=%s\n",
        word(SPEED_NAME, 3, c->autofire_per_second));
    add(o, "; debug: debug panel (F3)\ndebug=%d\n", c->debug);
    add(o, "; devmode: developer mode, the game's hidden menu (F4 in game)\ndevmode=%d\n", c->devmode);
    add(o, "; rumble: gamepad strength on explosions and shots, 0-100 (0 = off)\nrumble=%d\n", c->rumble);
    add(o, "; start_screen: start menu when the game opens (1) or straight into the game (0)\n"
           "start_screen=%d\n", c->start_screen);
    add(o, "; blood: 0 = as set in the service menu (BLOOD, off in the US), 1 = always red\nblood=%d\n",
        c->blood);
    add(o, "; focus_pause: 1 = the game pauses while the window is not active\nfocus_pause=%d\n",
        c->focus_pause);
    add(o, "; fast_boot: 1 = the BIOS boot runs unseen and as fast as possible\nfast_boot=%d\n",
        c->fast_boot);
    add(o, "; boss_bar: 1 = the bosses' health bar (drawn over the game)\nboss_bar=%d\n", c->boss_bar);
    add(o, "; runahead: 0 = off, 1 or 2 = the game's reaction shown that many frames sooner\n"
           "runahead=%d\n", c->runahead);
    add(o, "; gamepad_hides_cursor: 1 = using the gamepad hides the mouse cursor until the mouse or a "
           "key is used\ngamepad_hides_cursor=%d\n", c->gamepad_hides_cursor);
    add(o, "; language: menu language, en (English) or es (Spanish)\nlanguage=%s\n",
        word(LANGUAGE_NAME, 2, c->language));
    // Players count from 0 in the record and from 1 in the section names, so c->keys[0] goes under
    // [keyboard1].
    for (int p = 0; p < 2; p++) {
        add(o, "\n[keyboard%d]\n", p + 1);
        for (int a = 0; a < ACT_COUNT; a++) add(o, "%s=%s\n", ACTION_KEY[a], scancode_name(c->keys[p][a]));
        // profile_of is stored from 0 and written from 1: a stored 2 becomes "profile=3".
        add(o, "\n[gamepad%d]\n; device: the gamepad this player uses (empty: in connection order)\n"
               "device=%s\n; profile: the gamepad profile (1-%d) this player uses\nprofile=%d\n",
            p + 1, text_of(c->device[p], sizeof c->device[p]).c_str(), CONFIG_PROFILES, c->profile_of[p] + 1);
    }
    for (int i = 0; i < CONFIG_PROFILES; i++) {
        const pad_profile* prof = &c->profiles[i];
        add(o, "\n[gamepad_profile%d]\n; style: auto, xbox, playstation, nintendo or arcade; device: "
               "the gamepad it loads with\nstyle=%s\ndevice=%s\n",
            i + 1, word(STYLE_NAME, 5, prof->style), text_of(prof->device, sizeof prof->device).c_str());
        for (int a = 0; a < ACT_COUNT; a++) add(o, "%s=%s\n", ACTION_KEY[a], pad_name(prof->bind[a]));
    }
    add(o, "\n; shortcuts of the port, common to both players (empty = unbound)\n[shortcuts]\n");
    // Both shortcut sections use the same HOTKEY_KEY names, so only the section header tells a
    // keyboard binding from a gamepad one.
    for (int h = 0; h < HK_COUNT; h++) add(o, "%s=%s\n", HOTKEY_KEY[h], scancode_name(c->hotkey_keys[h]));
    add(o, "\n[shortcuts_gamepad]\n");
    for (int h = 0; h < HK_COUNT; h++) add(o, "%s=%s\n", HOTKEY_KEY[h], pad_name(c->hotkey_pad[h]));
    return host_write_file_atomic(path, o.data(), o.size());
}

}  // namespace ref
