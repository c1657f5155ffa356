// The CRT filter: its pure parts, and its composition on the software renderer.
#include "host/crt.h"
#include "crt_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const int ARCADE = 1, TV = 2, SOFT = 3;

TEST(CrtScanlines, GreysPerStyleAndHeight)
{
    struct Row { int style; int height; std::vector<int> greys; };
    const Row rows[] = {
        {ARCADE, 672, {200, 255, 200, 200, 255, 200}},
        {TV, 672, {225, 255, 225, 225, 255, 225}},
        {SOFT, 672, {238, 255, 238, 238, 255, 238}},
        {ARCADE, 896, {169, 242, 242, 169, 169, 242, 242, 169}},
        {ARCADE, 448, {243, 243, 243, 243}},  // k = 0.155: no line structure at 2x
        {ARCADE, 336, {255, 255, 255}},       // 1.5x and below: no lines at all
    };
    for (const Row& r : rows) {
        const float pitch = r.height / 224.0f;
        for (size_t i = 0; i < r.greys.size(); i++)
            EXPECT_EQ(crt_scanline_grey(crt_style_of(r.style), int(i), pitch), r.greys[i])
                << "style " << r.style << " height " << r.height << " row " << i;
    }
}

TEST(CrtMask, DrawnFromTwoTargetPixelsPerLineAndNotInTheSoftStyle)
{
    EXPECT_TRUE(crt_mask_shown(ARCADE, 448 / 224.0f));
    EXPECT_FALSE(crt_mask_shown(ARCADE, 447 / 224.0f));
    EXPECT_TRUE(crt_mask_shown(TV, 672 / 224.0f));
    EXPECT_FALSE(crt_mask_shown(SOFT, 672 / 224.0f));
}

TEST(CrtVignette, ClearCentreDarkCornersWiderSideways)
{
    EXPECT_EQ(crt_vignette_alpha(31, 31), 0);
    EXPECT_EQ(crt_vignette_alpha(32, 32), 0);
    EXPECT_GT(crt_vignette_alpha(0, 0), 200);
    EXPECT_EQ(crt_vignette_alpha(0, 0), crt_vignette_alpha(63, 63)) << "symmetric";
    // The same distance from the middle: less dark towards the side than the top.
    EXPECT_LT(crt_vignette_alpha(4, 32), crt_vignette_alpha(32, 4));
    // x = y = -0.984375: d = (sqrt(1.8) * 0.984375 - 0.55) / 0.85 = 0.9067, 0.822 of 255
    EXPECT_EQ(crt_vignette_alpha(0, 0), 209);
    for (int i = 0; i < 32; i++) EXPECT_GE(crt_vignette_alpha(i, 0), crt_vignette_alpha(i + 1, 0));
}

TEST(CrtLevels, PerStyle)
{
    const int sharp[3] = {76, 61, 30}, blur[3] = {56, 76, 51}, vignette[3] = {45, 81, 30};
    for (int st = 1; st <= 3; st++) {
        const crt_style* s = crt_style_of(st);
        EXPECT_EQ(crt_level(s->sharp_glow), sharp[st - 1]);
        EXPECT_EQ(crt_level(s->blur_glow), blur[st - 1]);
        EXPECT_EQ(crt_level(s->vignette_alpha), vignette[st - 1]);
    }
    EXPECT_EQ(crt_level(-0.5f), 0);
    EXPECT_EQ(crt_level(3.0f), 255);
    EXPECT_EQ(crt_style_of(0), nullptr);
    EXPECT_EQ(crt_style_of(4), nullptr);
}

TEST(CrtMesh, CurvedTvGlassOnA960By672Destination)
{
    static SDL_Vertex v[CRT_MESH_VERTICES];
    static int idx[CRT_MESH_INDICES];
    const SDL_FRect dst{0, 0, 960, 672};
    crt_mesh(&dst, crt_style_of(TV)->curvature, v, idx);
    EXPECT_NEAR(v[0].position.x, 24.0f, 1e-3);
    EXPECT_NEAR(v[0].position.y, 16.8f, 1e-3);
    EXPECT_NEAR(v[16].position.x, 480.0f, 1e-3);  // middle of the top edge
    EXPECT_NEAR(v[16].position.y, 0.0f, 1e-3);
    EXPECT_NEAR(v[12 * 33].position.x, 0.0f, 1e-3);  // middle of the left edge
    EXPECT_NEAR(v[12 * 33].position.y, 336.0f, 1e-3);
    EXPECT_NEAR(v[24 * 33 + 32].position.x, 936.0f, 1e-3);
    EXPECT_NEAR(v[24 * 33 + 32].position.y, 655.2f, 1e-3);
    EXPECT_EQ(v[24 * 33 + 32].tex_coord.x, 1.0f);
    EXPECT_EQ(v[24 * 33 + 32].tex_coord.y, 1.0f);
    EXPECT_EQ(v[5].color.a, 1.0f);
    const int first[6] = {0, 1, 34, 0, 34, 33};
    for (int i = 0; i < 6; i++) EXPECT_EQ(idx[i], first[i]);
    EXPECT_EQ(idx[CRT_MESH_INDICES - 1], 23 * 33 + 31 + 33);
}

// The composition on SDL's software renderer.
class CrtDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = SDL_CreateSurface(700, 700, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
        SDL_RenderClear(renderer);
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 320, 224);
        ASSERT_NE(picture, nullptr);
        std::vector<Uint32> grey(320 * 224, 0xFF707070u);  // room for the glow to add to
        SDL_UpdateTexture(picture, nullptr, grey.data(), 320 * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(picture, 250, 240, 230);
        SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_NEAREST);
    }
    void TearDown() override
    {
        crt_destroy();
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
    }
    // SDL batches draws until it presents or reads back; the surface is read directly.
    Uint32 at(int x, int y) const
    {
        SDL_FlushRenderer(renderer);
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFFu;
    }
    int green(int x, int y) const { return int((at(x, y) >> 8) & 0xFF); }
    void expect_picture_unchanged()
    {
        SDL_BlendMode mode;
        Uint8 r, g, b;
        SDL_ScaleMode scale;
        ASSERT_TRUE(SDL_GetTextureBlendMode(picture, &mode));
        ASSERT_TRUE(SDL_GetTextureColorMod(picture, &r, &g, &b));
        ASSERT_TRUE(SDL_GetTextureScaleMode(picture, &scale));
        EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
        EXPECT_EQ(r, 250);
        EXPECT_EQ(g, 240);
        EXPECT_EQ(b, 230);
        EXPECT_EQ(scale, SDL_SCALEMODE_NEAREST);
        EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
    const Uint32 MAGENTA = 0xFF00FFu;
};

TEST_F(CrtDraw, NothingForAnUnknownStyleOrNoPicture)
{
    const SDL_FRect dst{10, 10, 640, 672};
    crt_draw(renderer, picture, &dst, 0, 0);
    crt_draw(renderer, picture, &dst, 4, 0);
    crt_draw(renderer, nullptr, &dst, ARCADE, 0);
    for (int y = 0; y < 700; y += 50)
        for (int x = 0; x < 700; x += 50) ASSERT_EQ(at(x, y), MAGENTA);
}

TEST_F(CrtDraw, EveryStyleFlatAndCurvedLeavesThePictureAsItWas)
{
    const SDL_FRect dst{10.5f, 14.0f, 640, 672};
    for (int style = 1; style <= 3; style++)
        for (int curved = 0; curved <= 1; curved++) {
            SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
            SDL_RenderClear(renderer);
            crt_draw(renderer, picture, &dst, style, curved);
            expect_picture_unchanged();
            EXPECT_NE(at(330, 350), MAGENTA) << "the picture is drawn";
            EXPECT_EQ(at(5, 5), MAGENTA) << "outside dst nothing changes";
            if (curved) {
                EXPECT_EQ(at(12, 16), MAGENTA) << "corner outside the curved glass";
                EXPECT_NE(at(330, 15), MAGENTA) << "the middle of the top edge stays";
            } else {
                EXPECT_NE(at(12, 16), MAGENTA);
            }
        }
}

// At 3x the middle row of each game line is the brightest.
TEST_F(CrtDraw, ScanlinesShowAtThreeTimes)
{
    const SDL_FRect dst{0, 0, 640, 672};
    crt_draw(renderer, picture, &dst, SOFT, 0);
    for (int line = 100; line < 110; line++) {
        int y = line * 3;
        EXPECT_GT(green(320, y + 1), green(320, y)) << line;
        EXPECT_GT(green(320, y + 1), green(320, y + 2)) << line;
    }
    EXPECT_LT(green(2, 336), green(320, 337)) << "the border is darker";
}

// The grille's stripes run red, green, blue from the destination's left edge.
TEST_F(CrtDraw, ArcadeGrilleTilesFromTheLeft)
{
    const SDL_FRect dst{0, 0, 640, 672};
    crt_draw(renderer, picture, &dst, ARCADE, 0);
    for (int x = 300; x < 312; x++) {
        Uint32 c = at(x, 337);
        int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        int strongest = r > g && r > b ? 0 : g > r && g > b ? 1 : b > r && b > g ? 2 : -1;
        EXPECT_EQ(strongest, x % 3) << "column " << x;
    }
}

// The size, the style and the pitch make the static layer; the size alone the
// screen target.
TEST_F(CrtDraw, WhatIsRebuiltWhenTheDestinationOrStyleChanges)
{
    const SDL_FRect a{0, 0, 640, 448}, wider{0, 0, 660, 448};
    crt_builds before = crt_build_counts();
    crt_draw(renderer, picture, &a, ARCADE, 0);
    crt_builds first = crt_build_counts();
    EXPECT_EQ(first.shade, before.shade + 1);
    EXPECT_EQ(first.screen, before.screen + 1);
    EXPECT_EQ(first.targets, before.targets + 1);

    crt_draw(renderer, picture, &a, ARCADE, 1);
    crt_builds same = crt_build_counts();
    EXPECT_EQ(same.shade, first.shade);
    EXPECT_EQ(same.screen, first.screen);

    crt_draw(renderer, picture, &wider, ARCADE, 0);
    crt_builds w = crt_build_counts();
    EXPECT_EQ(w.shade, first.shade + 1);
    EXPECT_EQ(w.screen, first.screen + 1);

    crt_draw(renderer, picture, &wider, TV, 0);
    crt_builds s = crt_build_counts();
    EXPECT_EQ(s.shade, w.shade + 1) << "a new style rebuilds the static layer";
    EXPECT_EQ(s.screen, w.screen);
    EXPECT_EQ(s.targets, first.targets);

    crt_destroy();
    crt_draw(renderer, picture, &wider, TV, 0);
    crt_builds again = crt_build_counts();
    EXPECT_EQ(again.shade, s.shade + 1);
    EXPECT_EQ(again.screen, s.screen + 1);
    EXPECT_EQ(again.targets, s.targets + 1);
}

// The baked layers: at 3x in the arcade style a line's middle row keeps the
// stripe's own primary, dims the others to 158, and leaves room for the
// sharp glow (level 76). The border is a layer of its own, drawn after the
// glows: the corner's texel is its row's and column's like any other, and
// the border's greys darken the corners alone.
TEST(CrtShade, LinesMaskAndGlowInOneTexelTheBorderApart)
{
    const int w = 896, h = 672;
    std::vector<uint32_t> px(size_t(w) * h);
    crt_shade(crt_style_of(ARCADE), ARCADE, w, h, h / 224.0f, px.data());
    const uint32_t mid = px[size_t(h / 2 + 1) * w + 447];   // row 337: a line's middle; column 447: red
    EXPECT_EQ(mid, 0xB3FF9E9Eu) << std::hex << mid;
    const uint32_t edge = px[size_t(h / 2) * w + 448];      // row 336: 200 of 255; column 448: green
    EXPECT_EQ(edge, 0xB37CC87Cu) << std::hex << edge;
    EXPECT_EQ(px[0], 0xB3C87C7Cu) << "row 0: 200 of 255; column 0: red; no border: " << std::hex << px[0];
    crt_shade(crt_style_of(SOFT), SOFT, w, h, h / 224.0f, px.data());
    EXPECT_EQ(px[size_t(h / 2 + 1) * w + 447], 0xE1FFFFFFu) << "no mask in the soft style";
    // The border's greys: clear in the middle; in the corner, what the
    // corner texel (alpha 209) at the style's level (45, 81, 30) lets through.
    const uint32_t corner[3] = {255 - 209 * 45 / 255, 255 - 209 * 81 / 255, 255 - 209 * 30 / 255};
    for (int style = ARCADE; style <= SOFT; style++) {
        crt_dim(crt_style_of(style), w, h, px.data());
        EXPECT_EQ(px[size_t(h / 2) * w + w / 2], 0xFFFFFFFFu) << style;
        EXPECT_NEAR(int(px[0] & 0xFF), int(corner[style - 1]), 1) << style;
        EXPECT_EQ(px[0] >> 8 & 0xFFFF, (px[0] & 0xFF) * 0x101) << "a grey";
    }
}

// One colour everywhere: the picture times lines and mask, plus the picture
// and its blur at their levels, as the layers drawn one after another give.
TEST_F(CrtDraw, ComposedAsTheLayersAddUp)
{
    const SDL_FRect dst{0, 0, 640, 672};
    crt_draw(renderer, picture, &dst, ARCADE, 0);
    const int pic[3] = {0x70 * 250 / 255, 0x70 * 240 / 255, 0x70 * 230 / 255};
    for (int x = 318; x < 321; x++)
        for (int y = 336; y < 338; y++) {
            const int line = crt_scanline_grey(crt_style_of(ARCADE), y, 3.0f);
            const uint32_t m = crt_mask_texel(ARCADE, x, y);
            const uint32_t c = at(x, y);
            for (int ch = 0; ch < 3; ch++) {
                const int mask = int(m >> (16 - 8 * ch) & 0xFF);
                const int want = std::min(255, pic[ch] * line / 255 * mask / 255 + pic[ch] * 76 / 255 + pic[ch] * 56 / 255);
                EXPECT_NEAR(int(c >> (16 - 8 * ch) & 0xFF), want, 4) << x << "," << y << " channel " << ch;
            }
        }
}

// A white picture: every layer saturates, and the border still darkens the
// corners, by as much as it darkens anything: in the corners the look is
// what the layers drawn one after another give, grey, at each style's own
// border; in the clear middle it is white.
TEST(CrtBright, WhiteMeetsTheBorderAfterTheGlows)
{
    const int w = 896, h = 672;
    SDL_Surface* surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 320, 224);
    ASSERT_NE(picture, nullptr);
    std::vector<Uint32> white(320 * 224, 0xFFFFFFFFu);
    SDL_UpdateTexture(picture, nullptr, white.data(), 320 * 4);
    SDL_SetTextureScaleMode(picture, SDL_SCALEMODE_NEAREST);
    const SDL_FRect dst{0, 0, float(w), float(h)};
    const int corner = crt_vignette_alpha(0, 0);
    for (int style = ARCADE; style <= SOFT; style++) {
        crt_draw(renderer, picture, &dst, style, 0);
        SDL_FlushRenderer(renderer);
        auto at = [&](int x, int y, int ch) {
            const Uint32 c = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
            return int(c >> (16 - 8 * ch) & 0xFF);
        };
        int corners = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                if (!crt_in_corner(x, y, w, h)) continue;
                corners++;
                for (int ch = 0; ch < 3; ch++)
                    ASSERT_NEAR(at(x, y, ch), crt_by_layers(style, 255, x, y, h, ch, corner), 2)
                        << "style " << style << " at " << x << "," << y << " channel " << ch;
            }
        EXPECT_EQ(corners, 4 * 7 * 5) << "at 896x672 a block of 7 by 5 pixels in each corner";
        for (int ch = 0; ch < 3; ch++) EXPECT_EQ(at(w / 2, h / 2 + 1, ch), 255) << "white in the middle";
    }
    crt_destroy();
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

}  // namespace
