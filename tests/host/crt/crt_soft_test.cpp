// The software renderer's own composition against the texture draws it
// stands in for, look by look, on the same renderer: the window the program
// would show, compared pixel by pixel. A pair that differs, or every pair
// with KP_CRT_CAPTURES set, is kept as PNG files in crt-captures/ of the
// build folder.
#include "host/crt.h"
#include "host/crt_soft.h"
#include "crt_steps.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const int PW = 320, PH = 224;
const int ARCADE = 1, TV = 2, SOFT = 3;

struct look_case {
    const char* name;
    int scaling;
    int style;
    int curved;
    bool scanlines;
};

const look_case LOOKS[] = {
    {"sharp", SOFT_SHARP, 0, 0, false},
    {"sharp-scanlines", SOFT_SHARP, 0, 0, true},
    {"smooth", SOFT_SMOOTH, 0, 0, false},
    {"smooth-scanlines", SOFT_SMOOTH, 0, 0, true},
    {"pixel", SOFT_PIXEL, 0, 0, false},
    {"arcade-flat", SOFT_SHARP, ARCADE, 0, false},
    {"arcade-curved", SOFT_SHARP, ARCADE, 1, false},
    {"tv-flat", SOFT_SHARP, TV, 0, false},
    {"tv-curved", SOFT_SHARP, TV, 1, false},
    {"soft-flat", SOFT_SHARP, SOFT, 0, false},
    {"soft-curved", SOFT_SHARP, SOFT, 1, false},
};

struct size_case {
    int w, h;
    SDL_FRect rect;
};

// The 3x window with its 4:3 picture, and full HD with the fitted 4:3
// picture; the integer-scaled picture there lies at a half pixel.
const size_case SIZES[] = {
    {960, 672, {32, 0, 896, 672}},
    {1920, 1080, {240, 0, 1440, 1080}},
    {1920, 1080, {362.5f, 92, 1195, 896}},
};

int sharp_scale_of(const SDL_FRect& r)
{
    double a = r.w / 320.0, b = r.h / 224.0;
    int s = int(ceil(a > b ? a : b));
    return s < 1 ? 1 : s > 24 ? 24 : s;
}

// A picture like a game's: flat areas, hard edges, gradients, and a band of
// pixels that all differ, where every rounding shows.
std::vector<uint32_t> busy_picture()
{
    std::vector<uint32_t> px(PW * PH);
    for (int y = 0; y < PH; y++)
        for (int x = 0; x < PW; x++) {
            uint32_t c;
            if (y < 60) c = uint32_t(x * 2654435761u + y * 40503u) >> 8;
            else if (y < 120) c = uint32_t(x * 255 / 319) << 16 | uint32_t((y - 60) * 4) << 8 | uint32_t(255 - x * 255 / 319);
            else if ((x / 16 + y / 16) % 2) c = 0xF0E0D0;
            else c = (x / 40) % 2 ? 0x102080 : 0xFF3010;
            px[y * PW + x] = 0xFF000000u | c;
        }
    return px;
}

class CrtSoft : public ::testing::Test {
protected:
    void open(int w, int h)
    {
        close();
        surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_XRGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PW, PH);
        ASSERT_NE(tex, nullptr);
    }
    void close()
    {
        crt_destroy();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
        renderer = nullptr;
        surface = nullptr;
        big = nullptr;
        big_scale = 0;
    }
    void TearDown() override { close(); }

    void clear()
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    void scanlines(const SDL_FRect& r)
    {
        const float k = r.h / 224.0f;
        if (r.h < 448) return;
        SDL_FRect lines[224];
        for (int i = 0; i < 224; i++) lines[i] = {r.x, r.y + i * k + 0.55f * k, r.w, 0.45f * k};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 110);
        SDL_RenderFillRects(renderer, lines, 224);
    }
    // The texture draws of the picture step and the CRT filter.
    void textures(const look_case& l, const SDL_FRect& r, const uint32_t* px)
    {
        clear();
        SDL_UpdateTexture(tex, nullptr, px, PW * 4);
        if (l.scaling == SOFT_SHARP) {
            const int s = sharp_scale_of(r);
            if (s != big_scale) {
                if (big) SDL_DestroyTexture(big);
                big = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PW * s, PH * s);
                SDL_SetTextureScaleMode(big, SDL_SCALEMODE_LINEAR);
                SDL_SetTextureBlendMode(big, SDL_BLENDMODE_NONE);
                big_scale = s;
            }
            SDL_SetTextureScaleMode(tex, SDL_SCALEMODE_NEAREST);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            SDL_SetRenderTarget(renderer, big);
            SDL_RenderTexture(renderer, tex, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            if (l.style) crt_draw(renderer, big, &r, l.style, l.curved);
            else SDL_RenderTexture(renderer, big, nullptr, &r);
        } else {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, l.scaling == SOFT_SMOOTH ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST);
            SDL_RenderTexture(renderer, tex, nullptr, &r);
        }
        if (l.scanlines) scanlines(r);
        SDL_RenderPresent(renderer);
    }
    bool composed(const look_case& l, const SDL_FRect& r, const uint32_t* px)
    {
        clear();
        const soft_look look = {l.scaling, l.scaling == SOFT_SHARP ? sharp_scale_of(r) : 0, l.style, l.curved};
        const bool drawn = crt_soft_draw(renderer, px, &r, &look) != 0;
        if (l.scanlines) scanlines(r);
        SDL_RenderPresent(renderer);
        return drawn;
    }
    // SDL batches draws until it presents or reads back; the surface is read directly.
    std::vector<uint32_t> pixels() const
    {
        SDL_FlushRenderer(renderer);
        std::vector<uint32_t> out(size_t(surface->w) * surface->h);
        for (int y = 0; y < surface->h; y++)
            for (int x = 0; x < surface->w; x++)
                out[size_t(y) * surface->w + x] =
                    static_cast<const uint32_t*>(surface->pixels)[size_t(y) * surface->pitch / 4 + x] & 0xFFFFFF;
        return out;
    }
    void save(const std::string& name) const
    {
        const char* b = getenv("KP_BUILD_DIR");
        const std::string dir = std::string(b ? b : ".") + "/crt-captures/";
        std::filesystem::create_directories(dir);
        platform_save_png(surface, (dir + name + ".png").c_str());
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* tex = nullptr;
    SDL_Texture* big = nullptr;
    int big_scale = 0;
};

struct difference {
    double mean;
    int max;
    long changed;
};

difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    difference d = {0, 0, 0};
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        bool any = false;
        for (int sh = 0; sh <= 16; sh += 8) {
            const int e = abs(int(a[i] >> sh & 0xFF) - int(b[i] >> sh & 0xFF));
            sum += e;
            if (e > d.max) d.max = e;
            any = any || e;
        }
        d.changed += any;
    }
    d.mean = sum / double(a.size() * 3);
    return d;
}

// Every look at every size, pixel for pixel.
TEST_F(CrtSoft, EveryLookMatchesTheTextureDraws)
{
    const std::vector<uint32_t> px = busy_picture();
    const bool keep = getenv("KP_CRT_CAPTURES") != nullptr;
    for (const size_case& sz : SIZES) {
        open(sz.w, sz.h);
        for (const look_case& l : LOOKS) {
            const std::string name = std::string(l.name) + "-" + std::to_string(int(sz.rect.w)) + "x" +
                                     std::to_string(int(sz.rect.h));
            textures(l, sz.rect, px.data());
            const std::vector<uint32_t> want = pixels();
            if (keep) save(name + "-textures");
            ASSERT_TRUE(composed(l, sz.rect, px.data())) << name;
            const std::vector<uint32_t> got = pixels();
            const difference d = compare(want, got);
            if (keep || d.changed) save(name + "-composed");
            EXPECT_EQ(d.changed, 0) << name << ": mean " << d.mean << ", max " << d.max;
            printf("%-28s mean %.4f max %d, %ld pixels differ\n", name.c_str(), d.mean, d.max, d.changed);
        }
    }
}

// A white picture composed in our own code: in the corners every layer has
// saturated before the border darkens it, so the look there is what the
// layers drawn one after another give, grey, at each style's own border.
TEST_F(CrtSoft, WhiteMeetsTheBorderAfterTheGlows)
{
    const std::vector<uint32_t> px(PW * PH, 0xFFFFFFFFu);
    const int corner = crt_vignette_alpha(0, 0);
    for (const size_case& sz : {SIZES[0], SIZES[1]}) {
        open(sz.w, sz.h);
        const int x0 = int(sz.rect.x), w = int(sz.rect.w), h = int(sz.rect.h);
        for (int style = ARCADE; style <= SOFT; style++) {
            const look_case l = {"white", SOFT_SHARP, style, 0, false};
            ASSERT_TRUE(composed(l, sz.rect, px.data()));
            const std::vector<uint32_t> got = pixels();
            int corners = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    if (!crt_in_corner(x, y, w, h)) continue;
                    corners++;
                    const uint32_t c = got[size_t(y) * sz.w + x0 + x];
                    for (int ch = 0; ch < 3; ch++)
                        ASSERT_NEAR(int(c >> (16 - 8 * ch) & 0xFF), crt_by_layers(style, 255, x, y, h, ch, corner), 2)
                            << w << "x" << h << " style " << style << " at " << x << "," << y << " channel " << ch;
                }
            EXPECT_GT(corners, 4 * 30) << w << "x" << h;
            const uint32_t mid = got[size_t(h / 2) * sz.w + x0 + w / 2];
            for (int ch = 0; ch < 3; ch++)
                EXPECT_NEAR(int(mid >> (16 - 8 * ch) & 0xFF), crt_by_layers(style, 255, w / 2, h / 2, h, ch, 0), 2)
                    << "the clear middle";
        }
    }
}

// The tables follow the size and the look only: drawing the same look again
// makes nothing, and each change makes only what depends on it.
TEST_F(CrtSoft, TablesAreRebuiltOnlyWhenTheSizeOrTheLookChanges)
{
    open(960, 672);
    const std::vector<uint32_t> px = busy_picture();
    const SDL_FRect a = {32, 0, 896, 672}, b = {0, 0, 960, 672};
    soft_look look = {SOFT_SHARP, 3, ARCADE, 0};
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &a, &look));
    const crt_soft_builds first = crt_soft_build_counts();
    for (int i = 0; i < 3; i++) ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &a, &look));
    crt_soft_builds now = crt_soft_build_counts();
    EXPECT_EQ(now.axes, first.axes);
    EXPECT_EQ(now.shade, first.shade);
    EXPECT_EQ(now.output, first.output);

    look.curved = 1;
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &a, &look));
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &a, &look));
    now = crt_soft_build_counts();
    EXPECT_EQ(now.glass, first.glass + 1) << "the glass is made once for the curved look";
    EXPECT_EQ(now.output, first.output) << "the glass is opaque: the same texture serves it";

    look.style = TV;
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &a, &look));
    const crt_soft_builds tv = crt_soft_build_counts();
    EXPECT_EQ(tv.shade, now.shade + 1) << "a new style, a new shade";
    EXPECT_EQ(tv.output, now.output);

    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &b, &look));
    const crt_soft_builds wider = crt_soft_build_counts();
    EXPECT_EQ(wider.axes, tv.axes + 1);
    EXPECT_EQ(wider.output, tv.output + 1) << "a new size, a new texture";
}

// Outside the picture the window keeps what was there; outside the curved
// glass within it the picture step's black is painted, so that no clear of
// the whole window is needed; the middle of the glass's top edge is drawn.
TEST_F(CrtSoft, CurvedGlassPaintsItsCornersBlack)
{
    open(700, 700);
    const std::vector<uint32_t> px(PW * PH, 0xFF707070u);
    const SDL_FRect dst{10.5f, 14.0f, 640, 672};
    for (int style = ARCADE; style <= SOFT; style++)
        for (int curved = 0; curved <= 1; curved++) {
            SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
            SDL_RenderClear(renderer);
            const soft_look look = {SOFT_SHARP, sharp_scale_of(dst), style, curved};
            ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &dst, &look));
            SDL_RenderPresent(renderer);
            const std::vector<uint32_t> got = pixels();
            auto at = [&](int x, int y) { return got[size_t(y) * 700 + x]; };
            EXPECT_NE(at(330, 350), 0xFF00FFu) << "the picture is drawn";
            EXPECT_EQ(at(5, 5), 0xFF00FFu) << "outside dst nothing changes";
            EXPECT_EQ(at(12, 16) == 0u, curved == 1) << "the corner lies outside the curved glass only, black";
            EXPECT_NE(at(330, 15), 0xFF00FFu) << "the middle of the top edge stays";
        }
}

// A picture that changes in one line is composed again only where that line
// (and, with the CRT look, its glow) reaches; with the window kept only those
// rows are copied, and the window then holds what a fresh draw gives. The
// same picture again composes and copies nothing.
TEST_F(CrtSoft, OnlyTheRowsOfAChangedLineAreDrawnAgain)
{
    struct case_ {
        const char* name;
        soft_look look;
        SDL_FRect dst;
    };
    const case_ cases[] = {
        {"sharp, CRT off", {SOFT_SHARP, 3, 0, 0}, {32, 0, 896, 672}},
        {"pixel", {SOFT_PIXEL, 0, 0, 0}, {0, 0, 960, 672}},
        {"arcade flat", {SOFT_SHARP, 3, ARCADE, 0}, {32, 0, 896, 672}},
        {"TV curved", {SOFT_SHARP, 3, TV, 1}, {32.5f, 0, 896, 672}},
    };
    std::vector<uint32_t> a = busy_picture(), b = a;
    for (int x = 0; x < PW; x++) b[size_t(100) * PW + x] ^= 0x00FFFFFFu;
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        open(960, 672);
        clear();
        soft_damage d{};
        ASSERT_TRUE(crt_soft_draw(renderer, a.data(), &c.dst, &c.look, &d));
        ASSERT_EQ(d.n_spans, 1);
        EXPECT_EQ(d.spans[0].h, d.covered.h) << "the first draw copies all";
        const long before = crt_soft_build_counts().rows_composed;
        d.kept = true;
        ASSERT_TRUE(crt_soft_draw(renderer, b.data(), &c.dst, &c.look, &d));
        const long rows = crt_soft_build_counts().rows_composed - before;
        EXPECT_GT(rows, 0);
        EXPECT_LT(rows, d.covered.h / 2) << "the line and its glow, not the whole picture";
        ASSERT_GT(d.n_spans, 0);
        for (int i = 0; i < d.n_spans; i++) {
            EXPECT_GE(d.spans[i].y, d.covered.y);
            EXPECT_LE(d.spans[i].y + d.spans[i].h, d.covered.y + d.covered.h);
        }
        SDL_RenderPresent(renderer);
        const std::vector<uint32_t> kept = pixels();
        crt_soft_destroy();
        clear();
        ASSERT_TRUE(crt_soft_draw(renderer, b.data(), &c.dst, &c.look));
        SDL_RenderPresent(renderer);
        EXPECT_TRUE(kept == pixels()) << "the kept window is what a fresh draw gives";
        const long again = crt_soft_build_counts().rows_composed;
        d.kept = true;
        ASSERT_TRUE(crt_soft_draw(renderer, b.data(), &c.dst, &c.look, &d));
        EXPECT_EQ(crt_soft_build_counts().rows_composed, again);
        EXPECT_EQ(d.n_spans, 0);
    }
}

// A large output is shared between threads, a small one is not.
TEST_F(CrtSoft, LargeOutputsAreSharedBetweenThreads)
{
    const std::vector<uint32_t> px = busy_picture();
    open(400, 300);
    const SDL_FRect small = {0, 0, 320, 224};
    const soft_look look = {SOFT_SHARP, 1, ARCADE, 0};
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &small, &look));
    EXPECT_EQ(crt_soft_threads(), 0);
    open(1920, 1080);
    const SDL_FRect big = {240, 0, 1440, 1080};
    const soft_look full = {SOFT_SHARP, 5, ARCADE, 1};
    ASSERT_TRUE(crt_soft_draw(renderer, px.data(), &big, &full));
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(crt_soft_threads(), 0);
    }
}

}  // namespace
