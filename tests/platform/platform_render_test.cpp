// The renderer, textures and surfaces on SDL's software renderer (no display).
#include "platform/sdl.h"
#include "platform/fill.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Draws with a software renderer into a 64×32 surface in memory, so a test can check single pixels
// without a display. Each test gets its own pair, cleared to opaque black, and state it leaves on
// the renderer ends with it.
class PlatformRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = SDL_CreateSurface(64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        // Clearing fills with the current draw colour, so black has to be set first.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    void TearDown() override
    {
        SDL_DestroyRenderer(renderer);  // takes its textures along, as in SDL3
        // The renderer draws into this surface, so the surface has to be freed after it.
        SDL_DestroySurface(surface);
    }
    // SDL batches draws: they reach the surface once flushed.
    Uint32 at(int x, int y) const
    {
        // Without the flush the pixel could still show what was there before the last draws. Alpha
        // is masked off, so results compare as 0xRRGGBB; x and y are not checked and must lie
        // inside the surface.
        SDL_FlushRenderer(renderer);
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFFu;
    }
    // Makes a texture from w * h tightly packed ARGB pixels, or returns null after a reported
    // failure. It uses EXPECT because ASSERT needs a function that returns nothing. The renderer
    // owns the result, so tests don't destroy it.
    SDL_Texture* texture(int w, int h, const Uint32* px)
    {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        EXPECT_NE(t, nullptr) << SDL_GetError();
        if (t) {
            EXPECT_TRUE(SDL_UpdateTexture(t, nullptr, px, w * 4));
        }
        return t;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// New textures scale linearly.
TEST_F(PlatformRender, NewTexturesScaleLinearly)
{
    const Uint32 px[2] = {0xFF000000u, 0xFFFFFFFFu};
    SDL_Texture* t = texture(2, 1, px);
    EXPECT_EQ(t->w, 2);
    EXPECT_EQ(t->h, 1);
    // Starts as an invalid mode, so the check below can't pass unless the call wrote a value.
    SDL_ScaleMode mode = SDL_SCALEMODE_INVALID;
    ASSERT_TRUE(SDL_GetTextureScaleMode(t, &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_LINEAR);
    // Two texels are stretched over eight pixels, four for each, with the border between pixels 3
    // and 4.
    SDL_FRect dst{0, 0, 8, 1};
    ASSERT_TRUE(SDL_RenderTexture(renderer, t, nullptr, &dst));
    // Pixel 3 lies next to that border; ideal linear blending gives 0.375 * 255, about 0x60. The
    // wide limits allow for rounding, and one channel is enough for a grey.
    Uint32 mid = at(3, 0) & 0xFF;
    EXPECT_GT(mid, 0x10u);
    EXPECT_LT(mid, 0xF0u) << "blended between the texels";

    ASSERT_TRUE(SDL_SetTextureScaleMode(t, PLATFORM_SCALEMODE_PIXELART));
    ASSERT_TRUE(SDL_GetTextureScaleMode(t, &mode));
    EXPECT_EQ(mode, PLATFORM_SCALEMODE_PIXELART);
    // With nearest sampling there is no blending: pixels 0 to 3 are pure black and 4 to 7 pure
    // white.
    ASSERT_TRUE(SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST));
    ASSERT_TRUE(SDL_RenderTexture(renderer, t, nullptr, &dst));
    EXPECT_EQ(at(1, 0), 0x000000u);
    EXPECT_EQ(at(6, 0), 0xFFFFFFu);
}

// Sets each texture property and reads it back. The four modulation values differ, so swapped
// channels would show.
TEST_F(PlatformRender, TextureStateReadsBackAsSet)
{
    const Uint32 px[1] = {0xFFFFFFFFu};
    SDL_Texture* t = texture(1, 1, px);
    SDL_BlendMode mode;
    ASSERT_TRUE(SDL_GetTextureBlendMode(t, &mode));
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND) << "a format with alpha starts blended";
    ASSERT_TRUE(SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD));
    ASSERT_TRUE(SDL_GetTextureBlendMode(t, &mode));
    EXPECT_EQ(mode, SDL_BLENDMODE_ADD);
    ASSERT_TRUE(SDL_SetTextureColorMod(t, 10, 20, 30));
    ASSERT_TRUE(SDL_SetTextureAlphaMod(t, 40));
    Uint8 r, g, b, a;
    ASSERT_TRUE(SDL_GetTextureColorMod(t, &r, &g, &b));
    ASSERT_TRUE(SDL_GetTextureAlphaMod(t, &a));
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 40);
    // SDL3 reports texture sizes as floats, unlike the integer w and h in the texture itself.
    float w, h;
    ASSERT_TRUE(SDL_GetTextureSize(t, &w, &h));
    EXPECT_EQ(w, 1.0f);
    EXPECT_FALSE(SDL_SetTextureBlendMode(nullptr, SDL_BLENDMODE_ADD)) << "false, not an error code";
}

// A pattern tiled at one texel per pixel, partial tiles at the far edges.
TEST_F(PlatformRender, TiledTextureRepeatsFromTheTopLeft)
{
    // Six different colours, so a tile shifted by one texel in either direction is noticed.
    const Uint32 px[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF101010u, 0xFF202020u, 0xFF303030u};
    SDL_Texture* t = texture(3, 2, px);
    // Nearest sampling without blending keeps the texels exact, which the pixel-by-pixel
    // comparison needs.
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    // 61 pixels are 20 tiles of 3 and one column more; 29 are 14 tiles of 2 and one row more, so
    // both far edges cut a tile.
    SDL_FRect dst{1, 1, 61, 29};
    ASSERT_TRUE(SDL_RenderTextureTiled(renderer, t, nullptr, 1.0f, &dst));
    int bad = 0;
    // The pattern counts from the destination's corner, hence the - 1. Pixel (5, 2) gives row 1 %
    // 2 = 1 and column 4 % 3 = 1, which is px[4], 0x202020.
    for (int y = 1; y < 30; y++)
        for (int x = 1; x < 62; x++) bad += at(x, y) != (px[((y - 1) % 2) * 3 + (x - 1) % 3] & 0xFFFFFFu);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(at(0, 0), 0u);
    // The destination ends at column 61 and row 29, so this is the first pixel past its far
    // corner.
    EXPECT_EQ(at(62, 30), 0u) << "nothing beyond the destination";
}

TEST_F(PlatformRender, GeometryTakesFloatColours)
{
    // Each vertex is a position, a colour from 0 to 1 and a texture position; the last is not
    // needed without a texture. The triangle fills the upper left half of the surface.
    SDL_Vertex v[3] = {{{0, 0}, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 0}},
                       {{64, 0}, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 0}},
                       {{0, 32}, {1.0f, 0.5f, 0.0f, 1.0f}, {0, 0}}};
    const int idx[3] = {0, 1, 2};
    ASSERT_TRUE(SDL_RenderGeometry(renderer, nullptr, v, 3, idx, 3));
    Uint32 c = at(4, 4);
    EXPECT_EQ(c >> 16, 0xFFu);
    // 0.5 * 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(double((c >> 8) & 0xFF), 128.0, 1.0);
    // This pixel lies on the far side of the triangle's long edge and must stay black.
    EXPECT_EQ(at(60, 30), 0u);
}

// Opaque triangles skip the software renderer's blending; translucent ones
// still blend, and the blend mode set stays as it was.
TEST_F(PlatformRender, BlendedGeometryKeepsItsMeaning)
{
    // The grey ground, 100 or 0x64 in each channel, lets blending show in the result; over black,
    // a missing ground share would not be seen.
    SDL_SetRenderDrawColor(renderer, 100, 100, 100, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const int idx[3] = {0, 1, 2};
    for (float alpha : {1.0f, 0.5f}) {
        SDL_Vertex v[3] = {{{0, 0}, {1.0f, 0.0f, 0.0f, alpha}, {0, 0}},
                           {{64, 0}, {1.0f, 0.0f, 0.0f, alpha}, {0, 0}},
                           {{0, 32}, {1.0f, 0.0f, 0.0f, alpha}, {0, 0}}};
        ASSERT_TRUE(SDL_RenderGeometry(renderer, nullptr, v, 3, idx, 3));
        // Starts as another mode than the one expected, so the check depends on the call having
        // written it.
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        ASSERT_TRUE(SDL_GetRenderDrawBlendMode(renderer, &mode));
        EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
        if (alpha == 1.0f) {
            EXPECT_EQ(at(4, 4), 0xFF0000u);
            // Wipes the opaque triangle before the translucent pass; the draw colour is still the
            // grey set at the top.
            SDL_RenderClear(renderer);
        } else {
            // Half of red 255 plus half of the ground's 100 is 177.5; blue has only the ground's
            // half, 50. The tolerance covers rounding of alpha 0.5 to a byte.
            EXPECT_NEAR(double(at(4, 4) >> 16), 177.0, 2.0);
            EXPECT_NEAR(double(at(4, 4) & 0xFF), 50.0, 2.0);
        }
        EXPECT_EQ(at(60, 30), 0x646464u) << "outside the triangle";
    }
}

TEST_F(PlatformRender, DebugTextDrawsInTheDrawColourOnAnEightPixelGrid)
{
    SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
    // The last two bytes are one UTF-8 character, so the text fills three cells of 8 pixels and
    // not four.
    ASSERT_TRUE(SDL_RenderDebugText(renderer, 8, 8, "H?\xc3\xb1"));
    // Counts the drawn pixels of each cell. The limits below only show that a glyph is there, not
    // its exact shape.
    int lit[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++)
        for (int y = 8; y < 16; y++)
            for (int x = 8 + 8 * k; x < 16 + 8 * k; x++) {
                Uint32 c = at(x, y);
                // The surface was cleared to black, so a pixel that isn't zero belongs to the
                // text, and it must have the full draw colour with no softened edges.
                if (c) {
                    EXPECT_EQ(c, 0x00FF00u);
                    lit[k]++;
                }
            }
    EXPECT_GT(lit[0], 6);
    EXPECT_GT(lit[1], 4);
    EXPECT_GT(lit[2], 4) << "Latin-1 is in the font";
    // The row just above the text must stay black, so nothing is drawn higher than the given
    // position.
    for (int x = 0; x < 64; x++) EXPECT_EQ(at(x, 7), 0u);
}

TEST_F(PlatformRender, TargetsReadBackAndClip)
{
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 16, 8);
    ASSERT_NE(target, nullptr);
    // Null stands for the renderer's own output, here the surface.
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    ASSERT_TRUE(SDL_SetRenderTarget(renderer, target));
    EXPECT_EQ(SDL_GetRenderTarget(renderer), target);
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 255);
    SDL_RenderClear(renderer);
    // Reads from the target that is set at this moment, so it has to come before the target is
    // reset. The returned surface is a new one that the caller frees.
    SDL_Surface* back = SDL_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(back, nullptr) << SDL_GetError();
    EXPECT_EQ(back->w, 16);
    EXPECT_EQ(back->h, 8);
    EXPECT_EQ(static_cast<const Uint32*>(back->pixels)[5] & 0xFFFFFFu, 0x010203u);
    SDL_DestroySurface(back);
    // at() reads the surface, so drawing must go there again for the checks below.
    ASSERT_TRUE(SDL_SetRenderTarget(renderer, nullptr));

    // Covers columns and rows 4 and 5, so (4, 4) is filled while (6, 4) is the first pixel
    // outside.
    SDL_Rect clip{4, 4, 2, 2};
    ASSERT_TRUE(SDL_SetRenderClipRect(renderer, &clip));
    EXPECT_TRUE(SDL_RenderClipEnabled(renderer));
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_FRect all{0, 0, 64, 32};
    SDL_RenderFillRect(renderer, &all);
    EXPECT_EQ(at(4, 4), 0xFFFFFFu);
    EXPECT_EQ(at(6, 4), 0u);
    // A null rectangle turns clipping off altogether.
    ASSERT_TRUE(SDL_SetRenderClipRect(renderer, nullptr));
    EXPECT_FALSE(SDL_RenderClipEnabled(renderer));

    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    float sx = 0, sy = 0;
    // The two factors differ, so exchanged axes would be caught.
    ASSERT_TRUE(SDL_SetRenderScale(renderer, 2.0f, 3.0f));
    ASSERT_TRUE(SDL_GetRenderScale(renderer, &sx, &sy));
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 3.0f);
}

// Wraps the caller's own array in a surface: SDL uses the memory without owning it, and the array
// must outlive the surface.
TEST_F(PlatformRender, SurfacesOverCallerPixels)
{
    Uint32 px[4] = {1, 2, 3, 4};
    // The pitch is two pixels of 4 bytes, so 8.
    SDL_Surface* s = SDL_CreateSurfaceFrom(2, 2, SDL_PIXELFORMAT_XRGB8888, px, 8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixels, static_cast<void*>(px));
    EXPECT_EQ(s->pitch, 8);
    EXPECT_EQ(s->format, SDL_PIXELFORMAT_XRGB8888);
    // The flag tells SDL that the pixels are not its own, so destroying the surface doesn't free
    // them.
    EXPECT_TRUE(s->flags & SDL_SURFACE_PREALLOCATED);
    // The texture takes a copy of the pixels, so it doesn't depend on the surface afterwards.
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    ASSERT_NE(t, nullptr) << SDL_GetError();
    EXPECT_EQ(t->w, 2);
    SDL_DestroyTexture(t);
    SDL_DestroySurface(s);
    EXPECT_EQ(px[3], 4u) << "the caller's pixels stay";
}

// The 200×120 pixels a fill test drew, read back row by row; false (and
// SDL's error said) when they cannot be read.
bool read_back(SDL_Renderer* r, Uint32* out)
{
    SDL_Surface* back = SDL_RenderReadPixels(r, nullptr);
    EXPECT_NE(back, nullptr) << SDL_GetError();
    if (!back) return false;
    // Copied by rows because the surface's pitch may be wider than the 800 bytes of a packed row.
    // out must have room for 200 * 120 pixels.
    for (int y = 0; y < 120; y++)
        memcpy(out + y * 200, static_cast<const Uint8*>(back->pixels) + y * back->pitch, 200 * 4);
    SDL_DestroySurface(back);
    return true;
}

}  // namespace

// Blended fills on the window take a faster way on the software renderer
// than into a target; both must cover the same pixels with the same colour:
// exactly where the fill is blended in place, within 2 levels where a clip
// rectangle leaves it to copies of a colour band.
TEST(PlatformFill, WindowFillsMatchTargetFills)
{
    struct fill_case {
        const char* name;
        float scale;
        SDL_FRect rect;
        SDL_Color colour;
        bool clip;
    };
    // The rectangles are in scaled units: at 1.5 a left edge of 3.3 falls at pixel 4.95. They
    // reach fractional edges, parts outside the window, a clip, an opaque colour and a small area.
    const fill_case cases[] = {
        {"whole window", 1.0f, {0, 0, 200, 120}, {10, 12, 14, 215}, false},
        {"fractional at 1.5", 1.5f, {3.3f, 7.7f, 101.6f, 50.2f}, {250, 10, 128, 100}, false},
        {"off the edges", 1.0f, {-30, -10, 300, 60}, {250, 10, 128, 150}, false},
        {"clipped at 1.5", 1.5f, {0, 0, 133, 80}, {40, 200, 90, 235}, true},
        {"opaque", 1.25f, {10.5f, 5.5f, 120.3f, 70.9f}, {200, 100, 50, 255}, false},
        {"too small for the band", 1.0f, {5, 5, 20, 20}, {250, 10, 128, 100}, false},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* window = SDL_CreateSurface(200, 120, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(window);
        ASSERT_NE(r, nullptr);
        static Uint32 ground[200 * 120];
        // Red holds the column and blue the row, so each pixel differs from its neighbours and a
        // shifted result would show. Both stay below 256 at this size.
        for (int y = 0; y < 120; y++)
            for (int x = 0; x < 200; x++) ground[y * 200 + x] = 0xFF000000u | Uint32(x) << 16 | 100u << 8 | Uint32(y);
        SDL_Texture* g = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 200, 120);
        ASSERT_TRUE(SDL_UpdateTexture(g, nullptr, ground, 200 * 4));
        SDL_SetTextureBlendMode(g, SDL_BLENDMODE_NONE);
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 200, 120);
        ASSERT_NE(target, nullptr);
        Uint32 drawn[2][200 * 120];
        // Pass 0 draws on the window surface and pass 1 into the target, with the same steps in
        // the same order.
        for (int pass = 0; pass < 2; pass++) {
            ASSERT_TRUE(SDL_SetRenderTarget(r, pass ? target : nullptr));
            // The ground has to cover the whole output, so it is drawn at scale 1 before the
            // case's own scale applies.
            SDL_SetRenderScale(r, 1, 1);
            SDL_RenderTexture(r, g, nullptr, nullptr);
            SDL_SetRenderScale(r, c.scale, c.scale);
            SDL_Rect clip{20, 30, 60, 40};
            // The clip follows the render scale: at 1.5 it becomes 90 by 60 pixels starting at
            // (30, 45).
            if (c.clip) SDL_SetRenderClipRect(r, &clip);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
            ASSERT_TRUE(SDL_RenderFillRect(r, &c.rect));
            SDL_SetRenderClipRect(r, nullptr);
            SDL_SetRenderScale(r, 1, 1);
            ASSERT_TRUE(read_back(r, drawn[pass]));
        }
        int worst = 0, covered = 0;
        for (int i = 0; i < 200 * 120; i++) {
            // a and b tell whether the fill changed this pixel in the window and in the target.
            // Alpha is left out, so only visible colour counts.
            bool a = (drawn[0][i] & 0xFFFFFF) != (ground[i] & 0xFFFFFF), b = (drawn[1][i] & 0xFFFFFF) != (ground[i] & 0xFFFFFF);
            ASSERT_EQ(a, b) << "pixel " << i % 200 << "," << i / 200;
            covered += a;
            // Goes through blue, green and red in turn and keeps the largest difference found in
            // the whole picture.
            for (int shift = 0; shift < 24; shift += 8) {
                int d = abs(int(drawn[0][i] >> shift & 0xFF) - int(drawn[1][i] >> shift & 0xFF));
                worst = d > worst ? d : worst;
            }
        }
        // Two passes that both drew nothing would agree perfectly, so some pixels must have
        // changed.
        EXPECT_GT(covered, 0);
        // The two levels are granted only to a clipped, translucent fill; every other case must
        // match exactly.
        EXPECT_LE(worst, c.clip && c.colour.a < 255 ? 2 : 0);
        SDL_DestroyRenderer(r);
        SDL_DestroySurface(window);
    }
}

// Where the software renderer draws into pixels of its own (a window's,
// or the XRGB8888 or ARGB8888 surface it was made for) a large blended fill
// is blended in place by our own pass: it must give SDL's own pixels
// exactly, alpha bytes included, at every scale, off the edges, opaque and
// clear, and where it leaves the fill to SDL (a clip, a small fill, no
// rectangle, a target).
TEST(PlatformFill, InPlaceFillsAreSdlsOwnPixels)
{
    struct fill_case {
        const char* name;
        float scale;
        SDL_FRect rect;
        SDL_Color colour;
        // whole makes the test pass a null rectangle, which fills the entire output and leaves
        // rect unused.
        bool clip;
        bool whole;
    };
    // The thin case is 0.2 * 3 = 0.6 pixels wide and starts above the window, running far below
    // it; the clear one has alpha 0 and must leave the colours alone.
    const fill_case cases[] = {
        {"whole window", 1.0f, {0, 0, 200, 120}, {10, 12, 14, 215}, false, false},
        {"fractional at 1.5", 1.5f, {3.3f, 7.7f, 101.6f, 50.2f}, {250, 10, 128, 100}, false, false},
        {"off the edges", 1.0f, {-30, -10, 300, 160}, {250, 10, 128, 150}, false, false},
        {"thin and tall", 3.0f, {10.2f, -5, 0.2f, 9000}, {1, 2, 3, 77}, false, false},
        {"opaque", 1.25f, {10.5f, 5.5f, 120.3f, 70.9f}, {200, 100, 50, 255}, false, false},
        {"clear", 1.0f, {0, 0, 150, 100}, {200, 100, 50, 0}, false, false},
        {"clipped", 1.5f, {0, 0, 133, 80}, {40, 200, 90, 235}, true, false},
        {"small", 1.0f, {5, 5, 20, 20}, {250, 10, 128, 100}, false, false},
        {"no rectangle", 2.0f, {}, {90, 80, 70, 60}, false, true},
    };
    // The hint must come before SDL_Init, which picks the driver; with the dummy one the window
    // case needs no display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    static Uint32 ground[200 * 120];
    // Alpha varies too, so a fill that spoils the alpha byte is noticed. x * y outgrows its byte
    // and runs into the red bits, which does no harm to a pattern that only has to be varied and
    // repeatable.
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 200; x++)
            ground[y * 200 + x] = Uint32(x * 7 + y) << 24 | Uint32(x) << 16 | Uint32(x * y) << 8 | Uint32(y);
    struct output_case {
        const char* name;
        SDL_PixelFormat surface;   // UNKNOWN: a window
        bool target;
        // The answer platform_fill_in_place should give for this output; with a target set it must
        // be false.
        bool in_place;
    };
    const output_case outputs[] = {
        {"window", SDL_PIXELFORMAT_UNKNOWN, false, true},
        {"XRGB8888 surface", SDL_PIXELFORMAT_XRGB8888, false, true},
        {"ARGB8888 surface", SDL_PIXELFORMAT_ARGB8888, false, true},
        {"target on an ARGB8888 surface", SDL_PIXELFORMAT_ARGB8888, true, false},
    };
    for (const output_case& o : outputs) {
        SCOPED_TRACE(o.name);
        // Only one of window and surface is created for each output; the other stays null, which
        // later decides how pixels are read and what is freed.
        SDL_Window* window = nullptr;
        SDL_Surface* surface = nullptr;
        SDL_Renderer* r = nullptr;
        if (o.surface == SDL_PIXELFORMAT_UNKNOWN) {
            window = SDL_CreateWindow("fill", 200, 120, 0);
            ASSERT_NE(window, nullptr) << SDL_GetError();
            r = SDL_CreateRenderer(window, SDL_SOFTWARE_RENDERER);
        } else {
            surface = SDL_CreateSurface(200, 120, o.surface);
            ASSERT_NE(surface, nullptr);
            r = SDL_CreateSoftwareRenderer(surface);
        }
        ASSERT_NE(r, nullptr) << SDL_GetError();
        // The ground keeps its alpha bytes where the output has them.
        SDL_Texture* g = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 200, 120);
        ASSERT_TRUE(SDL_UpdateTexture(g, nullptr, ground, 200 * 4));
        SDL_SetTextureBlendMode(g, SDL_BLENDMODE_NONE);
        SDL_Texture* target = o.target ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 200, 120)
                                       : nullptr;
        if (o.target) {
            ASSERT_TRUE(SDL_SetRenderTarget(r, target));
        }
        // Asked after the target is set, since the answer depends on where the renderer is drawing
        // now.
        EXPECT_EQ(platform_fill_in_place(r), o.in_place);
        // Alpha is compared only when an ARGB8888 surface is read directly. XRGB8888 gives its top
        // byte no meaning, and for the window and the target just the colours are compared.
        const Uint32 mask = o.surface == SDL_PIXELFORMAT_ARGB8888 && !o.target ? 0xFFFFFFFFu : 0xFFFFFFu;
        for (const fill_case& c : cases) {
            SCOPED_TRACE(c.name);
            static Uint32 drawn[2][200 * 120];
            // Pass 0 uses SDL's own fill as the reference and pass 1 platform_fill_rect. Both
            // first draw the ground again, so they blend over the same pixels.
            for (int pass = 0; pass < 2; pass++) {
                SDL_SetRenderScale(r, 1, 1);
                SDL_RenderTexture(r, g, nullptr, nullptr);
                SDL_SetRenderScale(r, c.scale, c.scale);
                SDL_Rect clip{20, 30, 60, 40};
                if (c.clip) SDL_SetRenderClipRect(r, &clip);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
                const SDL_FRect* rect = c.whole ? nullptr : &c.rect;
                ASSERT_TRUE(pass ? platform_fill_rect(r, rect) : SDL_RenderFillRect(r, rect));
                // The clip and scale are cleared before the next ground is drawn, or it would not
                // cover the whole output.
                SDL_SetRenderClipRect(r, nullptr);
                SDL_SetRenderScale(r, 1, 1);
                if (surface && !o.target) {
                    // Read straight from the surface: the alpha bytes as they are.
                    ASSERT_TRUE(SDL_FlushRenderer(r));
                    // By rows, because the surface's pitch may be larger than 200 * 4 bytes; the
                    // flush above makes sure the fill has reached the memory.
                    for (int y = 0; y < 120; y++)
                        memcpy(drawn[pass] + y * 200, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch, 200 * 4);
                } else {
                    ASSERT_TRUE(read_back(r, drawn[pass]));
                }
            }
            int differ = 0, covered = 0;
            for (int i = 0; i < 200 * 120; i++) {
                differ += (drawn[0][i] & mask) != (drawn[1][i] & mask);
                // Taken from SDL's pass alone: it shows that the reference fill did something, so
                // that equal pictures mean more than two empty fills.
                covered += (drawn[0][i] & 0xFFFFFF) != (ground[i] & 0xFFFFFF);
            }
            EXPECT_EQ(differ, 0);
            // With alpha 0 the ground's colours stay as they are, so no changed pixel can be asked
            // for.
            if (c.colour.a) {
                EXPECT_GT(covered, 0);
            }
        }
        // The renderer goes first, taking its textures with it, and then the window or surface it
        // was drawing to.
        SDL_DestroyRenderer(r);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_DestroySurface(surface);
    }
    SDL_Quit();
}
