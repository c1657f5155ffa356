/*
 * Turns the slot picked by bossbar_current() into rectangles, striped geometry and letters on a
 * draw_sink. bossbar_draw_to() eases the figures kept in bossbar_fig towards the slot's health,
 * then paints frame, stripes, gauge and name in that order, later layers covering earlier ones.
 * The easing advances per call, while the slide-in and the fade run on frame counts, so a second
 * call for the same picture would drain the bar faster.
 */
#include "extras/bossbar_draw.h"

#include <math.h>
#include <string.h>

#include "extras/bosses.h"
#include "machine/vx.h"
#include "services/lang.h"
#include "services/ui_text.h"

namespace {

// The widths in BANDS add up to 46, so the bands together span the inner width exactly.
struct band {
    int width;   // 46ths of the inner width
    uint8_t r, g, b;
};

// The fill's red gradient, left to right.
const band BANDS[9] = {
    {1, 255, 110, 98}, {5, 255, 93, 80}, {2, 255, 34, 14}, {16, 255, 0, 0}, {4, 225, 0, 0},
    {2, 177, 0, 1},    {4, 137, 0, 23},  {2, 118, 7, 30},  {10, 113, 9, 32},
};

const SDL_Color AMBER = {255, 188, 61, 255};

uint8_t alpha(float v) { return (uint8_t)(int)v; }

// Bytes of the UTF-8 sequence starting at s (a stray byte counts as one).
int code_point_length(const char* s)
{
    unsigned char c = (unsigned char)s[0];
    int n = c < 0x80 ? 1 : c >> 5 == 6 ? 2 : c >> 4 == 14 ? 3 : c >> 3 == 30 ? 4 : 1;
    // A sequence cut short ends at the first byte that is not a continuation. The terminating zero
    // is such a byte, so a walk over the text cannot step past its end.
    for (int i = 1; i < n; i++)
        if (((unsigned char)s[i] & 0xC0) != 0x80) return i;
    return n;
}

int code_points(const char* s)
{
    int n = 0;
    for (; *s; s += code_point_length(s)) n++;
    return n;
}

void stripes(draw_sink* sink, float bx, float by, float W, float H, float c)
{
    SDL_Rect before;
    int had = draw_get_clip(sink, &before);
    // Whole pixels inside the frame. A renderer that cuts the frame's place
    // and size to whole pixels each (SDL's software one) ends it before
    // trunc(bx + W) when both have fractions: the clip ends there too.
    int x0 = (int)ceilf(bx), y0 = (int)ceilf(by);
    int x1 = (int)truncf(bx + W), y1 = (int)truncf(by + H);
    // With bx = 10.6 and W = 9.6 the sum truncates to 20, but the parts give 10 + 9 = 19, so the
    // clip ends at 19.
    if ((int)bx + (int)W < x1) x1 = (int)bx + (int)W;
    if ((int)by + (int)H < y1) y1 = (int)by + (int)H;
    SDL_Rect clip = {x0, y0, x1 - x0, y1 - y0};
    draw_set_clip(sink, &clip);
    SDL_FColor col = {AMBER.r / 255.0f, AMBER.g / 255.0f, AMBER.b / 255.0f, c};
    static const int INDEX[6] = {0, 1, 2, 0, 2, 3};
    // Slanted bands repeat every 2.32 W down the frame; the clip cuts off what overhangs the
    // bottom.
    for (float y0 = by + 0.4f * W - 2.32f * W; y0 < by + H; y0 += 2.32f * W) {
        SDL_Vertex v[4] = {
            {{bx, y0}, col, {0, 0}},
            {{bx, y0 + 0.95f * W}, col, {0, 0}},
            {{bx + W, y0 + 1.6f * W}, col, {0, 0}},
            {{bx + W, y0 + 0.65f * W}, col, {0, 0}},
        };
        draw_geometry(sink, v, 4, INDEX, 6);
    }
    draw_set_clip(sink, had ? &before : NULL);
}

void name(draw_sink* sink, const char* text, float bx, float by, float H, float s, float c, int A)
{
    int n = code_points(text);
    if (n == 0) return;
    // Up to 13 letters keep the full 9.5 s step (123.5 s of the 132 s height). At 15 the step
    // falls to 8.8 s and the size to about 7.65 s, so letters shrink rather than overlap.
    float step = fminf(9.5f * s, H / (float)n);
    float size = fminf(8.0f * s, step / 1.15f);
    uint32_t shadow = (uint32_t)(int)(200 * c) << 24;
    uint32_t ink = (uint32_t)A << 24 | (uint32_t)AMBER.b << 16 | (uint32_t)AMBER.g << 8 | AMBER.r;
    const char* p = text;
    for (int k = 0; k < n; k++) {
        int len = code_point_length(p);
        // Zero-filled and longer than the four bytes a sequence can have, so the copied letter
        // stays terminated.
        char letter[8] = {};
        memcpy(letter, p, (size_t)len);
        p += len;
        if (letter[0] == ' ') continue;
        float x = bx - 6 * s, y = by + step / 2 + (float)k * step;
        draw_text_centered(sink, UI_FONT_DISPLAY, size, 0, x + 0.6f * s, y + 0.6f * s, shadow,
                           letter);
        draw_text_centered(sink, UI_FONT_DISPLAY, size, 0, x, y, ink, letter);
    }
}

}  // namespace

void bossbar_draw_to(draw_sink* sink, const SDL_FRect* game)
{
    if (!bossbar_supported()) return;
    bossbar_figures& fig = bossbar_fig;
    int i = bossbar_current();
    if (i < 0) {
        // Negative figures make the next boss start at its own health instead of easing from the
        // last one's.
        fig.shown = fig.trail = -1.0f;
        fig.shown_slot = -1;
        return;
    }
    const boss_slot& slot = boss_slots[i];
    // The health is not capped as the highest health is: keep the bar inside itself.
    float f = slot.max_hp ? (float)slot.hp / (float)slot.max_hp : 0.0f;
    f = fminf(1.0f, fmaxf(0.0f, f));
    float prev_shown = fig.shown, prev_trail = fig.trail;
    if (i != fig.shown_slot || fig.shown < 0) {
        fig.shown_slot = i;
        fig.shown_at = vx.frame;
        prev_shown = prev_trail = f;
    }
    // Closes 35% of the gap per call: a drop from 1.0 to 0.5 shows 0.825, then about 0.711. The
    // trail closes 5% of its own gap, at least 0.002 so that it does catch up, and stops at the
    // fill; when health rises past it, it jumps along.
    fig.shown = prev_shown + (f - prev_shown) * 0.35f;
    if (fig.shown > prev_trail) fig.trail = fig.shown;
    else fig.trail = fmaxf(fig.shown, prev_trail - fmaxf(0.002f, (prev_trail - fig.shown) * 0.05f));

    float s = game->h / 224.0f, W = 9 * s, H = 132 * s;
    float k = fminf(1.0f, (float)(vx.frame - fig.shown_at) / 30.0f);
    // Cubic ease-out: after 15 of the 30 frames k is 0.5 and p is 0.875, leaving the bar 2 s short
    // of its place.
    float p = 1 - (1 - k) * (1 - k) * (1 - k);
    float bx = game->x + game->w - W - 10 * s + 16 * s * (1 - p), by = game->y + 50 * s;
    float c = slot.gone == 0 ? p : p * fmaxf(0.0f, 1 - (float)slot.gone / 90.0f);
    int A = (int)(255 * c);

    draw_blend(sink, SDL_BLENDMODE_BLEND);
    draw_fill(sink, {bx, by, W, H}, {26, 26, 31, (uint8_t)A});
    stripes(sink, bx, by, W, H, c);

    float u = W / 57, ix = bx + 5 * u, iy = by + 5 * u, iw = W - 12 * u, ih = H - 13 * u;
    // Scaling by p makes the gauge fill up while the bar slides in.
    float sp = fig.shown * p, tp = fig.trail * p;
    float empty = (1 - sp) * ih, damage = (tp - sp) * ih;
    // The fill stands on the bottom edge, and the damage band ends exactly where it begins.
    float ft = iy + empty, fh = ih - empty;
    draw_fill(sink, {ix, iy, iw, empty}, {0, 0, 0, alpha(150 * c)});
    draw_fill(sink, {ix, ft - damage, iw, damage}, {255, 200, 190, alpha(215 * c)});
    float x = ix;
    for (const band& b : BANDS) {
        float w = iw * (float)b.width / 46.0f;
        draw_fill(sink, {x, ft, w, fh}, {b.r, b.g, b.b, (uint8_t)A});
        x += w;
    }

    name(sink, slot.row->name ? slot.row->name : tr("BOSS"), bx, by, H, s, c, A);
}

void bossbar_draw(SDL_Renderer* renderer, const SDL_FRect* game)
{
    draw_sink sink = draw_sink_sdl(renderer);
    bossbar_draw_to(&sink, game);
}
