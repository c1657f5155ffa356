// The sound page's picture, in units of a 480 x 300 canvas scaled to the
// target by font_factor.
#include <stdio.h>

#include "gamedata/game_profile.h"
#include "menu/menu_clock.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "platform/fill.h"
#include "services/font_label.h"
#include "services/lang.h"

static void fill(SDL_Renderer* r, float x, float y, float w, float h, uint8_t alpha)
{
    SDL_SetRenderDrawColor(r, 255, 190, 60, alpha);
    SDL_FRect rect = {x, y, w, h};
    platform_fill_rect(r, &rect);
}

static bool has_auto_rumble(uint8_t command)
{
    const game_profile_desc* p = profile_current();
    if (!p->rumble_table) return false;
    for (int i = 0; i < p->rumble_count; i++)
        if (p->rumble_table[i].command == command) return true;
    return false;
}

static void draw_row(SDL_Renderer* r, const sound_page_state& m, sound_pair pr, float x0, float y,
                     bool cursor)
{
    bool playing = m.playing && m.playing_mode == pr.mode && m.playing_command == pr.command;
    int ink = playing ? 3 : cursor ? 1 : 0;
    if (cursor) {
        fill(r, x0 - 6, y - 3, 432, 13, 40);
        font_text(r, x0 - 4, y, 1, 1, ">");
    }
    if (cursor && m.renaming) {
        char text[SOUND_NAME_MAX + 2];
        snprintf(text, sizeof text, "%s_", m.rename_text);
        font_text(r, x0 + 8, y, 1, 3, text);
    } else {
        font_text(r, x0 + 8, y, 1, ink, sound_name(pr.mode, pr.command));
    }
    char code[8];
    snprintf(code, sizeof code, "%02X:%02X", pr.mode, pr.command);
    font_text(r, x0 + 256, y, 1, 2, code);
    // length counts tenths of a second, so 47 shows as 4.7s, and a negative one marks a loop. The
    // text is right-aligned to end at x0 + 356.
    if (const sound_row* row = sound_find(pr.mode, pr.command)) {
        char len[16];
        if (row->length < 0)
            snprintf(len, sizeof len, "%s", tr("loop"));
        else
            snprintf(len, sizeof len, "%d.%ds", row->length / 10, row->length % 10);
        font_text(r, x0 + 356 - font_width(len, 1), y, 1, ink, len);
    }
    // Sounds of tab 0 show no rumble: the Music page stops here, and the next test does the same
    // for music rows within Recent.
    if (m.tab == 0) return;
    int tab = sound_mode_tab(pr.mode);
    if (tab == 0) return;
    int row_r = sound_mode_row(pr.mode);
    int level = row_r >= 0 ? sound_user.rumble[row_r][pr.command] : (int)SOUND_LEVEL_AUTO;
    if (level >= 0 && level <= 3)
        font_text(r, x0 + 372, y, 1, 1, tr(VIB_NAME[level]));
    else
        font_text(r, x0 + 372, y, 1, 2, tab == 1 && has_auto_rumble(pr.command) ? "auto" : "-");
}

void sounds_draw(SDL_Renderer* r, int w, int h)
{
    const sound_page_state& m = sound_page;
    if (!m.open) return;
    float e = font_factor(w, h);
    float W = w / e, H = h / e, cx = W / 2;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 215);
    // The backdrop is in target pixels, so it is drawn before the scale is set; what follows is in
    // canvas units until the scale is put back to 1 at the end.
    const SDL_FRect all = {0, 0, (float)w, (float)h};
    platform_fill_rect(r, &all);
    SDL_SetRenderScale(r, e, e);

    font_centered(r, cx, 12, 3, 1, tr("MUSIC AND SOUNDS"));

    static const char* const TABS[SOUND_TABS] = {"Music", "Effects", "Voices", "Recent"};
    // Each tab counts 24 units of gap, 12 on either side. Text widths adding up to 200 make a
    // total of 296, so the first starts at cx - 136 and the four are centred.
    float widths[SOUND_TABS], total = 4 * 24;
    for (int t = 0; t < SOUND_TABS; t++) total += widths[t] = font_width(tr(TABS[t]), 1.5f);
    float x = cx - total / 2 + 12;
    for (int t = 0; t < SOUND_TABS; t++) {
        if (t == m.tab) fill(r, x - 6, 42, widths[t] + 12, 18, 50);
        font_text(r, x, 45, 1.5f, t == m.tab ? 1 : 2, tr(TABS[t]));
        x += widths[t] + 24;
    }

    sound_pair rows[256];
    int n = sounds_tab_rows(m.tab, rows);
    // Clamped in a local copy, as the state is const here; selected is what stores a corrected
    // cursor.
    int c = m.cursor[m.tab];
    if (c > n - 1) c = n - 1;
    if (c < 0) c = 0;
    float x0 = cx - 210;
    // Rows that fit between the heading and the footer, at 13 units each: H = 300 leaves 162, so
    // 12 rows.
    int k = (int)((H - 80 - 58) / 13);
    if (k < 3) k = 3;
    // Puts the cursor's row in the middle but stops at the list's end. With n = 40 and k = 12, c =
    // 20 starts at 14 and c = 38 at 28, not 32; a list shorter than k gives a negative start,
    // which becomes 0.
    int first = c - k / 2 < n - k ? c - k / 2 : n - k;
    if (first < 0) first = 0;
    if (n == 0) {
        font_centered(r, cx, 100, 1, 2, tr(m.tab == 3 ? "Nothing has played in the game yet" : "Empty"));
    } else if (m.tab != 0) {
        font_text(r, x0 + 372, 66, 1, 2, tr("RUMBLE"));
    }
    for (int i = first; i < n && i < first + k; i++)
        draw_row(r, m, rows[i], x0, 80 + 13.0f * (i - first), i == c);

    float y0 = H - 46;
    if (m.playing) {
        uint64_t s = (menu_clock() - m.play_start) / 1000000000ull;
        char line[96];
        // The translated text is itself the format, so each translation must keep one string and
        // two integers in this order.
        snprintf(line, sizeof line, tr("Playing: %s  %02d:%02d"),
                 sound_name(m.playing_mode, m.playing_command), (int)(s / 60), (int)(s % 60));
        font_centered(r, cx, y0, 1, 3, line);
    }
    if (m.renaming) {
        font_centered(r, cx, y0 + 16, 1, 0, tr("Type the name   Enter save   Esc cancel"));
    } else {
        font_centered(r, cx, y0 + 16, 1, 2, tr("Enter/A listen   Del/Y stop   F2 rename"));
        font_centered(r, cx, y0 + 30, 1, 2, tr("V/X rumble   </> LB/RB tab   Esc/B back"));
    }
    SDL_SetRenderScale(r, 1, 1);
}
