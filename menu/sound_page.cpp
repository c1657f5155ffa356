/*
 * Lets the player browse and hear the driver's sounds, rename them and set their rumble. The state
 * is in sound_page: sounds_navigate moves the cursor and fills the byte queue, sounds_frame sends
 * from it, and selected turns tab and cursor into the pair that playing, renaming and rumble work
 * on. sounds_show must succeed before sounds_close has anything to restore. Names and levels go
 * into sound_user and are saved at once.
 */
#include "menu/sound_page.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "machine/sound.h"
#include "machine/state.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_tables.h"
#include "platform/sdl.h"

sound_page_state sound_page;

static sound_page_state& m = sound_page;

enum : int64_t { FRAME_CYCLES = 202752 };

// Replaces whatever is still waiting in the queue. max limits the copy, which lets NAV_ACCEPT keep
// two places free for its mode and command bytes.
static void queue_stop(int max)
{
    const uint8_t* stop;
    int n = sound_stop(&stop, max);
    memcpy(m.queue, stop, n);
    m.queue_len = n;
}

int sounds_tab_rows(int tab, sound_pair* out)
{
    if (tab == 3) {
        memcpy(out, m.recent, sizeof(sound_pair) * m.recent_count);
        return m.recent_count;
    }
    int n_rows, n = 0;
    const sound_row* rows = sound_rows(&n_rows);
    for (int i = 0; i < n_rows && n < 256; i++)
        if (sound_mode_tab(rows[i].mode) == tab) out[n++] = {rows[i].mode, rows[i].command};
    return n;
}

int selected(sound_pair* out)
{
    sound_pair rows[256];
    int n = sounds_tab_rows(m.tab, rows);
    if (n == 0) return 0;
    int& c = m.cursor[m.tab];
    if (c > n - 1) c = n - 1;
    if (c < 0) c = 0;
    *out = rows[c];
    return 1;
}

void sounds_show(void)
{
    if (m.open) return;
    free(m.snapshot);
    m.snapshot = vx_state_save(&m.snapshot_size);
    // Without a snapshot the game could not be brought back, so the page stays closed.
    if (!m.snapshot) return;
    m.open = 1;
    m.playing = 0;
    // on_command still follows the driver's mode while the page is open, so sounds_close needs the
    // old value to put back.
    m.saved_mode = rumble_v.driver_mode;
    queue_stop(SOUND_STOP_MAX);
}

static void end_renaming(void)
{
    m.renaming = 0;
    if (m.window) SDL_StopTextInput(m.window);
}

void sounds_close(void)
{
    if (!m.open) return;
    if (m.renaming) end_renaming();
    m.open = 0;
    vx_state_load(m.snapshot, m.snapshot_size);
    free(m.snapshot);
    m.snapshot = NULL;
    rumble_v.driver_mode = m.saved_mode;
}

int sounds_open(void) { return m.open; }
int sounds_editing(void) { return m.renaming; }

void sounds_frame(void)
{
    if (m.queue_len > 0) {
        uint8_t b = m.queue[0];
        memmove(m.queue, m.queue + 1, --m.queue_len);
        vx_sound_only_command(b);
    }
    vx_sound_only_advance(FRAME_CYCLES);
}

// Indexed by level + 1, with anything outside 0 to 3 taken as index 0. Auto therefore goes to 0, 0
// goes to 1, and 3 (index 4) goes back to auto.
static const int8_t NEXT_LEVEL[5] = {0, 1, 2, 3, SOUND_LEVEL_AUTO};  // from auto, off .. strong

void sounds_navigate(int code)
{
    sound_pair rows[256], sel;
    int n = sounds_tab_rows(m.tab, rows);
    int& c = m.cursor[m.tab];
    switch (code) {
    case NAV_UP:
        if (n > 0) c = (c + n - 1) % n;
        return;
    case NAV_DOWN:
        if (n > 0) c = (c + 1) % n;
        return;
    case NAV_LEFT:
    case NAV_TAB_PREV:
        // Adding 3 modulo 4 is one step back without a negative value: tab 0 goes to 3.
        m.tab = (m.tab + 3) % 4;
        return;
    case NAV_RIGHT:
    case NAV_TAB_NEXT:
        m.tab = (m.tab + 1) % 4;
        return;
    case NAV_ACCEPT: {
        if (!selected(&sel)) return;
        queue_stop(SOUND_STOP_MAX - 2);
        m.queue[m.queue_len++] = sel.mode;
        m.queue[m.queue_len++] = sel.command;
        m.playing = 1;
        m.playing_mode = sel.mode;
        m.playing_command = sel.command;
        m.play_start = menu_clock();
        return;
    }
    case NAV_CLEAR:
        queue_stop(SOUND_STOP_MAX);
        m.playing = 0;
        return;
    case NAV_RENAME: {
        if (!selected(&sel) || !m.window) return;
        snprintf(m.rename_text, sizeof m.rename_text, "%s", sound_name(sel.mode, sel.command));
        m.renaming = 1;
        m.rename_from = menu_clock() + 50000000ull;
        SDL_StartTextInput(m.window);
        return;
    }
    case NAV_RUMBLE: {
        if (!selected(&sel)) return;
        int r = sound_mode_row(sel.mode);
        if (r < 0 || sound_mode_tab(sel.mode) == 0) return;
        int8_t& level = sound_user.rumble[r][sel.command];
        level = NEXT_LEVEL[level < 0 || level > 3 ? 0 : level + 1];
        user_save();
        return;
    }
    default:
        sounds_close();
        return;
    }
}

void sounds_text(const char* utf8)
{
    if (!m.renaming || menu_clock() < m.rename_from || !utf8) return;
    size_t len = strlen(m.rename_text);
    // Printable ASCII is kept up to 31 characters; the bytes of other UTF-8 characters are above
    // 0x7E and fall out one by one.
    for (const unsigned char* p = (const unsigned char*)utf8; *p; p++)
        if (*p >= 0x20 && *p <= 0x7E && len < SOUND_NAME_MAX) {
            m.rename_text[len++] = (char)*p;
            m.rename_text[len] = 0;
        }
}

static void commit_name(void)
{
    sound_pair sel;
    if (!selected(&sel)) return;
    int r = sound_mode_row(sel.mode);
    if (r < 0) return;
    char*& name = sound_user.names[r][sel.command];
    // The old name goes first, so an empty text or the built-in name, raw or translated, leaves no
    // entry and the sound shows its built-in name again.
    free(name);
    name = NULL;
    const sound_row* row = sound_find(sel.mode, sel.command);
    bool builtin = row && row->name &&
                   (strcmp(m.rename_text, row->name) == 0 ||
                    strcmp(m.rename_text, builtin_name(row->name)) == 0);
    if (m.rename_text[0] && !builtin) name = strdup(m.rename_text);
    user_save();
}

void sounds_edit_key(int scancode)
{
    if (!m.renaming) return;
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: {
        size_t len = strlen(m.rename_text);
        if (len) m.rename_text[len - 1] = 0;
        return;
    }
    case SDL_SCANCODE_ESCAPE:
        // Ends the edit without commit_name, so the stored name stays as it was.
        end_renaming();
        return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        end_renaming();
        commit_name();
        return;
    default:
        return;
    }
}
