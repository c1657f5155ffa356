#include "shell/picture.h"

#include <stdio.h>

#include "extras/bossbar_draw.h"
#include "gamedata/rom_set.h"
#include "host/crt.h"
#include "host/crt_soft.h"
#include "machine/vx.h"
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
static bool draw_soft(const SDL_FRect& rect)
{
    if (!crt_soft_renderer(render)) return false;
    const bool sharp = cfg.crt != CRT_OFF || cfg.filter == FILTER_SHARP;
    const soft_look look = {sharp ? SOFT_SHARP : cfg.filter == FILTER_SMOOTH ? SOFT_SMOOTH : SOFT_PIXEL,
                            sharp ? sharp_scale(rect) : 0, cfg.crt, cfg.crt_curve};
    return crt_soft_draw(render, vx.frame_argb, &rect, &look) != 0;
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

static void draw_game(const SDL_FRect& rect)
{
    if (!draw_soft(rect)) draw_textures(rect);
    if (cfg.crt == CRT_OFF && cfg.scanlines) {
        int count = scanline_rects(rect, lines);
        if (count) {
            SDL_SetRenderDrawBlendMode(render, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(render, 0, 0, 0, 110);
            SDL_RenderFillRects(render, lines, count);
        }
    }
}

void picture_draw(const loop_state* L)
{
    int W = 0, H = 0;
    SDL_GetRenderOutputSize(render, &W, &H);
    SDL_SetRenderDrawColor(render, 0, 0, 0, 255);
    SDL_RenderClear(render);
    picture_rect = game_rect(W, H, cfg.aspect, cfg.filter, cfg.integer_scale);
    if (L->boot_pass || !tex) return;
    draw_game(picture_rect);
    if (cfg.boss_bar) bossbar_draw(render, &picture_rect);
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
    SDL_RenderFillRect(render, &box);
    SDL_FRect strip = {box.x, 58, box.w, 2};
    SDL_SetRenderDrawColor(render, 242, 169, 0, 255);
    SDL_RenderFillRect(render, &strip);
    ui_text(render, UI_FONT_SEMIBOLD, 16, 0.5f, box.x + 18, 39, 0xffd8e6ecu, notice);
    SDL_SetRenderScale(render, 1, 1);
    return true;
}

void picture_destroy(void)
{
    if (tex_big) SDL_DestroyTexture(tex_big);
    tex_big = nullptr;
    big_scale = 0;
}
