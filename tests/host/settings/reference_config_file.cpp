// The settings file's reader and writer as they were written before the
// settings table: the comparison tests check the table against them.
#include "reference_config_file.h"

#include "host/config_file.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gamedata/rom_set.h"
#include "host/file_write.h"
#include "host/platform/sdl.h"

// is_key, lookup and player_section are the reader helpers of the product.
namespace ref {

enum {
    LINE_MAX_CHARS = 1199,
    SECTION_MAX_CHARS = 63,
};

// Older Spanish value words, index for index with the current tables; an empty
// row has no older word.
static const char* const ASPECT_NAME_OLD[2] = {nullptr, "pixeles"};
static const char* const FILTER_NAME_OLD[3] = {"nitido", "suave", "pixeles"};

static int is_space(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// Strips white space at both ends, in place.
static char* strip(char* s)
{
    while (is_space((unsigned char)*s)) s++;
    size_t n = strlen(s);
    while (n && is_space((unsigned char)s[n - 1])) s[--n] = 0;
    return s;
}

static void copy_cut(char* dst, size_t cap, const char* src)
{
    size_t n = strlen(src);
    if (n > cap - 1) n = cap - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
}




// An action word of either table, any case; -1 for none.
static int action_of(const char* key, int with_legacy)
{
    return lookup(ACTION_KEY, with_legacy ? ACTION_KEY_OLD : nullptr, ACT_COUNT, key, -1);
}

// A decimal number with an optional sign; trailing characters are ignored.
// Leaves *out unchanged and returns 0 when no digit starts the value.
static int parse_number(const char* v, long* out)
{
    const char* p = v;
    if (*p == '+' || *p == '-') p++;
    if (*p < '0' || *p > '9') return 0;
    *out = strtol(v, nullptr, 10);   // saturates on overflow; the callers clamp
    return 1;
}

static void set_clamped(int32_t* field, const char* v, long lo, long hi)
{
    long n;
    if (!parse_number(v, &n)) return;
    *field = (int32_t)(n < lo ? lo : n > hi ? hi : n);
}

static void set_bool(int32_t* field, const char* v)
{
    long n;
    if (parse_number(v, &n)) *field = n > 0 ? 1 : 0;
}

static void set_word(int32_t* field, const char* const* names, const char* const* legacy,
                     int count, const char* v)
{
    int i = lookup(names, legacy, count, v, -1);
    if (i >= 0) *field = i;
}

static int32_t scancode_from_name(const char* v)
{
    if (!*v) return 0;
    int32_t sc = (int32_t)SDL_GetScancodeFromName(v);
    return sc > 0 ? sc : 0;
}

static const char* scancode_name(int32_t sc)
{
    if (sc <= 0 || sc >= (int32_t)SDL_SCANCODE_COUNT) return "";
    const char* name = SDL_GetScancodeName((SDL_Scancode)sc);
    return name ? name : "";
}

static void apply_video(config* c, const char* k, const char* v)
{
    if (is_key(k, "scale", "escala")) set_clamped(&c->scale, v, 1, 16);
    else if (is_key(k, "fullscreen", "pantalla_completa")) set_bool(&c->fullscreen, v);
    else if (is_key(k, "aspect", "aspecto")) set_word(&c->aspect, ASPECT_NAME, ASPECT_NAME_OLD, 2, v);
    else if (is_key(k, "filter", "filtro")) set_word(&c->filter, FILTER_NAME, FILTER_NAME_OLD, 3, v);
    else if (is_key(k, "scanlines", nullptr)) set_bool(&c->scanlines, v);
    else if (is_key(k, "vsync", nullptr)) set_bool(&c->vsync, v);
    else if (is_key(k, "integer_scale", nullptr)) set_bool(&c->integer_scale, v);
    else if (is_key(k, "crt", nullptr)) set_word(&c->crt, CRT_NAME, nullptr, 4, v);
    else if (is_key(k, "crt_curve", nullptr)) set_bool(&c->crt_curve, v);
}

static void apply_game(config* c, const char* k, const char* v)
{
    if (is_key(k, "turbo", nullptr)) set_clamped(&c->turbo, v, 0, 2);
    else if (is_key(k, "slot", "ranura")) set_clamped(&c->slot, v, 1, 9);
    else if (is_key(k, "roms", nullptr)) {
        // A path cut short would name another place: a longer one keeps the default.
        if (strlen(v) < sizeof c->roms) copy_cut(c->roms, sizeof c->roms, v);
    }
    else if (is_key(k, "autofire1", "autodisparo1")) set_word(&c->autofire1, AUTO_NAME, AUTO_NAME_OLD, 3, v);
    else if (is_key(k, "autofire2", "autodisparo2")) set_word(&c->autofire2, AUTO_NAME, AUTO_NAME_OLD, 3, v);
    else if (is_key(k, "autofire_per_second", "autodisparo_por_segundo"))
        set_word(&c->autofire_per_second, SPEED_NAME, nullptr, 3, v);
    else if (is_key(k, "debug", nullptr)) set_bool(&c->debug, v);
    else if (is_key(k, "devmode", nullptr)) set_bool(&c->devmode, v);
    else if (is_key(k, "rumble", "vibracion")) set_clamped(&c->rumble, v, 0, 100);
    else if (is_key(k, "start_screen", "pantalla_inicio")) set_bool(&c->start_screen, v);
    else if (is_key(k, "blood", "sangre")) set_bool(&c->blood, v);
    else if (is_key(k, "focus_pause", nullptr)) set_bool(&c->focus_pause, v);
    else if (is_key(k, "fast_boot", nullptr)) set_bool(&c->fast_boot, v);
    else if (is_key(k, "boss_bar", nullptr)) set_bool(&c->boss_bar, v);
    else if (is_key(k, "runahead", nullptr)) set_clamped(&c->runahead, v, 0, 2);
    else if (is_key(k, "gamepad_hides_cursor", nullptr)) set_bool(&c->gamepad_hides_cursor, v);
    else if (is_key(k, "language", "idioma")) set_word(&c->language, LANGUAGE_NAME, nullptr, 2, v);
}

static void apply_gamepad(config* c, int p, const char* k, const char* v)
{
    if (is_key(k, "device", nullptr)) copy_cut(c->device[p], sizeof c->device[p], v);
    else if (is_key(k, "style", nullptr)) set_word(&c->style[p], STYLE_NAME, nullptr, 5, v);
    else if (is_key(k, "profile", nullptr)) {
        int32_t n = c->profile_of[p] + 1;
        set_clamped(&n, v, 1, CONFIG_PROFILES);
        c->profile_of[p] = n - 1;
    } else {
        int a = action_of(k, 1);
        if (a >= 0) c->pad[p][a] = pad_input_from_name(v);
    }
}

static void apply_profile(pad_profile* prof, const char* k, const char* v)
{
    if (is_key(k, "style", nullptr)) set_word(&prof->style, STYLE_NAME, nullptr, 5, v);
    else if (is_key(k, "device", nullptr)) copy_cut(prof->device, sizeof prof->device, v);
    else {
        int a = action_of(k, 0);
        if (a >= 0) prof->bind[a] = pad_input_from_name(v);
    }
}

// 0-3 for [gamepad_profile1] to [gamepad_profile4], else -1.
static int profile_section(const char* section)
{
    static const char PREFIX[] = "gamepad_profile";
    size_t n = sizeof PREFIX - 1;
    if (strncmp(section, PREFIX, n) != 0) return -1;
    if (section[n] >= '1' && section[n] <= '4' && section[n + 1] == 0) return section[n] - '1';
    return -1;
}

// Applies one setting line; returns 1 when it lies in a profile section.
static int apply(config* c, const char* section, const char* k, const char* v)
{
    int p;
    if (strcmp(section, "video") == 0) apply_video(c, k, v);
    else if (strcmp(section, "audio") == 0) {
        if (is_key(k, "volume", "volumen")) set_clamped(&c->volume, v, 0, 100);
    } else if (strcmp(section, "game") == 0 || strcmp(section, "juego") == 0) apply_game(c, k, v);
    else if ((p = player_section(section, "keyboard")) >= 0 ||
             (p = player_section(section, "teclado")) >= 0) {
        int a = action_of(k, 1);
        if (a >= 0) c->keys[p][a] = scancode_from_name(v);
    } else if ((p = player_section(section, "gamepad")) >= 0 ||
               (p = player_section(section, "mando")) >= 0) {
        apply_gamepad(c, p, k, v);
    } else if ((p = profile_section(section)) >= 0) {
        apply_profile(&c->profiles[p], k, v);
        return 1;
    } else if (strcmp(section, "shortcuts") == 0) {
        int h = lookup(HOTKEY_KEY, nullptr, HK_COUNT, k, -1);
        if (h >= 0) c->hotkey_keys[h] = scancode_from_name(v);
    } else if (strcmp(section, "shortcuts_gamepad") == 0) {
        int h = lookup(HOTKEY_KEY, nullptr, HK_COUNT, k, -1);
        if (h >= 0) c->hotkey_pad[h] = pad_input_from_name(v);
    }
    return 0;
}

// Reads one line without its end. A line longer than LINE_MAX_CHARS (not
// counting a CR before the LF) is read to its end and dropped whole: reading
// its tail as a line of its own could set a setting nobody wrote.
// Returns 0 at the end of the file, 2 for a dropped line, else 1.
static int read_line(FILE* f, char* buf)
{
    size_t len = 0, n = 0;
    int ch, last = 0;
    while ((ch = getc(f)) != EOF && ch != '\n') {
        if (n <= LINE_MAX_CHARS) buf[n++] = (char)ch;
        len++;
        last = ch;
    }
    if (ch == EOF && len == 0) return 0;
    if (last == '\r') len--;
    if (len > LINE_MAX_CHARS) return 2;
    buf[len] = 0;
    return 1;
}

int ref_config_load(config* c, const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    char line[LINE_MAX_CHARS + 2];
    char section[SECTION_MAX_CHARS + 1] = "";
    int has_profiles = 0, r;
    while ((r = read_line(f, line)) != 0) {
        if (r == 2) continue;
        char* s = strip(line);
        if (!*s || *s == '#' || *s == ';') continue;
        if (*s == '[') {
            char* end = strchr(s, ']');
            if (!end) continue;
            *end = 0;
            copy_cut(section, sizeof section, strip(s + 1));
            continue;
        }
        char* eq = strchr(s, '=');
        if (!eq) continue;
        *eq = 0;
        has_profiles |= apply(c, section, strip(s), strip(eq + 1));
    }
    fclose(f);

    if (has_profiles) {
        config_profile_load(c, 0);
        config_profile_load(c, 1);
    } else {
        // A file from before the profiles: each player's own bindings become
        // profiles 1 and 2.
        c->profile_of[0] = 0;
        memcpy(c->profiles[0].bind, c->pad[0], sizeof c->profiles[0].bind);
        c->profiles[0].style = c->style[0];
        if (c->profile_of[1] == 0) {
            memcpy(c->pad[1], c->pad[0], sizeof c->pad[1]);
            c->style[1] = c->style[0];
        }
        c->profile_of[1] = 1;
        memcpy(c->profiles[1].bind, c->pad[1], sizeof c->profiles[1].bind);
        c->profiles[1].style = c->style[1];
    }
    return 0;
}

static void add(std::string& out, const char* fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if ((size_t)n < sizeof buf) {
        out.append(buf, (size_t)n);
        return;
    }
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
    return i >= 0 && i < count ? names[i] : "";
}

static const char* pad_name(pad_input in)
{
    const char* n = pad_input_name(in);
    return n ? n : "";
}

// A text field written up to its terminator or its size, whichever comes
// first, as the reader gives it back: without blanks at either end. A value
// with a line break, which no line can hold, is written empty.
static std::string text_of(const char* field, size_t cap)
{
    size_t n = strnlen(field, cap), a = 0;
    while (a < n && is_space((unsigned char)field[a])) a++;
    while (n > a && is_space((unsigned char)field[n - 1])) n--;
    std::string t(field + a, n - a);
    return t.find_first_of("\r\n") == std::string::npos ? t : std::string();
}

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
    add(o, "turbo=%d\nslot=%d\nroms=%s\n", c->turbo, c->slot, text_of(c->roms, sizeof c->roms).c_str());
    add(o, "; autofire: off, button (its own key or button, \"auto\" in the controls) or fire\n");
    add(o, "autofire1=%s\nautofire2=%s\n", word(AUTO_NAME, 3, c->autofire1), word(AUTO_NAME, 3, c->autofire2));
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
    for (int p = 0; p < 2; p++) {
        add(o, "\n[keyboard%d]\n", p + 1);
        for (int a = 0; a < ACT_COUNT; a++) add(o, "%s=%s\n", ACTION_KEY[a], scancode_name(c->keys[p][a]));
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
    for (int h = 0; h < HK_COUNT; h++) add(o, "%s=%s\n", HOTKEY_KEY[h], scancode_name(c->hotkey_keys[h]));
    add(o, "\n[shortcuts_gamepad]\n");
    for (int h = 0; h < HK_COUNT; h++) add(o, "%s=%s\n", HOTKEY_KEY[h], pad_name(c->hotkey_pad[h]));
    return host_write_file_atomic(path, o.data(), o.size());
}

}  // namespace ref
