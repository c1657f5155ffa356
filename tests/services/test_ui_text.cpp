// UI text drawn into SDL's software renderer on a surface, with no display.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "services/font_label.h"
#include "services/ui_text.h"
#include "tests/support/test_env.h"

namespace {

// Size in physical pixels of the surface and of the vectors read from it, so the index y * W + x
// holds in pixels() and ink_box() alike.
const int W = 320, H = 120;

// Owns both SDL objects. The renderer draws into the surface's memory, so it is destroyed first.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Canvas()
    {
        surface = SDL_CreateSurface(W, H, SDL_PIXELFORMAT_ARGB8888);
        // Without a surface the renderer stays null too, so the fixture's single check on the
        // renderer covers both failures.
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Canvas()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }
    void clear(uint8_t grey = 0)
    {
        SDL_SetRenderDrawColor(renderer, grey, grey, grey, 255);
        SDL_RenderClear(renderer);
    }
    // The surface's pixels once everything queued has been drawn.
    std::vector<uint32_t> pixels()
    {
        SDL_RenderPresent(renderer);
        std::vector<uint32_t> out((size_t)W * H);
        // Rows are copied one by one because the surface's pitch may be larger than the W * 4
        // bytes of a row. The result has no padding, so two pictures can be compared with ==.
        for (int y = 0; y < H; y++)
            memcpy(&out[(size_t)y * W], (const char*)surface->pixels + (size_t)y * surface->pitch, W * 4);
        return out;
    }
};

struct box {
    // The start values are inside out, so the first matching pixel sets all four sides: a lone
    // pixel at (5, 7) gives left 5, top 7, right 5, bottom 7 and height 1. With no match right
    // stays -1, which is what empty() tests.
    int left = W, top = H, right = -1, bottom = -1;   // right and bottom inclusive
    bool empty() const { return right < 0; }
    int height() const { return bottom - top + 1; }
};

// Bounding box of the pixels whose red channel passes the test.
template <class Pred>
box ink_box(const std::vector<uint32_t>& px, Pred pred)
{
    box b;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (pred((px[(size_t)y * W + x] >> 16) & 0xFF)) {
                if (x < b.left) b.left = x;
                if (x > b.right) b.right = x;
                if (y < b.top) b.top = y;
                if (y > b.bottom) b.bottom = y;
            }
    return b;
}

// Any red above 0 counts, faint glyph edges included. It needs a canvas cleared to black and a
// text colour that has red in it.
box lit(const std::vector<uint32_t>& px)
{
    return ink_box(px, [](uint32_t r) { return r > 0; });
}

struct UiText : ::testing::Test {
    static void SetUpTestSuite()
    {
        // SDL chooses its video driver inside SDL_Init, so the variable has to be set before it.
        env_set("SDL_VIDEODRIVER", "dummy");
        SDL_Init(SDL_INIT_VIDEO);
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    Canvas canvas;
    void SetUp() override
    {
        ASSERT_NE(canvas.renderer, nullptr) << SDL_GetError();
        // Starts each test with an empty glyph cache and with fonts bound to this test's own
        // renderer, since the font state outlives a fixture.
        ui_font_destroy();
        ASSERT_EQ(ui_font_init(canvas.renderer), 0);
    }
    // Runs before the canvas member is destroyed, so the font state is released while its renderer
    // still exists.
    void TearDown() override { ui_font_destroy(); }

    // Draws white text on black and returns the whole picture. The scale is in force only around
    // ui_text, so px, x and y are logical units: x 11 at scale 2 is physical pixel 22.
    std::vector<uint32_t> draw(int font, float px, float x, float y, const char* text, float scale = 1)
    {
        SDL_SetRenderScale(canvas.renderer, 1, 1);
        canvas.clear();
        SDL_SetRenderScale(canvas.renderer, scale, scale);
        ui_text(canvas.renderer, font, px, 0, x, y, 0xFFFFFFFF, text);
        SDL_SetRenderScale(canvas.renderer, 1, 1);
        return canvas.pixels();
    }
    // Relies on a new entry being added at the end of the cache. The -1 it starts from cannot be
    // mistaken for a size, as the smallest one cached is 4.
    int last_cached_px()
    {
        int px = -1;
        ui_text_cache_entry(ui_text_cache_count() - 1, nullptr, &px, nullptr, nullptr);
        return px;
    }
};

}  // namespace

TEST(UiTextBeforeInit, DrawsNothingAndUsesTheDefaultCapHeight)
{
    // Makes the result independent of tests that ran earlier in the same process. With no fonts
    // loaded, the null renderer below is never needed.
    ui_font_destroy();
    // The default is 0.7 of the em, so 10 gives 7.
    EXPECT_FLOAT_EQ(ui_cap_height(UI_FONT_SEMIBOLD, 10), 7.0f);
    EXPECT_EQ(ui_text(nullptr, UI_FONT_BOLD, 20, 0, 0, 0, 0xFFFFFFFF, "Text"), 0.0f);
    EXPECT_EQ(ui_text_width(UI_FONT_BOLD, 20, 0, "Text"), 0.0f);
    EXPECT_EQ(font_width("Text", 2), 0.0f);
    EXPECT_EQ(ui_text_cache_count(), 0);
}

TEST_F(UiText, TheCapHeightComesFromTheFontAndCentresTheCapitalsOnY)
{
    // Black Ops One's capitals are not the default 0.7 em.
    EXPECT_GT(fabsf(ui_cap_height(UI_FONT_DISPLAY, 60) - 42.0f), 1.0f);
    for (int font = 0; font < UI_FONT_COUNT; font++) {
        float cap = ui_cap_height(font, 60);
        EXPECT_GT(cap, 60 * 0.5f) << font;
        EXPECT_LT(cap, 60 * 0.9f) << font;
        // H and E have flat tops and feet and nothing below the baseline, so the height of their
        // ink is the cap height.
        box b = lit(draw(font, 60, 20, 50, "HEH"));
        ASSERT_FALSE(b.empty()) << font;
        EXPECT_NEAR(b.height(), cap, 1.5) << font;
        // The 1 is added because bottom is inclusive: rows 30 to 69 have their centre at 50, not
        // 49.5.
        EXPECT_NEAR((b.top + b.bottom + 1) / 2.0, 50.0, 1.0) << font;
    }
}

TEST_F(UiText, TheReturnedAdvanceIsTheMeasuredWidth)
{
    const char* texts[] = {"", "A", "Hello, world", "Música y sonidos", "Press a key…", "PAUSA  ›  AJUSTES"};
    const float spacings[] = {0, 1.5f};
    const float scales[] = {1, 2, 1.5f};
    for (float scale : scales)
        for (float spacing : spacings)
            for (const char* t : texts) {
                SDL_SetRenderScale(canvas.renderer, scale, scale);
                float drawn = ui_text(canvas.renderer, UI_FONT_BOLD, 16, spacing, 3, 20, 0xFFFFFFFF, t);
                // Exact equality, at every scale: measuring has to add up the same rounded
                // advances as drawing. ui_text_width is given no renderer, yet must follow the
                // render scale set on the one passed to ui_font_init.
                EXPECT_EQ(drawn, ui_text_width(UI_FONT_BOLD, 16, spacing, t)) << t << " at " << scale;
                if (!*t) {
                    EXPECT_EQ(drawn, 0.0f);
                }
            }
    SDL_SetRenderScale(canvas.renderer, 1, 1);
    // One glyph: no spacing is added.
    EXPECT_EQ(ui_text_width(UI_FONT_BOLD, 16, 0, "W"), ui_text_width(UI_FONT_BOLD, 16, 9, "W"));
    // Spacing goes between glyphs, so two glyphs get it once.
    EXPECT_EQ(ui_text_width(UI_FONT_BOLD, 16, 9, "WW"), 2 * ui_text_width(UI_FONT_BOLD, 16, 0, "W") + 9);
    EXPECT_EQ(ui_text_width(UI_FONT_BOLD, 16, 0, nullptr), 0.0f);
}

TEST_F(UiText, AlignedTextEndsWhereItIsAligned)
{
    const char* t = "Right aligned";
    float w = ui_text_width(UI_FONT_SEMIBOLD, 20, 0, t);
    canvas.clear();
    // The return value is the width of the text, not the x where it ends.
    EXPECT_EQ(ui_text_right(canvas.renderer, UI_FONT_SEMIBOLD, 20, 0, 300, 40, 0xFFFFFFFF, t), w);
    box r = lit(canvas.pixels());
    EXPECT_LE(r.right, 300);
    // Two pixels are left for the rounding of the start and for ink that reaches left of the pen.
    EXPECT_GE(r.left, (int)floorf(300 - w) - 2);
    // Without this the box below would take in the right-aligned text as well.
    canvas.clear();
    ui_text_centered(canvas.renderer, UI_FONT_SEMIBOLD, 20, 0, 160, 40, 0xFFFFFFFF, t);
    box c = lit(canvas.pixels());
    EXPECT_NEAR((c.left + c.right + 1) / 2.0, 160.0, 2.0);
}

TEST_F(UiText, GlyphsLandOnWholePhysicalPixels)
{
    // The pen starts on a whole pixel, so a fraction of a pixel moves nothing.
    EXPECT_EQ(draw(UI_FONT_REGULAR, 18, 10.0f, 40, "Ajustes"), draw(UI_FONT_REGULAR, 18, 10.3f, 40.1f, "Ajustes"));
    // Halves round up: 9.5 and 10.49 both start at pixel 10.
    EXPECT_EQ(draw(UI_FONT_REGULAR, 18, 9.5f, 40, "Ajustes"), draw(UI_FONT_REGULAR, 18, 10.49f, 40, "Ajustes"));
    // At render scale 2, px 20 rasterises at 40 per em and draws those pixels
    // 1:1: the picture is the one that px 40 at scale 1 gives at twice the place.
    std::vector<uint32_t> scaled = draw(UI_FONT_BOLD, 20, 11, 25, "Mission 2", 2);
    // Has to be read before the next draw, which asks for size 40 itself and would hide a wrong
    // size here.
    EXPECT_EQ(last_cached_px(), 40);
    EXPECT_EQ(scaled, draw(UI_FONT_BOLD, 40, 22, 50, "Mission 2", 1));
    // 11.25 at scale 2 is 22.5, which rounds to 23, one pixel right of the 22 that x = 11 gives.
    std::vector<uint32_t> scaled_half = draw(UI_FONT_BOLD, 20, 11.25f, 25, "Mission 2", 2);
    EXPECT_NE(scaled_half, scaled) << "half a logical pixel is a whole physical one";
}

TEST_F(UiText, PixelSizesRoundAndClamp)
{
    // The size cached is px times scale, rounded and then held within 4 to 400: 2.3 x 2 = 4.6
    // gives 5, and 250 x 2 = 500 gives 400.
    struct {
        float px, scale;
        int want;
    } cases[] = {{0.4f, 1, 4}, {4.4f, 1, 4}, {4.5f, 1, 5}, {4.6f, 1, 5}, {2.3f, 2, 5}, {400.4f, 1, 400},
                 {1000, 1, 400}, {250, 2, 400}, {-3, 1, 4}};
    for (const auto& k : cases) {
        // A fresh cache for each case, so that the count is 1 and the last entry is this case's
        // own, even where two cases end at the same size.
        ui_font_destroy();
        ASSERT_EQ(ui_font_init(canvas.renderer), 0);
        SDL_SetRenderScale(canvas.renderer, k.scale, k.scale);
        EXPECT_GT(ui_text_width(UI_FONT_SEMIBOLD, k.px, 0, "A"), 0.0f) << k.px;
        EXPECT_EQ(ui_text_cache_count(), 1);
        EXPECT_EQ(last_cached_px(), k.want) << k.px << " x " << k.scale;
    }
    SDL_SetRenderScale(canvas.renderer, 1, 1);
}

TEST_F(UiText, TheFortyFirstSizeFlushesTheWholeCache)
{
    // Sizes 8 to 47, which fill the cache exactly.
    for (int i = 0; i < 40; i++) ui_text_width(UI_FONT_REGULAR, 8.0f + i, 0, "x");
    EXPECT_EQ(ui_text_cache_count(), 40);
    ui_text_width(UI_FONT_REGULAR, 8.0f, 0, "x");   // a hit adds nothing
    ui_text_width(UI_FONT_REGULAR, 8.2f, 0, "x");   // nor does the same pixel size
    EXPECT_EQ(ui_text_cache_count(), 40);
    ui_text_width(UI_FONT_BOLD, 8.0f, 0, "x");      // another font is another entry
    // The new entry found the cache full, so all 40 were dropped and it is the only one left.
    EXPECT_EQ(ui_text_cache_count(), 1);
    int font = -1, px = -1, w = 0, h = 0;
    ASSERT_EQ(ui_text_cache_entry(0, &font, &px, &w, &h), 0);
    EXPECT_EQ(font, UI_FONT_BOLD);
    EXPECT_EQ(px, 8);
    EXPECT_EQ(w, 256);
    EXPECT_GT(h, 8) << "as tall as the glyphs reach";
    EXPECT_LT(h, 256);
    // An index just past the last entry is refused.
    EXPECT_EQ(ui_text_cache_entry(1, &font, &px, &w, &h), -1);
}

TEST_F(UiText, CharactersWithoutAGlyphDrawTheReplacement)
{
    auto img = [&](const char* t) { return draw(UI_FONT_SEMIBOLD, 24, 10, 50, t); };
    // The replacement is the font's own question mark, so a missing character must give this very
    // picture.
    const std::vector<uint32_t> question = img("?");
    EXPECT_EQ(img("\xE2\x82\xAC"), question) << "U+20AC lies outside the packed ranges";
    EXPECT_EQ(img("\xC2\xB5"), question) << "U+00B5 is missing from Chakra Petch";
    EXPECT_EQ(img("\xE2\x80\xA0"), question) << "U+2020 is between the signs but not one of them";
    EXPECT_EQ(img("\x7F"), question);
    EXPECT_NE(img("é"), question);
    EXPECT_NE(img("é"), img("e"));
    EXPECT_NE(img("…"), img("."));
    EXPECT_NE(img("›"), img(">"));
    EXPECT_NE(img("›"), question);
    // A lead byte without its continuation is read as Latin-1 by itself.
    EXPECT_EQ(img("\xC3" "A"), img("\xC3\x83" "A"));
    // The literal is split because a hex escape takes in every hex digit that follows, and A is
    // one.
    EXPECT_EQ(ui_text_width(UI_FONT_SEMIBOLD, 24, 0, "\xC3" "A"), ui_text_width(UI_FONT_SEMIBOLD, 24, 0, "ÃA"));
    // A three-byte sequence cut after two bytes is read byte by byte, as U+00E2 and U+0080.
    EXPECT_EQ(ui_text_width(UI_FONT_SEMIBOLD, 24, 0, "\xE2\x80"), ui_text_width(UI_FONT_SEMIBOLD, 24, 0, "â\xC2\x80"));
}

TEST_F(UiText, ColourAndAlphaModulateTheGlyphs)
{
    canvas.clear();
    // The colour argument holds alpha in its top byte and red in its lowest, whereas the surface's
    // pixels hold red in bits 16 to 23.
    ui_text(canvas.renderer, UI_FONT_BOLD, 40, 0, 10, 50, 0xFF0000FF, "I");   // red
    std::vector<uint32_t> px = canvas.pixels();
    // Finds the pixel with the most red. The stem of a 40-pixel "I" is wide enough to have fully
    // covered pixels, free of edge blending.
    uint32_t brightest = 0;
    for (uint32_t p : px)
        if (((p >> 16) & 0xFF) > ((brightest >> 16) & 0xFF)) brightest = p;
    EXPECT_EQ((brightest >> 16) & 0xFF, 255u);
    EXPECT_EQ(brightest & 0xFFFF, 0u) << "no green or blue";
    canvas.clear();
    ui_text(canvas.renderer, UI_FONT_BOLD, 40, 0, 10, 50, 0x00FFFFFF, "I");   // transparent
    EXPECT_TRUE(lit(canvas.pixels()).empty());
}

TEST_F(UiText, LabelsHaveSevenUnitCapitalsCentredInAnEightUnitLineAndAShadow)
{
    const float size = 4;
    // On mid grey both the white ink and the dark shadow stand out. Blended edges between 100 and
    // 200 count as neither.
    canvas.clear(128);
    float adv = font_text(canvas.renderer, 20, 30, size, 0, "label");
    std::vector<uint32_t> px = canvas.pixels();
    EXPECT_EQ(adv, font_width("LABEL", size));
    EXPECT_EQ(font_width("label", size), font_width("LABEL", size));
    box ink = ink_box(px, [](uint32_t r) { return r > 200; });
    box shadow = ink_box(px, [](uint32_t r) { return r < 100; });
    ASSERT_FALSE(ink.empty());
    ASSERT_FALSE(shadow.empty());
    EXPECT_NEAR(ink.height(), 7 * size, 1.5);
    // The line is 8 units high, so its middle is 4 units down: 30 + 16 = 46 here.
    EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, 30 + 4 * size, 1.0);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.bottom, 30 + 8 * size);
    // The shadow sits 0.6 units down and to the right (2.4 pixels here).
    EXPECT_NEAR(shadow.bottom - ink.bottom, 0.6 * size, 1.0);
    EXPECT_NEAR(shadow.right - ink.right, 0.6 * size, 1.0);

    float w1 = font_width("Sound test", 1), w2 = font_width("Sound test", 2);
    // The tolerance allows one pixel for each of the ten characters.
    EXPECT_NEAR(w2, 2 * w1, 10.0) << "twice as wide up to the rounding of each glyph";

    canvas.clear(128);
    font_centered(canvas.renderer, 160, 30, size, 1, "MITTE");
    box c = ink_box(canvas.pixels(), [](uint32_t r) { return r > 200; });
    EXPECT_NEAR((c.left + c.right + 1) / 2.0, 160.0, 2.0);
}

TEST(FontUpper, UpperCasesAsciiAndLatin1)
{
    // The size includes the terminator, so 4 leaves room for "ABC". In Latin-1 pairs the second
    // byte drops by 0x20, B1 to 91 for example.
    struct {
        const char* text;
        uint64_t size;
        const char* want;
    } cases[] = {
        {"Música y sonidos", 512, "MÚSICA Y SONIDOS"},
        {"a\xC3\xB1o", 512, "A\xC3\x91O"},           // ñ -> Ñ
        {"x\xC3\xB7\xC3\xBF", 512, "X\xC3\xB7\xC3\xBF"},   // ÷ and ÿ stay
        {"\xC3\xA9t\xC3\xA9", 512, "\xC3\x89T\xC3\x89"},   // é at the start too
        {"\xA9\xC3", 512, "\xA9\xC3"},                // a first byte gets the ASCII rule alone
        {"\xC4\xB1", 512, "\xC4\xB1"},                // other scripts stay
        {"mixed 123 Text!", 512, "MIXED 123 TEXT!"},
        {"abcdef", 4, "ABC"},
        {"abcdef", 2, "A"},
        {"abcdef", 1, ""},
        {"", 512, ""},
        {nullptr, 512, ""},
    };
    for (const auto& k : cases) {
        char buf[512];
        // The filler makes a missing terminator show up in the comparison.
        memset(buf, 'z', sizeof buf);
        EXPECT_STREQ(font_upper(k.text, buf, k.size), k.want) << (k.text ? k.text : "NULL") << " / " << k.size;
    }
    char one = 'q';
    font_upper("abc", &one, 1);
    EXPECT_EQ(one, 0);
    char untouched = 'q';
    // With size 0 there is no room even for the terminator, so nothing may be written.
    font_upper("abc", &untouched, 0);
    EXPECT_EQ(untouched, 'q');
}

TEST(FontUpper, LongTextIsCutAt511Bytes)
{
    std::string big(600, 'a');
    char buf[512];
    font_upper(big.c_str(), buf, sizeof buf);
    EXPECT_EQ(strlen(buf), 511u);
    EXPECT_EQ(buf[510], 'A');
}

TEST(FontFactor, ScalesTheCanvasToTheWindow)
{
    // The factor is the smaller of w / 480 and h / 300, but at least 0.5: 720 x 1200 gives 1.5 and
    // 4, so 1.5, while 200 x 100 gives 0.33, raised to 0.5.
    struct {
        int w, h;
        float want;
    } cases[] = {{960, 600, 2}, {1920, 600, 2}, {200, 100, 0.5f}, {480, 300, 1}, {720, 1200, 1.5f}, {0, 0, 0.5f}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(font_factor(k.w, k.h), k.want) << k.w << "x" << k.h;
}
