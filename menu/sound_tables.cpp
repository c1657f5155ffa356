/*
 * Holds what is known of each sound: the driver's modes, stop bytes and sound list, and the
 * player's names and rumble levels. The lookups take the profile's own tables when present and
 * fall back to built-in modes and stop bytes. sound_mode_row turns a mode byte into the row that
 * indexes sound_user when the file is read, and user_save walks the same rows to write it.
 * sounds_init sets the default levels and then reads the file; user_save writes the whole of it
 * again from memory.
 */
#include "menu/sound_tables.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gamedata/rom_set.h"
#include "menu/sound_page.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/lang.h"

sound_user_data sound_user;

const char* const VIB_NAME[4] = {"off", "light", "medium", "strong"};

// The driver of the platform's common sound program.
static const sound_mode CLASSIC_MODES[3] = {{0x00, 0}, {0x10, 1}, {0x11, 2}};
static const uint8_t CLASSIC_STOP[3] = {0x03, 0x03, 0x06};

int sound_modes(const sound_mode** rows)
{
    const game_profile_desc* p = profile_current();
    if (p->sound_mode_count > 0 && p->sound_modes) {
        *rows = p->sound_modes;
        return p->sound_mode_count < SOUND_MAX_MODES ? p->sound_mode_count : SOUND_MAX_MODES;
    }
    *rows = CLASSIC_MODES;
    return 3;
}

int sound_mode_row(uint8_t command)
{
    const sound_mode* rows;
    int n = sound_modes(&rows);
    for (int r = 0; r < n; r++)
        if (rows[r].command == command) return r;
    return -1;
}

int sound_mode_tab(uint8_t command)
{
    const sound_mode* rows;
    sound_modes(&rows);
    int r = sound_mode_row(command);
    return r < 0 ? -1 : rows[r].tab;
}

int sound_stop(const uint8_t** bytes, int max)
{
    const game_profile_desc* p = profile_current();
    int n;
    if (p->sound_stop_len > 0 && p->sound_stop) {
        *bytes = p->sound_stop;
        n = p->sound_stop_len;
    } else {
        *bytes = CLASSIC_STOP;
        n = 3;
    }
    return n < max ? n : max;
}

const sound_row* sound_rows(int* count)
{
    const game_profile_desc* p = profile_current();
    // A profile may lack the count or the list; the count is then 0, and callers must go by it,
    // since the returned pointer can be NULL.
    int n = p->sound_count ? *p->sound_count : 0;
    *count = p->sounds && n > 0 ? n : 0;
    return p->sounds;
}

const sound_row* sound_find(uint8_t mode, uint8_t command)
{
    int n;
    const sound_row* rows = sound_rows(&n);
    for (int i = 0; i < n; i++)
        if (rows[i].mode == mode && rows[i].command == command) return &rows[i];
    return NULL;
}

void sounds_forget(void)
{
    for (auto& row : sound_user.names)
        for (char*& name : row) {
            free(name);
            name = NULL;
        }
    memset(sound_user.rumble, SOUND_LEVEL_AUTO, sizeof sound_user.rumble);
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int level_of(const char* word)
{
    // The row number is the level. The first words are those user_save writes, so a saved file
    // reads back; the second ones are taken too.
    static const char* const WORDS[4][2] = {
        {"off", "no"}, {"light", "leve"}, {"medium", "media"}, {"strong", "fuerte"}};
    for (int l = 0; l < 4; l++)
        if (strcmp(word, WORDS[l][0]) == 0 || strcmp(word, WORDS[l][1]) == 0) return l;
    return -1;
}

// A line holds at most LINE_MAX characters before its CR or LF; a name is
// written back under a four-digit key, so a longer one than fits such a
// line is not taken (it would be lost at the next start).
enum { LINE_MAX = 255, SECTION_MAX = 32, NAME_MAX = LINE_MAX - 5 };

void sounds_parse_line(const char* line, char* section, int section_size)
{
    if (line[0] == '[') {
        // A line longer than the section's room names none of the file's.
        size_t n = strlen(line);
        if (section_size <= 0) return;
        // The copy includes the final zero. A header that is too long clears the section, so the
        // lines under it match neither list instead of going into the previous one.
        if (n < (size_t)section_size) memcpy(section, line, n + 1);
        else section[0] = 0;
        return;
    }
    // One to four hex digits, then '=' at once: no blanks, sign or "0x".
    unsigned key = 0;
    int i = 0;
    // "112A=" gives key 0x112A: mode 0x11, command 0x2A. With two digits or fewer the mode is 0,
    // so "2A=" is command 0x2A of mode 0, and a fifth digit fails the '=' test.
    for (int d; i < 4 && (d = hex_digit(line[i])) >= 0; i++) key = key << 4 | d;
    if (i == 0 || line[i] != '=') return;
    const char* value = line + i + 1;
    int r = sound_mode_row((uint8_t)(key >> 8));
    if (r < 0) return;
    uint8_t command = key & 0xFF;
    if (strcmp(section, "[names]") == 0 || strcmp(section, "[nombres]") == 0) {
        if (!value[0] || strlen(value) > NAME_MAX) return;
        // Copied before the old name is freed, so a failed copy leaves the old one. A key given
        // twice keeps its last name.
        char* copy = strdup(value);
        if (!copy) return;
        free(sound_user.names[r][command]);
        sound_user.names[r][command] = copy;
    } else if (strcmp(section, "[rumble]") == 0 || strcmp(section, "[vibracion]") == 0) {
        int level = level_of(value);
        if (level >= 0) sound_user.rumble[r][command] = (int8_t)level;
    }
}

// Each line up to its LF, cut at its first CR. A line longer than LINE_MAX
// before the cut, or holding a NUL byte, is no line of the file: it is
// skipped whole, and only it.
static void read_lines(host_text* f)
{
    char line[LINE_MAX + 1];
    char section[SECTION_MAX] = "";
    size_t n = 0;
    bool cut = false, bad = false;
    for (;;) {
        int c = host_text_getc(f);
        if (c == EOF || c == '\n') {
            line[n] = 0;
            if (!bad && (n || c == '\n')) sounds_parse_line(line, section, sizeof section);
            if (c == EOF) return;
            n = 0;
            cut = bad = false;
        } else if (!cut && c == '\r') {
            // A CR is looked for before the length is checked, so a line of exactly 255 characters
            // ending in CR LF is still taken.
            cut = true;
        } else if (!cut && (c == 0 || n == LINE_MAX)) {
            cut = bad = true;
        } else if (!cut) {
            line[n++] = (char)c;
        }
    }
}

static int write_failed;

int sounds_init(SDL_Window* window, const char* path)
{
    sound_page.window = window;
    // Needed before reading, as user_save leaves auto levels out of the file and a zero here would
    // mean off.
    memset(sound_user.rumble, SOUND_LEVEL_AUTO, sizeof sound_user.rumble);
    // A path cut short would name another file: keep none.
    if (!path || strlen(path) >= sizeof sound_user.path) {
        sound_user.path[0] = 0;
        return -1;
    }
    strcpy(sound_user.path, path);
    host_text t;
    // A file that can't be read is not an error: names stay as they are and levels at auto.
    if (host_text_read(&t, path) != HOST_READ_OK) return 0;
    read_lines(&t);
    host_text_free(&t);
    return 0;
}

int user_save(void)
{
    if (!sound_user.path[0]) return -1;
    const sound_mode* modes;
    int n_modes = sound_modes(&modes);
    std::string out;
    char line[400];
    snprintf(line, sizeof line,
             "; %s sound names and rumble (written by the sound menu).\n"
             "; Key: the sound driver's mode and command, in hexadecimal.\n\n[names]\n",
             vx_game->title);
    out += line;
    for (int r = 0; r < n_modes; r++)
        for (int c = 0; c < 256; c++)
            if (sound_user.names[r][c]) {
                snprintf(line, sizeof line, "%02X%02X=", modes[r].command, c);
                out += line;
                // Appended straight to the string, so a name is not bound by the size of line.
                out += sound_user.names[r][c];
                out += '\n';
            }
    out += "\n; rumble: off, light, medium or strong\n[rumble]\n";
    for (int r = 0; r < n_modes; r++)
        for (int c = 0; c < 256; c++) {
            int level = sound_user.rumble[r][c];
            if (level < 0 || level > 3) continue;
            snprintf(line, sizeof line, "%02X%02X=%s\n", modes[r].command, c, VIB_NAME[level]);
            out += line;
        }
    // The text is complete before the file is written. A failure is also remembered in
    // write_failed, which sounds_take_write_failed hands out once and clears.
    if (host_write_file_atomic(sound_user.path, out.data(), out.size()) == 0) return 0;
    write_failed = 1;
    return -1;
}

int sounds_take_write_failed(void)
{
    int f = write_failed;
    write_failed = 0;
    return f;
}

const char* builtin_name(const char* name)
{
    static char buf[40];
    static const char* const WORDS[3] = {"Track", "Effect", "Voice"};
    if (!name) return "";
    for (const char* w : WORDS) {
        size_t n = strlen(w);
        // Wants the word, a blank and exactly two more characters, as in "Track 0A": the word is
        // translated and the two are kept. Testing from left to right stops at the final zero
        // before reading past it.
        if (strncmp(name, w, n) == 0 && name[n] == ' ' && name[n + 1] && name[n + 2] &&
            !name[n + 3]) {
            snprintf(buf, sizeof buf, "%s %s", tr(w), name + n + 1);
            return buf;
        }
    }
    return tr(name);
}

// The player's name comes first, then the listed one, then one made up such as "Effect 2A". The
// result may be a static buffer that a later call overwrites or a string that a rename frees, so
// use it before either.
const char* sound_name(uint8_t mode, uint8_t command)
{
    int r = sound_mode_row(mode);
    if (r >= 0 && sound_user.names[r][command]) return sound_user.names[r][command];
    if (const sound_row* row = sound_find(mode, command)) return builtin_name(row->name);
    static char buf[40];
    int tab = sound_mode_tab(mode);
    const char* word = tab == 0 ? "Track" : tab == 2 ? "Voice" : "Effect";
    snprintf(buf, sizeof buf, "%s %02X", tr(word), command);
    return buf;
}
