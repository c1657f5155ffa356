// The CRT filter: see crt.h.
#include "host/crt.h"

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

SDL_Texture* lines = nullptr;
int lines_h = 0;
int lines_style = -1;
float lines_pitch = 0.0f;
SDL_Texture* grille = nullptr;
SDL_Texture* dots = nullptr;
SDL_Texture* vignette = nullptr;
SDL_Texture* glow_a = nullptr;
SDL_Texture* glow_b = nullptr;
bool patterns_made = false;
SDL_Texture* screen = nullptr;
int screen_w = 0, screen_h = 0;
struct {
    SDL_Vertex v[CRT_MESH_VERTICES];
    int idx[CRT_MESH_INDICES];
} curved;
crt_builds builds = {0, 0, 0};

SDL_Texture* pattern(SDL_Renderer* r, int w, int h, const uint32_t* px, SDL_BlendMode blend, SDL_ScaleMode scale)
{
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    if (!SDL_UpdateTexture(t, nullptr, px, w * 4)) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureScaleMode(t, scale);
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

void make_patterns(SDL_Renderer* r)
{
    if (patterns_made) return;
    patterns_made = true;
    builds.patterns++;
    grille = pattern(r, 3, 1, GRILLE, SDL_BLENDMODE_MOD, SDL_SCALEMODE_NEAREST);
    dots = pattern(r, 6, 4, DOTS, SDL_BLENDMODE_MOD, SDL_SCALEMODE_NEAREST);
    static uint32_t border[64 * 64];
    for (int j = 0; j < 64; j++)
        for (int i = 0; i < 64; i++) border[j * 64 + i] = uint32_t(crt_vignette_alpha(i, j)) << 24;
    vignette = pattern(r, 64, 64, border, SDL_BLENDMODE_BLEND, SDL_SCALEMODE_LINEAR);
    glow_a = target(r, 160, 112, SDL_BLENDMODE_BLEND);
    glow_b = target(r, 80, 56, SDL_BLENDMODE_BLEND);
}

// Rebuilt when the height, the style or the line pitch changes. Without
// memory or a texture there are no scanlines this frame, and a retry next.
void make_lines(SDL_Renderer* r, int h, int style, float pitch)
{
    if (lines && lines_h == h && lines_style == style && lines_pitch == pitch) return;
    if (lines) {
        SDL_DestroyTexture(lines);
        lines = nullptr;
    }
    uint32_t* px = static_cast<uint32_t*>(malloc(size_t(h) * 4));
    if (!px) return;
    const crt_style* s = crt_style_of(style);
    for (int row = 0; row < h; row++) {
        uint32_t v = crt_scanline_grey(s, row, pitch);
        px[row] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    lines = pattern(r, 1, h, px, SDL_BLENDMODE_MOD, SDL_SCALEMODE_NEAREST);
    free(px);
    if (!lines) return;
    builds.lines++;
    lines_h = h;
    lines_style = style;
    lines_pitch = pitch;
}

void make_screen(SDL_Renderer* r, int w, int h)
{
    if (screen && screen_w == w && screen_h == h) return;
    if (screen) SDL_DestroyTexture(screen);
    screen = target(r, w, h, SDL_BLENDMODE_NONE);
    screen_w = screen ? w : 0;
    screen_h = screen ? h : 0;
    if (screen) builds.screen++;
}

void destroy(SDL_Texture*& t)
{
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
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

    make_patterns(renderer);
    make_lines(renderer, H, style, p);
    make_screen(renderer, W, H);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);

    // The blurred picture: down to 160×112, then to 80×56, linearly.
    bool glow = false;
    if (glow_a && glow_b) {
        SDL_ScaleMode mode = SDL_SCALEMODE_LINEAR;
        SDL_GetTextureScaleMode(picture, &mode);
        SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_LINEAR);
        SDL_SetRenderTarget(renderer, glow_a);
        SDL_RenderTexture(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, glow_b);
        SDL_RenderTexture(renderer, glow_a, nullptr, nullptr);
        SDL_SetTextureScaleMode(picture, mode);
        glow = true;
    }

    // Without the screen target the look is composed straight into dst, flat.
    SDL_FRect R = {0, 0, float(W), float(H)};
    if (screen) {
        SDL_SetRenderTarget(renderer, screen);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    } else {
        SDL_SetRenderTarget(renderer, previous);
        R = {floorf(dst->x), floorf(dst->y), float(W), float(H)};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer, &R);
    }
    SDL_RenderTexture(renderer, picture, nullptr, &R);
    if (lines) SDL_RenderTexture(renderer, lines, nullptr, &R);
    if (crt_mask_shown(style, p)) {
        SDL_Texture* mask = style == STYLE_ARCADE ? grille : dots;
        if (mask) SDL_RenderTextureTiled(renderer, mask, nullptr, 1.0f, &R);
    }
    add_texture(renderer, picture, &R, s->sharp_glow);
    if (glow) add_texture(renderer, glow_b, &R, s->blur_glow);
    if (vignette) {
        SDL_SetTextureAlphaMod(vignette, Uint8(trunc(s->vignette_alpha * 255.0f)));
        SDL_RenderTexture(renderer, vignette, nullptr, &R);
    }
    SDL_SetRenderTarget(renderer, previous);
    if (!screen) return;

    if (!curved_glass) {
        SDL_FRect out = {floorf(dst->x), floorf(dst->y), float(W), float(H)};
        SDL_RenderTexture(renderer, screen, nullptr, &out);
    } else {
        crt_mesh(dst, s->curvature, curved.v, curved.idx);
        SDL_RenderGeometry(renderer, screen, curved.v, CRT_MESH_VERTICES, curved.idx, CRT_MESH_INDICES);
    }
}

void crt_destroy(void)
{
    destroy(lines);
    destroy(grille);
    destroy(dots);
    destroy(vignette);
    destroy(glow_a);
    destroy(glow_b);
    destroy(screen);
    patterns_made = false;
    lines_style = -1;
    screen_w = screen_h = 0;
}

crt_builds crt_build_counts(void) { return builds; }
