// The picture and the CRT look in our own code: see crt_soft.h.
//
// The software renderer's draws that this replaces, and how each is read
// here:
// - a nearest stretch takes source pixel (inc / 2 + i × inc) >> 16, inc the
//   16.16 ratio of the sizes;
// - a linear stretch samples between two source pixels at 7-bit weights,
//   vertically then horizontally, rounding down once at the end; pixels
//   past either edge repeat the edge;
// - colour modulation and the modulate blend divide by 255 rounding down;
//   the multiply blend rounds its two products (dst × colour and
//   dst × (1 − alpha)) down apart and adds them, saturating; additive
//   blending saturates.
// The CRT look is crt_draw's: the picture times the baked layer `shade`
// (lines, mask and the sharp glow), plus the blurred picture at half size
// and doubled, then the border's greys; the curved glass maps each output
// pixel to a pixel of that flat screen.
#include "host/crt_soft.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/crt.h"

// Clones for AVX2 are picked at load time through an ELF indirect function;
// a Windows program has none, and runs the plain loops.
#ifdef __ELF__
#define CRT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CRT_CLONES
#endif

namespace {

const int PW = 320, PH = 224;
const int GLOW_AW = 160, GLOW_AH = 112, GLOW_W = 80, GLOW_H = 56;
// The coordinates of the curved glass fit 12 bits each.
const int GLASS_MAX = 4096;
// Below this many output pixels (a 1280x720 picture) the caller's thread
// does it all: the work is small and a thread that the system runs late
// would hold the frame.
const int THREADED_AREA = 1280 * 720;
const int MAX_WORKERS = 3;

// Source pixels a and b of a linear stretch, b weighing f of 128.
struct tap {
    uint16_t a, b, f;
};

uint32_t nearest(int i, int n_src, int n_dst)
{
    const uint32_t inc = (uint32_t(n_src) << 16) / uint32_t(n_dst);
    return (inc / 2 + uint32_t(i) * inc) >> 16;
}

// n_dst taps over n_src pixels; each source pixel is itself pixel
// nearest(t, n_pic, n_src) of the picture (a whole-number enlargement, or
// the picture itself when the sizes are equal). Two taps on the same
// picture pixel are one: its value whatever the weight.
void linear_taps(int n_src, int n_dst, int n_pic, tap* out)
{
    const int step = int((int64_t(n_src) << 16) / n_dst);
    int fp = int((int64_t(step) * 32768 + 0x8000) >> 16) - 32768;
    for (int i = 0; i < n_dst; i++, fp += step) {
        int a = 0, b = 0, f = 0;
        if (fp >= 0) {
            const int index = fp >> 16;
            if (index > n_src - 2) {
                a = b = n_src - 1;
            } else {
                a = index;
                b = index + 1;
                f = (fp >> 9) & 127;
            }
        }
        const uint16_t pa = uint16_t(nearest(a, n_pic, n_src)), pb = uint16_t(nearest(b, n_pic, n_src));
        out[i] = pa == pb ? tap{pa, pa, 0} : f == 0 ? tap{pa, pa, 0} : tap{pa, pb, uint16_t(f)};
    }
}

void nearest_taps(int n_src, int n_dst, tap* out)
{
    for (int i = 0; i < n_dst; i++) {
        const uint16_t a = uint16_t(nearest(i, n_src, n_dst));
        out[i] = tap{a, a, 0};
    }
}

inline uint32_t mix7(uint32_t p, uint32_t q, uint32_t f)
{
    const uint32_t g = 128 - f;
    const uint32_t r = ((p >> 16 & 0xFF) * g + (q >> 16 & 0xFF) * f) >> 7;
    const uint32_t gr = ((p >> 8 & 0xFF) * g + (q >> 8 & 0xFF) * f) >> 7;
    const uint32_t b = ((p & 0xFF) * g + (q & 0xFF) * f) >> 7;
    return 0xFF000000u | r << 16 | gr << 8 | b;
}

// Each band's scratch: the two source rows mixed (3 × 320 at 14 bits) and
// the same rounded to pixels.
struct row_scratch {
    uint16_t mix[3 * 320];
    uint32_t flat[320];
};

// One stretched row. The two source rows are mixed first and kept at 14
// bits, then each output pixel lies between its two columns; a pixel on one
// column, the common case of a sharp enlargement, is that column's value.
void stretch_row(const uint32_t* src, int pitch, int n_cols, tap row, const tap* cols, int n,
                 uint32_t* __restrict out, row_scratch* s)
{
    const uint32_t* r0 = src + size_t(row.a) * size_t(pitch);
    if (row.f == 0) {
        for (int x = 0; x < n; x++) {
            const tap t = cols[x];
            out[x] = t.f ? mix7(r0[t.a], r0[t.b], t.f) : 0xFF000000u | r0[t.a];
        }
        return;
    }
    const uint32_t* r1 = src + size_t(row.b) * size_t(pitch);
    const uint32_t f1 = row.f, f0 = 128 - f1;
    uint16_t* mix = s->mix;
    for (int c = 0; c < n_cols; c++) {
        const uint32_t p = r0[c], q = r1[c];
        const uint32_t r = (p >> 16 & 0xFF) * f0 + (q >> 16 & 0xFF) * f1;
        const uint32_t g = (p >> 8 & 0xFF) * f0 + (q >> 8 & 0xFF) * f1;
        const uint32_t b = (p & 0xFF) * f0 + (q & 0xFF) * f1;
        mix[3 * c] = uint16_t(r);
        mix[3 * c + 1] = uint16_t(g);
        mix[3 * c + 2] = uint16_t(b);
        s->flat[c] = 0xFF000000u | (r >> 7) << 16 | (g >> 7) << 8 | (b >> 7);
    }
    for (int x = 0; x < n; x++) {
        const tap t = cols[x];
        if (!t.f) {
            out[x] = s->flat[t.a];
            continue;
        }
        const uint16_t* a = mix + 3 * t.a;
        const uint16_t* b = mix + 3 * t.b;
        const uint32_t g1 = t.f, g0 = 128 - g1;
        const uint32_t r = (a[0] * g0 + b[0] * g1) >> 14;
        const uint32_t g = (a[1] * g0 + b[1] * g1) >> 14;
        const uint32_t bl = (a[2] * g0 + b[2] * g1) >> 14;
        out[x] = 0xFF000000u | r << 16 | g << 8 | bl;
    }
}

// The tables of one size and look.
struct tables {
    bool made;
    int scaling, big, style, curved;
    int w, h;                     // the output
    float rect_w, rect_h, frac_x, frac_y;
    tap* cols;                    // w: output column to picture columns
    tap* rows;                    // h
    // The CRT look.
    // w × h × 4, in the pixels' byte order: the low 8 bits the colour of
    // crt_shade, the high 8 what the border takes (255 − its grey).
    uint16_t* shade;
    uint16_t room;                // 255 − crt_shade's alpha, the same everywhere: the sharp glow
    tap glow_cols[GLOW_AW], glow_rows[GLOW_AH];
    tap glow_b_cols[GLOW_W], glow_b_rows[GLOW_H];
    int haze_w, haze_h;
    tap* haze_cols;               // haze_w
    tap* haze_rows;               // haze_h
    uint16_t* glow_wide;          // GLOW_H × haze_w × 4: the blur's rows stretched across, unrounded
    // The curved glass.
    int32_t* glass;               // w × h: the flat screen's pixel y × w + x, −1 outside the glass
    uint32_t* screen;             // w × h: the flat screen
    int32_t* glass_rows;          // 2 × h: the first and last screen row each output row shows (last < first: none)
    // Per frame: the rows whose picture changed.
    uint8_t* dirty;               // h: of the output, or of the screen with the curved glass
    uint8_t* shown_dirty;         // h: of the output with the curved glass
    int* dirty_sum;               // h + 1: the screen's changed rows counted, for the glass
};

tables T;
crt_soft_builds builds = {0, 0, 0, 0, 0};

// Per frame, in place: the blurred picture and what the bands read.
uint32_t glow_a[GLOW_AW * GLOW_AH];
uint32_t glow_b[GLOW_W * GLOW_H];
const uint32_t* frame_picture;
uint32_t* frame_out;          // row frame_row0 of what the bands write
int frame_pitch;              // in pixels
int frame_row0, frame_row1;   // the rows of this job
bool frame_to_screen;         // the curved look composes into T.screen first

// What the output texture holds: the picture it was composed from, while
// the tables and the texture stay.
uint32_t composed_from[PW * PH];
bool composed_valid = false;
uint8_t picture_dirty[PH];
uint8_t glow_a_dirty[GLOW_AH], glow_b_dirty[GLOW_H];

// Each band's scratch rows, made with the tables.
struct scratch {
    row_scratch* rows;
    uint32_t* row;            // w: the picture's row
    uint8_t* half;            // haze_w × 4: the blur's row at half size
    uint32_t* haze;           // 2 × haze_w: the same doubled
};
scratch band_scratch[MAX_WORKERS + 1];

SDL_Texture* out_tex = nullptr;
SDL_Renderer* out_owner = nullptr;
int out_w = 0, out_h = 0;
SDL_PixelFormat out_format = SDL_PIXELFORMAT_UNKNOWN;

// ---- Threads: made once, each takes one band of rows of every job ----

struct pool_state {
    std::thread threads[MAX_WORKERS];
    int n = 0;
    bool started = false;
    std::mutex lock;
    std::condition_variable go, done;
    uint64_t generation = 0;
    int pending = 0;
    int bands = 1;
    bool quit = false;
    void (*job)(int band, int bands) = nullptr;

    void worker(int index, uint64_t seen)
    {
        for (;;) {
            void (*j)(int, int);
            int b;
            {
                std::unique_lock<std::mutex> l(lock);
                go.wait(l, [&] { return quit || generation != seen; });
                if (quit) return;
                seen = generation;
                j = job;
                b = bands;
            }
            if (index + 1 < b) j(index + 1, b);
            std::lock_guard<std::mutex> l(lock);
            if (--pending == 0) done.notify_one();
        }
    }

    void start()
    {
        if (started) return;
        started = true;
        const unsigned cores = std::thread::hardware_concurrency();
        n = cores > 1 ? int(cores) - 1 : 0;
        if (n > MAX_WORKERS) n = MAX_WORKERS;
        const uint64_t now = generation;
        for (int i = 0; i < n; i++) threads[i] = std::thread([this, i, now] { worker(i, now); });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> l(lock);
            quit = true;
        }
        go.notify_all();
        for (int i = 0; i < n; i++)
            if (threads[i].joinable()) threads[i].join();
        n = 0;
        started = false;
        quit = false;
    }

    ~pool_state() { stop(); }
};

pool_state pool;
int bands_in_use = 1;

void run_bands(void (*job)(int, int))
{
    if (bands_in_use <= 1) {
        job(0, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> l(pool.lock);
        pool.job = job;
        pool.bands = bands_in_use;
        pool.pending = pool.n;
        pool.generation++;
    }
    pool.go.notify_all();
    job(0, bands_in_use);
    std::unique_lock<std::mutex> l(pool.lock);
    pool.done.wait(l, [] { return pool.pending == 0; });
}

// ---- The tables ----

void free_tables(void)
{
    free(T.cols);
    free(T.rows);
    free(T.shade);
    free(T.haze_cols);
    free(T.haze_rows);
    free(T.glow_wide);
    free(T.glass);
    free(T.screen);
    free(T.glass_rows);
    free(T.dirty);
    free(T.shown_dirty);
    free(T.dirty_sum);
    composed_valid = false;
    for (scratch& s : band_scratch) {
        free(s.rows);
        free(s.row);
        free(s.half);
        free(s.haze);
        s = scratch{};
    }
    T = tables{};
}

// The source sizes of the last stretch: the enlargement, or the picture.
void source_size(const tables& t, int* sw, int* sh)
{
    const int k = t.scaling == SOFT_SHARP ? t.big : 1;
    *sw = PW * k;
    *sh = PH * k;
}

bool make_axes(tables& t)
{
    t.cols = static_cast<tap*>(malloc(sizeof(tap) * size_t(t.w)));
    t.rows = static_cast<tap*>(malloc(sizeof(tap) * size_t(t.h)));
    if (!t.cols || !t.rows) return false;
    int sw, sh;
    source_size(t, &sw, &sh);
    if (t.scaling == SOFT_PIXEL) {
        nearest_taps(PW, t.w, t.cols);
        nearest_taps(PH, t.h, t.rows);
    } else {
        linear_taps(sw, t.w, PW, t.cols);
        linear_taps(sh, t.h, PH, t.rows);
    }
    for (scratch& s : band_scratch) {
        s.rows = static_cast<row_scratch*>(malloc(sizeof(row_scratch)));
        s.row = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * size_t(t.w)));
        if (!s.rows || !s.row) return false;
    }
    t.dirty = static_cast<uint8_t*>(malloc(size_t(t.h)));
    if (!t.dirty) return false;
    builds.axes++;
    return true;
}

bool make_crt(tables& t)
{
    const crt_style* s = crt_style_of(t.style);
    const size_t n = size_t(t.w) * size_t(t.h);
    t.shade = static_cast<uint16_t*>(malloc(n * 8));
    uint32_t* texels = static_cast<uint32_t*>(malloc(n * 4));
    uint32_t* greys = static_cast<uint32_t*>(malloc(n * 4));
    bool fits = t.shade && texels && greys;
    if (fits) {
        crt_shade(s, t.style, t.w, t.h, t.rect_h / 224.0f, texels);
        crt_dim(s, t.w, t.h, greys);
    }
    if (fits) t.room = uint16_t(255 - (texels[0] >> 24));
    for (size_t i = 0; fits && i < n; i++) {
        const uint32_t p = texels[i], taken = 255 - (greys[i] & 0xFF);
        fits = 255 - (p >> 24) == t.room;
        uint16_t* k = t.shade + 4 * i;
        for (int c = 0; c < 3; c++) k[c] = uint16_t((p >> (8 * c) & 0xFF) | taken << 8);
        k[3] = 255;
    }
    free(texels);
    free(greys);
    if (!fits) return false;
    int sw, sh;
    source_size(t, &sw, &sh);
    linear_taps(sw, GLOW_AW, PW, t.glow_cols);
    linear_taps(sh, GLOW_AH, PH, t.glow_rows);
    linear_taps(GLOW_AW, GLOW_W, GLOW_AW, t.glow_b_cols);
    linear_taps(GLOW_AH, GLOW_H, GLOW_AH, t.glow_b_rows);
    t.haze_w = (t.w + 1) / 2;
    t.haze_h = (t.h + 1) / 2;
    t.haze_cols = static_cast<tap*>(malloc(sizeof(tap) * size_t(t.haze_w)));
    t.haze_rows = static_cast<tap*>(malloc(sizeof(tap) * size_t(t.haze_h)));
    t.glow_wide = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * 4 * GLOW_H * size_t(t.haze_w)));
    if (!t.haze_cols || !t.haze_rows || !t.glow_wide) return false;
    linear_taps(GLOW_W, t.haze_w, GLOW_W, t.haze_cols);
    linear_taps(GLOW_H, t.haze_h, GLOW_H, t.haze_rows);
    for (scratch& b : band_scratch) {
        b.half = static_cast<uint8_t*>(malloc(4 * size_t(t.haze_w)));
        b.haze = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * 2 * size_t(t.haze_w)));
        if (!b.half || !b.haze) return false;
    }
    builds.shade++;
    return true;
}

// The glass as the renderer draws it: the curved mesh over a texture whose
// every pixel holds its own coordinates, read back. Each output pixel then
// names the pixel of the flat screen that the mesh puts there.
bool make_glass(tables& t, SDL_Renderer* r)
{
    const size_t n = size_t(t.w) * size_t(t.h);
    t.glass = static_cast<int32_t*>(malloc(n * 4));
    t.screen = static_cast<uint32_t*>(malloc(n * 4));
    uint32_t* coords = static_cast<uint32_t*>(malloc(n * 4));
    SDL_Texture* from = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.w, t.h);
    SDL_Texture* to = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.w, t.h);
    bool made = false;
    if (t.glass && t.screen && coords && from && to) {
        for (int y = 0; y < t.h; y++)
            for (int x = 0; x < t.w; x++) coords[size_t(y) * t.w + x] = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
        SDL_UpdateTexture(from, nullptr, coords, t.w * 4);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(from, SDL_SCALEMODE_NEAREST);
        static SDL_Vertex v[CRT_MESH_VERTICES];
        static int idx[CRT_MESH_INDICES];
        const SDL_FRect local = {t.frac_x, t.frac_y, t.rect_w, t.rect_h};
        crt_mesh(&local, crt_style_of(t.style)->curvature, v, idx);
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        Uint8 cr, cg, cb, ca;
        SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
        SDL_SetRenderTarget(r, to);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        SDL_RenderGeometry(r, from, v, CRT_MESH_VERTICES, idx, CRT_MESH_INDICES);
        SDL_Surface* back = SDL_RenderReadPixels(r, nullptr);
        SDL_SetRenderTarget(r, previous);
        SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
        if (back && back->w == t.w && back->h == t.h) {
            made = true;
            for (int y = 0; y < t.h; y++) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->pixels) +
                                                                        size_t(y) * size_t(back->pitch));
                for (int x = 0; x < t.w; x++) {
                    const uint32_t c = row[x];
                    const int sx = int(c & 0xFFF), sy = int(c >> 12 & 0xFFF);
                    const bool inside = (c >> 24) != 0 && sx < t.w && sy < t.h;
                    t.glass[size_t(y) * t.w + x] = inside ? sy * t.w + sx : -1;
                }
            }
        }
        SDL_DestroySurface(back);
    }
    if (from) SDL_DestroyTexture(from);
    if (to) SDL_DestroyTexture(to);
    free(coords);
    if (!made) return false;
    t.glass_rows = static_cast<int32_t*>(malloc(sizeof(int32_t) * 2 * size_t(t.h)));
    t.shown_dirty = static_cast<uint8_t*>(malloc(size_t(t.h)));
    t.dirty_sum = static_cast<int*>(malloc(sizeof(int) * (size_t(t.h) + 1)));
    if (!t.glass_rows || !t.shown_dirty || !t.dirty_sum) return false;
    for (int y = 0; y < t.h; y++) {
        int lo = t.h, hi = -1;
        for (int x = 0; x < t.w; x++) {
            const int32_t g = t.glass[size_t(y) * t.w + x];
            if (g < 0) continue;
            lo = SDL_min(lo, int(g / t.w));
            hi = SDL_max(hi, int(g / t.w));
        }
        t.glass_rows[2 * y] = lo;
        t.glass_rows[2 * y + 1] = hi;
    }
    builds.glass++;
    return true;
}

// The pixels the renderer draws into, when they are ours to know: the
// texture is made in their format, so that its copy there converts nothing.
SDL_PixelFormat output_format(SDL_Renderer* r)
{
    SDL_Surface* s = nullptr;
    if (SDL_Window* w = SDL_GetRenderWindow(r)) s = SDL_GetWindowSurface(w);
    else s = static_cast<SDL_Surface*>(SDL_GetPointerProperty(SDL_GetRendererProperties(r), SDL_PROP_RENDERER_SURFACE_POINTER, nullptr));
    return s && s->format == SDL_PIXELFORMAT_ARGB8888 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888;
}

// Every pixel is written opaque, so the copy blends nothing.
bool make_output(SDL_Renderer* r, int w, int h)
{
    const SDL_PixelFormat format = output_format(r);
    if (out_tex && out_owner == r && out_w == w && out_h == h && out_format == format) return true;
    if (out_tex && out_owner == r) SDL_DestroyTexture(out_tex);
    composed_valid = false;
    out_format = format;
    out_tex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    out_owner = out_tex ? r : nullptr;
    out_w = out_tex ? w : 0;
    out_h = out_tex ? h : 0;
    if (!out_tex) return false;
    SDL_SetTextureBlendMode(out_tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(out_tex, SDL_SCALEMODE_NEAREST);
    builds.output++;
    return true;
}

bool same_look(const tables& t, const soft_look* look, int w, int h, const SDL_FRect* rect, float fx, float fy)
{
    if (!t.made || t.scaling != look->scaling || t.style != look->style || t.w != w || t.h != h) return false;
    if (t.scaling == SOFT_SHARP && t.big != look->big_scale) return false;
    if (t.style && t.rect_h != rect->h) return false;   // the line pitch
    if (t.style && look->curved != t.curved) return false;
    if (t.curved && (t.rect_w != rect->w || t.frac_x != fx || t.frac_y != fy)) return false;
    return true;
}

// ---- One frame ----

// The blurred picture, as crt_draw makes it: down to 160×112, to 80×56 at
// the glow's level.
void make_glow(const uint32_t* picture, const crt_style* s)
{
    static row_scratch mix;
    for (int y = 0; y < GLOW_AH; y++)
        stretch_row(picture, PW, PW, T.glow_rows[y], T.glow_cols, GLOW_AW, glow_a + y * GLOW_AW, &mix);
    const uint32_t level = crt_level(s->blur_glow);
    for (int y = 0; y < GLOW_H; y++) {
        uint32_t* row = glow_b + y * GLOW_W;
        stretch_row(glow_a, GLOW_AW, GLOW_AW, T.glow_b_rows[y], T.glow_b_cols, GLOW_W, row, &mix);
        for (int x = 0; x < GLOW_W; x++) {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16 & 0xFF) * level / 255;
            const uint32_t g = (p >> 8 & 0xFF) * level / 255;
            const uint32_t b = (p & 0xFF) * level / 255;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
        // Stretched across first: a linear stretch's four products add up
        // to the same sum in either order, and the rows down are then plain
        // sums, done per output row on whole rows at once.
        uint16_t* wide = T.glow_wide + size_t(y) * size_t(T.haze_w) * 4;
        for (int x = 0; x < T.haze_w; x++) {
            const tap t = T.haze_cols[x];
            const uint32_t p = row[t.a], q = row[t.b], g1 = t.f, g0 = 128 - g1;
            for (int c = 0; c < 4; c++) wide[4 * x + c] = uint16_t((p >> (8 * c) & 0xFF) * g0 + (q >> (8 * c) & 0xFF) * g1);
        }
    }
}

// One row of the blur at half size from two of the wide rows, byte by byte.
CRT_CLONES void haze_row(const uint16_t* __restrict a, const uint16_t* __restrict b, uint32_t f,
                         uint8_t* __restrict out, int n)
{
    const uint32_t g = 128 - f;
    for (int i = 0; i < n; i++) out[i] = uint8_t((a[i] * g + b[i] * f) >> 14);
}

// x ÷ 255 rounded down, for x up to 255 × 255, as SDL computes it.
inline uint16_t div255(uint16_t x) { return uint16_t((x + 1 + (x >> 8)) >> 8); }

// One row of the CRT look, byte by byte: the picture times the shade's
// colour and the picture times its room, each ÷ 255 rounded down by itself
// as the multiply blend does, summed and saturated; plus the blur,
// saturated; then times the border's grey (÷ 255, rounded down). Every
// product fits 16 bits, so the loop runs on 16-bit lanes, twice as many of
// them where the processor has AVX2.
CRT_CLONES void crt_row(const uint8_t* __restrict p, const uint16_t* __restrict k,
                        const uint8_t* __restrict h, uint16_t room, uint8_t* __restrict out, int n)
{
    for (int i = 0; i < n; i++) {
        const uint16_t word = k[i], colour = word & 255, grey = uint16_t(255 - (word >> 8)), pp = p[i];
        uint16_t v = uint16_t(div255(uint16_t(pp * colour)) + div255(uint16_t(pp * room)));
        v = v < 255 ? v : 255;
        v = uint16_t(v + h[i]);
        v = v < 255 ? v : 255;
        out[i] = uint8_t(div255(uint16_t(v * grey)));
    }
}

// The job's rows, split between the bands.
void band_rows(int band, int bands, int* y0, int* y1)
{
    const int n = frame_row1 - frame_row0;
    *y0 = frame_row0 + int(int64_t(n) * band / bands);
    *y1 = frame_row0 + int(int64_t(n) * (band + 1) / bands);
}

// The flat picture or screen, rows of one band.
void compose_band(int band, int bands)
{
    scratch& s = band_scratch[band];
    int y0, y1;
    band_rows(band, bands, &y0, &y1);
    uint32_t* const dst = frame_to_screen ? T.screen + ptrdiff_t(frame_row0) * T.w : frame_out;
    const int pitch = frame_to_screen ? T.w : frame_pitch;
    tap last = {0xFFFF, 0xFFFF, 0xFFFF};
    int last_haze = -1;
    for (int y = y0; y < y1; y++) {
        const tap r = T.rows[y];
        if (r.a != last.a || r.b != last.b || r.f != last.f) {
            stretch_row(frame_picture, PW, PW, r, T.cols, T.w, s.row, s.rows);
            last = r;
        }
        uint32_t* out = dst + ptrdiff_t(y - frame_row0) * pitch;
        if (!T.style) {
            memcpy(out, s.row, size_t(T.w) * 4);
            continue;
        }
        if (y / 2 != last_haze) {
            last_haze = y / 2;
            const tap t = T.haze_rows[last_haze];
            const size_t n = size_t(T.haze_w) * 4;
            haze_row(T.glow_wide + t.a * n, T.glow_wide + t.b * n, t.f, s.half, int(n));
            const uint32_t* half = reinterpret_cast<const uint32_t*>(s.half);
            for (int x = 0; x < T.haze_w; x++) s.haze[2 * x] = s.haze[2 * x + 1] = half[x];
        }
        crt_row(reinterpret_cast<const uint8_t*>(s.row), T.shade + size_t(y) * size_t(T.w) * 4,
                reinterpret_cast<const uint8_t*>(s.haze), T.room, reinterpret_cast<uint8_t*>(out), T.w * 4);
    }
}

// The curved glass: each output pixel the screen pixel it shows; outside
// the glass black, as the picture step's cleared window is there. AVX2
// gathers them.
CRT_CLONES void glass_row(const int32_t* __restrict g, const uint32_t* __restrict screen,
                          uint32_t* __restrict out, int n)
{
    for (int x = 0; x < n; x++) out[x] = g[x] >= 0 ? screen[g[x]] : 0xFF000000u;
}

void glass_band(int band, int bands)
{
    int y0, y1;
    band_rows(band, bands, &y0, &y1);
    for (int y = y0; y < y1; y++)
        glass_row(T.glass + size_t(y) * size_t(T.w), T.screen,
                  frame_out + ptrdiff_t(y - frame_row0) * ptrdiff_t(frame_pitch), T.w);
}

// Which rows the changed picture rows reach: a row of the stretch reads
// two picture rows, and the CRT look's blur spreads each change through the
// glow's two steps and its stretch back up.
void mark_dirty(bool all)
{
    if (all) {
        memset(T.dirty, 1, size_t(T.h));
    } else {
        for (int y = 0; y < PH; y++)
            picture_dirty[y] = memcmp(frame_picture + y * PW, composed_from + y * PW, PW * 4) != 0;
        for (int y = 0; y < T.h; y++) T.dirty[y] = picture_dirty[T.rows[y].a] | picture_dirty[T.rows[y].b];
        if (T.style) {
            for (int i = 0; i < GLOW_AH; i++)
                glow_a_dirty[i] = picture_dirty[T.glow_rows[i].a] | picture_dirty[T.glow_rows[i].b];
            for (int i = 0; i < GLOW_H; i++)
                glow_b_dirty[i] = glow_a_dirty[T.glow_b_rows[i].a] | glow_a_dirty[T.glow_b_rows[i].b];
            for (int y = 0; y < T.h; y++) {
                const tap t = T.haze_rows[y / 2];
                T.dirty[y] |= glow_b_dirty[t.a] | glow_b_dirty[t.b];
            }
        }
    }
    if (!T.curved) return;
    T.dirty_sum[0] = 0;
    for (int y = 0; y < T.h; y++) T.dirty_sum[y + 1] = T.dirty_sum[y] + T.dirty[y];
    for (int y = 0; y < T.h; y++) {
        const int lo = T.glass_rows[2 * y], hi = T.glass_rows[2 * y + 1];
        T.shown_dirty[y] = all || (hi >= lo && T.dirty_sum[hi + 1] > T.dirty_sum[lo]);
    }
}

// The runs of marked rows, at most SOFT_SPANS: past that the last run
// reaches to the last marked row.
int row_spans(const uint8_t* marked, int h, int* first, int* last)
{
    int n = 0;
    for (int y = 0; y < h; y++) {
        if (!marked[y]) continue;
        if (n > 0 && (last[n - 1] == y - 1 || n == SOFT_SPANS)) {
            last[n - 1] = y;
            continue;
        }
        first[n] = last[n] = y;
        n++;
    }
    return n;
}

}  // namespace

bool crt_soft_renderer(SDL_Renderer* renderer)
{
    const char* name = renderer ? SDL_GetRendererName(renderer) : nullptr;
    return name && strcmp(name, "software") == 0;
}

int crt_soft_draw(SDL_Renderer* renderer, const uint32_t* picture, const SDL_FRect* rect, const soft_look* look,
                  soft_damage* damage)
{
    if (!renderer || !picture || !rect || !look) return 0;
    const crt_style* s = look->style ? crt_style_of(look->style) : nullptr;
    if (look->style && (!s || look->scaling != SOFT_SHARP)) return 0;
    if (look->scaling == SOFT_SHARP && (look->big_scale < 1 || look->big_scale > 24)) return 0;
    // The texture draws place the picture at whole pixels: the CRT look's
    // screen at the rect's floor and ceiling, a plain copy truncated.
    int x, y, w, h;
    if (s) {
        x = int(floorf(rect->x));
        y = int(floorf(rect->y));
        w = int(ceilf(rect->w));
        h = int(ceilf(rect->h));
    } else {
        x = int(rect->x);
        y = int(rect->y);
        w = int(rect->w);
        h = int(rect->h);
    }
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return 0;
    const float fx = rect->x - floorf(rect->x), fy = rect->y - floorf(rect->y);
    const bool curved = s && look->curved;
    if (curved && (w > GLASS_MAX || h > GLASS_MAX)) return 0;

    if (!same_look(T, look, w, h, rect, fx, fy)) {
        free_tables();
        T.scaling = look->scaling;
        T.big = look->scaling == SOFT_SHARP ? look->big_scale : 1;
        T.style = s ? look->style : 0;
        T.curved = curved;
        T.w = w;
        T.h = h;
        T.rect_w = rect->w;
        T.rect_h = rect->h;
        T.frac_x = fx;
        T.frac_y = fy;
        bool made = make_axes(T) && (!s || make_crt(T)) && (!curved || make_glass(T, renderer));
        if (!made) {
            free_tables();
            return 0;
        }
        T.made = true;
    }
    if (!make_output(renderer, w, h)) return 0;

    const int64_t area = int64_t(w) * h;
    if (area >= THREADED_AREA) pool.start();
    bands_in_use = area >= THREADED_AREA ? pool.n + 1 : 1;

    frame_picture = picture;
    mark_dirty(!composed_valid);
    int first[SOFT_SPANS], last[SOFT_SPANS];
    int n = row_spans(T.dirty, h, first, last);
    if (s && n) make_glow(picture, s);
    if (curved) {
        // The flat screen's changed rows, then the glass rows that show them.
        frame_to_screen = true;
        for (int i = 0; i < n; i++) {
            frame_row0 = first[i];
            frame_row1 = last[i] + 1;
            run_bands(compose_band);
            builds.rows_composed += frame_row1 - frame_row0;
        }
        n = row_spans(T.shown_dirty, h, first, last);
    }
    frame_to_screen = false;
    for (int i = 0; i < n; i++) {
        const SDL_Rect span = {0, first[i], w, last[i] + 1 - first[i]};
        void* pixels = nullptr;
        int pitch = 0;
        if (!SDL_LockTexture(out_tex, &span, &pixels, &pitch)) {
            composed_valid = false;
            return 0;
        }
        frame_out = static_cast<uint32_t*>(pixels);
        frame_pitch = pitch / 4;
        frame_row0 = span.y;
        frame_row1 = span.y + span.h;
        run_bands(curved ? glass_band : compose_band);
        if (!curved) builds.rows_composed += span.h;
        SDL_UnlockTexture(out_tex);
    }
    memcpy(composed_from, picture, sizeof composed_from);
    composed_valid = true;

    const bool kept = damage && damage->kept;
    SDL_SetTextureBlendMode(out_tex, SDL_BLENDMODE_NONE);
    if (!kept) {
        n = 1;
        first[0] = 0;
        last[0] = h - 1;
    }
    for (int i = 0; i < n; i++) {
        const SDL_FRect from = {0, float(first[i]), float(w), float(last[i] + 1 - first[i])};
        const SDL_FRect to = {float(x), float(y + first[i]), from.w, from.h};
        SDL_RenderTexture(renderer, out_tex, &from, &to);
        if (damage) damage->spans[i] = SDL_Rect{x, y + first[i], w, last[i] + 1 - first[i]};
    }
    if (damage) {
        damage->covered = SDL_Rect{x, y, w, h};
        damage->n_spans = n;
    }
    return 1;
}

void crt_soft_destroy(void)
{
    free_tables();
    if (out_tex) SDL_DestroyTexture(out_tex);
    out_tex = nullptr;
    out_owner = nullptr;
    out_w = out_h = 0;
    pool.stop();
}

crt_soft_builds crt_soft_build_counts(void) { return builds; }

int crt_soft_threads(void) { return bands_in_use - 1; }
