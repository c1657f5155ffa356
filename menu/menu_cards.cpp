// The game-mode cards and the mission grid: large cards side by side in
// place of a list, each with the mode's or mission's state, its help text
// and its record; the grid adds a panel with the selected mission's records.
// Everything is read anew each frame, so an unlock or a record shows at once.
#include <stdio.h>

#include "extras/bossrush.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "gamedata/game_profile.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"

constexpr uint32_t CARD = 0x161A1D, CARD_DIM = 0x121518, BAND = 0x101315, LOCK = 0x8A9298, GREEN = 0x9CCB6B;


// Draws a padlock around cx, cy at scale s. The outlined shackle reaches down to cy - s while the
// body starts at cy - 5.5 s, so its lower edge merges into the body, which has the same colour.
void padlock(float cx, float cy, float s)
{
    menu_fill(cx - 15.5f * s, cy - 5.5f * s, 31 * s, 23 * s, LOCK);
    menu_outline(cx - 9.61f * s, cy - 19 * s, 19.22f * s, 18 * s, 4.5f * s, LOCK);
}

// The visible rows with the cursor kept inside them, the band, the
// breadcrumb and the title.
static int header(const menu_page* page, int rows[MENU_ROWS], bool missions)
{
    int n = page_ops(page, rows);
    // The rows are recomputed on each call and may have become fewer since the cursor was set.
    // Resetting it keeps rows[cursor] valid for the callers, except when n is 0, which they must
    // handle themselves.
    if (m.cursor[m.depth] >= n) m.cursor[m.depth] = 0;
    menu_hazard(VH - 56);
    char crumb[128];
    // home and modes are still in use when the third menu_upper call is made below, so its results
    // have to outlast later calls.
    const char* home = menu_upper(tr("Home"));
    const char* modes = menu_upper(tr("Modes"));
    if (missions)
        snprintf(crumb, sizeof crumb, "%s › %s › %s", home, modes, menu_upper(tr("Mission")));
    else
        snprintf(crumb, 96, "%s › %s", home, modes);
    menu_text(UI_FONT_SEMIBOLD, 14, 2, VW - 64, 74, MENU_MUTED, crumb, TEXT_RIGHT);
    menu_text(UI_FONT_DISPLAY, 44, 2, 64, 70, MENU_TEXT, menu_upper(tr(page->title)));
    return n;
}

void draw_cards(void)
{
    int rows[MENU_ROWS];
    int n = header(m.stack[m.depth], rows, false);
    // Without cards only the header is shown; the width below divides by n.
    if (n == 0) return;
    // Cards share the width left by 64-unit margins and 32-unit gaps, up to 380 each; capped cards
    // are centred as a group. On a 1280-wide canvas three cards get 362.7 each, while two would
    // get 560, so they are cut to 380 and start at x = 244.
    float cw = (VW - 128 - 32 * (float)(n - 1)) / (float)n, x0 = 64;
    if (cw > 380) {
        cw = 380;
        x0 = (VW - 380 * (float)n - 32 * (float)(n - 1)) / 2;
    }
    for (int i = 0; i < n; i++) {
        int e = rows[i];
        float x = x0 + (float)i * (cw + 32), cx = x + cw / 2;
        bool locked = e == ITEM_BOSS_RUSH && !progress_rush_unlocked();
        bool sel = i == m.cursor[m.depth];
        hit_add(x, 140, cw, 440, HIT_ROW, i, 0);
        menu_fill(x, 140, cw, 440, locked ? CARD_DIM : CARD, 245);
        menu_fill(x, 140, cw, 200, BAND);
        menu_fill(x, 340, cw, 1, MENU_LINE);

        char figure[64] = "";
        const char* caption = NULL;
        if (e == ITEM_ARCADE) {
            // The last choice is shown as a word in place of its number from ARC_CONTINUES.
            if (arc_choice == 4)
                snprintf(figure, sizeof figure, "%s", tr("Infinite"));
            else
                snprintf(figure, sizeof figure, "%d", ARC_CONTINUES[arc_choice]);
            caption = "Continues";
        } else if (e == ITEM_MISSION_MODE) {
            snprintf(figure, sizeof figure, "%d / %u", progress_unlocked(), (unsigned)profile_current()->mission_count);
            caption = "Unlocked";
        } else if (e == ITEM_BOSS_RUSH) {
            snprintf(figure, sizeof figure, "%d", bossrush_total());
            caption = "Bosses";
        }

        uint32_t title_colour, help_colour;
        if (locked) {
            padlock(cx, 226, 0.88f);
            // The Spanish word is picked here and not through tr, so changing the translation of
            // "Locked" alters the mission grid but not this card.
            menu_text(UI_FONT_SEMIBOLD, 14, 2, cx, 274, LOCK, menu_upper(cfg.language == LANG_ES ? "Bloqueado" : "Locked"),
                 TEXT_CENTRE);
            title_colour = help_colour = LOCK;
        } else {
            if (caption) menu_text(UI_FONT_SEMIBOLD, 13, 2, cx, 194, MENU_MUTED, menu_upper(tr(caption)), TEXT_CENTRE);
            float fpx = 58, fw = menu_text_width(UI_FONT_DISPLAY, 58, 1, figure);
            // Shrinks a wide figure in proportion, leaving 50 units on either side. In a 380-wide
            // card a figure measuring 350 is drawn at 58 * 280 / 350 = 46.4.
            if (fw > cw - 100) fpx = 58 * (cw - 100) / fw;
            if (figure[0]) menu_text(UI_FONT_DISPLAY, fpx, 1, cx, 252, sel ? MENU_AMBER : MENU_TEXT, figure, TEXT_CENTRE);
            title_colour = sel ? MENU_AMBER : MENU_TEXT;
            help_colour = MENU_HELP;
            if (e == ITEM_ARCADE && sel) {
                // fw was measured at the full size of 58, so it is limited to the width the
                // shrunken figure takes. The arrows' hit areas then end at most cw / 2 - 4 from
                // the centre, inside the card.
                float hw = (cw - 100 < fw ? cw - 100 : fw) / 2;
                float a = cx - hw - 26, b = cx + hw + 26;
                menu_triangle(a, 252, 16, 1, MENU_AMBER);
                menu_triangle(b, 252, 16, 2, MENU_AMBER);
                hit_add(a - 20, 222, 40, 60, HIT_ARROW, i, +1);
                hit_add(b - 20, 222, 40, 60, HIT_ARROW, i, -1);
            }
        }

        const char* title = menu_upper(label(e));
        float tpx = 28, tw = menu_text_width(UI_FONT_DISPLAY, 28, 1, title);
        if (tw > cw - 40) tpx = 28 * (cw - 40) / tw;
        menu_text(UI_FONT_DISPLAY, tpx, 1, x + 20, 376, title_colour, title);
        menu_wrap(16, x + 20, 404, cw - 40, 23, help_colour,
             locked ? tr("Complete the game in Arcade or Mission mode to unlock it.") : help_text(e));

        // An empty string means no record box. Boss rush prefers its time and falls back to the
        // number of bosses defeated when no time is stored.
        char record[64] = "";
        if (e == ITEM_ARCADE && records_supported() && records_arcade_score())
            snprintf(record, sizeof record, "%u", (unsigned)records_arcade_score());
        if (e == ITEM_BOSS_RUSH) {
            if (records_rush_frames())
                records_time_text(records_rush_frames(), record, sizeof record);
            else if (records_rush_defeated())
                snprintf(record, sizeof record, "%d / %d", records_rush_defeated(), bossrush_total());
        }
        if (record[0]) {
            menu_fill(x + 20, 518, cw - 40, 42, MENU_INK);
            menu_outline(x + 20, 518, cw - 40, 42, 1, MENU_LINE);
            menu_text(UI_FONT_SEMIBOLD, 13, 2, x + 32, 539, MENU_MUTED, menu_upper(tr("Record")));
            menu_text(UI_FONT_BOLD, 18, 0, x + cw - 32, 539, MENU_TEXT, record, TEXT_RIGHT);
        }

        // The thicker selection frame lies 2 units outside the card on every side, and is drawn
        // last so that the card's fills cannot cover it.
        if (sel)
            menu_outline(x - 2, 138, cw + 4, 444, 3, MENU_AMBER);
        else
            menu_outline(x, 140, cw, 440, 1, MENU_LINE);
    }
}

void draw_missions(void)
{
    int rows[MENU_ROWS];
    int n = header(m.stack[m.depth], rows, true);
    int u = progress_unlocked();
    // Unlike the mode cards, these have no maximum width. Without rows the width is 0 and the loop
    // is skipped, but the panel below is still drawn.
    float cw = n ? (VW - 128 - 20 * (float)(n - 1)) / (float)n : 0;
    for (int i = 0; i < n; i++) {
        int e = rows[i], k = e - ITEM_MISSION_1, number = item_mission(e);
        float x = 64 + (float)i * (cw + 20), cx = x + cw / 2;
        bool available = k < u, sel = i == m.cursor[m.depth];
        hit_add(x, 140, cw, 290, HIT_ROW, i, 0);
        menu_fill(x, 140, cw, 290, available ? CARD : CARD_DIM, 245);
        menu_fill(x, 140, cw, 180, BAND);
        menu_fill(x, 320, cw, 1, MENU_LINE);
        char num[16];
        snprintf(num, sizeof num, "%d", number);
        // The small number under the band uses this colour too. On a locked card it is the only
        // place the number appears, since the padlock replaces the large one.
        uint32_t colour = LOCK;
        if (available) {
            colour = sel ? MENU_AMBER : MENU_TEXT;
            menu_text(UI_FONT_DISPLAY, 84, 0, cx, 230, colour, num, TEXT_CENTRE);
        } else {
            padlock(cx, 230, 0.92f);
        }
        menu_text(UI_FONT_SEMIBOLD, 13, 2, x + 16, 346, MENU_MUTED, menu_upper(tr("MISSION")));
        menu_text(UI_FONT_DISPLAY, 30, 0, x + 16, 378, colour, num);
        // Completion is inferred from how far the unlocking has come. With u = 3 the first three
        // cards are open: numbers 1 and 2 read Completed, number 3 reads Available.
        const char* status = !available ? tr("Locked") : number < u ? tr("Completed") : tr("Available");
        uint32_t status_colour = !available ? LOCK : number < u ? GREEN : MENU_TEXT;
        // Eight cards on a 960-wide canvas leave 86.5 units each.
        menu_text(UI_FONT_SEMIBOLD, menu_fit_px(UI_FONT_SEMIBOLD, 15, 0, cw - 32, status), 0, x + 16, 410, status_colour, status);
        if (sel)
            menu_outline(x - 2, 138, cw + 4, 294, 3, MENU_AMBER);
        else
            menu_outline(x, 140, cw, 290, 1, MENU_LINE);
    }

    // j counts from 0, while the record functions take mission numbers from 1, hence j + 1 below.
    // With no rows the panel falls back to mission 1.
    int j = n ? rows[m.cursor[m.depth]] - ITEM_MISSION_1 : 0;
    menu_fill(64, 460, VW - 128, 96, CARD, 240);
    menu_outline(64, 460, VW - 128, 96, 1, MENU_LINE);
    menu_text(UI_FONT_SEMIBOLD, 12, 2, 88, 490, MENU_MUTED, menu_upper(tr("Selected")));
    menu_text(UI_FONT_DISPLAY, 26, 1, 88, 522, MENU_AMBER, menu_upper(label(ITEM_MISSION_1 + j)));
    // t is the left edge of the help text. It moves from 330 to 720 only when the score and time
    // columns are drawn, so without record support the text takes their place.
    float t = 330;
    if (records_supported()) {
        char score[32] = "-", time[64] = "-";
        // A mission without a record keeps the dashes, so the columns stay in place as the cursor
        // moves.
        if (records_mission_has(j + 1)) {
            snprintf(score, sizeof score, "%u", (unsigned)records_mission_score(j + 1));
            records_time_text(records_mission_frames(j + 1), time, sizeof time);
        }
        menu_fill(330, 476, 1, 64, MENU_LINE);
        menu_text(UI_FONT_SEMIBOLD, 12, 2, 354, 490, MENU_MUTED, menu_upper(tr("Best score")));
        menu_text(UI_FONT_BOLD, 22, 0, 354, 522, MENU_TEXT, score);
        menu_fill(530, 476, 1, 64, MENU_LINE);
        menu_text(UI_FONT_SEMIBOLD, 12, 2, 554, 490, MENU_MUTED, menu_upper(tr("Best time")));
        menu_text(UI_FONT_BOLD, 22, 0, 554, 522, MENU_TEXT, time);
        t = 720;
    }
    // The help text is dropped when under 240 units remain. With the record columns, a 1280-wide
    // canvas leaves 448 and shows it, while a 960-wide one leaves 128 and does not.
    if (VW - 64 - t - 48 >= 240) {
        menu_fill(t, 476, 1, 64, MENU_LINE);
        menu_wrap(16, t + 24, 484, VW - 64 - t - 48, 24, MENU_HELP,
             tr(j < u ? "When you finish it, the game goes on with the next mission."
                      : "Complete the previous mission to unlock it."));
    }
}
