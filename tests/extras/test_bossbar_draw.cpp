// The boss bar drawn through a recording sink, and once into real pixels
// with SDL's software renderer.
#include <gtest/gtest.h>
#include <math.h>

#include "extras/bossbar_draw.h"
#include "extras/bosses.h"
#include "machine/vx.h"
#include "services/ui_text.h"
#include "standin.h"

// Not const: some tests put another name in it, and SetUp sets "BOSS 1" back so that no test
// inherits one.
static boss_row ROW = {0x16500, 0x167A0, 0, "BOSS 1"};

// The lists hold pointers into rec.ops, so they are good just until the next recording into rec;
// to compare two pictures, copy the ops.
struct bar_picture {
    draw_recording rec;
    std::vector<const draw_op*> fills, geometry, clips, texts;
};

// Records one picture and sorts its operations by kind, keeping their order so that tests can
// index them. With the default game picture of 320 x 224 one game pixel is one unit, so expected
// sizes need no scale.
static void draw(bar_picture* pic, SDL_FRect game = {0, 0, 320, 224})
{
    draw_sink sink = draw_sink_recording(&pic->rec);
    bossbar_draw_to(&sink, &game);
    pic->fills.clear();
    pic->geometry.clear();
    pic->clips.clear();
    pic->texts.clear();
    for (int i = 0; i < pic->rec.n_ops; i++) {
        const draw_op* op = &pic->rec.ops[i];
        if (op->kind == DRAW_FILL) pic->fills.push_back(op);
        if (op->kind == DRAW_GEOMETRY) pic->geometry.push_back(op);
        if (op->kind == DRAW_CLIP) pic->clips.push_back(op);
        if (op->kind == DRAW_TEXT) pic->texts.push_back(op);
    }
}

// Fills in order: background, empty part, damage band, nine bands.
enum { BACKGROUND, EMPTY, DAMAGE, BAND0 };

// Each test gets one engaged boss at full health, written straight into slot 2. Neither the
// machine nor bossbar_frame runs afterwards, so time, health and the count of frames gone change
// when a test writes them.
class BossBarDraw : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot(0));
        bossbar_reset();
        vx.frame = 5000;
        ROW.name = "BOSS 1";
        boss_slot& s = boss_slots[2];
        s = {};
        s.addr = 0x101000;
        s.row = &ROW;
        s.max_hp = s.hp = 1000;
        s.engaged = 1;
        s.tracked = 40;
        s.hit_frame = vx.frame;
    }
    boss_slot& slot = boss_slots[2];
    bar_picture pic;
};

// The draw at frame 5000 starts the slide; p = 1 - (1 - k)^3 is quick at first and slow at the
// end. Ten frames in, p = 1 - 8/27 = 0.704, so x = 301 + 16 * 0.296 = 305.74 and alpha is 179;
// after twenty, x is 301.59 and alpha 245.
TEST_F(BossBarDraw, SlidesInOverThirtyFrames)
{
    draw(&pic);
    ASSERT_EQ(pic.rec.ops[0].kind, DRAW_BLEND);
    EXPECT_EQ(pic.rec.ops[0].blend, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(pic.fills.size(), 12u);
    const draw_op* bg = pic.fills[BACKGROUND];
    EXPECT_FLOAT_EQ(bg->rect.x, 320 - 9 - 10 + 16) << "16 game pixels right of its place";
    EXPECT_FLOAT_EQ(bg->rect.y, 50);
    EXPECT_FLOAT_EQ(bg->rect.w, 9);
    EXPECT_FLOAT_EQ(bg->rect.h, 132);
    EXPECT_EQ(bg->colour.r, 26);
    EXPECT_EQ(bg->colour.a, 0) << "transparent on its first picture";
    for (int frame : {10, 20}) {
        vx.frame = 5000 + frame;
        draw(&pic);
        float k = frame / 30.0f, p = 1 - powf(1 - k, 3);
        EXPECT_NEAR(pic.fills[BACKGROUND]->rect.x, 301 + 16 * (1 - p), 1e-4) << frame;
        EXPECT_EQ(pic.fills[BACKGROUND]->colour.a, (int)(255 * p)) << frame;
    }
    vx.frame = 5030;
    draw(&pic);
    EXPECT_FLOAT_EQ(pic.fills[BACKGROUND]->rect.x, 301) << "10 game pixels inside the right edge";
    EXPECT_EQ(pic.fills[BACKGROUND]->colour.a, 255);
    for (int i = BAND0; i < BAND0 + 9; i++) EXPECT_EQ(pic.fills[i]->colour.a, 255);
}

// The picture at 5000 starts the slide, and the one at 5030 has the bar in place. The second does
// not go through draw(), because the outer clip must be set in the same recording before the bar
// is drawn.
TEST_F(BossBarDraw, StripesBandsAndTheClipRestored)
{
    vx.frame = 5000;
    draw(&pic);
    vx.frame = 5030;
    pic.rec.clip_on = 0;
    draw_sink sink = draw_sink_recording(&pic.rec);
    SDL_Rect outer = {1, 2, 300, 200};
    draw_set_clip(&sink, &outer);
    SDL_FRect game = {0, 0, 320, 224};
    bossbar_draw_to(&sink, &game);
    std::vector<const draw_op*> clips, geometry, fills;
    for (int i = 0; i < pic.rec.n_ops; i++) {
        const draw_op& op = pic.rec.ops[i];
        if (op.kind == DRAW_CLIP) clips.push_back(&op);
        if (op.kind == DRAW_GEOMETRY) geometry.push_back(&op);
        if (op.kind == DRAW_FILL) fills.push_back(&op);
    }
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[1]->clip_on, 1);
    EXPECT_EQ(clips[1]->clip.x, 301);
    EXPECT_EQ(clips[1]->clip.y, 50);
    EXPECT_EQ(clips[1]->clip.w, 9);
    EXPECT_EQ(clips[1]->clip.h, 132);
    EXPECT_EQ(clips[2]->clip_on, 1) << "the clip before is back";
    EXPECT_EQ(clips[2]->clip.x, 1);
    EXPECT_EQ(clips[2]->clip.w, 300);
    EXPECT_EQ(pic.rec.dropped, 0);

    // Stripes from 0.4 W - 2.32 W above the top, every 2.32 W, while above the bottom.
    int expected = 0;
    // With W = 9 the first stripe starts at 32.72 and the step is 20.88. The eighth starts at
    // 178.88, still above the bottom at 182, so 8 are expected.
    for (float y0 = 50 + 0.4f * 9 - 2.32f * 9; y0 < 50 + 132; y0 += 2.32f * 9) expected++;
    ASSERT_EQ((int)geometry.size(), expected);
    const draw_op* g = geometry[0];
    ASSERT_EQ(g->vertices, 4);
    ASSERT_EQ(g->indices, 6);
    // The stripe falls to the right: both its side edges are 0.95 W long, the right one 0.65 W
    // lower. The corners go top left, bottom left, bottom right, top right, and the two triangles
    // share the line from corner 0 to corner 2.
    const SDL_Vertex* v = &pic.rec.vertices[g->first_vertex];
    float y0 = 50 + 0.4f * 9 - 2.32f * 9;
    EXPECT_FLOAT_EQ(v[0].position.x, 301);
    EXPECT_FLOAT_EQ(v[0].position.y, y0);
    EXPECT_FLOAT_EQ(v[1].position.y, y0 + 0.95f * 9);
    EXPECT_FLOAT_EQ(v[2].position.x, 310);
    EXPECT_FLOAT_EQ(v[2].position.y, y0 + 1.6f * 9);
    EXPECT_FLOAT_EQ(v[3].position.y, y0 + 0.65f * 9);
    EXPECT_FLOAT_EQ(v[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(v[0].color.g, 188 / 255.0f);
    EXPECT_FLOAT_EQ(v[0].color.a, 1.0f);
    const int want_index[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(pic.rec.index[i], want_index[i]);

    // The nine bands: widths in 46ths of the inner width, side by side.
    ASSERT_EQ(fills.size(), 12u);
    const int widths[9] = {1, 5, 2, 16, 4, 2, 4, 2, 10};
    const SDL_Color colours[9] = {{255, 110, 98, 0}, {255, 93, 80, 0}, {255, 34, 14, 0},
                                  {255, 0, 0, 0},    {225, 0, 0, 0},   {177, 0, 1, 0},
                                  {137, 0, 23, 0},   {118, 7, 30, 0},  {113, 9, 32, 0}};
    // The margins are 57ths of the bar's width: u = 0.158, so the inner part starts at 301.79 and
    // is 7.11 wide. The widths add up to 46, which is why the last band must end at ix + iw.
    float u = 9.0f / 57, ix = 301 + 5 * u, iw = 9 - 12 * u, ih = 132 - 13 * u, x = ix;
    for (int i = 0; i < 9; i++) {
        const draw_op* b = fills[BAND0 + i];
        EXPECT_NEAR(b->rect.x, x, 1e-4) << i;
        EXPECT_NEAR(b->rect.w, iw * widths[i] / 46, 1e-4) << i;
        EXPECT_NEAR(b->rect.h, ih, 1e-4) << "full health fills the bar";
        EXPECT_EQ(b->colour.r, colours[i].r) << i;
        EXPECT_EQ(b->colour.g, colours[i].g) << i;
        EXPECT_EQ(b->colour.b, colours[i].b) << i;
        x += b->rect.w;
    }
    EXPECT_NEAR(x, ix + iw, 1e-3);
}

// Works out both levels beside the drawing. shown goes 35% of the way to the new health at each
// picture: 0.86, 0.769, 0.710, 0.671. trail closes 5% of its distance to shown, at least 0.002,
// without passing it: the first picture gives 1 - 0.14 * 0.05 = 0.993.
TEST_F(BossBarDraw, EasingAndTrailAfterAHit)
{
    vx.frame = 5030;
    draw(&pic);   // starts over at the full bar
    slot.hp = 600;
    float shown = 1, trail = 1;
    float u = 9.0f / 57, iy = 50 + 5 * u, ih = 132 - 13 * u;
    for (int picture = 0; picture < 4; picture++) {
        vx.frame = 5030 + 30 + picture;
        draw(&pic);
        float prev = trail;
        shown = shown + (0.6f - shown) * 0.35f;
        trail = shown > prev ? shown : fmaxf(shown, prev - fmaxf(0.002f, (prev - shown) * 0.05f));
        float empty = (1 - shown) * ih, damage = (trail - shown) * ih;
        EXPECT_NEAR(pic.fills[EMPTY]->rect.h, empty, 1e-3) << picture;
        EXPECT_NEAR(pic.fills[BAND0]->rect.y, iy + empty, 1e-3) << picture;
        EXPECT_NEAR(pic.fills[DAMAGE]->rect.h, damage, 1e-3) << picture;
        // The damage band ends where the nine bands begin and covers the foot of the empty part.
        EXPECT_NEAR(pic.fills[DAMAGE]->rect.y, iy + empty - damage, 1e-3) << picture;
        EXPECT_EQ(pic.fills[DAMAGE]->colour.a, 215);
        EXPECT_EQ(pic.fills[EMPTY]->colour.a, 150);
    }
    EXPECT_NEAR(bossbar_fig.shown, 1 - 0.4f * (1 - powf(0.65f, 4)), 1e-4) << "35% of the way each picture";
}

// The slide is over by frame 5030, so the fade alone scales the alphas, cut to whole numbers: gone
// 1 gives 252 and 148, gone 45 gives 127 and 75, gone 89 gives 2 and 1.
TEST_F(BossBarDraw, FadesOutAfterTheDeath)
{
    draw(&pic);
    vx.frame = 5030;
    slot.hp = 0;
    for (int gone : {1, 45, 89}) {
        slot.gone = gone;
        draw(&pic);
        float c = 1 - gone / 90.0f;
        EXPECT_EQ(pic.fills[BACKGROUND]->colour.a, (int)(255 * c)) << gone;
        EXPECT_EQ(pic.fills[EMPTY]->colour.a, (int)(150 * c)) << gone;
    }
    slot.gone = 91;
    draw(&pic);
    EXPECT_EQ(pic.rec.n_ops, 0) << "no longer selectable: nothing drawn";
    EXPECT_EQ(bossbar_fig.shown_slot, -1);
}

// Health 3000 over a highest of 1000 is a ratio of 3; uncapped, the empty part would be 1 - 3 = -2
// times the inner height. A highest health of 0 then checks the case with nothing to divide by.
TEST_F(BossBarDraw, TheFillStaysInsideTheBar)
{
    vx.frame = 5030;
    slot.hp = 3000;   // health is not capped as the highest health is
    draw(&pic);
    vx.frame = 5060;
    draw(&pic);
    for (const draw_op* f : pic.fills) {
        EXPECT_GE(f->rect.w, 0) << "no negative rectangle";
        EXPECT_GE(f->rect.h, 0) << "no negative rectangle";
    }
    EXPECT_FLOAT_EQ(pic.fills[EMPTY]->rect.h, 0);
    EXPECT_LE(bossbar_fig.shown, 1.0f);
    slot.max_hp = 0;
    draw(&pic);
    for (const draw_op* f : pic.fills) EXPECT_GE(f->rect.h, 0);
}

// The step is the smaller of 9.5 and 132 / 6 = 22, and the size the smaller of 8 and 9.5 / 1.15 =
// 8.26. Shadows have even indices and letters odd ones. The "1" is at place 5, so y = 50 + 4.75 +
// 47.5 = 102.25.
TEST_F(BossBarDraw, TheNameLetterByLetter)
{
    draw(&pic);
    vx.frame = 5030;
    draw(&pic);
    // "BOSS 1": six places, the space skipped; a shadow and a letter each.
    ASSERT_EQ(pic.texts.size(), 10u);
    float step = fminf(9.5f, 132 / 6.0f), size = fminf(8, step / 1.15f);
    EXPECT_STREQ(pic.texts[0]->text, "B");
    EXPECT_FLOAT_EQ(pic.texts[1]->x, 301 - 6);
    EXPECT_FLOAT_EQ(pic.texts[1]->y, 50 + step / 2);
    EXPECT_FLOAT_EQ(pic.texts[0]->x, 301 - 6 + 0.6f) << "the shadow first";
    EXPECT_EQ(pic.texts[0]->text_colour, 200u << 24) << "black at 200";
    EXPECT_EQ(pic.texts[1]->text_colour, 0xFF3DBCFFu) << "amber, 0xAABBGGRR";
    EXPECT_FLOAT_EQ(pic.texts[1]->px, size);
    EXPECT_EQ(pic.texts[1]->font, UI_FONT_DISPLAY);
    EXPECT_STREQ(pic.texts[9]->text, "1");
    EXPECT_FLOAT_EQ(pic.texts[9]->y, 50 + step / 2 + 5 * step) << "the space kept its place";

    // A letter of two bytes is one letter.
    ROW.name = "\xC3\x89T\xC3\x91";   // É T Ñ
    // Five bytes but three letters, so six texts; counting bytes would give ten.
    draw(&pic);
    ASSERT_EQ(pic.texts.size(), 6u);
    EXPECT_STREQ(pic.texts[1]->text, "\xC3\x89");
    EXPECT_STREQ(pic.texts[5]->text, "\xC3\x91");
    EXPECT_FLOAT_EQ(pic.texts[5]->y, 50 + 9.5f / 2 + 2 * 9.5f);

    // Twenty letters shrink the step to fit the bar.
    ROW.name = "ABCDEFGHIJKLMNOPQRST";
    draw(&pic);
    ASSERT_EQ(pic.texts.size(), 40u);
    EXPECT_FLOAT_EQ(pic.texts[39]->y, 50 + 6.6f / 2 + 19 * 6.6f);
    EXPECT_FLOAT_EQ(pic.texts[39]->px, 6.6f / 1.15f);

    ROW.name = nullptr;   // the translated word
    draw(&pic);
    // Four letters and their shadows: the count depends on the length of the word in the language
    // in use.
    ASSERT_EQ(pic.texts.size(), 8u);
    ROW.name = "";
    draw(&pic);
    EXPECT_EQ(pic.texts.size(), 0u);
}

TEST_F(BossBarDraw, TwiceAsTallDoublesEverySize)
{
    vx.frame = 5030;
    draw(&pic, {0, 0, 320, 224});
    // Copies, not pointers: the next draw records over these ops.
    std::vector<draw_op> small(pic.fills.size());
    for (size_t i = 0; i < small.size(); i++) small[i] = *pic.fills[i];
    vx.frame = 5030;
    // Drops the level left by the first picture, so that the second is not eased on from it.
    bossbar_fig.shown = -1;
    draw(&pic, {0, 0, 640, 448});
    for (size_t i = 0; i < small.size(); i++) {
        EXPECT_NEAR(pic.fills[i]->rect.x, small[i].rect.x * 2, 1e-3) << i;
        EXPECT_NEAR(pic.fills[i]->rect.w, small[i].rect.w * 2, 1e-3) << i;
        EXPECT_NEAR(pic.fills[i]->rect.h, small[i].rect.h * 2, 1e-3) << i;
    }
}

TEST_F(BossBarDraw, NothingWithoutABoss)
{
    slot.engaged = 0;
    draw(&pic);
    EXPECT_EQ(pic.rec.n_ops, 0);
    slot.engaged = 1;
    standin_supported(false);
    draw(&pic);
    EXPECT_EQ(pic.rec.n_ops, 0);
    // The program is loaded once and shared by the tests, so the changed byte is put back.
    standin_supported(true);
}

// The first picture starts the slide at half health and is wiped by the clear. The second, 30
// frames later, is in place and opaque, so its pixels can be compared with plain colours.
TEST_F(BossBarDraw, RealPixelsFromTheSoftwareRenderer)
{
    ROW.name = "";
    SDL_Surface* surface = SDL_CreateSurface(1280, 896, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    slot.hp = 500;
    vx.frame = 5030;
    SDL_FRect game = {0, 0, 1280, 896};   // s = 4
    bossbar_draw(renderer, &game);        // starts over at half health
    SDL_SetRenderDrawColor(renderer, 100, 100, 100, 255);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderClear(renderer);
    vx.frame = 5060;
    bossbar_draw(renderer, &game);
    SDL_RenderPresent(renderer);
    auto pixel = [&](float x, float y) {
        return static_cast<const Uint32*>(surface->pixels)[(int)y * surface->pitch / 4 + (int)x] &
               0xFFFFFFu;
    };
    float s = 4, W = 36, H = 528, bx = 1280 - W - 10 * s, by = 50 * s;
    float u = W / 57, ix = bx + 5 * u, iy = by + 5 * u, iw = W - 12 * u, ih = H - 13 * u;
    float ft = iy + ih / 2;
    // The bands before it take 1 + 5 + 2 = 8 of the 46 parts, and half of 16 is 8 more. The last
    // band starts at 36/46, so 37/46 lies inside it. Half health puts the top of the fill at ft.
    float red_x = ix + iw * 8 / 46 + iw * 8 / 46;   // the middle of the 16/46 band
    EXPECT_EQ(pixel(red_x, ft + ih / 4), 0xFF0000u) << "the fill's red band";
    EXPECT_EQ(pixel(ix + iw * 37 / 46, ft + ih / 4), 0x710920u) << "the last band";
    Uint32 empty = pixel(red_x, iy + ih / 4);
    // Black at 150 over the grey or a stripe: every channel at most 105/255 of full.
    for (int shift : {0, 8, 16}) EXPECT_LE((empty >> shift) & 0xFF, 106u) << "the empty part darkens";
    EXPECT_EQ(pixel(bx - 20, by + H / 2), 0x646464u) << "outside the bar";
    EXPECT_EQ(pixel(bx + W / 2, by + H + 10), 0x646464u) << "below it";
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

// The stripes stay inside the bar's frame on the software renderer, for
// game pictures at whole and fractional places and sizes.
TEST_F(BossBarDraw, TheStripesStayInsideTheFrame)
{
    ROW.name = "";
    slot.hp = 500;
    const SDL_FRect games[] = {
        {0, 0, 1280, 896}, {0, 0, 896, 672}, {52, 0, 1194.67f, 896}, {3.5f, 1.25f, 597.33f, 448}, {0, 0, 320, 224},
        // The frame's place and size both fractional, their fractions adding up past one.
        {0, 0.6f, 1000.7f, 1000},
    };
    for (const SDL_FRect& game : games) {
        SCOPED_TRACE(game.w);
        int w = (int)ceilf(game.x + game.w) + 8, h = (int)ceilf(game.y + game.h) + 8;
        SDL_Surface* surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(surface);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer);
        vx.frame = 5000;
        bossbar_draw(renderer, &game);   // starts the slide-in (the first time)
        vx.frame = 5060;                 // in place, fully opaque
        SDL_SetRenderDrawColor(renderer, 100, 100, 100, 255);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer);
        bossbar_draw(renderer, &game);
        SDL_RenderPresent(renderer);
        // The scale comes from the height alone. For the last picture bx = 915.88 and W = 40.18:
        // cut one by one they give right = 915 + 40 = 955, while their sum, 956.06, would give
        // 956. Likewise bottom is 223 + 589 = 812, not 813.
        float s = game.h / 224, W = 9 * s, H = 132 * s, bx = game.x + game.w - W - 10 * s, by = game.y + 50 * s;
        // Right of the frame and below it as the software renderer fills it
        // (place and size each cut to whole pixels).
        int right = (int)bx + (int)W, bottom = (int)by + (int)H, outside = 0;
        for (int y = (int)by; y < h; y++)
            for (int x = right; x < w; x++)
                if ((static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF) != 0x646464)
                    outside++;
        // Stops before right, so that the corner scanned above is not counted twice.
        for (int y = bottom; y < h; y++)
            for (int x = (int)bx; x < right; x++)
                if ((static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF) != 0x646464)
                    outside++;
        EXPECT_EQ(outside, 0) << "pixels drawn right of or below the frame";
        // A bar that drew nothing would pass the check above, so over half the frame must differ
        // from the grey.
        int inside = 0;
        for (int y = (int)by; y < bottom; y++)
            for (int x = (int)bx; x < right; x++)
                if ((static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF) != 0x646464)
                    inside++;
        EXPECT_GT(inside, (right - (int)bx) * (bottom - (int)by) / 2) << "the bar is drawn";
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
    }
}
