// The menu's frame: the canvas over the game picture, the hit list the mouse
// handlers search, the start and pause pages with their side card, and the
// footer with its key hints.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "frontend/frontend.h"
#include "gamedata/game_profile.h"
#include "menu/logo.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/font_label.h"
#include "services/lang.h"
#include "services/notice.h"
#include "services/ui_text.h"

float VW = 960, VH = 720;
draw_sink R;

// Four rotating buffers, so that four upper-cased texts of a frame live at once.
static struct {
    char b[4][256];
    int i;
} up_buffers;

const char* menu_upper(const char* text)
{
    up_buffers.i = (up_buffers.i + 1) % 4;
    return font_upper(text ? text : "", up_buffers.b[up_buffers.i], sizeof up_buffers.b[0]);
}

static const char* profile_title(void)
{
    const game_profile_desc* p = profile_current();
    return p && p->title ? p->title : "";
}

static uint32_t profile_score_bcd(void)
{
    const game_profile_desc* p = profile_current();
    return p ? p->score_bcd : 0;
}


float keycap(float x, float cy, const char* cap)
{
    if (strcmp(cap, "^v") == 0) {
        menu_fill(x, cy - 13, 34, 26, MENU_TEXT);
        menu_tri(x + 6, cy + 3.5f, x + 11, cy - 4, x + 16, cy + 3.5f, MENU_INK);
        menu_tri(x + 18, cy - 3.5f, x + 28, cy - 3.5f, x + 23, cy + 4, MENU_INK);
        return 34;
    }
    if (cap[0] && !cap[1]) {
        menu_round(x + 13, cy, 13, MENU_TEXT);
        menu_text(UI_FONT_BOLD, 14, 0, x + 13, cy, MENU_INK, cap, TEXT_CENTRE);
        return 26;
    }
    float tw = menu_text_width(UI_FONT_BOLD, 14, 0, cap);
    menu_fill(x, cy - 13, tw + 16, 26, MENU_TEXT);
    menu_text(UI_FONT_BOLD, 14, 0, x + 8, cy, MENU_INK, cap);
    return tw + 16;
}

static int selected_item(const menu_page* page, int rows[MENU_ROWS], int* n)
{
    *n = page_ops(page, rows);
    if (m.cursor[m.depth] >= *n) m.cursor[m.depth] = 0;
    int c = m.cursor[m.depth];
    return *n == 0 ? -1 : rows[c >= 0 && c < *n ? c : 0];
}

// The autosaved game behind Continue.
static void resume_card(float xr, float top, float wr, const resume_info& info)
{
    float iw = wr - 36, th = iw * 224 / 320 * 0.82f;
    SDL_Texture* thumb = fe_resume_thumbnail();
    float ch = thumb ? th + 16 + 52 + 130 : 182;
    menu_fill(xr, top, wr, ch, MENU_PANEL, 240);
    menu_outline(xr, top, wr, ch, 1, MENU_LINE);

    const char* t1 = menu_upper(tr("Game in progress"));
    const char* t2 = menu_upper(tr("Autosaved"));
    float aw = menu_text_width(UI_FONT_SEMIBOLD, 13, 1, t2), room = iw - aw - 16;
    float tw = menu_text_width(UI_FONT_DISPLAY, 20, 1, t1), px = 20;
    if (tw <= room) {
        if (aw != 0) menu_text(UI_FONT_SEMIBOLD, 13, 1, xr + wr - 18, top + 26, MENU_MUTED, t2, TEXT_RIGHT);
    } else if (tw > iw) {
        px = 20 * iw / tw;
    }
    menu_text(UI_FONT_DISPLAY, px, 1, xr + 18, top + 26, MENU_AMBER, t1);
    menu_fill(xr, top + 50, wr, 1, MENU_LINE);

    float base = top + 52;
    if (thumb) {
        float tw2 = th * 320 / 224, x = xr + (wr - tw2) / 2, y = top + 66;
        menu_fill(x - 1, y - 1, tw2 + 2, th + 2, MENU_LINE);
        draw_texture(&R, thumb, NULL, {x, y, tw2, th});
        base = y + th + 4;
    }

    char mission[64] = "-", score[64] = "-", date[64] = "-", clock[64] = "-";
    if (info.mission) snprintf(mission, sizeof mission, "%d", (int)info.mission);
    if (profile_score_bcd()) snprintf(score, sizeof score, "%u", (unsigned)info.score);
    SDL_DateTime dt;
    if (info.saved && SDL_TimeToDateTime((SDL_Time)info.saved, &dt, true)) {
        if (cfg.language == LANG_ES)
            snprintf(date, sizeof date, "%02d/%02d/%04d", dt.day, dt.month, dt.year);
        else
            snprintf(date, sizeof date, "%04d-%02d-%02d", dt.year, dt.month, dt.day);
        snprintf(clock, sizeof clock, "%02d:%02d", dt.hour, dt.minute);
    }
    float xL = xr + 18, xR = xr + 18 + iw / 2, y1 = base + 22, y2 = y1 + 56;
    struct {
        const char* name;
        const char* value;
        float x, y;
    } fields[4] = {{"MISSION", mission, xL, y1}, {"SCORE", score, xR, y1}, {"DATE", date, xL, y2}, {"TIME", clock, xR, y2}};
    for (auto& f : fields) {
        menu_text(UI_FONT_SEMIBOLD, 12, 2, f.x, f.y, MENU_MUTED, menu_upper(tr(f.name)));
        menu_text(UI_FONT_BOLD, 20, 0, f.x, f.y + 24, MENU_TEXT, f.value);
    }
}

static void mission_box(float xr, float y, float wr, int mission)
{
    menu_fill(xr, y, wr, 76, MENU_PANEL, 240);
    menu_outline(xr, y, wr, 76, 1, MENU_LINE);
    menu_fill(xr + wr / 2, y, 1, 76, MENU_LINE);
    char n[16], score[16];
    snprintf(n, sizeof n, "%d", mission);
    snprintf(score, sizeof score, "%u", (unsigned)fe_score_p1());
    menu_text(UI_FONT_SEMIBOLD, 12, 2, xr + 18, y + 24, MENU_MUTED, menu_upper(tr("MISSION")));
    menu_text(UI_FONT_BOLD, 22, 0, xr + 18, y + 52, MENU_TEXT, n);
    menu_text(UI_FONT_SEMIBOLD, 12, 2, xr + wr / 2 + 18, y + 24, MENU_MUTED, menu_upper(tr("SCORE")));
    menu_text(UI_FONT_BOLD, 22, 0, xr + wr / 2 + 18, y + 52, MENU_TEXT, score);
}

static void draw_main(const menu_page* page)
{
    int rows[MENU_ROWS], n;
    int item = selected_item(page, rows, &n);
    bool pause = page == &P_PAUSE;
    float top;
    if (!pause) {
        menu_hazard(VH - 56);
        float tw = 0, th = 0;
        SDL_Texture* logo = logo_texture();
        if (logo && SDL_GetTextureSize(logo, &tw, &th) && tw > 0 && th > 0) {
            float s = fminf(400 / tw, 160 / th);
            draw_texture(&R, logo, NULL, {64, 40 + (160 - th * s) / 2, tw * s, th * s});
        } else {
            menu_text(UI_FONT_DISPLAY, 46, 2, 64, 100, MENU_TEXT, menu_upper(profile_title()));
            const game_profile_desc* p = profile_current();
            if (p && p->subtitle) menu_text(UI_FONT_SEMIBOLD, 15, 2, 66, 146, MENU_MUTED, menu_upper(p->subtitle));
        }
        top = 236;
    } else {
        float pw = fmaxf(500, 0.4f * VW);
        menu_fill(0, 0, pw, VH - 56, MENU_FOOTER, 240);
        menu_fill(pw - 2, 0, 2, VH - 56, MENU_AMBER);
        menu_text(UI_FONT_DISPLAY, 52, 3, 64, 86, MENU_AMBER, menu_upper(tr("PAUSE")));
        char sub[96];
        int mission = fe_mission_now();
        if (mission)
            snprintf(sub, sizeof sub, tr("MISSION %d · PLAYER 1"), mission);
        else
            snprintf(sub, sizeof sub, "%s", profile_title());
        menu_text(UI_FONT_SEMIBOLD, 15, 2, 64, 128, MENU_MUTED, menu_upper(sub));
        top = 176;
    }

    float y = top;
    for (int i = 0; i < n; i++) {
        bool sel = i == m.cursor[m.depth];
        float p = sel ? 54 : 50, b = sel ? 50 : 46, cy = y + b / 2;
        hit_add(64, y - 2, 400, p, HIT_ROW, i, 0);
        char v[64];
        value(rows[i], v, sizeof v);
        if (sel) {
            SDL_FColor c = {242 / 255.0f, 169 / 255.0f, 0, 1};
            SDL_Vertex q[4] = {{{64, y}, c, {0, 0}}, {{464, y}, c, {0, 0}}, {{448, y + b}, c, {0, 0}}, {{64, y + b}, c, {0, 0}}};
            static const int QUAD[6] = {0, 1, 2, 0, 2, 3};
            draw_geometry(&R, q, 4, QUAD, 6);
            menu_tri(84.4f, cy - 7, 96.3f, cy, 84.4f, cy + 7, MENU_INK);
            // The label keeps to the band, left of the value and its arrows.
            float wv = v[0] ? menu_text_width(UI_FONT_BOLD, 17, 0, v) : 0;
            const char* l = menu_upper(label(rows[i]));
            float room = (v[0] ? 388 - wv : 448) - 110;
            menu_text(UI_FONT_BOLD, menu_fit_px(UI_FONT_BOLD, 22, 2, room, l), 2, 110, cy, MENU_INK, l);
            if (v[0]) {
                menu_text(UI_FONT_BOLD, 17, 0, 424, cy, MENU_INK, v, TEXT_RIGHT);
                menu_text(UI_FONT_BOLD, 17, 0, 430, cy, MENU_INK, "›");
                menu_text(UI_FONT_BOLD, 17, 0, 418 - wv, cy, MENU_INK, "‹", TEXT_RIGHT);
                hit_add(388 - wv, y, 34, b, HIT_ARROW, i, -1);
                hit_add(424, y, 36, b, HIT_ARROW, i, +1);
            }
        } else {
            menu_text(UI_FONT_SEMIBOLD, 20, 2, 110, cy, rows[i] == ITEM_QUIT ? MENU_MUTED : MENU_TEXT, menu_upper(label(rows[i])));
            if (v[0]) menu_text(UI_FONT_SEMIBOLD, 16, 0, 440, cy, MENU_MUTED, v, TEXT_RIGHT);
        }
        y += p;
    }

    float xr = fmaxf(520, VW - 464), wr = VW - 64 - xr;
    if (wr < 260 || n == 0) return;
    resume_info info;
    if (item == ITEM_RESUME && fe_resume_info(&info)) {
        resume_card(xr, top, wr, info);
        return;
    }
    float hh = help_panel(xr, top, wr, item);
    int mission;
    if (pause && profile_score_bcd() && (mission = fe_mission_now())) mission_box(xr, top + hh + 20, wr, mission);
}

static int hint_case_rows(int t)
{
    return item_in(t, ITEM_RESULT_FIRST, ITEM_RESULT_LAST) || item_in(t, ITEM_RECORD_FIRST, ITEM_RECORD_LAST);
}

int footer_hints(footer_hint out[4])
{
    const menu_page* page = m.stack[m.depth];
    int rows[MENU_ROWS];
    int n = page_ops(page, rows);
    int c = m.cursor[m.depth];
    int t = n == 0 ? -1 : rows[c >= 0 && c < n ? c : 0];
    char v[64] = "";
    if (t >= 0) value(t, v, sizeof v);
    int k = 0;
    if (page->layout == LAYOUT_CARDS || page->layout == LAYOUT_MISSIONS) {
        out[k++] = {"A", "ENTER", "Start", NAV_ACCEPT};
        if (t == ITEM_ARCADE) out[k++] = {"^v", "^v", "Continues", NAV_UP};
        out[k++] = {"B", "ESC", "Back", NAV_BACK};
    } else if (m.capture >= 0) {
        out[k++] = {"ESC", "ESC", "Cancel", NAV_BACK};
        if (page != &P_GAMEPAD) out[k++] = {"DEL", "DEL", "Clear", NAV_CLEAR};
    } else if (control_row(t)) {
        out[k++] = {"A", "ENTER", "Change", NAV_ACCEPT};
        out[k++] = {"Y", "DEL", "Clear", NAV_CLEAR};
        out[k++] = {"LB RB", "Q E", "Tab", NAV_TAB_NEXT};
        out[k++] = {"B", "ESC", "Back", NAV_BACK};
    } else {
        out[k++] = {"A", "ENTER", "Select", NAV_ACCEPT};
        if (v[0] && !hint_case_rows(t)) out[k++] = {"‹ ›", "‹ ›", "Change", NAV_RIGHT};
        for (const menu_page* tab : SETTINGS_TABS)
            if (page == tab) out[k++] = {"LB RB", "Q E", "Tab", NAV_TAB_NEXT};
        // Back does nothing on the start page or a results page at level 0.
        bool stays = page == &P_START || (m.depth == 0 && (page == &P_RESULTS || page == &P_RUSH_RESULTS));
        if (!stays) out[k++] = {"B", "ESC", page == &P_PAUSE ? "Back to the game" : "Back", NAV_BACK};
    }
    return k;
}

static void footer(void)
{
    float y0 = VH - 56, cy = y0 + 29;
    menu_fill(0, y0, VW, 56, MENU_FOOTER);
    menu_fill(0, y0, VW, 2, MENU_AMBER);
    footer_hint h[4];
    int k = footer_hints(h);
    float x = 40;
    for (int i = 0; i < k; i++) {
        float kw = keycap(x, cy, gamepad_hints ? h[i].pad_hint : h[i].key_hint);
        float tx = x + kw + 8;
        float end = tx + menu_text(UI_FONT_SEMIBOLD, 15, 0.5f, tx, cy, MENU_TEXT, tr(h[i].text));
        hit_add(x - 6, y0 + 4, end - x + 12, 50, HIT_HINT, h[i].code, 0);
        x = end + 28;
    }
    menu_text(UI_FONT_SEMIBOLD, 14, 1, VW - 40, cy, MENU_MUTED, menu_upper(profile_title()), TEXT_RIGHT);
}

void menu_draw_sink(draw_sink sink, int w, int h)
{
    if (m.depth < 0 || w <= 0 || h <= 0) return;
    float k = (float)w * 720 / (float)h < 960 ? (float)w / 960 : (float)h / 720;
    if (!(k > 0)) return;
    K = k;
    n_hits = 0;
    R = sink;
    draw_scale(&R, K, K);
    VW = (float)w / K;
    VH = (float)h / K;
    draw_blend(&R, SDL_BLENDMODE_BLEND);
    const menu_page* page = m.stack[m.depth];
    menu_fill(0, 0, VW, VH, MENU_INK, page == &P_START ? 150 : 215);
    menu_capture_timeout();
    page = m.stack[m.depth];
    if (page->layout == LAYOUT_MAIN)
        draw_main(page);
    else if (page->layout == LAYOUT_CARDS)
        draw_cards();
    else if (page->layout == LAYOUT_MISSIONS)
        draw_missions();
    else
        draw_list(page);
    footer();
    draw_scale(&R, 1, 1);
}

void menu_draw(SDL_Renderer* renderer, int w, int h) { menu_draw_sink(draw_sink_sdl(renderer), w, h); }
