// Windows, displays, the renderer, textures and surfaces in SDL3's shape.
#include "platform/sdl2_internal.h"

#include <SDL_test_font.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace kp3 {

// Presents SDL2's windows, renderer, textures and surfaces under SDL3's signatures and
// conventions: true for success, ids that start at 1, linear scaling and blending by default.
// Renderers, textures and surfaces are wrapped in calloc'd records that own the SDL2 object behind
// them, while a window is the SDL2 pointer itself under another type. The renderer record links
// its textures, so destroying it frees their records too. Rectangle fills on SDL2's software
// renderer go through fill_one, which picks the cheapest of four ways by opacity, size and state.
// Text, tiling and fills keep caches that are built on first use.
struct SDL_Renderer {
    ::SDL_Renderer* r;
    // Follows SDL2's target: set after SDL2 has accepted the change, and cleared when that texture
    // is destroyed. Null means the window or the software surface.
    SDL_Texture* target;
    texture_rec* textures;
    ::SDL_Texture* font;         // the debug text's glyphs, made on first use
    // While this is set, SDL2 derives the scale from the logical size, so the scale functions and
    // the direct fills below stand aside.
    bool logical;                // a logical presentation is set
    ::SDL_Color* colors;         // geometry colours converted to bytes
    // Room in `colors`, counted in vertices; it grows and does not shrink before the renderer is
    // destroyed.
    int colors_cap;
    bool software;               // SDL2's own software renderer
    ::SDL_Texture* band;         // rows of one colour for blended fills, made on first use
    // Width of `band` in pixels. It may exceed the output's after the window shrinks, but a
    // narrower band is made anew.
    int band_w;
    Uint32 band_rgb;             // the colour in `band`; above 0xFFFFFF: none yet
    ::SDL_Surface* surface;      // a software renderer's own surface, not a window's
};

namespace {

bool ok(int sdl2_result) { return sdl2_result == 0; }

// Sets the error text and returns false: SDL_SetError returns -1, which is not 0. Functions that
// return pointers use it inside a conditional with two equal branches, just to set the error in
// the same statement.
bool invalid(const char* what) { return ::SDL_SetError("Parameter '%s' is invalid", what) == 0; }

// Takes ownership of r: if the record can't be allocated, r is destroyed here, so the caller has
// nothing to clean up. A null r passes through as null with SDL2's error left in place.
SDL_Renderer* renderer_wrap(::SDL_Renderer* r)
{
    if (!r) return nullptr;
    // Zeroed memory is the valid starting state: no target, no textures, no caches, no logical
    // size.
    SDL_Renderer* w = static_cast<SDL_Renderer*>(calloc(1, sizeof(SDL_Renderer)));
    if (!w) {
        ::SDL_DestroyRenderer(r);
        ::SDL_OutOfMemory();
        return nullptr;
    }
    w->r = r;
    ::SDL_RendererInfo info;
    // Compared by name, because a software renderer may also come from SDL2's own choice of driver
    // and not just from an explicit request.
    w->software = ::SDL_GetRendererInfo(r, &info) == 0 && info.name && strcmp(info.name, "software") == 0;
    return w;
}

Uint32 sdl2_window_flags(SDL_WindowFlags f)
{
    Uint32 out = 0;
    // Full screen means the desktop's own resolution here, so no display mode is switched.
    if (f & SDL_WINDOW_FULLSCREEN) out |= ::SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (f & SDL_WINDOW_HIDDEN) out |= ::SDL_WINDOW_HIDDEN;
    if (f & SDL_WINDOW_RESIZABLE) out |= ::SDL_WINDOW_RESIZABLE;
    return out;
}

// SDL3 positions name display ids; SDL2's name display indices.
int sdl2_position(int v)
{
    Uint32 u = Uint32(v);
    // The upper half marks "centred" and the lower half names the display. Id 2 becomes index 1;
    // id 1 and id 0, the primary display, both become index 0. Ordinary coordinates pass
    // unchanged, including negative ones, whose upper half is 0xFFFF.
    if ((u & 0xFFFF0000u) == SDL_WINDOWPOS_CENTERED_MASK) {
        Uint32 id = u & 0xFFFFu;
        return int(SDL_WINDOWPOS_CENTERED_MASK | (id ? id - 1 : 0));
    }
    return v;
}

::SDL_Rect int_rect(const SDL_FRect& f)
{
    // Rounds the origin down and the size to nearest: {1.7, 2.2, 7.6, 8.4} gives {1, 2, 8, 8}.
    // SDL2 takes source rectangles in whole pixels.
    return ::SDL_Rect{int(floorf(f.x)), int(floorf(f.y)), int(lroundf(f.w)), int(lroundf(f.h))};
}

// The 8×8 glyphs of SDL2's test font, taken once from its own drawing.
Uint8 g_glyphs[128][8];
// Set last in glyphs_load, so a failed attempt leaves it false and the next call tries again. The
// glyph bits are shared by all renderers; the textures made from them are not.
bool g_glyphs_ready = false;

// Draws the font's printable characters side by side on a 1024 x 8 surface with a temporary
// software renderer, then packs each row of each glyph into one byte.
bool glyphs_load()
{
    if (g_glyphs_ready) return true;
    ::SDL_Surface* s = ::SDL_CreateRGBSurfaceWithFormat(0, 128 * 8, 8, 32, ::SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    ::SDL_Renderer* soft = ::SDL_CreateSoftwareRenderer(s);
    if (!soft) {
        ::SDL_FreeSurface(s);
        return false;
    }
    ::SDL_SetRenderDrawColor(soft, 0, 0, 0, 255);
    ::SDL_RenderClear(soft);
    ::SDL_SetRenderDrawColor(soft, 255, 255, 255, 255);
    // Codes outside 32 to 126 are not drawn, so their cells stay black and their glyphs come out
    // empty.
    for (int c = 32; c < 127; c++) ::SDLTest_DrawCharacter(soft, c * 8, 0, Uint32(c));
    ::SDL_RenderPresent(soft);
    for (int c = 0; c < 128; c++)
        for (int y = 0; y < 8; y++) {
            // Rows are found through the pitch, which may be larger than the width times four.
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            Uint8 bits = 0;
            // The leftmost pixel goes into the highest bit: x 0 sets 0x80 and x 7 sets 0x01. White
            // on black means that testing the red byte is enough.
            for (int x = 0; x < 8; x++)
                if (row[c * 8 + x] & 0x00FF0000u) bits |= Uint8(0x80 >> x);
            g_glyphs[c][y] = bits;
        }
    ::SDLTest_CleanupTextDrawing();
    ::SDL_DestroyRenderer(soft);
    ::SDL_FreeSurface(s);
    g_glyphs_ready = true;
    return true;
}

::SDL_Texture* font_texture(SDL_Renderer* r)
{
    // One texture per renderer, since an SDL2 texture can't be used with another renderer. It has
    // no record in the texture list; SDL2 frees it together with the renderer.
    if (r->font) return r->font;
    if (!glyphs_load()) return nullptr;
    // 32 KB, static to keep it off the stack. It is filled again for each new renderer, as the
    // texture takes a copy.
    static Uint32 pixels[8][128 * 8];
    // Empty pixels are transparent white and set ones opaque white, so that the colour and alpha
    // modulation in SDL_RenderDebugText gives the draw colour exactly.
    for (int c = 0; c < 128; c++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                pixels[y][c * 8 + x] = (g_glyphs[c][y] & (0x80 >> x)) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    ::SDL_Texture* t = ::SDL_CreateTexture(r->r, ::SDL_PIXELFORMAT_ARGB8888, ::SDL_TEXTUREACCESS_STATIC, 128 * 8, 8);
    if (!t) return nullptr;
    ::SDL_UpdateTexture(t, nullptr, pixels, 128 * 8 * 4);
    ::SDL_SetTextureBlendMode(t, ::SDL_BLENDMODE_BLEND);
    ::SDL_SetTextureScaleMode(t, ::SDL_ScaleModeNearest);
    r->font = t;
    return t;
}

// The next code point of UTF-8 text; malformed bytes count as one character.
Uint32 next_code_point(const char*& s)
{
    // Advances s past what it read, by at least one byte, so a caller that stops at the
    // terminating zero comes to an end. Callers must not pass the end of the text.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    Uint32 c = p[0];
    // n is the number of bytes that follow the first one. -1 marks a byte that can't start a
    // character, such as a stray continuation byte.
    int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) {
        s++;
        return 0xFFFD;
    }
    // Strips the length bits from the first byte, leaving 5, 4 or 3 bits for n of 1, 2 or 3. For
    // C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives 233, the code of é.
    c &= n == 0 ? 0x7F : (0x3F >> n);
    for (int i = 1; i <= n; i++) {
        // The byte that breaks the sequence is not skipped: s stops on it and it starts the next
        // character. This also keeps a sequence cut off by the terminating zero from running past
        // the end of the string.
        if ((p[i] & 0xC0) != 0x80) {
            s += i;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    s += n + 1;
    return c;
}

// Makes room for n colours, doubling from 256: 1000 vertices give 1024. Old contents don't matter
// to the caller, which fills the array anew for each draw.
bool ensure_colors(SDL_Renderer* r, int n)
{
    if (n <= r->colors_cap) return true;
    int cap = r->colors_cap ? r->colors_cap : 256;
    while (cap < n) cap *= 2;
    // realloc's result goes through a local, so that on failure the old array and its capacity
    // remain valid and are still freed with the renderer.
    void* p = realloc(r->colors, size_t(cap) * sizeof(::SDL_Color));
    if (!p) return ::SDL_OutOfMemory() == 0;
    r->colors = static_cast<::SDL_Color*>(p);
    r->colors_cap = cap;
    return true;
}

Uint8 channel(float v)
{
    // Written as a negated test so that NaN gives 0 too; converting NaN to an integer would be
    // undefined. Above that, values round to nearest: 0.5 gives 128.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return Uint8(v * 255.0f + 0.5f);
}

// Frees the record, the kept pixels and the tiled copy, but not t->t: SDL_DestroyTexture destroys
// that itself, and SDL_DestroyRenderer leaves it to SDL2.
void texture_free(texture_rec* t)
{
    if (t->tiled) ::SDL_DestroyTexture(t->tiled);
    free(t->shadow);
    free(t);
}

}  // namespace

// ---- Windows and displays ----

bool SDL_CreateWindowAndRenderer(const char* title, int width, int height, SDL_WindowFlags window_flags,
                                 SDL_Window** window, SDL_Renderer** renderer)
{
    // Both outputs are checked first and then cleared, so every later failure leaves them null.
    if (!window) return invalid("window");
    if (!renderer) return invalid("renderer");
    *window = nullptr;
    *renderer = nullptr;
    ::SDL_Window* w = ::SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                         height, sdl2_window_flags(window_flags));
    if (!w) return false;
#if defined(__linux__)
    // A software-rendered window is shown through its surface. SDL2 would
    // upload that surface into an OpenGL texture each frame, which without a
    // GPU (Mesa's llvmpipe) is a second software renderer; X11's shared
    // memory shows it directly. SDL_FRAMEBUFFER_ACCELERATION set by the user
    // still wins.
    ::SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", ::SDL_HINT_DEFAULT);
#endif
    ::SDL_Renderer* r = ::SDL_CreateRenderer(w, -1, 0);
    // Falls back to the software renderer when the default choice fails. If this fails as well,
    // renderer_wrap passes the null on and the window is destroyed below.
    if (!r) r = ::SDL_CreateRenderer(w, -1, ::SDL_RENDERER_SOFTWARE);
    SDL_Renderer* wrapped = renderer_wrap(r);
    if (!wrapped) {
        ::SDL_DestroyWindow(w);
        return false;
    }
    // Tracked after the last step that can fail, so that the error paths need no untracking.
    window_track(w);
    *window = kp3_of(w);
    *renderer = wrapped;
    return true;
}

void SDL_DestroyWindow(SDL_Window* window)
{
    if (!window) return;
    // Must come before the window is destroyed, or the tracking would hold a dangling pointer.
    window_untrack(sdl2_of(window));
    ::SDL_DestroyWindow(sdl2_of(window));
}

SDL_WindowID SDL_GetWindowID(SDL_Window* window) { return window ? ::SDL_GetWindowID(sdl2_of(window)) : 0; }

SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window)
{
    if (!window) return 0;
    Uint32 f = ::SDL_GetWindowFlags(sdl2_of(window));
    SDL_WindowFlags out = 0;
    // SDL2's desktop full screen contains the plain full-screen bit, so this test catches both
    // kinds.
    if (f & ::SDL_WINDOW_FULLSCREEN) out |= SDL_WINDOW_FULLSCREEN;
    if (f & ::SDL_WINDOW_HIDDEN) out |= SDL_WINDOW_HIDDEN;
    if (f & ::SDL_WINDOW_RESIZABLE) out |= SDL_WINDOW_RESIZABLE;
    return out;
}

bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    if (!window) return invalid("window");
    ::SDL_GetWindowSize(sdl2_of(window), w, h);
    return true;
}

bool SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h)
{
    if (!window) return invalid("window");
    ::SDL_SetWindowMinimumSize(sdl2_of(window), min_w, min_h);
    return true;
}

bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen)
{
    if (!window) return invalid("window");
    // Uses the same desktop mode as window creation; 0 returns to a normal window.
    return ok(::SDL_SetWindowFullscreen(sdl2_of(window), fullscreen ? ::SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
}

bool SDL_SetWindowSize(SDL_Window* window, int w, int h)
{
    if (!window) return invalid("window");
    ::SDL_SetWindowSize(sdl2_of(window), w, h);
    return true;
}

bool SDL_SetWindowPosition(SDL_Window* window, int x, int y)
{
    if (!window) return invalid("window");
    ::SDL_SetWindowPosition(sdl2_of(window), sdl2_position(x), sdl2_position(y));
    return true;
}

bool SDL_GetWindowPosition(SDL_Window* window, int* x, int* y)
{
    if (!window) return invalid("window");
    ::SDL_GetWindowPosition(sdl2_of(window), x, y);
    return true;
}

// SDL3's display ids start at 1: here they are SDL2's index plus one.
SDL_DisplayID SDL_GetDisplayForWindow(SDL_Window* window)
{
    // The conditional gives 0, SDL3's "no display", either way; it is there to set the error.
    if (!window) return invalid("window") ? 0 : 0;
    int index = ::SDL_GetWindowDisplayIndex(sdl2_of(window));
    return index < 0 ? 0 : SDL_DisplayID(index + 1);
}

bool SDL_GetDisplayUsableBounds(SDL_DisplayID displayID, SDL_Rect* rect)
{
    if (!displayID) return invalid("displayID");
    ::SDL_Rect r;
    // SDL2 counts displays from 0, hence the minus one; its own range check rejects ids that are
    // too high.
    if (::SDL_GetDisplayUsableBounds(int(displayID) - 1, &r) != 0) return false;
    if (rect) *rect = SDL_Rect{r.x, r.y, r.w, r.h};
    return true;
}

const SDL_DisplayMode* SDL_GetCurrentDisplayMode(SDL_DisplayID displayID)
{
    // One slot per display, so that the returned pointer stays valid without being freed. A later
    // call for the same display overwrites its slot; other displays keep theirs.
    static SDL_DisplayMode modes[16];
    if (!displayID || displayID > 16) return invalid("displayID") ? nullptr : nullptr;
    ::SDL_DisplayMode m;
    if (::SDL_GetCurrentDisplayMode(int(displayID) - 1, &m) != 0) return nullptr;
    SDL_DisplayMode& out = modes[displayID - 1];
    // SDL2 has whole hertz, so the exact fraction is the rate over 1: 60 gives 60/1. An unknown
    // rate stays 0 with denominator 0.
    out = SDL_DisplayMode{displayID, SDL_PixelFormat(m.format), m.w, m.h, 1.0f, float(m.refresh_rate),
                          m.refresh_rate, m.refresh_rate ? 1 : 0, nullptr};
    return &out;
}

// ---- Renderer ----

SDL_Renderer* SDL_CreateSoftwareRenderer(SDL_Surface* surface)
{
    if (!surface) return invalid("surface") ? nullptr : nullptr;
    SDL_Renderer* r = renderer_wrap(::SDL_CreateSoftwareRenderer(sdl2_of(surface)));
    // Borrowed, not owned: output_pixels draws into it directly, so the surface has to outlive the
    // renderer's use, and SDL_DestroyRenderer does not free it.
    if (r) r->surface = sdl2_of(surface);
    return r;
}

// As in SDL3, the renderer's textures go with it.
void SDL_DestroyRenderer(SDL_Renderer* renderer)
{
    if (!renderer) return;
    // SDL2's software renderer leaks when it is destroyed with a target set.
    if (renderer->target) ::SDL_SetRenderTarget(renderer->r, nullptr);
    // The next pointer is read before the record that holds it is freed. The SDL2 textures behind
    // the records are still alive at this point and go with the SDL2 renderer below.
    for (texture_rec* t = renderer->textures; t;) {
        texture_rec* next = t->next;
        texture_free(t);
        t = next;
    }
    if (renderer->band) ::SDL_DestroyTexture(renderer->band);
    ::SDL_DestroyRenderer(renderer->r);
    free(renderer->colors);
    free(renderer);
}

const char* SDL_GetRendererName(SDL_Renderer* renderer)
{
    ::SDL_RendererInfo info;
    if (!renderer || ::SDL_GetRendererInfo(renderer->r, &info) != 0) return nullptr;
    return info.name;
}

bool SDL_SetRenderVSync(SDL_Renderer* renderer, int vsync)
{
    if (!renderer) return invalid("renderer");
    // SDL2 knows just on and off, so any value other than 0, such as an interval of 2, switches it
    // on.
    return ok(::SDL_RenderSetVSync(renderer->r, vsync != 0));
}

bool SDL_GetRenderOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_GetRendererOutputSize(renderer->r, w, h));
}

bool SDL_SetRenderLogicalPresentation(SDL_Renderer* renderer, int w, int h, SDL_RendererLogicalPresentation mode)
{
    if (!renderer) return invalid("renderer");
    // A width or height of zero or less switches the presentation off, just as the disabled mode
    // does. Both paths set the flag, the integer scaling and the logical size together, since
    // other functions rely on the flag to tell which scale is in force.
    if (mode == SDL_LOGICAL_PRESENTATION_DISABLED || w <= 0 || h <= 0) {
        renderer->logical = false;
        ::SDL_RenderSetIntegerScale(renderer->r, ::SDL_FALSE);
        return ok(::SDL_RenderSetLogicalSize(renderer->r, 0, 0));
    }
    renderer->logical = true;
    ::SDL_RenderSetIntegerScale(renderer->r,
                                mode == SDL_LOGICAL_PRESENTATION_INTEGER_SCALE ? ::SDL_TRUE : ::SDL_FALSE);
    return ok(::SDL_RenderSetLogicalSize(renderer->r, w, h));
}

bool SDL_SetRenderScale(SDL_Renderer* renderer, float scaleX, float scaleY)
{
    if (!renderer) return invalid("renderer");
    if (renderer->logical) return true;  // SDL2 keeps the logical size's own scale
    return ok(::SDL_RenderSetScale(renderer->r, scaleX, scaleY));
}

bool SDL_GetRenderScale(SDL_Renderer* renderer, float* scaleX, float* scaleY)
{
    // Defaults of 1 are written first, so the outputs are defined even for a null renderer, and
    // are what is reported under a logical presentation, where SDL2's own scale is not the one the
    // caller set.
    if (scaleX) *scaleX = 1.0f;
    if (scaleY) *scaleY = 1.0f;
    if (!renderer) return invalid("renderer");
    if (!renderer->logical) ::SDL_RenderGetScale(renderer->r, scaleX, scaleY);
    return true;
}

bool SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture)
{
    if (!renderer) return invalid("renderer");
    // The stored target changes after SDL2 has agreed; on failure both sides still name the old
    // one.
    if (!ok(::SDL_SetRenderTarget(renderer->r, texture ? rec_of(texture)->t : nullptr))) return false;
    renderer->target = texture;
    return true;
}

SDL_Texture* SDL_GetRenderTarget(SDL_Renderer* renderer) { return renderer ? renderer->target : nullptr; }

bool SDL_SetRenderClipRect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    if (!renderer) return invalid("renderer");
    ::SDL_Rect r;
    if (rect) r = ::SDL_Rect{rect->x, rect->y, rect->w, rect->h};
    // A null rectangle switches clipping off.
    return ok(::SDL_RenderSetClipRect(renderer->r, rect ? &r : nullptr));
}

bool SDL_GetRenderClipRect(SDL_Renderer* renderer, SDL_Rect* rect)
{
    if (!renderer) return invalid("renderer");
    ::SDL_Rect r;
    ::SDL_RenderGetClipRect(renderer->r, &r);
    if (rect) *rect = SDL_Rect{r.x, r.y, r.w, r.h};
    return true;
}

bool SDL_RenderClipEnabled(SDL_Renderer* renderer) { return renderer && ::SDL_RenderIsClipEnabled(renderer->r); }

bool SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_SetRenderDrawColor(renderer->r, r, g, b, a));
}

bool SDL_GetRenderDrawColor(SDL_Renderer* renderer, Uint8* r, Uint8* g, Uint8* b, Uint8* a)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_GetRenderDrawColor(renderer->r, r, g, b, a));
}

bool SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blendMode)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_SetRenderDrawBlendMode(renderer->r, ::SDL_BlendMode(blendMode)));
}

bool SDL_GetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode* blendMode)
{
    if (!renderer) return invalid("renderer");
    ::SDL_BlendMode m;
    // The mode is read into an SDL2 variable first, as the two enums are distinct types; on
    // failure the caller's variable is left alone.
    if (!ok(::SDL_GetRenderDrawBlendMode(renderer->r, &m))) return false;
    if (blendMode) *blendMode = SDL_BlendMode(m);
    return true;
}

bool SDL_RenderClear(SDL_Renderer* renderer)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_RenderClear(renderer->r));
}

namespace {

// The smallest fill worth a band is 4096 pixels, such as 128 x 32; below that the setup is not
// repaid.
enum { BAND_ROWS = 32, BAND_MIN_AREA = 4096 };
// Blending in place costs a flush of SDL's queue, and pays off from a few
// rows of pixels: the scanlines of a large picture are such fills.
enum { IN_PLACE_MIN_AREA = 256 };

// A large blended fill on the window of SDL2's software renderer, drawn as
// copies of a band of the colour with the colour's alpha: the software
// renderer blends a filled rectangle one channel at a time, about 2.5 ns a
// pixel (5 ms to dim 1920 x 1080), while a copy of a texture without alpha
// under an alpha modulation takes its two-channels-at-once blitter, a third
// of that. Same pixels as SDL2's fill would cover; colours within 2 levels.
// That blitter writes alpha 255, so only the window, whose alpha is never
// shown, is drawn this way. 1: drawn; 0: not this case, nothing drawn;
// -1: a copy failed.
int fill_by_band(SDL_Renderer* renderer, const ::SDL_FRect& rect, ::SDL_Color c)
{
    // A render target may have an alpha channel that matters later, and a logical size has its own
    // scale and offset, so both are refused.
    if (renderer->target || renderer->logical) return 0;
    float sx = 1.0f, sy = 1.0f;
    ::SDL_RenderGetScale(renderer->r, &sx, &sy);
    // SDL2's software fill truncates each of the scaled x, y, w and h.
    float fw = rect.w * sx, fh = rect.h * sy;
    // Negated so that a NaN size is refused as well, before the casts to int below.
    if (!(fw * fh >= float(BAND_MIN_AREA))) return 0;
    int x = int(rect.x * sx), y = int(rect.y * sy), w = int(fw), h = int(fh);
    ::SDL_Rect viewport;
    ::SDL_RenderGetViewport(renderer->r, &viewport);
    int out_w = 0, out_h = 0;
    // The copies below are placed in output pixels from the corner, which holds when the viewport
    // starts there.
    if (viewport.x != 0 || viewport.y != 0 || ::SDL_GetRendererOutputSize(renderer->r, &out_w, &out_h) != 0)
        return 0;
    // What lies off the window is not drawn either way.
    int x1 = x + w < out_w ? x + w : out_w, y1 = y + h < out_h ? y + h : out_h;
    // Done after x1 and y1 are computed, as the right edge depends on the unclipped x. With x -10
    // and w 50, x1 is 40 and then x becomes 0: 40 pixels are left, not 50.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // Nothing is visible, which counts as drawn, so that the caller doesn't fall back to SDL2's
    // fill.
    if (x1 <= x || y1 <= y) return 1;
    // The band spans the output's full width, so one copy covers a row of any fill. It is remade
    // when the window has grown wider. Its blend mode has to be set, or the alpha modulation would
    // have no effect.
    if (!renderer->band || renderer->band_w < out_w) {
        if (renderer->band) ::SDL_DestroyTexture(renderer->band);
        renderer->band = ::SDL_CreateTexture(renderer->r, ::SDL_PIXELFORMAT_RGB888, ::SDL_TEXTUREACCESS_STREAMING,
                                             out_w, BAND_ROWS);
        renderer->band_w = out_w;
        // No real colour has bits above 0xFFFFFF, so this forces the first write. A zero here
        // would pass for black and leave the new texture's pixels unset.
        renderer->band_rgb = ~0u;
        if (!renderer->band) return 0;
        ::SDL_SetTextureBlendMode(renderer->band, ::SDL_BLENDMODE_BLEND);
    }
    Uint32 rgb = Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
    // Pixels are rewritten when the colour changes. The alpha is not part of the key: it is
    // applied as a modulation, so fading one colour costs no upload.
    if (renderer->band_rgb != rgb) {
        void* pixels;
        int pitch;
        if (::SDL_LockTexture(renderer->band, nullptr, &pixels, &pitch) != 0) return 0;
        for (int row = 0; row < BAND_ROWS; row++) {
            // Rows are stepped by the pitch SDL2 returned, which can exceed the width times four.
            Uint32* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + size_t(row) * size_t(pitch));
            for (int i = 0; i < renderer->band_w; i++) p[i] = rgb;
        }
        ::SDL_UnlockTexture(renderer->band);
        renderer->band_rgb = rgb;
    }
    ::SDL_SetTextureAlphaMod(renderer->band, c.a);
    ::SDL_RenderSetScale(renderer->r, 1.0f, 1.0f);
    bool drawn = true;
    // Strips of up to 32 rows: from y 10 to y1 100 the tops are 10, 42 and 74, with 32, 32 and 26
    // rows. The scale was set to 1 because x and y are already scaled; it is restored after the
    // loop even if a copy failed.
    for (int top = y; top < y1 && drawn; top += BAND_ROWS) {
        int rows = y1 - top < BAND_ROWS ? y1 - top : BAND_ROWS;
        ::SDL_Rect src{0, 0, x1 - x, rows};
        ::SDL_FRect dst{float(x), float(top), float(x1 - x), float(rows)};
        drawn = ::SDL_RenderCopyF(renderer->r, renderer->band, &src, &dst) == 0;
    }
    ::SDL_RenderSetScale(renderer->r, sx, sy);
    return drawn ? 1 : -1;
}

// The pixels SDL2's software renderer draws into when no target is set:
// its surface, or the window's. Only 32-bit pixels with red in the third
// byte, which need no lock; NULL otherwise. Whatever SDL still has queued
// is drawn first.
::SDL_Surface* output_pixels(SDL_Renderer* renderer)
{
    if (!renderer->software || renderer->target || renderer->logical) return nullptr;
    ::SDL_Window* w = renderer->surface ? nullptr : ::SDL_RenderGetWindow(renderer->r);
    // The flush keeps the drawing order: commands SDL2 has queued would otherwise land on top of
    // pixels written here directly.
    if ((!renderer->surface && !w) || ::SDL_RenderFlush(renderer->r) != 0) return nullptr;
    ::SDL_Surface* s = renderer->surface ? renderer->surface : ::SDL_GetWindowSurface(w);
    // These masks fix the layout that fill_in_place counts on: blue, green, red and then alpha or
    // nothing, from the lowest byte of each pixel up.
    if (!s || !s->pixels || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000u ||
        s->format->Gmask != 0xFF00u || s->format->Bmask != 0xFFu)
        return nullptr;
    return s;
}

// One row of n pixels blended as SDL2's software fill blends it: each byte
// d becomes d × keep ÷ 255 + add, rounded down, with keep and add per byte
// of four pixels (keep 255 − alpha; 0 for a byte that is written as 0).
// Whole blocks of 16 bytes, so that the compiler does them at once.
__attribute__((target_clones("avx2", "default"))) void blend_row(Uint8* __restrict p, int n,
                                                                 const Uint16* __restrict keep,
                                                                 const Uint8* __restrict add)
{
    // Counts bytes, not pixels, and is shared by both loops: the second takes the up to three
    // pixels left over from the blocks of four.
    int i = 0;
    for (; i + 16 <= n * 4; i += 16)
        for (int j = 0; j < 16; j++) {
            // The product is at most 255 x 255 = 65025, so it fits in 16 bits.
            const Uint16 x = Uint16(p[i + j] * keep[j]);
            // Divides by 255 with shifts. For d 200, keep 127 and add 128: x is 25400, (25400 + 1
            // + 99) >> 8 is 99, and the result is 227. The sum can't pass 255, because keep and
            // the alpha inside add total 255.
            p[i + j] = Uint8(((x + 1 + (x >> 8)) >> 8) + add[j]);
        }
    for (; i < n * 4; i++) {
        // i starts at a multiple of 16 here, so i & 15 continues the same pattern of channels.
        const Uint16 x = Uint16(p[i] * keep[i & 15]);
        p[i] = Uint8(((x + 1 + (x >> 8)) >> 8) + add[i & 15]);
    }
}

// A large blended fill straight into the output's pixels, in one pass of
// our own: SDL2 blends a filled rectangle one channel at a time, and even
// the band of copies below costs several times this. 1: drawn; 0: not this
// case (a target, a clip rectangle, pixels out of reach), nothing drawn.
int fill_in_place(SDL_Renderer* renderer, const ::SDL_FRect& rect, ::SDL_Color c)
{
    // Clipping is refused because the rows below are written without regard to it; SDL2's own path
    // or the band honours it.
    if (!renderer->software || renderer->target || renderer->logical || ::SDL_RenderIsClipEnabled(renderer->r))
        return 0;
    float sx = 1.0f, sy = 1.0f;
    ::SDL_RenderGetScale(renderer->r, &sx, &sy);
    float fw = rect.w * sx, fh = rect.h * sy;
    // Tested before output_pixels, because that call flushes SDL2's queue and the flush would be
    // wasted on a small fill.
    if (!(fw * fh >= float(IN_PLACE_MIN_AREA))) return 0;
    ::SDL_Rect viewport;
    ::SDL_RenderGetViewport(renderer->r, &viewport);
    // A moved viewport would shift the rectangle, which is not accounted for below.
    if (viewport.x != 0 || viewport.y != 0) return 0;
    ::SDL_Surface* s = output_pixels(renderer);
    if (!s) return 0;
    // SDL2's software fill truncates each of the scaled x, y, w and h.
    int x = int(rect.x * sx), y = int(rect.y * sy), w = int(fw), h = int(fh);
    // Right and bottom edges come from the unclipped position and are limited to the surface; the
    // left and top are limited afterwards. The rows written therefore stay inside the pixel
    // buffer.
    int x1 = x + w < s->w ? x + w : s->w, y1 = y + h < s->h ? y + h : s->h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // Wholly outside the surface: reported as drawn, since there is nothing left to do.
    if (x1 <= x || y1 <= y) return 1;
    // Without an alpha channel SDL2 writes its byte as 0.
    const bool alpha = s->format->Amask != 0;
    Uint16 keep[16];
    Uint8 add[16];
    // Fills four pixels' worth of factors, where j & 3 is the byte within a pixel. The colour is
    // multiplied by its alpha once here, not per pixel: blue 100 at alpha 128 adds 12800 / 255 =
    // 50, and keep is 127.
    for (int j = 0; j < 16; j++) {
        const int ch = j & 3;
        keep[j] = Uint16(ch == 3 && !alpha ? 0 : 255 - c.a);
        add[j] = Uint8(ch == 0 ? c.b * c.a / 255 : ch == 1 ? c.g * c.a / 255 : ch == 2 ? c.r * c.a / 255
                                                                              : alpha ? c.a : 0);
    }
    // The row address uses the surface's pitch, and x times four skips the pixels to the left of
    // the fill.
    for (int row = y; row < y1; row++)
        blend_row(static_cast<Uint8*>(s->pixels) + size_t(row) * size_t(s->pitch) + size_t(x) * 4, x1 - x, keep, add);
    return 1;
}

// An opaque blended fill is the colour itself: SDL2's software renderer
// would still blend it pixel by pixel, so it is filled unblended.
bool fill_one(SDL_Renderer* renderer, const ::SDL_FRect* rect)
{
    ::SDL_BlendMode mode;
    ::SDL_Color c;
    // Everything the shortcuts don't cover goes to SDL2 unchanged: a hardware renderer, a null
    // rectangle meaning the whole target, or a blend mode other than plain blending.
    if (!renderer->software || !rect || ::SDL_GetRenderDrawBlendMode(renderer->r, &mode) != 0 ||
        mode != ::SDL_BLENDMODE_BLEND || ::SDL_GetRenderDrawColor(renderer->r, &c.r, &c.g, &c.b, &c.a) != 0)
        return ok(::SDL_RenderFillRectF(renderer->r, rect));
    // The blend mode is put back even if the fill fails, so the caller's draw state is the same
    // afterwards.
    if (c.a == 255) {
        ::SDL_SetRenderDrawBlendMode(renderer->r, ::SDL_BLENDMODE_NONE);
        bool done = ok(::SDL_RenderFillRectF(renderer->r, rect));
        ::SDL_SetRenderDrawBlendMode(renderer->r, ::SDL_BLENDMODE_BLEND);
        return done;
    }
    // The cheapest way comes first. Both helpers report when they drew nothing, so the next way
    // can be tried without blending the same pixels twice.
    if (fill_in_place(renderer, *rect, c)) return true;
    int band = fill_by_band(renderer, *rect, c);
    // 0 means not drawn, and SDL2 fills; -1 means some strips may already be down, so it is
    // reported as a failure and not drawn again.
    return band ? band > 0 : ok(::SDL_RenderFillRectF(renderer->r, rect));
}

}  // namespace

bool SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_FRect* rect)
{
    if (!renderer) return invalid("renderer");
    // The cast relies on both SDL_FRect types having the same four floats in the same order.
    return fill_one(renderer, reinterpret_cast<const ::SDL_FRect*>(rect));
}

bool SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count)
{
    if (!renderer) return invalid("renderer");
    // Outside the software renderer the whole batch goes to SDL2 in one call, as do bad arguments,
    // whose error SDL2 then sets.
    if (!renderer->software || !rects || count <= 0)
        return ok(::SDL_RenderFillRectsF(renderer->r, reinterpret_cast<const ::SDL_FRect*>(rects), count));
    bool done = true;
    // fill_one stands before the &&, so the remaining rectangles are drawn even after one has
    // failed.
    for (int i = 0; i < count; i++) done = fill_one(renderer, reinterpret_cast<const ::SDL_FRect*>(rects + i)) && done;
    return done;
}

bool SDL_RenderRect(SDL_Renderer* renderer, const SDL_FRect* rect)
{
    if (!renderer) return invalid("renderer");
    return ok(::SDL_RenderDrawRectF(renderer->r, reinterpret_cast<const ::SDL_FRect*>(rect)));
}

bool SDL_RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* srcrect, const SDL_FRect* dstrect)
{
    if (!renderer) return invalid("renderer");
    if (!texture) return invalid("texture");
    ::SDL_Rect src;
    // SDL2 takes the source in whole pixels, so a fractional source is rounded by int_rect; the
    // destination keeps its fractions.
    if (srcrect) src = int_rect(*srcrect);
    return ok(::SDL_RenderCopyF(renderer->r, rec_of(texture)->t, srcrect ? &src : nullptr,
                                reinterpret_cast<const ::SDL_FRect*>(dstrect)));
}

// A small static texture is first repeated into a larger one, so that a
// fine pattern over a large area costs a few copies, not one per tile.
static ::SDL_Texture* tiled_texture(SDL_Renderer* renderer, texture_rec* t)
{
    // Built once and reused until SDL_UpdateTexture drops it. Without kept pixels the result is
    // null and the caller repeats the texture itself.
    if (t->tiled) return t->tiled;
    if (!t->shadow) return nullptr;
    // Rounds up to whole repeats that reach at least 256 pixels: a width of 8 gives 32 repeats and
    // 256 pixels, a width of 10 gives 26 and 260. Whole repeats are needed so that the larger tile
    // joins itself without a seam.
    int nx = (256 + t->w - 1) / t->w, ny = (256 + t->h - 1) / t->h;
    int w = nx * t->w, h = ny * t->h;
    Uint32* big = static_cast<Uint32*>(malloc(size_t(w) * size_t(h) * 4));
    if (!big) return nullptr;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) big[y * w + x] = t->shadow[(y % t->h) * t->w + (x % t->w)];
    ::SDL_Texture* tex = ::SDL_CreateTexture(renderer->r, t->format, ::SDL_TEXTUREACCESS_STATIC, w, h);
    if (tex) ::SDL_UpdateTexture(tex, nullptr, big, w * 4);
    free(big);
    // Stored even when creation failed: null then means the next call tries again.
    t->tiled = tex;
    t->tiled_w = w;
    t->tiled_h = h;
    return tex;
}

bool SDL_RenderTextureTiled(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* srcrect, float scale,
                            const SDL_FRect* dstrect)
{
    if (!renderer) return invalid("renderer");
    if (!texture) return invalid("texture");
    // Also refuses NaN. The scale is divided by below, and a tile of zero width would keep the
    // loops from advancing.
    if (!(scale > 0.0f)) return invalid("scale");
    texture_rec* t = rec_of(texture);
    SDL_FRect src = srcrect ? *srcrect : SDL_FRect{0, 0, float(t->w), float(t->h)};
    SDL_FRect dst;
    if (dstrect) {
        dst = *dstrect;
    } else {
        int w = 0, h = 0;
        // Without a destination the whole target is covered; a texture's size comes from its
        // record, the window's from SDL2.
        if (renderer->target) {
            w = renderer->target->w;
            h = renderer->target->h;
        } else {
            ::SDL_GetRendererOutputSize(renderer->r, &w, &h);
        }
        dst = SDL_FRect{0, 0, float(w), float(h)};
    }
    ::SDL_Texture* from = t->t;
    // The enlarged tile repeats the full texture, so it can stand in when the source is all of it,
    // whether given or left out.
    bool whole = !srcrect || (src.x == 0 && src.y == 0 && src.w == t->w && src.h == t->h);
    if (whole) {
        // The enlarged texture has its own modulation, blend and scale modes, so they are copied
        // at each draw; the caller may have changed the original's since the last one.
        if (::SDL_Texture* big = tiled_texture(renderer, t)) {
            Uint8 r, g, b, a;
            ::SDL_BlendMode mode;
            ::SDL_ScaleMode sm;
            ::SDL_GetTextureColorMod(t->t, &r, &g, &b);
            ::SDL_GetTextureAlphaMod(t->t, &a);
            ::SDL_GetTextureBlendMode(t->t, &mode);
            ::SDL_GetTextureScaleMode(t->t, &sm);
            ::SDL_SetTextureColorMod(big, r, g, b);
            ::SDL_SetTextureAlphaMod(big, a);
            ::SDL_SetTextureBlendMode(big, mode);
            ::SDL_SetTextureScaleMode(big, sm);
            from = big;
            src = SDL_FRect{0, 0, float(t->tiled_w), float(t->tiled_h)};
        }
    }
    // Size of one tile on the target. A 256-pixel tile at scale 2 is 512 wide, so 1200 pixels take
    // steps at 0, 512 and 1024.
    const float tw = src.w * scale, th = src.h * scale;
    for (float y = 0; y < dst.h; y += th) {
        float h = dst.h - y < th ? dst.h - y : th;
        for (float x = 0; x < dst.w; x += tw) {
            // The last column is cut to what is left, and its source is cut by the same share so
            // that it isn't squeezed: 176 pixels at scale 2 read 88 source pixels. Rows are
            // treated alike.
            float w = dst.w - x < tw ? dst.w - x : tw;
            ::SDL_Rect s{int(src.x), int(src.y), int(lroundf(w / scale)), int(lroundf(h / scale))};
            ::SDL_FRect d{dst.x + x, dst.y + y, w, h};
            if (::SDL_RenderCopyF(renderer->r, from, &s, &d) != 0) return false;
        }
    }
    return true;
}

bool SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
                        const int* indices, int num_indices)
{
    if (!renderer) return invalid("renderer");
    if (!vertices || num_vertices < 3) return invalid("vertices");
    // SDL2 wants byte colours while SDL3's vertices hold floats, so they are converted into the
    // renderer's reusable array.
    if (!ensure_colors(renderer, num_vertices)) return false;
    // SDL2's software renderer blends each triangle through a temporary
    // surface of its own; opaque colours need no blending, so they are
    // drawn straight, to the same pixels.
    bool opaque = renderer->software && !texture;
    for (int i = 0; i < num_vertices; i++) {
        const SDL_FColor& c = vertices[i].color;
        renderer->colors[i] = ::SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
        // One translucent vertex makes the whole call blend, as the mode applies to all its
        // triangles.
        opaque = opaque && renderer->colors[i].a == 255;
    }
    ::SDL_BlendMode mode = ::SDL_BLENDMODE_NONE;
    // mode stays NONE unless the query ran and found BLEND, so the test after the draw restores
    // just what was changed here.
    if (opaque && ::SDL_GetRenderDrawBlendMode(renderer->r, &mode) == 0 && mode == ::SDL_BLENDMODE_BLEND)
        ::SDL_SetRenderDrawBlendMode(renderer->r, ::SDL_BLENDMODE_NONE);
    const int stride = int(sizeof(SDL_Vertex));
    // Positions and texture coordinates are read in place from the vertex array by stride; colours
    // come from the converted array with a stride of their own. The final 4 is the size of one
    // index, an int.
    bool drawn = ok(::SDL_RenderGeometryRaw(renderer->r, texture ? rec_of(texture)->t : nullptr,
                                            &vertices[0].position.x, stride, renderer->colors,
                                            int(sizeof(::SDL_Color)), texture ? &vertices[0].tex_coord.x : nullptr,
                                            texture ? stride : 0, num_vertices, indices, indices ? num_indices : 0, 4));
    if (mode == ::SDL_BLENDMODE_BLEND) ::SDL_SetRenderDrawBlendMode(renderer->r, ::SDL_BLENDMODE_BLEND);
    return drawn;
}

// Glyphs in the draw colour, 8×8 in render units; characters the font lacks
// show as '?', as in SDL3.
bool SDL_RenderDebugText(SDL_Renderer* renderer, float x, float y, const char* str)
{
    if (!renderer) return invalid("renderer");
    if (!str) return invalid("str");
    ::SDL_Texture* font = font_texture(renderer);
    if (!font) return false;
    // The draw colour is read at each call and applied as modulation to the shared white glyphs.
    Uint8 r, g, b, a;
    ::SDL_GetRenderDrawColor(renderer->r, &r, &g, &b, &a);
    ::SDL_SetTextureColorMod(font, r, g, b);
    ::SDL_SetTextureAlphaMod(font, a);
    for (const char* p = str; *p;) {
        Uint32 c = next_code_point(p);
        // Control characters such as a newline become '?' too, so the text stays on one line.
        if (c >= 128 || c < 32) c = '?';
        // A space has no pixels, so its copy is saved; x still moves on below.
        if (c != ' ') {
            ::SDL_Rect src{int(c) * 8, 0, 8, 8};
            ::SDL_FRect dst{x, y, 8, 8};
            if (::SDL_RenderCopyF(renderer->r, font, &src, &dst) != 0) return false;
        }
        x += SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE;
    }
    return true;
}

bool SDL_RenderDebugTextFormat(SDL_Renderer* renderer, float x, float y, const char* fmt, ...)
{
    // Goes on with an empty string, so that the renderer is still checked.
    if (!fmt) return SDL_RenderDebugText(renderer, x, y, "");
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    // Output longer than 255 bytes is cut. If that splits a UTF-8 character, next_code_point
    // reports the remainder as malformed and it shows as '?'.
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return SDL_RenderDebugText(renderer, x, y, text);
}

// Window coordinates to the renderer's. SDL2 has already applied a logical
// presentation to mouse events itself; only the plain scale is left to do.
bool SDL_ConvertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event* event)
{
    if (!renderer) return invalid("renderer");
    if (!event) return invalid("event");
    if (renderer->logical) return true;
    float sx = 1.0f, sy = 1.0f;
    ::SDL_RenderGetScale(renderer->r, &sx, &sy);
    ::SDL_Rect vp;
    ::SDL_RenderGetViewport(renderer->r, &vp);
    // Divides by the scale first and then takes off the viewport's origin, which SDL2 reports in
    // scaled units: window x 300 at scale 2 with the viewport at 50 gives 100.
    auto convert = [&](float& x, float& y) {
        x = x / sx - float(vp.x);
        y = y / sy - float(vp.y);
    };
    switch (event->type) {
    case SDL_EVENT_MOUSE_MOTION:
        convert(event->motion.x, event->motion.y);
        // Relative motion is a distance, so it is scaled but not shifted by the viewport.
        event->motion.xrel /= sx;
        event->motion.yrel /= sy;
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        convert(event->button.x, event->button.y);
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        convert(event->wheel.mouse_x, event->wheel.mouse_y);
        break;
    case SDL_EVENT_DROP_FILE:
    case SDL_EVENT_DROP_TEXT:
    case SDL_EVENT_DROP_POSITION:
        convert(event->drop.x, event->drop.y);
        break;
    // Events without a position are left as they are and still count as success.
    default:
        break;
    }
    return true;
}

SDL_Surface* SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    if (!renderer) return invalid("renderer") ? nullptr : nullptr;
    ::SDL_Rect area{0, 0, 0, 0};
    // The size is worked out before the surface is made, since the surface has to hold the area
    // that is read.
    if (rect) {
        area = ::SDL_Rect{rect->x, rect->y, rect->w, rect->h};
    } else if (renderer->target) {
        area.w = renderer->target->w;
        area.h = renderer->target->h;
    } else if (::SDL_GetRendererOutputSize(renderer->r, &area.w, &area.h) != 0) {
        return nullptr;
    }
    if (area.w <= 0 || area.h <= 0) return invalid("rect") ? nullptr : nullptr;
    ::SDL_Surface* s = ::SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, ::SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // SDL2 reads in its logical coordinates; read with the plain scale.
    if (::SDL_RenderReadPixels(renderer->r, rect ? &area : nullptr, ::SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) !=
        0) {
        ::SDL_FreeSurface(s);
        return nullptr;
    }
    // Ownership passes to the wrapper, which the caller releases with SDL_DestroySurface.
    return surface_wrap(s);
}

bool SDL_RenderPresent(SDL_Renderer* renderer)
{
    if (!renderer) return invalid("renderer");
    ::SDL_RenderPresent(renderer->r);
    return true;
}

// ---- Textures ----

static SDL_Texture* texture_wrap(SDL_Renderer* renderer, ::SDL_Texture* t, SDL_TextureAccess access)
{
    // Callers pass SDL2's result on unchecked; a null gives null with SDL2's error kept.
    if (!t) return nullptr;
    texture_rec* rec = static_cast<texture_rec*>(calloc(1, sizeof(texture_rec)));
    // t was handed over, so it is destroyed here when it can't be wrapped.
    if (!rec) {
        ::SDL_DestroyTexture(t);
        ::SDL_OutOfMemory();
        return nullptr;
    }
    Uint32 format;
    ::SDL_QueryTexture(t, &format, nullptr, &rec->w, &rec->h);
    rec->format = SDL_PixelFormat(format);
    rec->refcount = 1;
    rec->t = t;
    rec->owner = renderer;
    rec->access = access;
    // SDL3 scales new textures linearly; SDL2 starts at nearest.
    rec->scale = SDL_SCALEMODE_LINEAR;
    ::SDL_SetTextureScaleMode(t, ::SDL_ScaleModeLinear);
    // Pushed at the head of the owner's list. The record has to be on it, or SDL_DestroyRenderer
    // would leak it.
    rec->next = renderer->textures;
    renderer->textures = rec;
    return rec;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, SDL_PixelFormat format, SDL_TextureAccess access, int w, int h)
{
    if (!renderer) return invalid("renderer") ? nullptr : nullptr;
    ::SDL_Texture* t = ::SDL_CreateTexture(renderer->r, Uint32(format), int(access), w, h);
    // SDL3 blends a new texture whose format has alpha; SDL2 does not.
    if (t && SDL_ISPIXELFORMAT_ALPHA(Uint32(format))) ::SDL_SetTextureBlendMode(t, ::SDL_BLENDMODE_BLEND);
    // The blend mode was set before wrapping because texture_wrap may destroy t on failure.
    return texture_wrap(renderer, t, access);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface)
{
    if (!renderer) return invalid("renderer") ? nullptr : nullptr;
    if (!surface) return invalid("surface") ? nullptr : nullptr;
    return texture_wrap(renderer, ::SDL_CreateTextureFromSurface(renderer->r, sdl2_of(surface)),
                        SDL_TEXTUREACCESS_STATIC);
}

void SDL_DestroyTexture(SDL_Texture* texture)
{
    if (!texture) return;
    texture_rec* t = rec_of(texture);
    SDL_Renderer* r = t->owner;
    // Walks pointers to the links rather than records, so removing the first entry needs no
    // special case.
    for (texture_rec** p = &r->textures; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            break;
        }
    // Keeps the record from naming a freed texture; SDL2 goes back to the default target by itself
    // when its current target is destroyed.
    if (r->target == texture) r->target = nullptr;
    ::SDL_DestroyTexture(t->t);
    texture_free(t);
}

bool SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    if (!texture) return invalid("texture");
    texture_rec* t = rec_of(texture);
    ::SDL_Rect r;
    if (rect) r = ::SDL_Rect{rect->x, rect->y, rect->w, rect->h};
    if (!ok(::SDL_UpdateTexture(t->t, rect ? &r : nullptr, pixels, pitch))) return false;
    // Small static 32-bit pattern textures keep their pixels for tiling.
    if (t->access == SDL_TEXTUREACCESS_STATIC && !rect && t->w * t->h <= 4096 && pixels) {
        // The buffer is allocated once and reused, as a texture's size is fixed. If allocation
        // fails the update still succeeds; tiling then does without the larger copy.
        if (!t->shadow) t->shadow = static_cast<Uint32*>(malloc(size_t(t->w) * size_t(t->h) * 4));
        if (t->shadow)
            for (int y = 0; y < t->h; y++)
                memcpy(t->shadow + y * t->w, static_cast<const Uint8*>(pixels) + y * pitch, size_t(t->w) * 4);
        // The larger copy shows the old pixels, so it is dropped and rebuilt at the next tiled
        // draw.
        if (t->tiled) {
            ::SDL_DestroyTexture(t->tiled);
            t->tiled = nullptr;
        }
    }
    return true;
}

bool SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch)
{
    if (!texture) return invalid("texture");
    if (!pixels) return invalid("pixels");
    if (!pitch) return invalid("pitch");
    ::SDL_Rect r;
    if (rect) r = ::SDL_Rect{rect->x, rect->y, rect->w, rect->h};
    // Pixels written through the lock bypass the kept copy used for tiling, which
    // SDL_UpdateTexture fills.
    return ok(::SDL_LockTexture(rec_of(texture)->t, rect ? &r : nullptr, pixels, pitch));
}

void SDL_UnlockTexture(SDL_Texture* texture)
{
    if (texture) ::SDL_UnlockTexture(rec_of(texture)->t);
}

bool SDL_GetTextureSize(SDL_Texture* texture, float* w, float* h)
{
    // Zeroes are written before the check, so the outputs are defined even on failure.
    if (w) *w = 0;
    if (h) *h = 0;
    if (!texture) return invalid("texture");
    if (w) *w = float(texture->w);
    if (h) *h = float(texture->h);
    return true;
}

bool SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode)
{
    if (!texture) return invalid("texture");
    return ok(::SDL_SetTextureBlendMode(rec_of(texture)->t, ::SDL_BlendMode(blendMode)));
}

bool SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* blendMode)
{
    if (!texture) return invalid("texture");
    ::SDL_BlendMode m;
    if (!ok(::SDL_GetTextureBlendMode(rec_of(texture)->t, &m))) return false;
    if (blendMode) *blendMode = SDL_BlendMode(m);
    return true;
}

bool SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b)
{
    if (!texture) return invalid("texture");
    return ok(::SDL_SetTextureColorMod(rec_of(texture)->t, r, g, b));
}

bool SDL_GetTextureColorMod(SDL_Texture* texture, Uint8* r, Uint8* g, Uint8* b)
{
    if (!texture) return invalid("texture");
    return ok(::SDL_GetTextureColorMod(rec_of(texture)->t, r, g, b));
}

bool SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha)
{
    if (!texture) return invalid("texture");
    return ok(::SDL_SetTextureAlphaMod(rec_of(texture)->t, alpha));
}

bool SDL_GetTextureAlphaMod(SDL_Texture* texture, Uint8* alpha)
{
    if (!texture) return invalid("texture");
    return ok(::SDL_GetTextureAlphaMod(rec_of(texture)->t, alpha));
}

// SDL2 has no pixel-art mode: it draws as nearest and reads back as set.
bool SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode)
{
    if (!texture) return invalid("texture");
    // Checked here because the mapping below would quietly turn an unknown value into nearest.
    if (scaleMode < SDL_SCALEMODE_NEAREST || scaleMode > SDL_SCALEMODE_PIXELART) return invalid("scaleMode");
    texture_rec* t = rec_of(texture);
    ::SDL_ScaleMode m = scaleMode == SDL_SCALEMODE_LINEAR ? ::SDL_ScaleModeLinear : ::SDL_ScaleModeNearest;
    if (!ok(::SDL_SetTextureScaleMode(t->t, m))) return false;
    // Keeps the mode as asked, since SDL2's own value can't tell pixel art from nearest.
    t->scale = scaleMode;
    return true;
}

bool SDL_GetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode* scaleMode)
{
    if (!texture) {
        if (scaleMode) *scaleMode = SDL_SCALEMODE_INVALID;
        return invalid("texture");
    }
    if (scaleMode) *scaleMode = rec_of(texture)->scale;
    return true;
}

// ---- Surfaces ----

SDL_Surface* surface_wrap(::SDL_Surface* s)
{
    // Lets creators pass SDL2's result on directly; after a non-null s, this function owns it,
    // even when it fails.
    if (!s) return nullptr;
    SDL_Surface* w = static_cast<SDL_Surface*>(calloc(1, sizeof(SDL_Surface)));
    if (!w) {
        ::SDL_FreeSurface(s);
        ::SDL_OutOfMemory();
        return nullptr;
    }
    w->flags = (s->flags & SDL_PREALLOC) ? SDL_SURFACE_PREALLOCATED : 0;
    w->format = SDL_PixelFormat(s->format->format);
    w->w = s->w;
    w->h = s->h;
    w->pitch = s->pitch;
    // Shares SDL2's pixels without copying, so writes through either record are seen by both, and
    // the pointer is valid until the surface is destroyed.
    w->pixels = s->pixels;
    w->refcount = 1;
    // The way back: sdl2_of reads the SDL2 surface from here.
    w->reserved = s;
    return w;
}

SDL_Surface* SDL_CreateSurface(int width, int height, SDL_PixelFormat format)
{
    if (width < 0 || height < 0) return invalid("size") ? nullptr : nullptr;
    return surface_wrap(::SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(Uint32(format)),
                                                          Uint32(format)));
}

SDL_Surface* SDL_CreateSurfaceFrom(int width, int height, SDL_PixelFormat format, void* pixels, int pitch)
{
    if (width < 0 || height < 0) return invalid("size") ? nullptr : nullptr;
    // The caller's pixels are used in place, so they must outlive the surface; SDL2 does not free
    // them.
    return surface_wrap(::SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, SDL_BITSPERPIXEL(Uint32(format)),
                                                              pitch, Uint32(format)));
}

SDL_Surface* SDL_ConvertSurface(SDL_Surface* surface, SDL_PixelFormat format)
{
    if (!surface) return invalid("surface") ? nullptr : nullptr;
    // Makes a new surface; the source is left untouched and still belongs to the caller.
    return surface_wrap(::SDL_ConvertSurfaceFormat(sdl2_of(surface), Uint32(format), 0));
}

void SDL_DestroySurface(SDL_Surface* surface)
{
    if (!surface) return;
    ::SDL_FreeSurface(sdl2_of(surface));
    // Second, because sdl2_of reads the SDL2 pointer from this record.
    free(surface);
}

// The parentheses keep SDL2's function-like macro of the same name from expanding in this
// definition.
bool(SDL_SaveBMP)(SDL_Surface* surface, const char* file)
{
    if (!surface) return invalid("surface");
    if (!file) return invalid("file");
    ::SDL_RWops* out = ::SDL_RWFromFile(file, "wb");
    if (!out) return false;
    // The last argument makes SDL2 close the file, whether or not the write succeeds.
    return ok(::SDL_SaveBMP_RW(sdl2_of(surface), out, 1));
}

}  // namespace kp3
