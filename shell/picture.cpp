#include "shell/picture.h"

#include <stdio.h>

#include "extras/bossbar_draw.h"
#include "gamedata/rom_set.h"
#include "host/crt.h"
#include "host/crt_soft.h"
#include "extras/bosses.h"
#include "machine/vx.h"
#include "platform/fill.h"
#include "platform/present.h"
#include "services/config.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "services/ui_text.h"
#include "shell/frame_loop.h"
#include "shell/window.h"

SDL_FRect picture_rect;

static SDL_Texture* tex_big;
static int big_scale;
static SDL_FRect lines[224];

// What the window holds from the last pass. When only the composed picture
// was drawn there (no overlay, no scanlines) and the window has not been
// exposed since, the next pass copies only the picture rows that changed,
// leaves the black bars as they are, and sends only those rows to the
// display.
static struct {
    bool picture_only;   // the last pass drew the composed picture and nothing over it
    int w, h;            // the output then
    SDL_Rect covered;    // where the picture was
} shown;
static bool exposed = true;
static soft_damage damage;
static bool partial;     // this pass's present may send the damage alone

// The picture enlarged by a whole number with hard pixels; its own linear
// scaling then softens only the last, fractional step. The machine's picture
// is opaque, so it is copied rather than blended: the same pixels, without
// the software renderer's slow blending path.
static SDL_Texture* enlarged(const SDL_FRect& rect)
{
    int s = sharp_scale(rect);
    if (s != big_scale || !tex_big) {
        if (tex_big) SDL_DestroyTexture(tex_big);
        tex_big = SDL_CreateTexture(render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320 * s, 224 * s);
        if (tex_big) SDL_SetTextureScaleMode(tex_big, SDL_SCALEMODE_LINEAR);
        if (tex_big) SDL_SetTextureBlendMode(tex_big, SDL_BLENDMODE_NONE);
        big_scale = s;
    }
    if (!tex_big) return nullptr;
    SDL_SetTextureScaleMode(tex, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(render, tex_big);
    SDL_RenderTexture(render, tex, nullptr, nullptr);
    SDL_SetRenderTarget(render, nullptr);
    return tex_big;
}

// On SDL's software renderer the picture and the CRT look are composed in
// one pass of our own instead of the texture draws below.
static bool draw_soft(const SDL_FRect& rect, bool kept)
{
    if (!crt_soft_renderer(render)) return false;
    const bool sharp = cfg.crt != CRT_OFF || cfg.filter == FILTER_SHARP;
    const soft_look look = {sharp ? SOFT_SHARP : cfg.filter == FILTER_SMOOTH ? SOFT_SMOOTH : SOFT_PIXEL,
                            sharp ? sharp_scale(rect) : 0, cfg.crt, cfg.crt_curve};
    damage.kept = kept;
    return crt_soft_draw(render, vx.frame_argb, &rect, &look, &damage) != 0;
}

// Black where the picture leaves the window, instead of clearing it all.
static void fill_bars(int W, int H, const SDL_Rect& c)
{
    const int x1 = SDL_min(SDL_max(c.x, 0), W), y1 = SDL_min(SDL_max(c.y, 0), H);
    const int x2 = SDL_max(SDL_min(c.x + c.w, W), x1), y2 = SDL_max(SDL_min(c.y + c.h, H), y1);
    const SDL_FRect bars[4] = {
        {0, 0, float(W), float(y1)},
        {0, float(y2), float(W), float(H - y2)},
        {0, float(y1), float(x1), float(y2 - y1)},
        {float(x2), float(y1), float(W - x2), float(y2 - y1)},
    };
    SDL_SetRenderDrawBlendMode(render, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(render, 0, 0, 0, 255);
    for (const SDL_FRect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(render, &b);
}

static void draw_textures(const SDL_FRect& rect)
{
    SDL_UpdateTexture(tex, nullptr, vx.frame_argb, VX_WIDTH * 4);
    if (cfg.crt != CRT_OFF || cfg.filter == FILTER_SHARP) {
        SDL_Texture* big = enlarged(rect);
        if (big && cfg.crt != CRT_OFF) crt_draw(render, big, &rect, cfg.crt, cfg.crt_curve);
        else if (big) SDL_RenderTexture(render, big, nullptr, &rect);
    } else {
        SDL_SetTextureScaleMode(tex, cfg.filter == FILTER_SMOOTH ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST);
        SDL_RenderTexture(render, tex, nullptr, &rect);
    }
}

static void clear_all(void)
{
    SDL_SetRenderDrawColor(render, 0, 0, 0, 255);
    SDL_RenderClear(render);
}

// 1 when only the composed picture (and its bars) is in the window.
static bool draw_game(const SDL_FRect& rect, int W, int H)
{
    const bool kept = shown.picture_only && !exposed && shown.w == W && shown.h == H;
    bool only = false;
    if (draw_soft(rect, kept)) {
        if (!kept || damage.covered.x != shown.covered.x || damage.covered.y != shown.covered.y ||
            damage.covered.w != shown.covered.w || damage.covered.h != shown.covered.h) {
            // The picture moved, or something else was drawn: it was copied
            // whole; the bars are drawn anew.
            fill_bars(W, H, damage.covered);
            partial = false;
        } else {
            partial = true;
        }
        shown.covered = damage.covered;
        only = true;
    } else {
        clear_all();
        draw_textures(rect);
    }
    if (cfg.crt == CRT_OFF && cfg.scanlines) {
        int count = scanline_rects(rect, lines);
        if (count) {
            SDL_SetRenderDrawBlendMode(render, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(render, 0, 0, 0, 110);
            SDL_RenderFillRects(render, lines, count);
            only = false;
        }
    }
    return only;
}

void picture_draw(const loop_state* L)
{
    int W = 0, H = 0;
    SDL_GetRenderOutputSize(render, &W, &H);
    picture_rect = game_rect(W, H, cfg.aspect, cfg.filter, cfg.integer_scale);
    partial = false;
    bool only = false;
    if (L->boot_pass || !tex) {
        clear_all();
    } else {
        only = draw_game(picture_rect, W, H);
        if (cfg.boss_bar) {
            if (bossbar_supported() && bossbar_current() >= 0) only = false;
            bossbar_draw(render, &picture_rect);
        }
    }
    exposed = false;
    shown.picture_only = only;
    shown.w = W;
    shown.h = H;
}

void picture_expose(void) { exposed = true; }

static bool notice_shown(void) { return notice[0] && SDL_GetTicksNS() < notice_until; }

void picture_present(bool overlays)
{
    if (overlays || notice_shown()) shown.picture_only = false;
    if (partial && shown.picture_only) platform_present_rects(render, damage.spans, damage.n_spans);
    else SDL_RenderPresent(render);
}

uint64_t picture_notice_drawn;

bool picture_notice(void)
{
    uint64_t now = SDL_GetTicksNS();
    if (!notice[0] || now >= notice_until) return false;
    if (notice_until == NOTICE_PENDING) notice_until = now + NOTICE_NS;
    picture_notice_drawn = notice_until;
    int W = 0, H = 0;
    SDL_GetRenderOutputSize(render, &W, &H);
    float s = notice_scale(W, H);
    SDL_SetRenderScale(render, s, s);
    SDL_SetRenderDrawBlendMode(render, SDL_BLENDMODE_BLEND);
    float tw = ui_text_width(UI_FONT_SEMIBOLD, 16, 0.5f, notice);
    SDL_FRect box = {(float)W / s - 24 - tw - 36, 20, tw + 36, 40};
    SDL_SetRenderDrawColor(render, 10, 12, 13, 235);
    platform_fill_rect(render, &box);
    SDL_FRect strip = {box.x, 58, box.w, 2};
    SDL_SetRenderDrawColor(render, 242, 169, 0, 255);
    SDL_RenderFillRect(render, &strip);
    ui_text(render, UI_FONT_SEMIBOLD, 16, 0.5f, box.x + 18, 39, 0xffd8e6ecu, notice);
    SDL_SetRenderScale(render, 1, 1);
    return true;
}

void picture_destroy(void)
{
    shown.picture_only = false;
    if (tex_big) SDL_DestroyTexture(tex_big);
    tex_big = nullptr;
    big_scale = 0;
}
