// The menu's frame through the recording sink: the canvas, the hit list,
// the dim, the start and pause pages with their side card, the footer's
// hints and key caps.
#include <string.h>

#include <string>

#include "menu/menu_item.h"
#include "menu_frame_fixture.h"

namespace {

using MenuFrame = FrameFixture;

// The scale is the smaller of width / 960 and height / 720, and the canvas is the window divided
// by it, so a page has at least 960 by 720 units. At 1920x1080 that is min(2, 1.5) = 1.5 and a
// canvas of 1280x720. At 1280x1024 the width decides, min(1.33, 1.42), and the spare height gives
// 960x768.
TEST_F(MenuFrame, CanvasScaleAndSize)
{
    open(&P_PAUSE);
    struct {
        int w, h;
        float k, vw, vh;
    } cases[] = {
        {960, 720, 1, 960, 720},
        {1920, 1080, 1.5f, 1280, 720},
        {1280, 1024, 1280 / 960.0f, 960, 768},
        {3840, 2160, 3, 1280, 720},
        {700, 2000, 700 / 960.0f, 960, 2000 * 960 / 700.0f},
    };
    for (auto& c : cases) {
        frame(c.w, c.h);
        EXPECT_NEAR(K, c.k, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(VW, c.vw, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(VH, c.vh, 1e-3) << c.w << "x" << c.h;
        // The scale comes first and the blend mode second. The dim test below builds on this order
        // when it expects its fill at op 2.
        ASSERT_EQ(r.op(0).kind, DRAW_SCALE);
        EXPECT_NEAR(r.op(0).sx, c.k, 1e-5);
        EXPECT_NEAR(r.op(0).sy, c.k, 1e-5);
        EXPECT_EQ(r.op(1).kind, DRAW_BLEND);
        EXPECT_EQ(r.op(1).blend, SDL_BLENDMODE_BLEND);
        // The render scale is lasting state, so one left in place would enlarge whatever is drawn
        // next.
        const draw_op& last = r.op(r.rec.n_ops - 1);
        ASSERT_EQ(last.kind, DRAW_SCALE) << "the scale is (1, 1) again on return";
        EXPECT_EQ(last.sx, 1);
        EXPECT_EQ(last.sy, 1);
    }
}

TEST_F(MenuFrame, NothingForAClosedMenuOrAnEmptyWindow)
{
    // The depth is the index of the page on top, so -1 means that no page is open.
    m.depth = -1;
    frame();
    EXPECT_EQ(r.rec.n_ops, 0);
    open(&P_PAUSE);
    // A normal frame comes first, at a scale other than 1, so that the checks below can tell kept
    // values from reset ones.
    frame(1920, 1080);
    int kept = n_hits;
    ASSERT_GT(kept, 0);
    // Zero and negative sizes are tried on either side. A zero size would make the scale zero, and
    // the canvas size is a division by the scale.
    for (auto wh : {std::pair{0, 0}, {800, 0}, {0, 600}, {-5, 600}, {800, -1}}) {
        frame(wh.first, wh.second);
        EXPECT_EQ(r.rec.n_ops, 0) << wh.first << "x" << wh.second;
        EXPECT_FLOAT_EQ(K, 1.5f) << "a minimised window leaves the last frame's scale";
        EXPECT_EQ(n_hits, kept) << "and its hits";
    }
}

TEST_F(MenuFrame, HitListHolds96TopmostFirstInclusive)
{
    n_hits = 0;
    // Hit i covers x from i to i + 10, so neighbours overlap and one point can lie in eleven of
    // them.
    for (int i = 0; i < 100; i++) hit_add((float)i, 0, 10, 10, HIT_ROW, i, 0);
    EXPECT_EQ(n_hits, 96) << "the overflow is dropped";
    EXPECT_EQ(hits[95].index, 95);
    const menu_hit* h = hit_find(20, 5);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->index, 20) << "the last recorded of 10..20 wins";
    // Hit 95 is the last one kept and spans 95..105, so this point is its far corner.
    EXPECT_EQ(hit_find(105, 10)->index, 95) << "right and bottom edges belong to the hit";
    EXPECT_EQ(hit_find(0, 0)->index, 0) << "so do the left and top";
    EXPECT_EQ(hit_find(105.01f, 5), nullptr);
    EXPECT_EQ(hit_find(50, 10.01f), nullptr);
    EXPECT_EQ(hit_find(-0.01f, 5), nullptr);

    // One slot is left for two arrows. The older hits end at x = 104 and the kept arrow at 510, so
    // only the dropped one could answer at 525.
    n_hits = 95;
    hit_add(500, 0, 10, 10, HIT_ARROW, 3, -1);
    hit_add(520, 0, 10, 10, HIT_ARROW, 3, +1);
    EXPECT_EQ(n_hits, 96);
    EXPECT_EQ(hits[95].arg, -1) << "the first of a pair is kept, the second dropped";
    EXPECT_EQ(hit_find(525, 5), nullptr);
}

TEST_F(MenuFrame, DimIs150OnTheStartPageOnly)
{
    // The page on top decides, not the one at the bottom: the start page itself gets 150, but a
    // page opened over it gets 215.
    struct {
        const char* what;
        const menu_page* bottom;
        const menu_page* top;
        int alpha;
    } cases[] = {
        {"start page", &P_START, nullptr, 150},
        {"a settings tab opened from it", &P_START, &P_VIDEO, 215},
        {"game modes opened from it", &P_START, &P_MODES, 215},
        {"pause page", &P_PAUSE, nullptr, 215},
        {"results", &P_RESULTS, nullptr, 215},
    };
    for (auto& c : cases) {
        open(c.bottom);
        if (c.top) menu_push(c.top);
        frame();
        // fill_at gives the index of the matching op. At the default frame size the whole canvas
        // is 960x720.
        int dim = r.fill_at(0, 0, 960, 720);
        ASSERT_EQ(dim, 2) << c.what << ": the dim follows the scale and blend";
        EXPECT_EQ(r.op(dim).colour.r, 14);
        EXPECT_EQ(r.op(dim).colour.g, 16);
        EXPECT_EQ(r.op(dim).colour.b, 18);
        EXPECT_EQ(r.op(dim).colour.a, c.alpha) << c.what;
    }
}

TEST_F(MenuFrame, StartPageSideCardAndRows)
{
    open(&P_START);
    frame();
    // page_ops writes the page's items in row order and returns how many there are. The number of
    // row hits is held against it further down.
    int rows[MENU_ROWS];
    int n = page_ops(&P_START, rows);
    ASSERT_GE(n, 2);
    EXPECT_EQ(rows[0], ITEM_PLAY) << "no resume: Play comes first";
    // The help panel of the selected row at (520, 236), 376 wide.
    int card = -1;
    // The panel is told from other fills by its alpha of 235. The loop does not stop at a match,
    // so the last one counts.
    for (int i = 0; i < r.rec.n_ops; i++)
        if (r.op(i).kind == DRAW_FILL && near(r.op(i).rect.x, 520) && near(r.op(i).rect.y, 236) &&
            r.op(i).colour.a == 235)
            card = i;
    ASSERT_GE(card, 0);
    EXPECT_FLOAT_EQ(r.op(card).rect.w, 376);
    ASSERT_TRUE(r.text("A new game from the beginning")) << "Play's help";
    ASSERT_TRUE(r.text("PLAY"));
    EXPECT_EQ(r.text("PLAY")->font, UI_FONT_BOLD);
    // A text's y is the middle of its row: the band starts at 236, and half of 50 is 25.
    EXPECT_FLOAT_EQ(r.text("PLAY")->y, 236 + 25) << "the selected band is 50 high";
    EXPECT_EQ(r.text("PLAY")->colour, 0xFF12100Eu) << "ink on amber";
    ASSERT_TRUE(r.text("TEST GAME")) << "no logo: the title";
    EXPECT_FLOAT_EQ(r.text("TEST GAME")->px, 46);
    ASSERT_TRUE(r.text("SUB TITLE"));

    auto row_hits = hits_of(HIT_ROW);
    ASSERT_EQ((int)row_hits.size(), n);
    // A hit reaches 2 units beyond its row above and below, so the band 236..286 gives y 234 and
    // height 54. The next row starts 54 further down, at 290, and its hit at 288.
    EXPECT_TRUE(near(row_hits[0]->x, 64) && near(row_hits[0]->y, 234) && near(row_hits[0]->w, 400) &&
                near(row_hits[0]->h, 54));
    EXPECT_TRUE(near(row_hits[1]->y, 236 + 54 - 2) && near(row_hits[1]->h, 50)) << "the others are 50 apart";
    // Quit is muted.
    ASSERT_TRUE(r.text("QUIT"));
    EXPECT_EQ(r.text("QUIT")->colour, menu_text_colour(MENU_MUTED));

    // The canvas is now 1280 wide. The card leaves 64 units free at the right in both layouts: 520
    // + 376 = 960 - 64, and 816 + 400 = 1280 - 64.
    frame(1280, 720);
    card = -1;
    // The x is left out of this search because it is what the check below is about.
    for (int i = 0; i < r.rec.n_ops; i++)
        if (r.op(i).kind == DRAW_FILL && near(r.op(i).rect.y, 236) && r.op(i).colour.a == 235) card = i;
    ASSERT_GE(card, 0);
    EXPECT_FLOAT_EQ(r.op(card).rect.x, 816);
    EXPECT_FLOAT_EQ(r.op(card).rect.w, 400);
}

TEST_F(MenuFrame, PausePageTitleAndMissionBox)
{
    // Zero stands for a profile without score digits, and that alone is enough to hide the mission
    // box.
    frame_profile.score_bcd = 0;
    open(&P_PAUSE);
    frame();
    ASSERT_TRUE(r.text("PAUSE"));
    EXPECT_EQ(r.text("PAUSE")->colour, 0xFF00A9F2u);
    ASSERT_TRUE(r.text("TEST GAME")) << "no mission: the game's title under PAUSE";
    EXPECT_FLOAT_EQ(r.text("TEST GAME")->y, 128);
    EXPECT_FALSE(r.text("SCORE")) << "and no mission box";
    EXPECT_GE(r.fill_at(0, 0, 500, 664), 0) << "the side panel, max(500, 0.4 VW)";
    EXPECT_GE(r.fill_at(498, 0, 2, 664), 0);

    fe_answers.mission = 3;
    fe_answers.score = 12345;
    // The mission and score are known now, so the title line changes, but the box still waits for
    // the profile.
    frame();
    EXPECT_TRUE(r.text("MISSION 3 · PLAYER 1"));
    EXPECT_FALSE(r.text("12345")) << "no box while the profile has no score digits";
    // Any digit mask that is not zero brings the box. The number in it is the front end's score,
    // not something read from this value.
    frame_profile.score_bcd = 0x100;
    frame();
    ASSERT_TRUE(r.text("12345"));
    EXPECT_TRUE(r.text("3"));
    EXPECT_EQ(r.text("12345")->font, UI_FONT_BOLD);
}

TEST_F(MenuFrame, ResumeCardFields)
{
    fe_answers.resume_available = 1;
    fe_answers.has_info = 1;
    frame_profile.score_bcd = 0x100;
    SDL_DateTime want;
    // Nanoseconds since 1970. The expected texts come from SDL's own conversion to local time, so
    // the test holds in any time zone.
    int64_t saved = 1700000000ll * 1000000000ll;
    ASSERT_TRUE(SDL_TimeToDateTime(saved, &want, true));
    char en[32], es[32], hm[32];
    snprintf(en, sizeof en, "%04d-%02d-%02d", want.year, want.month, want.day);
    snprintf(es, sizeof es, "%02d/%02d/%04d", want.day, want.month, want.year);
    snprintf(hm, sizeof hm, "%02d:%02d", want.hour, want.minute);
    // Mission 0 and time 0 mean unknown and show a dash, the time in both of its fields. The score
    // is shown even then.
    struct {
        const char* what;
        int language;
        resume_info info;
        const char* mission;
        const char* score;
        const char* date;
        const char* clock;
    } cases[] = {
        {"English: year-month-day", LANG_EN, {4, 777, saved}, "4", "777", en, hm},
        {"Spanish: day/month/year", LANG_ES, {4, 777, saved}, "4", "777", es, hm},
        {"unknown fields", LANG_EN, {0, 5, 0}, "-", "5", "-", "-"},
    };
    // The last case is in English, so the loop ends with that language set.
    for (auto& c : cases) {
        cfg.language = c.language;
        lang_set((uint32_t)c.language);
        fe_answers.info = c.info;
        open(&P_START);
        frame();
        // Below each label, 24 units down, its value.
        std::string labels[4];
        const char* names[4] = {"MISSION", "SCORE", "DATE", "TIME"};
        // The labels go through tr and menu_upper because the Spanish case draws them translated.
        for (int k = 0; k < 4; k++) labels[k] = menu_upper(tr(names[k]));
        const char* values[4] = {c.mission, c.score, c.date, c.clock};
        for (int k = 0; k < 4; k++) {
            const drawn_text* l = nullptr;
            for (auto& t : r.texts)
                if (t.font == UI_FONT_SEMIBOLD && t.px == 12 && t.text == labels[k]) l = &t;
            ASSERT_TRUE(l) << c.what << " label " << labels[k];
            // The position is part of the match. In the last case a dash stands for three of the
            // four values, so finding one just anywhere would prove little.
            bool found = false;
            for (auto& t : r.texts)
                found |= t.text == values[k] && near(t.x, l->x) && near(t.y, l->y + 24) && t.px == 20;
            EXPECT_TRUE(found) << c.what << ": " << values[k] << " under " << labels[k];
        }
    }
    // The short card without a thumbnail: 182 high at (520, 236).
    int card = r.fill_at(520, 236, 376, 182);
    EXPECT_GE(card, 0);
    EXPECT_EQ(r.op(card).colour.a, 240);
}

// texts and codes run in parallel: entry i of both describes one hint, from left to right. A
// capture of -1 means that none is running.
struct hint_case {
    const char* what;
    const menu_page* page;
    int cursor_item;   // -1: the first row
    int capture;
    std::vector<std::string> texts;
    std::vector<int> codes;
};

TEST_F(MenuFrame, FooterHintsByTheirFirstMatchingCase)
{
    // The order of the checks matters where cases overlap. The game modes page wins over a
    // capture, and a capture wins over the normal hints of a control row.
    hint_case cases[] = {
        {"start page: no Back", &P_START, -1, -1, {"Select"}, {NAV_ACCEPT}},
        {"pause page", &P_PAUSE, -1, -1, {"Select", "Back to the game"}, {NAV_ACCEPT, NAV_BACK}},
        {"video tab: a value and tabs", &P_VIDEO, -1, -1, {"Select", "Change", "Tab", "Back"},
         {NAV_ACCEPT, NAV_RIGHT, NAV_TAB_NEXT, NAV_BACK}},
        {"a control row", &P_KEYBOARD, ITEM_ACTION_FIRST, -1, {"Change", "Clear", "Tab", "Back"},
         {NAV_ACCEPT, NAV_CLEAR, NAV_TAB_NEXT, NAV_BACK}},
        {"a keyboard capture", &P_KEYBOARD, ITEM_ACTION_FIRST, ITEM_ACTION_FIRST, {"Cancel", "Clear"}, {NAV_BACK, NAV_CLEAR}},
        {"a gamepad capture", &P_GAMEPAD, ITEM_ACTION_FIRST, ITEM_ACTION_FIRST, {"Cancel"}, {NAV_BACK}},
        {"game modes on Arcade", &P_MODES, ITEM_ARCADE, -1, {"Start", "Continues", "Back"}, {NAV_ACCEPT, NAV_UP, NAV_BACK}},
        {"game modes keep theirs during a capture", &P_MODES, ITEM_ARCADE, ITEM_ACTION_FIRST, {"Start", "Continues", "Back"},
         {NAV_ACCEPT, NAV_UP, NAV_BACK}},
        {"result rows get no Change, and no Back where Back stays", &P_RESULTS, ITEM_SCORE, -1, {"Select"}, {NAV_ACCEPT}},
        {"Boss Rush results: no Back either", &P_RUSH_RESULTS, ITEM_BOSSES_DEFEATED, -1, {"Select"}, {NAV_ACCEPT}},
    };
    for (auto& c : cases) {
        open(c.page);
        // The cursor holds a row position and not an item number, so the item is looked up among
        // the page's rows. With -1 nothing matches and the cursor stays where open left it.
        int rows[MENU_ROWS], n = page_ops(c.page, rows);
        for (int i = 0; i < n; i++)
            if (rows[i] == c.cursor_item) m.cursor[0] = i;
        m.capture = c.capture;
        // Far in the future, because drawing a frame can end a capture whose deadline has passed.
        m.capture_deadline = UINT64_MAX / 2;
        footer_hint h[4];
        int k = footer_hints(h);
        ASSERT_EQ(k, (int)c.texts.size()) << c.what;
        for (int i = 0; i < k; i++) {
            EXPECT_EQ(h[i].text, c.texts[i]) << c.what;
            EXPECT_EQ(h[i].code, c.codes[i]) << c.what;
        }
        frame();
        auto hint_hits = hits_of(HIT_HINT);
        ASSERT_GE(hint_hits.size(), (size_t)k) << c.what;
        for (int i = 0; i < k; i++) {
            // Other hint hits may come earlier in the list, so the footer's are taken from its
            // end: with 6 hits and k = 4 they are numbers 2 to 5.
            const menu_hit* hh = hint_hits[hint_hits.size() - (size_t)k + (size_t)i];
            EXPECT_EQ(hh->index, c.codes[i]) << c.what;
            // The footer is the bottom 56 units, from 664 on, and a hint's hit covers 668..718 of
            // it.
            EXPECT_FLOAT_EQ(hh->y, 720 - 56 + 4) << c.what;
            EXPECT_FLOAT_EQ(hh->h, 50) << c.what;
            EXPECT_TRUE(r.text(c.texts[i])) << c.what;
        }
        m.capture = -1;
    }
    // Above another page a results page goes back as any page does.
    open(&P_PAUSE);
    // With a page below, Back has somewhere to lead. The level is filled by hand, so its page and
    // cursor must both be set.
    m.depth = 1;
    m.stack[1] = &P_RESULTS;
    m.cursor[1] = 0;
    footer_hint h[4];
    int k = footer_hints(h);
    ASSERT_GE(k, 1);
    EXPECT_EQ(h[k - 1].code, NAV_BACK);
}

TEST_F(MenuFrame, KeyCaps)
{
    // Text caps have 8 units of padding on either side, so ENTER is 5 * 7 + 16 = 51 wide. The
    // angle quotes take three bytes each in UTF-8, yet the middle cap counts as 3 code points.
    struct {
        const char* cap;
        float width;
        int geometry;   // geometry ops
        int vertices;   // of the first
    } cases[] = {
        {"A", 26, 1, 17},          // a round cap: 16 triangles around the centre
        {"ENTER", 5 * 7 + 16, 0, 0},   // BOLD 14/0 is 7 a code point
        {"‹ ›", 3 * 7 + 16, 0, 0},
        {"^v", 34, 2, 3},
    };
    for (auto& c : cases) {
        r.start();
        EXPECT_FLOAT_EQ(keycap(100, 300, c.cap), c.width) << c.cap;
        auto g = r.of_kind(DRAW_GEOMETRY);
        EXPECT_EQ((int)g.size(), c.geometry) << c.cap;
        if (c.geometry) {
            EXPECT_EQ(r.op(g[0]).vertices, c.vertices) << c.cap;
        }
        // The round cap has no box, only triangles. For the others the y passed in is the middle
        // of a box 26 high: 300 - 13 = 287.
        if (!c.geometry || c.geometry == 2) {
            ASSERT_EQ(r.op(0).kind, DRAW_FILL);
            EXPECT_TRUE(near(r.op(0).rect.x, 100) && near(r.op(0).rect.y, 287) && near(r.op(0).rect.w, c.width) &&
                        near(r.op(0).rect.h, 26))
                << c.cap;
        }
        // This cap is drawn as two triangles, so there is no text to look for.
        if (strcmp(c.cap, "^v") != 0) {
            ASSERT_TRUE(r.text(c.cap));
            EXPECT_EQ(r.text(c.cap)->font, UI_FONT_BOLD);
            EXPECT_EQ(r.text(c.cap)->colour, 0xFF12100Eu);
            // A round cap centres its letter at 100 + 26 / 2 = 113, and a wide one starts its text
            // after the padding, at 108.
            EXPECT_FLOAT_EQ(r.text(c.cap)->x, c.geometry ? 113 : 108);
            EXPECT_EQ(r.text(c.cap)->align, c.geometry ? TEXT_CENTRE : TEXT_LEFT);
        }
    }
    r.start();
    keycap(0, 0, "^v");
    auto g = r.of_kind(DRAW_GEOMETRY);
    EXPECT_NEAR(r.vertices(g[0])[1].position.y, -4, 1e-4) << "the up triangle's tip";
    EXPECT_NEAR(r.vertices(g[1])[2].position.y, 4, 1e-4) << "the down triangle's tip";

    // The footer's Tab hint on a settings tab.
    open(&P_VIDEO);
    frame();
    EXPECT_TRUE(r.text("Q E"));
    EXPECT_FALSE(r.text("LB RB"));
    // The flag alone changes the labels: the page and its hints stay as they were.
    gamepad_hints = 1;
    frame();
    EXPECT_TRUE(r.text("LB RB"));
    EXPECT_TRUE(r.text("LB")) << "the tab strip's own caps";
    EXPECT_TRUE(r.text("RB"));
}

TEST_F(MenuFrame, GamepadCaptureTimesOutAtTheDrawing)
{
    open(&P_GAMEPAD);
    int rows[MENU_ROWS], n = page_ops(&P_GAMEPAD, rows);
    for (int i = 0; i < n; i++)
        if (rows[i] == ITEM_ACTION_FIRST + 1) m.cursor[0] = i;
    m.capture = ITEM_ACTION_FIRST + 1;
    // The deadline is in milliseconds but the clock in nanoseconds, hence the factor below: 4000
    // ms is before it, 6001 ms after.
    m.capture_deadline = 5000;
    frame_now_ns = 4000ull * 1000000;
    frame();
    EXPECT_EQ(m.capture, ITEM_ACTION_FIRST + 1) << "before the deadline";
    EXPECT_TRUE(r.text("Press a button…"));
    frame_now_ns = 6001ull * 1000000;
    // Cleared so that the save found below can only come from this frame.
    fe_calls.clear();
    frame();
    EXPECT_EQ(m.capture, -1);
    EXPECT_EQ(fe_last_notice, "Unchanged");
    EXPECT_NE(fe_calls.find("fe_save_config"), std::string::npos);
    // The timeout has to be handled before the footer is laid out, or the old Cancel would stay
    // for one more frame.
    EXPECT_TRUE(r.text("Change")) << "the normal hints in the same frame";
    EXPECT_FALSE(r.text("Cancel"));
}

}   // namespace
