// The CRT filter: see crt.h.
#include "host/crt.h"
#include "host/crt_soft.h"

#include <math.h>
#include <stdlib.h>

namespace {

const crt_style STYLES[4] = {
    {0, 0, 0, 0, 0, 0},
    {0.62f, 0.30f, 0.30f, 0.22f, 0.18f, 0.025f},  // arcade monitor: aperture grille
    {0.45f, 0.36f, 0.24f, 0.30f, 0.32f, 0.05f},   // home set: slot mask
    {0.30f, 0.40f, 0.12f, 0.20f, 0.12f, 0.03f},   // scanlines and glow only
};

const int STYLE_ARCADE = 1, STYLE_TV = 2;

// Mask tiles: a stripe keeps its own primary and dims the other two.
const uint32_t GRILLE[3] = {0xFFFF9E9Eu, 0xFF9EFF9Eu, 0xFF9E9EFFu};
const uint32_t R_ = 0xFFFFB2B2u, G_ = 0xFFB2FFB2u, B_ = 0xFFB2B2FFu, D_ = 0xFFB2B2B2u;
const uint32_t DOTS[4 * 6] = {
    D_, D_, D_, R_, G_, B_,
    R_, G_, B_, R_, G_, B_,
    R_, G_, B_, D_, D_, D_,
    R_, G_, B_, R_, G_, B_,
};

// The look is the picture times the lines and the mask, plus the picture
// and its blur at their levels, each add saturating, and all of it darkened
// by the border last: bright light near the edges still meets the border.
// On a software renderer every full-size draw costs a pass over the pixels,
// so the static layers are baked into W×H textures: `shade`, drawn with
// multiply blending, whose colour is lines × mask and whose alpha leaves
// room for the picture added back (the sharp glow); `border`, the border's
// greys, drawn last with modulate blending. A frame is then four full-size
// draws: the picture, `shade`, the blur and `border`.
SDL_Texture* shade = nullptr;
int shade_w = 0, shade_h = 0;
int shade_style = -1;
float shade_pitch = 0.0f;
SDL_Texture* border = nullptr;   // the border's greys, W×H
SDL_Texture* glow_a = nullptr;
SDL_Texture* glow_b = nullptr;
bool targets_made = false;
SDL_Texture* screen = nullptr;
// The blur scaled up linearly to half the screen's size, then added doubled
// with hard pixels in the same pass: the 2×2 steps of a blur are invisible
// and the software renderer adds without a stretched copy in between.
SDL_Texture* haze = nullptr;
// The curved glass, bent in a target of the screen's own format (the
// software renderer's fast path) and laid over the window with its clear
// surroundings, whatever the window's format.
SDL_Texture* glass = nullptr;
int screen_w = 0, screen_h = 0;
struct {
    SDL_Vertex v[CRT_MESH_VERTICES];
    int idx[CRT_MESH_INDICES];
} curved;
crt_builds builds = {0, 0, 0};

const int GLOW_W = 80, GLOW_H = 56;

void destroy(SDL_Texture*& t)
{
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

SDL_Texture* pattern(SDL_Renderer* r, int w, int h, const uint32_t* px, SDL_BlendMode blend)
{
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (!SDL_UpdateTexture(t, nullptr, px, w * 4)) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    return t;
}

SDL_Texture* target(SDL_Renderer* r, int w, int h, SDL_BlendMode blend)
{
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_LINEAR);
    SDL_SetTextureBlendMode(t, blend);
    return t;
}

void make_targets(SDL_Renderer* r)
{
    if (targets_made) return;
    targets_made = true;
    builds.targets++;
    glow_a = target(r, 160, 112, SDL_BLENDMODE_NONE);
    glow_b = target(r, GLOW_W, GLOW_H, SDL_BLENDMODE_NONE);
}

// Rebuilt when the size, the style or the line pitch changes. Without memory
// or a texture the layer is missing this frame, and tried again next frame.
void make_shade(SDL_Renderer* r, int w, int h, int style, float pitch)
{
    if (shade && border && shade_w == w && shade_h == h && shade_style == style && shade_pitch == pitch) return;
    destroy(shade);
    destroy(border);
    uint32_t* px = static_cast<uint32_t*>(malloc(size_t(w) * size_t(h) * 4));
    if (!px) return;
    crt_shade(crt_style_of(style), style, w, h, pitch, px);
    shade = pattern(r, w, h, px, SDL_BLENDMODE_MUL);
    crt_dim(crt_style_of(style), w, h, px);
    border = pattern(r, w, h, px, SDL_BLENDMODE_MOD);
    free(px);
    if (!shade || !border) return;
    builds.shade++;
    shade_w = w;
    shade_h = h;
    shade_style = style;
    shade_pitch = pitch;
}

void make_screen(SDL_Renderer* r, int w, int h)
{
    if (screen && screen_w == w && screen_h == h) return;
    destroy(screen);
    destroy(haze);
    destroy(glass);
    screen = target(r, w, h, SDL_BLENDMODE_NONE);
    haze = target(r, (w + 1) / 2, (h + 1) / 2, SDL_BLENDMODE_ADD);
    if (haze) SDL_SetTextureScaleMode(haze, SDL_SCALEMODE_NEAREST);
    glass = target(r, w, h, SDL_BLENDMODE_BLEND);
    screen_w = screen ? w : 0;
    screen_h = screen ? h : 0;
    if (screen) builds.screen++;
}

}  // namespace

const crt_style* crt_style_of(int style) { return style >= 1 && style <= 3 ? &STYLES[style] : nullptr; }

// k: no lines at 1.5x and below, full depth from 3.5x up; each row's grey
// follows a Gaussian around the middle of its game line.
uint8_t crt_scanline_grey(const crt_style* s, int row, float pitch)
{
    double p = pitch;
    double k = double(s->line_depth) * fmin(fmax((p - 1.5) * 0.5, 0.0), 1.0);
    double q = (row + 0.5) / p;
    double t = (q - floor(q)) - 0.5;
    double sigma = s->line_sigma;
    double e = exp(-(t * t) / (2.0 * sigma * sigma));
    double v = trunc(255.0 * (1.0 - k * (1.0 - e)) + 0.5);
    return uint8_t(fmin(fmax(v, 0.0), 255.0));
}

bool crt_mask_shown(int style, float pitch) { return pitch >= 2.0f && (style == STYLE_ARCADE || style == STYLE_TV); }

// From radius 0.55 to full at 1.4; the horizontal term weighs 0.8, so the
// clear centre reaches further towards the sides.
uint8_t crt_vignette_alpha(int column, int row)
{
    double x = 2.0 * (column + 0.5) / 64.0 - 1.0;
    double y = 2.0 * (row + 0.5) / 64.0 - 1.0;
    double d = (sqrt(0.8 * x * x + y * y) - 0.55) / 0.85;
    if (d < 0) return 0;
    d = fmin(d, 1.0);
    return uint8_t(trunc(d * d * 255.0));
}

// The 64×64 border stretched linearly over w × h, as a texture draw would
// stretch it: the alpha at pixel (x, y), 0..255.
static float border_at(int x, int y, int w, int h)
{
    static uint8_t table[64][64];
    static bool made = false;
    if (!made) {
        for (int j = 0; j < 64; j++)
            for (int i = 0; i < 64; i++) table[j][i] = crt_vignette_alpha(i, j);
        made = true;
    }
    float u = fminf(fmaxf((x + 0.5f) * 64.0f / w - 0.5f, 0.0f), 63.0f);
    float v = fminf(fmaxf((y + 0.5f) * 64.0f / h - 0.5f, 0.0f), 63.0f);
    int i = int(u), j = int(v);
    int i1 = i < 63 ? i + 1 : 63, j1 = j < 63 ? j + 1 : 63;
    float fu = u - i, fv = v - j;
    float top = table[j][i] + (table[j][i1] - table[j][i]) * fu;
    float bottom = table[j1][i] + (table[j1][i1] - table[j1][i]) * fu;
    return top + (bottom - top) * fv;
}

// How much of the light the border lets through at (x, y): 1 in the clear
// centre.
static float border_light(const crt_style* s, int x, int y, int w, int h)
{
    float alpha = float(crt_level(s->vignette_alpha));
    return 1.0f - border_at(x, y, w, h) * alpha / (255.0f * 255.0f);
}

uint32_t crt_mask_texel(int style, int x, int y)
{
    if (style == STYLE_ARCADE) return GRILLE[x % 3];
    if (style == STYLE_TV) return DOTS[(y % 4) * 6 + x % 6];
    return 0xFFFFFFFFu;
}

// For multiply blending (dst × (colour + 1 − alpha)): the colour is the
// lines and the mask; 1 − alpha the sharp glow. The border comes after.
void crt_shade(const crt_style* s, int style, int w, int h, float pitch, uint32_t* px)
{
    const bool mask = crt_mask_shown(style, pitch);
    const uint32_t a = 255u - crt_level(s->sharp_glow);
    for (int y = 0; y < h; y++) {
        const float line = crt_scanline_grey(s, y, pitch) / 255.0f;
        for (int x = 0; x < w; x++) {
            const uint32_t m = mask ? crt_mask_texel(style, x, y) : 0xFFFFFFFFu;
            const uint32_t r = uint32_t(float(m >> 16 & 0xFF) * line + 0.5f);
            const uint32_t g = uint32_t(float(m >> 8 & 0xFF) * line + 0.5f);
            const uint32_t b = uint32_t(float(m & 0xFF) * line + 0.5f);
            px[y * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

// The border's greys at w × h: how much light it lets through, 255 in the
// clear centre.
void crt_dim(const crt_style* s, int w, int h, uint32_t* px)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t v = uint32_t(255.0f * border_light(s, x, y, w, h) + 0.5f);
            px[y * w + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
}

uint8_t crt_level(float amount)
{
    if (amount < 0) return 0;
    return uint8_t(trunc(fminf(amount, 1.0f) * 255.0f));
}

// 25 rows of 33 vertices; the middle of each edge stays, the corners move in.
void crt_mesh(const SDL_FRect* dst, float c, SDL_Vertex* v, int* idx)
{
    const float W = ceilf(dst->w), H = ceilf(dst->h);
    const float cx = dst->x + W / 2, cy = dst->y + H / 2;
    for (int i = 0; i <= 24; i++)
        for (int j = 0; j <= 32; j++) {
            float u = j / 32.0f, w = i / 24.0f;
            float X = 2 * u - 1, Y = 2 * w - 1;
            SDL_Vertex& out = v[i * 33 + j];
            out.position = {cx + W / 2 * X * (1 - c * Y * Y), cy + H / 2 * Y * (1 - c * X * X)};
            out.color = {1.0f, 1.0f, 1.0f, 1.0f};
            out.tex_coord = {u, w};
        }
    int n = 0;
    for (int k = 0; k < 24; k++)
        for (int l = 0; l < 32; l++) {
            int a = k * 33 + l;
            idx[n++] = a;
            idx[n++] = a + 1;
            idx[n++] = a + 34;
            idx[n++] = a;
            idx[n++] = a + 34;
            idx[n++] = a + 33;
        }
}

void add_texture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* dst, float amount)
{
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, b = 255;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    const Uint8 level = crt_level(amount);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    SDL_SetTextureColorMod(texture, level, level, level);
    SDL_RenderTexture(renderer, texture, nullptr, dst);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, r, g, b);
}

void crt_draw(SDL_Renderer* renderer, SDL_Texture* picture, const SDL_FRect* dst, int style, int curved_glass)
{
    const crt_style* s = crt_style_of(style);
    if (!s || !renderer || !picture || !dst) return;
    const int W = int(ceilf(dst->w)), H = int(ceilf(dst->h));
    if (W <= 0 || H <= 0) return;
    const float p = dst->h / 224.0f;

    make_targets(renderer);
    make_shade(renderer, W, H, style, p);
    make_screen(renderer, W, H);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);

    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_SCALEMODE_LINEAR;
    SDL_GetTextureBlendMode(picture, &mode);
    SDL_GetTextureScaleMode(picture, &scale);

    // The blurred picture: down to 160×112, then to 80×56 at the glow's
    // level, then up to full size.
    bool glow = false;
    if (glow_a && glow_b && haze) {
        const Uint8 level = crt_level(s->blur_glow);
        SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_LINEAR);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer, glow_a);
        SDL_RenderTexture(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, glow_b);
        SDL_SetTextureColorMod(glow_a, level, level, level);
        SDL_RenderTexture(renderer, glow_a, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, haze);
        SDL_RenderTexture(renderer, glow_b, nullptr, nullptr);
        SDL_SetTextureScaleMode(picture, scale);
        glow = true;
    }

    // Without the screen target the look is composed straight into dst, flat.
    SDL_FRect R = {0, 0, float(W), float(H)};
    SDL_SetRenderTarget(renderer, screen ? screen : previous);
    if (!screen) R = {floorf(dst->x), floorf(dst->y), float(W), float(H)};
    // The picture is opaque: copied, it is what it would be over black.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_RenderTexture(renderer, picture, nullptr, &R);
    SDL_SetTextureBlendMode(picture, mode);
    if (shade) SDL_RenderTexture(renderer, shade, nullptr, &R);
    if (glow) {
        const SDL_FRect doubled = {R.x, R.y, float((W + 1) / 2 * 2), float((H + 1) / 2 * 2)};
        SDL_RenderTexture(renderer, haze, nullptr, &doubled);
    }
    // After the saturating adds, so that bright light is darkened too.
    if (border) SDL_RenderTexture(renderer, border, nullptr, &R);
    SDL_SetRenderTarget(renderer, previous);
    if (!screen) return;

    const SDL_FRect out = {floorf(dst->x), floorf(dst->y), float(W), float(H)};
    if (!curved_glass) {
        SDL_RenderTexture(renderer, screen, nullptr, &out);
    } else if (glass) {
        // The same mesh, moved by whole pixels into the glass target.
        const SDL_FRect local = {dst->x - out.x, dst->y - out.y, dst->w, dst->h};
        crt_mesh(&local, s->curvature, curved.v, curved.idx);
        SDL_SetRenderTarget(renderer, glass);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, screen, curved.v, CRT_MESH_VERTICES, curved.idx, CRT_MESH_INDICES);
        SDL_SetRenderTarget(renderer, previous);
        SDL_RenderTexture(renderer, glass, nullptr, &out);
    } else {
        crt_mesh(dst, s->curvature, curved.v, curved.idx);
        SDL_RenderGeometry(renderer, screen, curved.v, CRT_MESH_VERTICES, curved.idx, CRT_MESH_INDICES);
    }
}

void crt_destroy(void)
{
    destroy(shade);
    destroy(border);
    destroy(glow_a);
    destroy(glow_b);
    destroy(screen);
    destroy(haze);
    destroy(glass);
    targets_made = false;
    shade_style = -1;
    shade_w = shade_h = 0;
    screen_w = screen_h = 0;
    crt_soft_destroy();
}

crt_builds crt_build_counts(void) { return builds; }
