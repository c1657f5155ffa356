// First the picture step per look through SDL's software renderer, as the
// window program draws it there, at the 3x window and at full HD.
// Then the CRT filter's texture draws per displayed frame on that renderer, at
// the 3x window (a 960x672 output, the 4:3 picture 896x672): the sharp
// enlargement the picture step does first, then each style flat and curved.
// Also the single operations the filter is made of, so a change can be
// weighed against what each costs.
#include "host/crt.h"
#include "host/crt_soft.h"
#include "platform/fill.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double seconds(void)
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);   // CPU time: other load on the machine stays out
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static SDL_Renderer* renderer;
static SDL_Texture* picture;   // the machine's 320x224
static SDL_Texture* big;       // the whole-number enlargement, 960x672
static const SDL_FRect DST = {32, 0, 896, 672};

static void enlarge(void)
{
    SDL_SetRenderTarget(renderer, big);
    SDL_RenderTexture(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
}

static double wall(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static double process_cpu(void)
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);   // all threads
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The best of several rounds, in microseconds per call: the rounds only
// filter out other load on the machine. SDL batches draws until a flush,
// so each call is flushed: its figure holds its drawing.
template <class F> static double best_us(SDL_Renderer* to, F f)
{
    const int rounds = 7, passes = 20;
    double best = 1e9;
    auto drawn = [&] {
        f();
        SDL_FlushRenderer(to);
    };
    drawn();   // textures made on first use stay out of the figure
    for (int r = 0; r < rounds; r++) {
        double t0 = seconds();
        for (int i = 0; i < passes; i++) drawn();
        double t = (seconds() - t0) / passes;
        if (t < best) best = t;
    }
    return best * 1e6;
}

static SDL_Texture* target(int w, int h)
{
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_LINEAR);
    return t;
}

struct look {
    const char* name;
    int scaling, style, curved, scanlines;
};

const look LOOKS[] = {
    {"off", SOFT_SHARP, 0, 0, 0},        {"off-scanlines", SOFT_SHARP, 0, 0, 1},
    {"smooth", SOFT_SMOOTH, 0, 0, 0},    {"pixel", SOFT_PIXEL, 0, 0, 0},
    {"arcade-flat", SOFT_SHARP, 1, 0, 0}, {"arcade-curved", SOFT_SHARP, 1, 1, 0},
    {"tv-flat", SOFT_SHARP, 2, 0, 0},    {"tv-curved", SOFT_SHARP, 2, 1, 0},
    {"soft-flat", SOFT_SHARP, 3, 0, 0},  {"soft-curved", SOFT_SHARP, 3, 1, 0},
};

static int sharp_scale_of(const SDL_FRect& r)
{
    double a = r.w / 320.0, b = r.h / 224.0;
    int s = int(ceil(a > b ? a : b));
    return s < 1 ? 1 : s > 24 ? 24 : s;
}

// A whole picture step through the software renderer, as the window
// program draws it there: the picture with its look, black bars where it
// leaves the output, the scanlines, present. Every line of the picture
// changes each frame, as a scrolling game's do, so each frame is composed
// whole. Wall time per frame (the composition's threads included) and the
// CPU time of all threads.
static void picture_looks(uint32_t* px, bool quick)
{
    struct size {
        int w, h;
        SDL_FRect rect;
    } sizes[] = {{896, 672, {0, 0, 896, 672}}, {1920, 1080, {240, 0, 1440, 1080}}};
    for (const size& sz : sizes) {
        SDL_Surface* win = SDL_CreateSurface(sz.w, sz.h, SDL_PIXELFORMAT_XRGB8888);
        SDL_Renderer* r = win ? SDL_CreateSoftwareRenderer(win) : nullptr;
        if (!r) return;
        for (const look& l : LOOKS) {
            // BENCH_LOOK=NAME runs that look alone (for perf).
            const char* only = getenv("BENCH_LOOK");
            if (only && strcmp(only, l.name) != 0) continue;
            const soft_look sl = {l.scaling, l.scaling == SOFT_SHARP ? sharp_scale_of(sz.rect) : 0, l.style, l.curved};
            SDL_FRect lines[224];
            const float k = sz.rect.h / 224.0f;
            for (int i = 0; i < 224; i++)
                lines[i] = {sz.rect.x, sz.rect.y + i * k + 0.55f * k, sz.rect.w, 0.45f * k};
            auto frame = [&] {
                for (int y = 0; y < 224; y++) px[y * 320] ^= 1;
                soft_damage d{};
                crt_soft_draw(r, px, &sz.rect, &sl, &d);
                const SDL_Rect& c = d.covered;
                const SDL_FRect bars[4] = {{0, 0, float(sz.w), float(c.y)},
                                           {0, float(c.y + c.h), float(sz.w), float(sz.h - c.y - c.h)},
                                           {0, float(c.y), float(c.x), float(c.h)},
                                           {float(c.x + c.w), float(c.y), float(sz.w - c.x - c.w), float(c.h)}};
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                for (const SDL_FRect& b : bars)
                    if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r, &b);
                if (l.scanlines) {
                    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(r, 0, 0, 0, 110);
                    SDL_RenderFillRects(r, lines, 224);
                }
                SDL_RenderPresent(r);
            };
            frame();   // the tables are made once, outside the figure
            const int n = quick ? 5 : 60;
            double best = 1e9, cpu = 0;
            for (int round = 0; round < 3; round++) {
                const double t0 = wall(), c0 = process_cpu();
                for (int i = 0; i < n; i++) frame();
                const double t = (wall() - t0) / n;
                if (t < best) {
                    best = t;
                    cpu = (process_cpu() - c0) / n;
                }
            }
            const int threads = crt_soft_threads() + 1;
            printf("picture %s %dx%d: %.0f us/frame (CPU %.0f us on %d thread%s)\n", l.name, sz.w, sz.h, best * 1e6,
                   cpu * 1e6, threads, threads > 1 ? "s" : "");
        }
        // The dim over the whole output that the menus and the sound page
        // draw, through the same fill as theirs.
        const SDL_FRect all = {0, 0, float(sz.w), float(sz.h)};
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 14, 16, 18, 215);
        printf("menu dim %dx%d: %.0f us (%s)\n", sz.w, sz.h, best_us(r, [&] { platform_fill_rect(r, &all); }),
               platform_fill_in_place(r) ? "in place" : "SDL's fill");
        crt_destroy();
        SDL_DestroyRenderer(r);
        SDL_DestroySurface(win);
    }
}

int main(void)
{
    const char* fmt = getenv("BENCH_XRGB");
    SDL_Surface* window = SDL_CreateSurface(960, 672, fmt ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_ARGB8888);
    renderer = window ? SDL_CreateSoftwareRenderer(window) : nullptr;
    if (!renderer) {
        fprintf(stderr, "bench_crt: no software renderer\n");
        return 1;
    }
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 224);
    big = target(960, 672);
    if (!picture || !big) return 1;
    // A busy picture: every pixel a different colour.
    static uint32_t px[320 * 224];
    for (int i = 0; i < 320 * 224; i++) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    SDL_UpdateTexture(picture, nullptr, px, 320 * 4);
    SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_NEAREST);
    // As the picture step has them: the picture is opaque and copied.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(big, SDL_BLENDMODE_NONE);

    picture_looks(px, getenv("BENCH_QUICK") != nullptr);
    if (getenv("BENCH_PICTURE_ONLY")) return 0;

    // BENCH_ONLY=style,curved runs that case alone (for perf stat).
    if (const char* only = getenv("BENCH_ONLY")) {
        int style = atoi(only), curved = strchr(only, ',') ? atoi(strchr(only, ',') + 1) : 0;
        enlarge();
        printf("crt %d %d: %.0f us\n", style, curved, best_us(renderer, [&] { crt_draw(renderer, big, &DST, style, curved); }));
        return 0;
    }
    printf("enlarge 320x224 to 960x672: %.0f us\n", best_us(renderer, enlarge));
    enlarge();
    const char* names[4] = {"", "arcade", "tv", "soft"};
    for (int style = 1; style <= 3; style++)
        for (int curved = 0; curved <= 1; curved++)
            printf("crt %-6s %-6s: %.0f us\n", names[style], curved ? "curved" : "flat",
                   best_us(renderer, [&] { crt_draw(renderer, big, &DST, style, curved); }));
    crt_destroy();

    // The operations alone, each into a 896x672 target.
    SDL_Texture* screen = target(896, 672);
    SDL_Texture* small = target(80, 56);
    SDL_Texture* same = target(896, 672);
    SDL_Texture* half = target(448, 336);
    {
        // Partly transparent, every pixel different, so no blitter can skip.
        SDL_Texture* fill = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 896, 672);
        static uint32_t many[896 * 672];
        for (int i = 0; i < 896 * 672; i++) many[i] = uint32_t(i * 2654435761u) | 0x40000000u;
        SDL_UpdateTexture(fill, nullptr, many, 896 * 4);
        SDL_SetTextureBlendMode(fill, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer, same);
        SDL_RenderTexture(renderer, fill, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, half);
        SDL_RenderTexture(renderer, fill, nullptr, nullptr);
        SDL_DestroyTexture(fill);
    }
    SDL_FRect R = {0, 0, 896, 672};
    SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer, screen);
    struct op {
        const char* name;
        SDL_Texture* tex;
        SDL_BlendMode blend;
        Uint8 mod;
    } ops[] = {
        {"copy 896x672, none", same, SDL_BLENDMODE_NONE, 255},
        {"copy 896x672, mod", same, SDL_BLENDMODE_MOD, 255},
        {"copy 896x672, add+colour", same, SDL_BLENDMODE_ADD, 76},
        {"copy 896x672, blend", same, SDL_BLENDMODE_BLEND, 255},
        {"copy 896x672, mul", same, SDL_BLENDMODE_MUL, 255},
        {"copy 896x672, add", same, SDL_BLENDMODE_ADD, 255},
        {"stretch 448x336 nearest, add", half, SDL_BLENDMODE_ADD, 255},
        {"stretch 448x336 linear, none", half, SDL_BLENDMODE_NONE, 255},
        {"stretch 960x672 linear, none", big, SDL_BLENDMODE_NONE, 255},
        {"stretch 960x672 linear, add+colour", big, SDL_BLENDMODE_ADD, 76},
        {"stretch 80x56 linear, add+colour", small, SDL_BLENDMODE_ADD, 76},
    };
    for (const op& o : ops) {
        SDL_SetTextureBlendMode(o.tex, o.blend);
        SDL_SetTextureScaleMode(o.tex, strstr(o.name, "nearest") ? SDL_SCALEMODE_NEAREST : SDL_SCALEMODE_LINEAR);
        SDL_SetTextureColorMod(o.tex, o.mod, o.mod, o.mod);
        printf("%-36s: %.0f us\n", o.name, best_us(renderer, [&] { SDL_RenderTexture(renderer, o.tex, nullptr, &R); }));
        SDL_SetTextureColorMod(o.tex, 255, 255, 255);
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_Vertex v[CRT_MESH_VERTICES];
    int idx[CRT_MESH_INDICES];
    crt_mesh(&DST, 0.05f, v, idx);
    printf("%-36s: %.0f us\n", "curved mesh 896x672",
           best_us(renderer, [&] { SDL_RenderGeometry(renderer, same, v, CRT_MESH_VERTICES, idx, CRT_MESH_INDICES); }));
    SDL_DestroyTexture(screen);
    SDL_DestroyTexture(small);
    SDL_DestroyTexture(same);
    SDL_DestroyTexture(half);
    SDL_DestroyTexture(big);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(window);
    return 0;
}
