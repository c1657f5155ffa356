// The shapes the menu pages are drawn from, in canvas units on the sink R.
// Filled shapes other than rectangles are one untextured geometry call each,
// with their vertices on the stack.
#include <math.h>
#include <numbers>
#include <string.h>

#include "machine/runtime.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/lang.h"
#include "services/ui_text.h"

// Two triangles, 0-1-2 and 0-2-3, share the diagonal from corner 0 to corner 2, so quad needs its
// corners in order around the rim. menu_tri passes a count of 3 and uses just the first triangle.
static const int QUAD[6] = {0, 1, 2, 0, 2, 3};

static SDL_FColor fcolour(uint32_t rgb, int alpha)
{
    return {(float)(rgb >> 16 & 0xFF) / 255.0f, (float)(rgb >> 8 & 0xFF) / 255.0f, (float)(rgb & 0xFF) / 255.0f,
            (float)alpha / 255.0f};
}

static SDL_Vertex vertex(float x, float y, SDL_FColor c) { return {{x, y}, c, {0, 0}}; }

void menu_fill(float x, float y, float w, float h, uint32_t colour, int alpha)
{
    SDL_Color c = {(uint8_t)(colour >> 16), (uint8_t)(colour >> 8), (uint8_t)colour, (uint8_t)alpha};
    draw_fill(&R, {x, y, w, h}, c);
}

static void quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, SDL_FColor c)
{
    SDL_Vertex v[4] = {vertex(x0, y0, c), vertex(x1, y1, c), vertex(x2, y2, c), vertex(x3, y3, c)};
    draw_geometry(&R, v, 4, QUAD, 6);
}

static void menu_tri(float x0, float y0, float x1, float y1, float x2, float y2, SDL_FColor c)
{
    SDL_Vertex v[3] = {vertex(x0, y0, c), vertex(x1, y1, c), vertex(x2, y2, c)};
    draw_geometry(&R, v, 3, QUAD, 3);
}

void menu_hazard(float length)
{
    menu_fill(0, 0, 12, length, 0x0E1012);
    SDL_FColor amber = fcolour(MENU_AMBER, 255);
    // Stripes 10 units tall repeat every 20 and rise 12 units across the strip's width of 12. The
    // one at a = 8 covers 8 to 18 on the left edge and 0 to 6 on the right, where its top would be
    // -4 and is held at 0. The one at a = -12 has no height left and is passed over.
    for (float a = -12; a < length; a += 20) {
        float top = fmaxf(a, 0), bottom = fminf(a + 10, length);
        if (top < bottom) quad(0, top, 0, bottom, 12, fmaxf(bottom - 12, 0), 12, fmaxf(top - 12, 0), amber);
    }
}

// Direction 0 points right, 1 up and other values down. size is the full length of the flat side,
// and (x, y) lies inside the shape: at size 10 pointing right, the flat side is at x - 4 and the
// tip at x + 4.5.
void menu_triangle(float x, float y, float size, int direction, uint32_t colour)
{
    float h = size / 2;
    SDL_FColor c = fcolour(colour, 255);
    if (direction == 0)
        menu_tri(x - 0.8f * h, y - h, x + 0.9f * h, y, x - 0.8f * h, y + h, c);
    else if (direction == 1)
        menu_tri(x - h, y + 0.7f * h, x, y - 0.8f * h, x + h, y + 0.7f * h, c);
    else
        menu_tri(x - h, y - 0.7f * h, x + h, y - 0.7f * h, x, y + 0.8f * h, c);
}

// Adds left, for directions from 3 up, as the mirror image of direction 0; menu_triangle alone
// would draw those pointing down.
void menu_arrow(float x, float y, float size, int direction, uint32_t colour)
{
    if (direction < 3) {
        menu_triangle(x, y, size, direction, colour);
        return;
    }
    float h = size / 2;
    menu_tri(x + 0.8f * h, y - h, x - 0.9f * h, y, x + 0.8f * h, y + h, fcolour(colour, 255));
}

void menu_outline(float x, float y, float w, float h, float t, uint32_t colour)
{
    menu_fill(x, y, w, t, colour);
    menu_fill(x, y + h - t, w, t, colour);
    menu_fill(x, y + t, t, h - 2 * t, colour);
    menu_fill(x + w - t, y + t, t, h - 2 * t, colour);
}

// A fan of n triangles around (x, y), rim points at angles k * 2pi / n.
static void fan(float x, float y, float radius, int n, SDL_FColor c)
{
    // Room for the centre and 24 rim points, with three indices for each of 24 triangles: n must
    // not go above 24.
    SDL_Vertex v[25];
    int index[72];
    v[0] = vertex(x, y, c);
    for (int k = 1; k <= n; k++) {
        float a = (float)(k - 1) * 2.0f * std::numbers::pi_v<float> / (float)n;
        v[k] = vertex(x + cosf(a) * radius, y + sinf(a) * radius, c);
        index[3 * (k - 1)] = 0;
        index[3 * (k - 1) + 1] = k;
        // The last triangle closes the ring by going back to rim point 1; k + 1 would name a
        // vertex past the n + 1 that are filled.
        index[3 * (k - 1) + 2] = k == n ? 1 : k + 1;
    }
    draw_geometry(&R, v, n + 1, index, 3 * n);
}

void menu_disc(float x, float y, float radius, uint32_t colour) { fan(x, y, radius, 24, fcolour(colour, 255)); }

void menu_round(float x, float y, float radius, uint32_t colour) { fan(x, y, radius, 16, fcolour(colour, 255)); }

void menu_line(float x0, float y0, float x1, float y1, float thickness, uint32_t colour, int alpha)
{
    float dx = x1 - x0, dy = y1 - y0, L = sqrtf(dx * dx + dy * dy);
    if (L == 0) return;
    float ox = -dy / L * thickness * 0.5f, oy = dx / L * thickness * 0.5f;
    quad(x0 + ox, y0 + oy, x1 + ox, y1 + oy, x1 - ox, y1 - oy, x0 - ox, y0 - oy, fcolour(colour, alpha));
}

// Swaps red and blue and sets the top byte to full: 0xF2A900 becomes 0xFF00A9F2.
uint32_t menu_text_colour(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

float menu_text(int font, float px, float spacing, float x, float y, uint32_t rgb, const char* s, int align)
{
    return draw_text(&R, font, px, spacing, x, y, menu_text_colour(rgb), s, align);
}

float menu_text_width(int font, float px, float spacing, const char* s) { return draw_text_width(&R, font, px, spacing, s); }

float menu_fit_px(int font, float px, float spacing, float room, const char* s)
{
    float w = menu_text_width(font, px, spacing, s);
    if (w <= room || !(room > 0)) return px;
    // The spacing does not scale with the size: only the glyphs' part shrinks.
    float gaps = w - menu_text_width(font, px, 0, s);
    // With px 20, a width of 120 of which 20 is spacing, and room for 70, the glyphs must go from
    // 100 to 50, so the size becomes 10. When the spacing alone fills the room, that formula would
    // give zero or less, so the whole width is scaled instead.
    float fitted = room > gaps ? px * (room - gaps) / (w - gaps) : px * room / w;
    // Advances round to whole pixels at each size: a few small steps settle it.
    for (int i = 0; i < 8 && menu_text_width(font, fitted, spacing, s) > room; i++) fitted *= 0.97f;
    return fitted;
}

void menu_tri(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t rgb)
{
    menu_tri(x0, y0, x1, y1, x2, y2, fcolour(rgb, 255));
}

// The wrapping rule: draws the lines when draw is set; returns their number.
static int wrap_lines(float px, float x, float y, float width, float line_height, uint32_t colour,
                      const char* text, bool draw)
{
    enum { WORD_MAX = 127, LINE_MAX = 255 };
    char line_buf[LINE_MAX + 1], cand[LINE_MAX + 1], word[WORD_MAX + 1];
    size_t n_line = 0;
    int lines = 0;
    uint32_t ink = menu_text_colour(colour);
    line_buf[0] = 0;
    const char* p = text ? text : "";
    for (;;) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ') p++;
        size_t n_word = (size_t)(p - start);
        // p is already past the whole word, so what goes beyond 127 bytes is dropped, not carried
        // to the next line.
        if (n_word > WORD_MAX) n_word = WORD_MAX;
        memcpy(word, start, n_word);
        word[n_word] = 0;
        size_t n_cand = n_line + (n_line ? 1 : 0) + n_word;
        // cand is left unfilled when this is true, yet it is not read then: a word of at most 127
        // bytes fits an empty line, and with a line already begun the break is taken before cand
        // is measured.
        bool too_long = n_cand > LINE_MAX;
        if (!too_long) {
            memcpy(cand, line_buf, n_line);
            size_t at = n_line;
            if (n_line) cand[at++] = ' ';
            memcpy(cand + at, word, n_word + 1);
        }
        // The line also breaks where it would outgrow its buffer.
        if (n_line && (too_long || draw_text_width(&R, UI_FONT_REGULAR, px, 0, cand) > width)) {
            if (draw) draw_text(&R, UI_FONT_REGULAR, px, 0, x, y + line_height / 2, ink, line_buf);
            lines++;
            y += line_height;
            memcpy(line_buf, word, n_word + 1);
            n_line = n_word;
        } else {
            memcpy(line_buf, cand, n_cand + 1);
            n_line = n_cand;
        }
    }
    // The loop draws a line when the next word breaks it, so the last one is still waiting here.
    // Text with no words leaves n_line and the count at 0.
    if (n_line) {
        if (draw) draw_text(&R, UI_FONT_REGULAR, px, 0, x, y + line_height / 2, ink, line_buf);
        lines++;
    }
    return lines;
}

void menu_wrap(float px, float x, float y, float width, float line_height, uint32_t colour, const char* text)
{
    wrap_lines(px, x, y, width, line_height, colour, text, true);
}

// Position, line height and colour do not affect where lines break, so zeros do here, but px and
// width must match those later given to menu_wrap.
int menu_wrap_count(float px, float width, const char* text) { return wrap_lines(px, 0, 0, width, 0, 0, text, false); }

const char* help_text(int item)
{
    const char* text;
    const char* slowdown =
        "The slowdown is off (Settings > Game): mission and Boss Rush records are not saved until it is back "
        "to the original";
    if (control_row(item)) {
        text = m.depth >= 0 && m.stack[m.depth] == &P_GAMEPAD
                   ? "A: press the new button (wait 6 s to cancel). Y: clear. The triggers count as buttons"
                   : "Enter: press the new key (Esc cancels). Del: clear";
    } else {
        // The missions' records share the records' help.
        int e = item_in(item, ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_8) ? ITEM_RECORD_ARCADE_SCORE : item;
        if (e == ITEM_RECORDS)
            text = cpu_turbo ? slowdown : "Best times and scores of each mission and of Arcade mode";
        else if (item_in(e, ITEM_RECORD_FIRST, ITEM_RECORD_LAST) && cpu_turbo)
            text = slowdown;
        else
            text = help_en(e);
    }
    return tr(text ? text : "");
}

float help_panel(float x, float y, float w, int item)
{
    const char* text = help_text(item);
    float inner = w - 36;
    int lines = *text ? menu_wrap_count(17, inner, text) : 0;
    // The text starts 60 units down and leaves 6 below it: three lines give 66 + 75 = 141. Without
    // text the box is 52 tall and just holds the title.
    float height = lines ? 66 + 25.0f * (float)lines : 52;
    menu_fill(x, y, w, height, MENU_PANEL, 235);
    menu_outline(x, y, w, height, 1, MENU_LINE);
    const char* title = menu_upper(label(item));
    float px = 20, tw = draw_text_width(&R, UI_FONT_DISPLAY, 20, 1, title);
    if (tw > inner) px = inner * 20 / tw;
    draw_text(&R, UI_FONT_DISPLAY, px, 1, x + 18, y + 26, 0xFF00A9F2, title);
    if (lines) {
        menu_fill(x, y + 50, w, 1, MENU_LINE);
        menu_wrap(17, x + 18, y + 60, w - 36, 25, MENU_HELP, text);
    }
    return height;
}
