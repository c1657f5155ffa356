#include "services/config_file.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gamedata/rom_set.h"
#include "platform/sdl.h"
#include "services/config_table.h"
#include "services/file_read.h"
#include "services/file_write.h"

enum {
    LINE_MAX_CHARS = 1199,
    SECTION_MAX_CHARS = 63,
};

static int lower(int ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
}

static int same_text_any_case(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (lower((unsigned char)*a) != lower((unsigned char)*b)) return 0;
    return *a == *b;
}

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

int is_key(const char* key, const char* name, const char* legacy)
{
    return strcmp(key, name) == 0 || (legacy && strcmp(key, legacy) == 0);
}

int lookup(const char* const* names, const char* const* legacy, int count, const char* text,
           int fallback)
{
    for (int i = 0; i < count; i++)
        if (names[i] && same_text_any_case(names[i], text)) return i;
    if (legacy)
        for (int i = 0; i < count; i++)
            if (legacy[i] && same_text_any_case(legacy[i], text)) return i;
    return fallback;
}

int player_section(const char* section, const char* prefix)
{
    size_t n = strlen(prefix);
    if (strncmp(section, prefix, n) != 0) return -1;
    if ((section[n] == '1' || section[n] == '2') && section[n + 1] == 0) return section[n] - '1';
    return -1;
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

// SDL2's names of the keys SDL3 renamed, each read as the SDL3 key that the
// same key press gives now, so that a file of the SDL2 edition keeps its
// bindings. SDL2's other media keys (WWW, Mail, Calculator, Computer,
// BrightnessDown, BrightnessUp, DisplaySwitch, KBDIllumToggle, KBDIllumDown,
// KBDIllumUp, App1, App2) have no scancode in SDL3: they read as unbound.
// Eject and MediaSelect kept their names. SDL3's own names come first.
struct key_alias {
    const char* sdl2_name;
    SDL_Scancode sdl3_key;
};
static const key_alias KEY_ALIAS[] = {
    {"AudioNext", SDL_SCANCODE_MEDIA_NEXT_TRACK},
    {"AudioPrev", SDL_SCANCODE_MEDIA_PREVIOUS_TRACK},
    {"AudioStop", SDL_SCANCODE_MEDIA_STOP},
    // SDL2 gave it for play/pause and play-only keys alike; SDL3 tells them
    // apart, and play/pause is the one most keyboards have.
    {"AudioPlay", SDL_SCANCODE_MEDIA_PLAY_PAUSE},
    {"AudioMute", SDL_SCANCODE_MUTE},
    {"AudioRewind", SDL_SCANCODE_MEDIA_REWIND},
    {"AudioFastForward", SDL_SCANCODE_MEDIA_FAST_FORWARD},
};

static int32_t scancode_from_name(const char* v)
{
    if (!*v) return 0;
    int32_t sc = (int32_t)SDL_GetScancodeFromName(v);
    if (sc > 0) return sc;
    for (const key_alias& k : KEY_ALIAS)
        if (same_text_any_case(k.sdl2_name, v)) return (int32_t)k.sdl3_key;
    return 0;
}

static const char* scancode_name(int32_t sc)
{
    if (sc <= 0 || sc >= (int32_t)SDL_SCANCODE_COUNT) return "";
    const char* name = SDL_GetScancodeName((SDL_Scancode)sc);
    return name ? name : "";
}

// A row of the settings table: the line's value, read as the row's kind.
static void apply_setting(config* c, int id, const char* v)
{
    const setting_row& r = SETTINGS[id];
    int32_t* field = setting_field(c, id);
    switch (r.kind) {
    case SETTING_FLAG: set_bool(field, v); break;
    case SETTING_RANGE: set_clamped(field, v, r.lo, r.hi); break;
    case SETTING_WORDS: set_word(field, r.words, r.words_old, r.hi + 1, v); break;
    case SETTING_TEXT:
        // A path cut short would name another place: a longer one keeps the default.
        if (strlen(v) < (size_t)r.hi) copy_cut((char*)field, (size_t)r.hi, v);
        break;
    }
}

// The row of the section's key (section and key by their names or their
// older ones), -1 for none.
static int setting_of(const char* section, const char* k)
{
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        if ((strcmp(section, r.section) == 0 || (r.section_old && strcmp(section, r.section_old) == 0)) &&
            is_key(k, r.key, r.key_old))
            return id;
    }
    return -1;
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
    int p, id = setting_of(section, k);
    if (id >= 0) apply_setting(c, id, v);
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
static int read_line(host_text* f, char* buf)
{
    size_t len = 0, n = 0;
    int ch, last = 0;
    while ((ch = host_text_getc(f)) != EOF && ch != '\n') {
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

int config_load(config* c, const char* path)
{
    host_text text;
    if (host_text_read(&text, path) != HOST_READ_OK) return -1;
    host_text* f = &text;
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
    host_text_free(f);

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

int config_save(const config* c, const char* path)
{
    std::string o;
    o.reserve(8192);
    add(o, "; %s (native port): settings. Rewritten on exit.\n\n", vx_game->title);
    for (int id = 0; id < SET_COUNT; id++) {
        const setting_row& r = SETTINGS[id];
        if (id == 0 || strcmp(r.section, SETTINGS[id - 1].section) != 0) add(o, "[%s]\n", r.section);
        if (r.comment) add(o, "%s", r.comment);
        const int32_t* field = setting_field(c, id);
        switch (r.kind) {
        case SETTING_FLAG:
        case SETTING_RANGE: add(o, "%s=%d\n", r.key, *field); break;
        case SETTING_WORDS: add(o, "%s=%s\n", r.key, word(r.words, r.hi + 1, *field)); break;
        case SETTING_TEXT:
            add(o, "%s=%s\n", r.key, text_of((const char*)field, (size_t)r.hi).c_str());
            break;
        }
        if (r.after) add(o, "%s", r.after);
    }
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
