// The menu's shapes: exact vertices and rectangles through the recording
// sink, the wrapping rule, the help panel, and the same shapes as pixels of
// SDL's software renderer.
#include <gtest/gtest.h>

#include <string>

#include "machine/runtime.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "menu_draw_record.h"

namespace {

// Records what the shapes draw instead of drawing it. Calling r.start() again inside a test begins
// a new recording, so that op 0 is the first operation of the next shape.
struct MenuShapes : ::testing::Test {
    menu_record r;
    void SetUp() override
    {
        lang_set(LANG_EN);
        cpu_turbo = 0;
        // The help for control rows depends on the page on top, so a page has to be open; the
        // keyboard tab is the default and one test changes it to the gamepad tab.
        m.depth = 0;
        m.stack[0] = &P_KEYBOARD;
        m.capture = -1;
        r.start();
    }
    void TearDown() override { m.depth = -1; }
    // Vertex v of op i.
    SDL_FPoint at(int i, int v) const { return r.vertices(i)[v].position; }
};

// The do-while makes the two checks one statement, usable after an if without braces. The point is
// evaluated twice, so its expression should have no side effects.
#define EXPECT_POINT(p, X, Y)           \
    do {                                \
        EXPECT_NEAR((p).x, (X), 1e-3f); \
        EXPECT_NEAR((p).y, (Y), 1e-3f); \
    } while (0)

TEST_F(MenuShapes, HazardBandStripesCutAtBothEnds)
{
    menu_hazard(664);
    ASSERT_EQ(r.op(0).kind, DRAW_FILL);
    EXPECT_TRUE(near(r.op(0).rect.w, 12) && near(r.op(0).rect.h, 664));
    EXPECT_EQ(r.op(0).colour.r, 14);
    EXPECT_EQ(r.op(0).colour.g, 16);
    EXPECT_EQ(r.op(0).colour.b, 18);
    EXPECT_EQ(r.op(0).colour.a, 255);
    auto stripes = r.of_kind(DRAW_GEOMETRY);
    // The stripes start every 20 units: (648 - 8) / 20 + 1 = 33. The next start, 668, is already
    // below the 664 of the band.
    ASSERT_EQ(stripes.size(), 33u) << "a = 8, 28, ... 648; a = -12 draws nothing";
    int first = stripes.front(), last = stripes.back();
    // A stripe covers a to a + 10 on the left edge and 12 less on the right. For a = 8 that is 8
    // to 18 and -4 to 6, and the -4 is cut to 0.
    EXPECT_POINT(at(first, 0), 0, 8);
    EXPECT_POINT(at(first, 1), 0, 18);
    EXPECT_POINT(at(first, 2), 12, 6);
    EXPECT_POINT(at(first, 3), 12, 0);
    // At a = 648 the corners 648, 658, 646 and 636 all lie inside the band, so nothing is cut.
    EXPECT_POINT(at(last, 0), 0, 648);
    EXPECT_POINT(at(last, 1), 0, 658);
    EXPECT_POINT(at(last, 2), 12, 646);
    EXPECT_POINT(at(last, 3), 12, 636);
    const int* idx = r.indices(first);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; k++) EXPECT_EQ(idx[k], quad[k]);
    SDL_FColor c = r.vertices(first)[0].color;
    EXPECT_NEAR(c.r, 242 / 255.0f, 1e-6);
    EXPECT_NEAR(c.g, 169 / 255.0f, 1e-6);
    EXPECT_NEAR(c.b, 0, 1e-6);
    EXPECT_NEAR(c.a, 1, 1e-6);

    r.start();
    menu_hazard(8);
    EXPECT_EQ(r.of_kind(DRAW_GEOMETRY).size(), 0u) << "8 or less: no stripe";
    r.start();
    // The first stripe starts at 8, so one unit of it is left on this band. Its lower end is cut
    // from 18 to 9, and 12 less than that is above the band, so both right corners meet at 0.
    menu_hazard(9);
    auto one = r.of_kind(DRAW_GEOMETRY);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_POINT(at(one[0], 0), 0, 8);
    EXPECT_POINT(at(one[0], 1), 0, 9);
    EXPECT_POINT(at(one[0], 2), 12, 0);
    EXPECT_POINT(at(one[0], 3), 12, 0);
}

// The two functions treat unknown codes differently: menu_triangle draws them pointing down,
// menu_arrow pointing left. Left is therefore to be had from menu_arrow.
TEST_F(MenuShapes, TrianglesAndArrowsByDirection)
{
    struct {
        const char* what;
        bool arrow;
        int direction;
        // Three x, y pairs in drawing order. For size 20 around (100, 100), the right triangle
        // reaches 8 back to its base, 9 forward to its tip and 10 to either side.
        float v[6];
    } cases[] = {
        {"right: tip at 109, base at 92", false, 0, {92, 90, 109, 100, 92, 110}},
        {"up", false, 1, {90, 107, 100, 92, 110, 107}},
        {"down", false, 2, {90, 93, 110, 93, 100, 108}},
        {"any other code is down", false, 7, {90, 93, 110, 93, 100, 108}},
        {"arrow right goes to triangle", true, 0, {92, 90, 109, 100, 92, 110}},
        {"arrow down", true, 2, {90, 93, 110, 93, 100, 108}},
        {"arrow left: tip at 91, base at 108", true, 3, {108, 90, 91, 100, 108, 110}},
        {"arrow 9 is left", true, 9, {108, 90, 91, 100, 108, 110}},
    };
    for (auto& c : cases) {
        r.start();
        if (c.arrow)
            menu_arrow(100, 100, 20, c.direction, 0xF2A900);
        else
            menu_triangle(100, 100, 20, c.direction, 0xF2A900);
        // ASSERT, because the checks below read op 0 and its vertices.
        ASSERT_EQ(r.rec.n_ops, 1) << c.what;
        ASSERT_EQ(r.op(0).kind, DRAW_GEOMETRY) << c.what;
        EXPECT_EQ(r.op(0).vertices, 3) << c.what;
        EXPECT_EQ(r.op(0).indices, 3) << c.what;
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(at(0, k).x, c.v[2 * k], 1e-3) << c.what << " vertex " << k;
            EXPECT_NEAR(at(0, k).y, c.v[2 * k + 1], 1e-3) << c.what << " vertex " << k;
        }
    }
}

TEST_F(MenuShapes, OutlineCornersBelongToTopAndBottom)
{
    menu_outline(0, 0, 100, 50, 1, 0x2E353C);
    // Top and bottom take the full width of 100; the sides start at y = 1 and are 50 - 2 * 1 = 48
    // high. No corner is filled twice.
    float want[4][4] = {{0, 0, 100, 1}, {0, 49, 100, 1}, {0, 1, 1, 48}, {99, 1, 1, 48}};
    ASSERT_EQ(r.rec.n_ops, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(r.op(i).kind, DRAW_FILL);
        EXPECT_TRUE(near(r.op(i).rect.x, want[i][0]) && near(r.op(i).rect.y, want[i][1]) &&
                    near(r.op(i).rect.w, want[i][2]) && near(r.op(i).rect.h, want[i][3]))
            << i;
        EXPECT_EQ(r.op(i).colour.r, 46);
        EXPECT_EQ(r.op(i).colour.g, 53);
        EXPECT_EQ(r.op(i).colour.b, 60);
    }
}

TEST_F(MenuShapes, DiscIsAFanOf24)
{
    menu_disc(50, 40, 10, 0x112233);
    ASSERT_EQ(r.rec.n_ops, 1);
    // The centre and 24 rim points make 25 vertices, and 24 triangles of three indices make 72.
    EXPECT_EQ(r.op(0).vertices, 25);
    EXPECT_EQ(r.op(0).indices, 72);
    EXPECT_POINT(at(0, 0), 50, 40);
    EXPECT_POINT(at(0, 1), 60, 40);   // angle 0 to the right
    // Rim point k + 1 lies at k * 15 degrees, so vertex 7 is at 90 and vertex 13 at 180. It comes
    // out below the centre because y grows downwards.
    EXPECT_POINT(at(0, 7), 50, 50);   // a quarter turn, downwards on screen
    EXPECT_POINT(at(0, 13), 40, 40);
    const int* idx = r.indices(0);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 1);
    EXPECT_EQ(idx[2], 2);
    // The last triangle closes the fan by going from rim point 24 back to 1; there is no vertex
    // 25.
    EXPECT_EQ(idx[69], 0);
    EXPECT_EQ(idx[70], 24);
    EXPECT_EQ(idx[71], 1);
    EXPECT_NEAR(r.vertices(0)[24].color.b, 0x33 / 255.0f, 1e-6);
}

TEST_F(MenuShapes, LinesAreCentredQuads)
{
    // Equal ends give no direction to set the width across, so this case has to be caught before
    // any vertex is made.
    menu_line(10, 10, 10, 10, 4, 0xFFFFFF, 255);
    EXPECT_EQ(r.rec.n_ops, 0) << "a zero-length line draws nothing";
    menu_line(0, 0, 10, 0, 4, 0x804020, 51);
    ASSERT_EQ(r.rec.n_ops, 1);
    // Half the width of 4 goes to either side of the line, hence y = 2 and y = -2; the corners run
    // round the quad.
    EXPECT_POINT(at(0, 0), 0, 2);
    EXPECT_POINT(at(0, 1), 10, 2);
    EXPECT_POINT(at(0, 2), 10, -2);
    EXPECT_POINT(at(0, 3), 0, -2);
    SDL_FColor c = r.vertices(0)[0].color;
    EXPECT_NEAR(c.r, 0x80 / 255.0f, 1e-6);
    EXPECT_NEAR(c.a, 0.2f, 1e-6);
}

// The recording's widths are foreseeable: px 17 at spacing 0 is 8.5 a code point.
TEST_F(MenuShapes, WrapBreaksAtSpacesOnly)
{
    struct {
        const char* what;
        const char* text;
        float width;
        // The lines expected, top to bottom. A width of 9 * 8.5 = 76.5 takes "abcd efgh" exactly,
        // while "abcd efghi" needs 85 and breaks. Counted in bytes, "ñññ ñññ" would be 13 long
        // instead of 7 and would not fit.
        std::vector<std::string> lines;
    } cases[] = {
        {"a word wider than the width stands alone", "supercalifragilistic", 20, {"supercalifragilistic"}},
        {"two spaces join as one", "one  two", 1000, {"one two"}},
        {"blanks at the ends and between collapse", "   a    b   ", 1000, {"a b"}},
        {"hyphens and slashes do not break", "left-right up/down", 10 * 8.5f, {"left-right", "up/down"}},
        {"fits exactly", "abcd efgh", 9 * 8.5f, {"abcd efgh"}},
        {"one code point over breaks", "abcd efghi", 9 * 8.5f, {"abcd", "efghi"}},
        {"a long word after a short one moves down", "a supercalifragilistic b", 30, {"a", "supercalifragilistic", "b"}},
        {"UTF-8 counts code points", "ñññ ñññ", 7 * 8.5f, {"ñññ ñññ"}},
        {"empty", "", 100, {}},
        {"blanks only", "    ", 100, {}},
    };
    for (auto& c : cases) {
        r.start();
        menu_wrap(17, 30, 200, c.width, 25, 0xC9C3B6, c.text);
        ASSERT_EQ(r.texts.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(r.texts[i].text, c.lines[i]) << c.what;
            EXPECT_FLOAT_EQ(r.texts[i].x, 30) << c.what;
            // A text's y is the middle of its line, so the first lies half the line height of 25
            // below the top.
            EXPECT_FLOAT_EQ(r.texts[i].y, 200 + 12.5f + 25.0f * (float)i) << c.what;
            EXPECT_EQ(r.texts[i].font, UI_FONT_REGULAR);
            EXPECT_FLOAT_EQ(r.texts[i].px, 17);
            EXPECT_FLOAT_EQ(r.texts[i].spacing, 0);
            EXPECT_EQ(r.texts[i].colour, 0xFFB6C3C9u) << "0xRRGGBB becomes 0xFFBBGGRR";
        }
        // The count and the drawing have to agree, or space reserved from the count would not
        // match the lines drawn.
        EXPECT_EQ(menu_wrap_count(17, c.width, c.text), (int)c.lines.size()) << c.what;
    }
}

TEST_F(MenuShapes, WrapCutsWordsAt127AndLinesAt255)
{
    std::string word(200, 'w');
    menu_wrap(17, 0, 0, 1e9f, 25, 0xFFFFFF, (word + " x").c_str());
    ASSERT_EQ(r.texts.size(), 1u);
    // What is past the 127th letter is dropped, not carried to another line, and the next word
    // follows as usual.
    EXPECT_EQ(r.texts[0].text, std::string(127, 'w') + " x");

    // Forty words of nine letters: the width never breaks, the 255 bytes do.
    std::string text, joined;
    // Starting at 10000 keeps five digits in all forty numbers, so every word is nine letters
    // long.
    for (int i = 0; i < 40; i++) {
        std::string w = "word" + std::to_string(10000 + i);
        text += w + " ";
        joined += (i ? " " : "") + w;
    }
    r.start();
    menu_wrap(17, 0, 0, 1e9f, 25, 0xFFFFFF, text.c_str());
    ASSERT_GE(r.texts.size(), 2u);
    std::string again;
    for (auto& t : r.texts) {
        EXPECT_LE(t.text.size(), 255u);
        again += (again.empty() ? "" : " ") + t.text;
    }
    EXPECT_EQ(again, joined) << "nothing is lost at the break";
    // 25 words with the 24 spaces between them take 249 bytes; one more would make 259, over the
    // limit. The 26th word moves down whole, which is why joining the lines again gives the full
    // text.
    EXPECT_EQ(r.texts[0].text.size(), 25 * 10 - 1u) << "25 words of 9 letters and their spaces fit";
}

TEST_F(MenuShapes, HelpPanelHeightTitleAndTexts)
{
    // The keyboard tab's control rows: "Enter: press the new key (Esc
    // cancels). Del: clear" over 20 code points of px 17 is three lines.
    float h = help_panel(100, 50, 20 * 8.5f + 36, ITEM_ACTION_FIRST);
    // The width of 206 less 18 on either side leaves 170, which is 20 code points. The text starts
    // 60 below the top and takes 3 * 25 = 75, and 6 remain below it: 141.
    EXPECT_FLOAT_EQ(h, 141);
    ASSERT_EQ(r.op(0).kind, DRAW_FILL);
    EXPECT_TRUE(near(r.op(0).rect.x, 100) && near(r.op(0).rect.y, 50) && near(r.op(0).rect.h, 141));
    EXPECT_EQ(r.op(0).colour.r, 22);
    EXPECT_EQ(r.op(0).colour.a, 235);
    EXPECT_GE(r.fill_at(100, 100, 206, 1), 0) << "the separator at y + 50";
    ASSERT_EQ(r.texts.size(), 4u);
    EXPECT_EQ(r.texts[0].font, UI_FONT_DISPLAY);
    EXPECT_FLOAT_EQ(r.texts[0].x, 118);
    EXPECT_FLOAT_EQ(r.texts[0].y, 76);
    EXPECT_EQ(r.texts[0].colour, 0xFF00A9F2u);
    EXPECT_EQ(r.texts[1].text, "Enter: press the new");
    EXPECT_EQ(r.texts[2].text, "key (Esc cancels).");
    EXPECT_EQ(r.texts[3].text, "Del: clear");
    EXPECT_FLOAT_EQ(r.texts[1].y, 50 + 60 + 12.5f);
    EXPECT_FLOAT_EQ(r.texts[3].y, 50 + 60 + 12.5f + 50);

    r.start();
    m.stack[0] = &P_GAMEPAD;
    help_panel(0, 0, 400, ITEM_ACTION_FIRST);
    // rfind with position 0 looks at the start of the string alone, so a result of 0 means that
    // the text begins with these words.
    EXPECT_EQ(r.texts[1].text.rfind("A: press the new button", 0), 0u) << "the gamepad tab's capture";

    r.start();
    // Without help text the height is a fixed 52, not the 60 and 6 around zero lines.
    EXPECT_FLOAT_EQ(help_panel(0, 0, 400, ITEM_SCORE), 52) << "Score has no help: the title only";
    EXPECT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.fill_at(0, 50, 400, 1), -1) << "and no separator";
}

TEST_F(MenuShapes, HelpPanelTitleFitsTheInnerWidth)
{
    // DISPLAY 20/1 is 11 a code point; "MOVE LEFT"-like labels at 9 points are 99 wide.
    std::string title = menu_upper(label(ITEM_ACTION_FIRST));
    // size() counts bytes, which equals code points as long as the label is plain ASCII, as the
    // English one is.
    float tw = (float)title.size() * 11;
    help_panel(0, 0, 36 + tw, ITEM_ACTION_FIRST);
    EXPECT_FLOAT_EQ(r.texts[0].px, 20) << "as wide as the inner width: px 20";
    EXPECT_EQ(r.texts[0].text, title);
    r.start();
    // The size shrinks in proportion, 20 * 1/2 = 10, while the letter spacing keeps its 1.
    help_panel(0, 0, 36 + tw / 2, ITEM_ACTION_FIRST);
    EXPECT_NEAR(r.texts[0].px, 10, 1e-4) << "half as wide: half the size";
    EXPECT_FLOAT_EQ(r.texts[0].spacing, 1);
}

TEST_F(MenuShapes, RecordsHelpFollowsTheSlowdown)
{
    EXPECT_STREQ(help_text(ITEM_RECORDS), "Best times and scores of each mission and of Arcade mode");
    EXPECT_STREQ(help_text(ITEM_RECORD_MISSION_1 + 3), help_text(ITEM_RECORD_ARCADE_SCORE))
        << "the mission records share Arcade's help";
    // A nonzero cpu_turbo replaces the help of the record rows; the items chosen include the last
    // mission, the end of the id range.
    cpu_turbo = 1;
    for (int item : {ITEM_RECORDS, ITEM_RECORD_RUSH_TIME, ITEM_RECORD_ARCADE_MISSION, ITEM_RECORD_MISSION_8})
        EXPECT_EQ(std::string(help_text(item)).rfind("The slowdown is off", 0), 0u) << ITEMS[item].name;
    cpu_turbo = 0;
    lang_set(LANG_ES);
    EXPECT_STRNE(help_text(ITEM_ACTION_FIRST), "Enter: press the new key (Esc cancels). Del: clear") << "translated";
    lang_set(LANG_EN);
}

// The same shapes through SDL's software renderer, probed inside and outside.
TEST(MenuShapesPixels, SoftwareRendererDrawsTheShapes)
{
    SDL_Surface* surface = SDL_CreateSurface(960, 720, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    SDL_SetRenderDrawColor(renderer, 100, 100, 100, 255);
    SDL_RenderClear(renderer);
    // This test has no fixture, so it points the shapes' sink at its own renderer before anything
    // is drawn.
    R = draw_sink_sdl(renderer);
    // Needed for the half-alpha line: black at 128 over the grey of 100 leaves 100 * 127 / 255,
    // about 50. Without blending it would come out plain black.
    draw_blend(&R, SDL_BLENDMODE_BLEND);
    menu_hazard(664);
    menu_triangle(100, 100, 20, 0, 0xF2A900);
    menu_arrow(200, 100, 20, 3, 0x00FF00);
    menu_outline(300, 50, 100, 50, 4, 0x0000FF);
    menu_disc(500, 100, 30, 0xFF0000);
    menu_line(600, 100, 700, 100, 10, 0xFFFFFF, 255);
    menu_line(600, 200, 700, 200, 10, 0x000000, 128);
    menu_fill(800, 50, 40, 40, 0x123456);
    // SDL may hold drawing commands back, so the surface is complete for reading after this call.
    SDL_RenderPresent(renderer);
    auto px = [&](int x, int y) {
        // pitch is in bytes and the pixels are four bytes wide, hence the division. The mask drops
        // the alpha byte.
        return static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFFu;
    };
    struct {
        const char* what;
        // The points lie close to the edges on purpose. The right triangle runs from x = 92 to
        // 109, so 98 is inside and 90 and 111 are outside; the 10-wide line covers y = 95 to 105,
        // so 103 is on it and 107 beside it.
        int x, y;
    } probes[] = {
        {"band background", 2, 3}, {"band stripe", 3, 12}, {"band past its end", 6, 690},
        {"triangle inside", 98, 100}, {"behind the triangle's base", 90, 100}, {"past its tip", 111, 100},
        {"left arrow inside", 202, 100}, {"past the left tip", 189, 100},
        {"outline's top bar", 350, 51}, {"outline's left bar", 301, 75}, {"inside the outline", 350, 75},
        {"disc centre", 500, 100}, {"disc rim inside", 500, 127}, {"outside the disc", 530, 128},
        {"thick line", 650, 103}, {"beside it", 650, 107}, {"half-alpha black line", 650, 200},
        {"fill", 820, 70},
    };
    // One colour for each probe, matched by position. The loop counts the probes, so a new probe
    // needs its colour at the same place here; 0x646464 is the cleared background of 100.
    uint32_t want[] = {0x0E1012, 0xF2A900, 0x646464, 0xF2A900, 0x646464, 0x646464, 0x00FF00, 0x646464,
                       0x0000FF, 0x0000FF, 0x646464, 0xFF0000, 0xFF0000, 0x646464, 0xFFFFFF, 0x646464,
                       0x323232, 0x123456};
    for (size_t i = 0; i < sizeof probes / sizeof probes[0]; i++) {
        uint32_t got = px(probes[i].x, probes[i].y);
        // This value also marks the blended probe, where rounding may differ, so it is compared
        // within 2 and on the blue channel alone.
        if (want[i] == 0x323232) {
            EXPECT_NEAR((int)(got & 0xFF), 50, 2) << probes[i].what;
        } else {
            EXPECT_EQ(got, want[i]) << probes[i].what << std::hex << " got 0x" << got;
        }
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

}   // namespace
