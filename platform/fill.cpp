#include "platform/fill.h"

#include <string.h>

namespace {

// Below this many pixels SDL's own fill is cheap, and its draws stay batched.
constexpr int IN_PLACE_MIN_AREA = 64 * 64;

#if defined(__ELF__) && defined(__x86_64__)
#define FILL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FILL_CLONES
#endif

// One row of n pixels: each byte d becomes d × keep ÷ 255 + add, rounded
// down, keep and add given for the four bytes of a pixel. Blocks of 16
// bytes, which the compiler does at once.
FILL_CLONES void blend_row(Uint8* __restrict p, int n, const Uint16* __restrict keep, const Uint8* __restrict add)
{
    int i = 0;
    for (; i + 16 <= n * 4; i += 16)
        for (int j = 0; j < 16; j++) {
            const Uint16 x = Uint16(p[i + j] * keep[j]);
            p[i + j] = Uint8(((x + 1 + (x >> 8)) >> 8) + add[j]);
        }
    for (; i < n * 4; i++) {
        const Uint16 x = Uint16(p[i] * keep[i & 15]);
        p[i] = Uint8(((x + 1 + (x >> 8)) >> 8) + add[i & 15]);
    }
}

// The pixels the software renderer draws straight into: a window's
// surface, or the surface it was made for, of 32-bit pixels with red in the
// third byte (XRGB8888, ARGB8888) that need no lock; no target (its pixels
// are SDL's own), no logical size, no clip, the viewport at the corner.
// What SDL still has queued is drawn first.
SDL_Surface* output_pixels(SDL_Renderer* r)
{
    const char* name = SDL_GetRendererName(r);
    if (!name || strcmp(name, SDL_SOFTWARE_RENDERER) != 0 || SDL_GetRenderTarget(r) || SDL_RenderClipEnabled(r))
        return nullptr;
    SDL_RendererLogicalPresentation mode;
    int lw, lh;
    if (!SDL_GetRenderLogicalPresentation(r, &lw, &lh, &mode) || mode != SDL_LOGICAL_PRESENTATION_DISABLED)
        return nullptr;
    SDL_Rect viewport;
    if (!SDL_GetRenderViewport(r, &viewport) || viewport.x != 0 || viewport.y != 0) return nullptr;
    SDL_Window* w = SDL_GetRenderWindow(r);
    SDL_Surface* s = w ? nullptr
                       : static_cast<SDL_Surface*>(
                             SDL_GetPointerProperty(SDL_GetRendererProperties(r), SDL_PROP_RENDERER_SURFACE_POINTER, nullptr));
    if ((!w && !s) || !SDL_FlushRenderer(r)) return nullptr;
    if (w) s = SDL_GetWindowSurface(w);
    if (!s || !s->pixels || SDL_MUSTLOCK(s)) return nullptr;
    if (s->format != SDL_PIXELFORMAT_XRGB8888 && s->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    return s;
}

} // namespace

bool platform_fill_in_place(SDL_Renderer* r) { return output_pixels(r) != nullptr; }

bool platform_fill_rect(SDL_Renderer* r, const SDL_FRect* rect)
{
    SDL_BlendMode mode;
    Uint8 cr, cg, cb, ca;
    float sx, sy;
    // No rectangle: the whole viewport, which SDL measures in its own way.
    if (!rect || !SDL_GetRenderDrawBlendMode(r, &mode) || mode != SDL_BLENDMODE_BLEND ||
        !SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca) || !SDL_GetRenderScale(r, &sx, &sy))
        return SDL_RenderFillRect(r, rect);
    // SDL scales, then truncates each of x, y, w and h, at least 1 wide.
    const float fw = rect->w * sx, fh = rect->h * sy;
    if (!(fw * fh >= float(IN_PLACE_MIN_AREA))) return SDL_RenderFillRect(r, rect);
    SDL_Surface* s = output_pixels(r);
    if (!s) return SDL_RenderFillRect(r, rect);
    int x = int(rect->x * sx), y = int(rect->y * sy);
    int x1 = x + SDL_max(int(fw), 1), y1 = y + SDL_max(int(fh), 1);
    if (x1 > s->w) x1 = s->w;
    if (y1 > s->h) y1 = s->h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x1 <= x || y1 <= y) return true;
    // The colour premultiplied by its alpha. SDL writes an X byte as 0 and
    // blends an alpha byte as it blends a colour.
    const bool alpha = s->format == SDL_PIXELFORMAT_ARGB8888;
    Uint16 keep[16];
    Uint8 add[16];
    for (int j = 0; j < 16; j++) {
        const int ch = j & 3;
        keep[j] = Uint16(ch == 3 && !alpha ? 0 : 255 - ca);
        add[j] = Uint8(ch == 0 ? cb * ca / 255 : ch == 1 ? cg * ca / 255 : ch == 2 ? cr * ca / 255 : alpha ? ca : 0);
    }
    for (int row = y; row < y1; row++)
        blend_row(static_cast<Uint8*>(s->pixels) + size_t(row) * size_t(s->pitch) + size_t(x) * 4, x1 - x, keep, add);
    return true;
}
