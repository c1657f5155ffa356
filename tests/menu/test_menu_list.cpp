// The list pages through the recording sink (pitch, sizes, scrolling, row
// widths, chips, the tab strip), and the hit list driving the model's mouse
// handlers end to end.
#include <string.h>

#include <string>

#include "menu/menu_item.h"
#include "menu_frame_fixture.h"

namespace {

using MenuList = FrameFixture;

// Turns an item id into the row index that cursors and hits use, or -1 if the page does not show
// the item.
int row_of(const menu_page* page, int item)
{
    int rows[MENU_ROWS], n = page_ops(page, rows);
    for (int i = 0; i < n; i++)
        if (rows[i] == item) return i;
    return -1;
}

TEST_F(MenuList, PitchAndFontSize)
{
    int rows[MENU_ROWS];
    // The row count n is passed to list_layout() as written here, not taken from the page, so
    // these numbers hold even when a page gains or loses a row.
    struct {
        const menu_page* page;
        int n;
        float pitch, px;
        int scrolls, shown;
    } cases[] = {
        {&P_VIDEO, 9, 48, 19, 0, 9},     // 454 / 9 > 48
        {&P_GAMEPAD, 30, 36, 17, 1, 12}, // 454 / 30 < 34: scrolls, 12 shown
        {&P_SAVES, 2, 48, 19, 0, 2},
        {&P_AUDIO, 12, 454 / 12.0f, 17, 0, 12},   // 37.8: no scrolling, small labels
    };
    for (auto& c : cases) {
        open(c.page);
        VW = 960;
        VH = 720;
        list_geometry g = list_layout(c.page, c.n);
        // Away from the settings tabs the list has 720 - 56 - 24 - 128 = 512 units, so the two
        // saves rows could have 256 each but stop at the cap of 48.
        EXPECT_FLOAT_EQ(g.avail, c.page->is_settings_tab ? 454 : 720 - 56 - 24 - 128);
        EXPECT_NEAR(g.pitch, c.page == &P_SAVES ? 48 : c.pitch, 1e-4);
        EXPECT_FLOAT_EQ(g.px, c.px);
        // At 30 rows an even share would be 454 / 30 = 15.1, so the pitch is set to 36 and the
        // list scrolls. Twelve rows take 432 of the 454 units; a thirteenth would need 468.
        EXPECT_EQ(g.scrolls, c.scrolls);
        EXPECT_EQ(g.shown, c.shown);
    }
    // The video tab as drawn: its rows 48 apart from 186, labels at 19, values at 18.
    open(&P_VIDEO);
    frame();
    int n = page_ops(&P_VIDEO, rows);
    auto row_hits = hits_of(HIT_ROW);
    ASSERT_EQ((int)row_hits.size(), n);
    float pitch = fminf(48, 454.0f / (float)n);
    for (int i = 0; i < n; i++) {
        EXPECT_FLOAT_EQ(row_hits[i]->y, 186 + pitch * (float)i);
        EXPECT_FLOAT_EQ(row_hits[i]->h, pitch);
        EXPECT_EQ(row_hits[i]->index, i);
    }
    const drawn_text* l = r.text(label(rows[1]));
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->px, n <= 9 ? 19 : 17);
    EXPECT_EQ(l->font, UI_FONT_SEMIBOLD);
    EXPECT_FLOAT_EQ(l->x, 82);
    EXPECT_EQ(r.text(label(rows[0]))->font, UI_FONT_BOLD) << "the selected row";
}

TEST_F(MenuList, ScrollKeepsOneRowAboveAndBelow)
{
    open(&P_GAMEPAD);
    int rows[MENU_ROWS], n = page_ops(&P_GAMEPAD, rows);
    ASSERT_GE(n, 20);
    VW = 960;
    VH = 720;
    // Each entry starts from the scroll the one before it left, so the order matters. With 12 rows
    // shown, cursor 10 still has row 11 below it, while 11 needs a scroll of 1. On the way back
    // up, 6 still has row 5 above it, and 5 moves the scroll to 4. At the end of the list the
    // scroll stops at n - 12.
    struct {
        int cursor, scroll;
    } walk[] = {
        {0, 0}, {10, 0}, {11, 1}, {15, 5}, {6, 5}, {5, 4}, {0, 0}, {n - 1, n - 12}, {n - 2, n - 12}, {1, 0},
    };
    for (auto& w : walk) {
        m.cursor[0] = w.cursor;
        list_layout(&P_GAMEPAD, n);
        EXPECT_EQ(m.scroll[0], w.scroll) << "cursor " << w.cursor;
    }
    // The marks: up only past the top, down only with rows below.
    struct {
        int cursor;
        bool up, down;
    } marks[] = {{0, false, true}, {15, true, true}, {n - 1, true, false}};
    for (auto& mk : marks) {
        m.cursor[0] = mk.cursor;
        // Cleared so that each case is laid out from the top and not from the scroll of the case
        // before.
        m.scroll[0] = 0;
        frame();
        float ax = 64 + 400 + 20;
        bool up = false, down = false;
        for (int i : r.of_kind(DRAW_GEOMETRY)) {
            const SDL_Vertex* v = r.vertices(i);
            if (r.op(i).vertices != 3) continue;
            // The marks are triangles told apart by place: vertex 1 of the up mark at y = 191.2,
            // vertex 2 of the down mark at 186 + 432 - 10 + 4.8 = 612.8, both 20 to the right of
            // the 400-wide rows.
            up |= near(v[1].position.x, ax) && near(v[1].position.y, 186 + 5.2f);
            down |= near(v[2].position.x, ax) && near(v[2].position.y, 186 + 36 * 12 - 10 + 4.8f);
        }
        EXPECT_EQ(up, mk.up) << "cursor " << mk.cursor;
        EXPECT_EQ(down, mk.down) << "cursor " << mk.cursor;
        auto row_hits = hits_of(HIT_ROW);
        ASSERT_FALSE(row_hits.empty());
        EXPECT_GE(m.cursor[0], row_hits.front()->index);
        EXPECT_LE(m.cursor[0], row_hits.back()->index) << "the cursor's row is shown";
    }
}

TEST_F(MenuList, RowWidthsAndPanels)
{
    // At 1920 x 1080 the canvas is 1280 wide, 1152 between its margins of 64, and the rows take
    // 44% or 56% of that: 506.88 or 645.12. At 960 the same shares of 832 would be about 366 and
    // 466; the rows are 400 and 480 instead.
    struct {
        const char* what;
        const menu_page* page;
        int w, h;
        float rw, panel_x;
    } cases[] = {
        {"keyboard tab at 960", &P_KEYBOARD, 960, 720, 400, 500},
        {"video tab at 960", &P_VIDEO, 960, 720, 480, 592},
        {"keyboard tab at 1280", &P_KEYBOARD, 1920, 1080, 1152 * 0.44f, 64 + 1152 * 0.44f + 36},
        {"video tab at 1280", &P_VIDEO, 1920, 1080, 1152 * 0.56f, 64 + 1152 * 0.56f + 48},
    };
    for (auto& c : cases) {
        open(c.page, row_of(c.page, c.page == &P_KEYBOARD ? ITEM_ACTION_FIRST : ITEM_FULLSCREEN));
        frame(c.w, c.h);
        auto row_hits = hits_of(HIT_ROW);
        ASSERT_FALSE(row_hits.empty());
        EXPECT_NEAR(row_hits[0]->x, 64, 1e-3) << c.what;
        EXPECT_NEAR(row_hits[0]->w, c.rw, 1e-3) << c.what;
        if (c.page == &P_VIDEO) {
            // The help panel: 235-alpha fill at the panel's place, VW - 64 - x wide.
            bool found = false;
            for (int i = 0; i < r.rec.n_ops; i++)
                found |= r.op(i).kind == DRAW_FILL && near(r.op(i).rect.x, c.panel_x) && near(r.op(i).rect.y, 186) &&
                         near(r.op(i).rect.w, VW - 64 - c.panel_x) && r.op(i).colour.a == 235;
            EXPECT_TRUE(found) << c.what;
        }
    }
    // The keyboard tab's panel is the control diagram's, 396 wide at 960:
    // no help panel there.
    open(&P_KEYBOARD, row_of(&P_KEYBOARD, ITEM_ACTION_FIRST));
    frame();
    EXPECT_FALSE(r.text("Enter: press the new key (Esc cancels). Del: clear"));
}

TEST_F(MenuList, ChipsBlinkWhileCapturing)
{
    open(&P_KEYBOARD, row_of(&P_KEYBOARD, ITEM_ACTION_FIRST + 1));
    cfg.keys[0][2] = 0;   // the row below unbound
    frame();
    const drawn_text* dash = r.text("—");
    ASSERT_TRUE(dash) << "an unbound control shows a dash";
    EXPECT_EQ(dash->colour, menu_text_colour(0x8A9298));
    const char* bound = SDL_GetScancodeName((SDL_Scancode)cfg.keys[0][1]);
    ASSERT_TRUE(bound && *bound);
    const drawn_text* chip = nullptr;
    // Matching on size 15 as well keeps out the same key name drawn elsewhere on the page at
    // another size.
    for (auto& t : r.texts)
        if (t.text == bound && t.px == 15) chip = &t;
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->font, UI_FONT_BOLD);
    EXPECT_FLOAT_EQ(chip->px, 15);
    // The chip's right edge 14 inside the row: the text at r - cw + 12, cw = width + 24.
    float cw = (float)strlen(bound) * 8 + 24;
    EXPECT_FLOAT_EQ(chip->x, 64 + 400 - 14 - cw + 12);

    m.capture = ITEM_ACTION_FIRST + 1;
    float cy = -1;
    for (auto* h : hits_of(HIT_ROW))
        if (h->index == m.cursor[0]) cy = h->y + h->h / 2;
    uint32_t fills[2];
    for (int k = 0; k < 2; k++) {
        // The number of whole 400 ms periods picks the phase: 500 ms holds one, which is odd, and
        // 900 ms holds two. The clock is set before frame() because the fill is chosen while
        // drawing.
        frame_now_ns = (uint64_t)(400 * (k + 1) + 100) * 1000000;   // 500 ms, then 900 ms
        frame();
        const drawn_text* t = r.text("Press a key…");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->colour, 0xFF00A9F2u);
        // The width counts code points, not bytes: the ellipsis is one, so 12 * 8 + 24 = 120 and
        // the box starts at 450 - 120 = 330.
        float w = 12 * (15 / 2.0f + 0.5f) + 24;   // twelve code points at BOLD 15/0.5
        float right = 64 + 400 - 14;
        int box = r.fill_at(right - w, cy - 13, w, 26);
        ASSERT_GE(box, 0) << k;
        fills[k] = (uint32_t)r.op(box).colour.r << 16 | r.op(box).colour.g << 8 | r.op(box).colour.b;
        EXPECT_GE(r.fill_at(right - w, cy - 13, w, 2), 0) << "the amber frame, 2 thick";
    }
    EXPECT_EQ(fills[0], MENU_INK) << "odd 400 ms periods";
    EXPECT_EQ(fills[1], 0x0A0C0Du) << "even ones";

    open(&P_GAMEPAD, row_of(&P_GAMEPAD, ITEM_ACTION_FIRST + 1));
    m.capture = ITEM_ACTION_FIRST + 1;
    // Far in the future, so the wait for a button is still running when the frame is drawn.
    m.capture_deadline = UINT64_MAX / 2;
    frame();
    EXPECT_TRUE(r.text("Press a button…"));
}

TEST_F(MenuList, TabStripHitsAndValues)
{
    open(&P_AUDIO);
    frame();
    auto tabs = hits_of(HIT_TAB);
    ASSERT_EQ(tabs.size(), 6u);
    for (int k = 0; k < 6; k++) EXPECT_EQ(tabs[k]->index, k);
    ASSERT_TRUE(r.text("AUDIO"));
    EXPECT_EQ(r.text("AUDIO")->colour, 0xFF00A9F2u) << "the current tab in amber";
    EXPECT_EQ(r.text("VIDEO")->font, UI_FONT_SEMIBOLD);
    // The strip's two hints come first in the hit list, ahead of the footer's, so the first two
    // entries are previous and next.
    auto hints = hits_of(HIT_HINT);
    ASSERT_GE(hints.size(), 2u);
    EXPECT_EQ(hints[0]->index, NAV_TAB_PREV);
    EXPECT_EQ(hints[1]->index, NAV_TAB_NEXT);
    EXPECT_FLOAT_EQ(hints[0]->x, 60);
    // The selected row's value between its arrows, and their hits.
    char v[128];
    value(ITEM_VOLUME, v, sizeof v);
    ASSERT_TRUE(r.text(v));
    EXPECT_EQ(r.text(v)->align, TEXT_RIGHT);
    // The value ends at 504, two units left of the right arrow's hit, which starts at 506.
    EXPECT_FLOAT_EQ(r.text(v)->x, 64 + 480 - 18 - 22);
    EXPECT_TRUE(r.text("›"));
    EXPECT_TRUE(r.text("‹"));
    auto arrows = hits_of(HIT_ARROW);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0]->arg, -1);
    EXPECT_EQ(arrows[1]->arg, +1);
    EXPECT_FLOAT_EQ(arrows[1]->x, 64 + 480 - 38);

    // The extras page: Music and sounds is a submenu row, a chevron and no arrows.
    open(&P_EXTRAS);
    frame();
    EXPECT_TRUE(r.text("EXTRAS"));
    EXPECT_TRUE(hits_of(HIT_ARROW).empty());
    EXPECT_TRUE(hits_of(HIT_TAB).empty());
}

// The hit list of the drawn frame drives the model's mouse handlers; the
// pointer is in window pixels, K = 1.5 at 1920 x 1080.
TEST_F(MenuList, MouseOverTheDrawnHits)
{
    // Hits are in canvas units and the mouse handlers take window pixels, hence the factor K. It
    // is read at the time of the call, so it must still be the scale of the frame the hits came
    // from.
    auto centre = [](const menu_hit* h, float* x, float* y) {
        *x = (h->x + h->w / 2) * K;
        *y = (h->y + h->h / 2) * K;
    };
    float x, y;
    open(&P_PAUSE);
    frame(1920, 1080);
    auto rows = hits_of(HIT_ROW);
    ASSERT_GE(rows.size(), 3u);
    centre(rows[2], &x, &y);
    menu_mouse_move(x, y);
    EXPECT_EQ(m.cursor[0], 2) << "a move sets the cursor";
    menu_mouse_move(1, 1);
    EXPECT_EQ(m.cursor[0], 2) << "nothing under the pointer changes nothing";

    // Settings from the pause page, then a click on the Game tab.
    frame(1920, 1080);
    int settings = row_of(&P_PAUSE, ITEM_SETTINGS);
    // The row number serves as an index into the hits only while the pause list is not scrolled,
    // when row i is also hit i.
    centre(hits_of(HIT_ROW)[(size_t)settings], &x, &y);
    menu_mouse_click(x, y);
    ASSERT_EQ(m.depth, 1) << "a click on a row accepts it";
    EXPECT_TRUE(m.stack[1]->is_settings_tab);
    // A new frame is drawn and its hits fetched after a click, because the click can change the
    // page and the old hits describe what was drawn before it.
    frame(1920, 1080);
    // Tab 1 is the Audio page, which the arrow clicks below need for its Volume row.
    centre(hits_of(HIT_TAB)[1], &x, &y);
    menu_mouse_click(x, y);
    EXPECT_EQ(m.stack[1], &P_AUDIO);
    EXPECT_EQ(last_tab, 1);

    // The Volume arrows change the value by their arg.
    frame(1920, 1080);
    int volume = cfg.volume;
    auto arrows = hits_of(HIT_ARROW);
    ASSERT_EQ(arrows.size(), 2u);
    centre(arrows[0], &x, &y);
    menu_mouse_click(x, y);
    EXPECT_LT(cfg.volume, volume) << "the left arrow lowers it";
    int lowered = cfg.volume;
    frame(1920, 1080);
    centre(hits_of(HIT_ARROW)[1], &x, &y);
    menu_mouse_click(x, y);
    EXPECT_GT(cfg.volume, lowered) << "the right arrow raises it";

    // The tab strip's hint and the wheel.
    frame(1920, 1080);
    centre(hits_of(HIT_HINT)[1], &x, &y);
    menu_mouse_click(x, y);
    EXPECT_EQ(m.stack[1], &P_GAME) << "the next-tab hint";
    m.cursor[1] = 0;
    menu_mouse_wheel(-1);
    EXPECT_EQ(m.cursor[1], 1) << "the wheel down on a list";
    menu_mouse_wheel(+1);
    EXPECT_EQ(m.cursor[1], 0);

    // The footer's Back hint: back to the pause page, then the game.
    frame(1920, 1080);
    auto hints = hits_of(HIT_HINT);
    centre(hints.back(), &x, &y);
    EXPECT_EQ(hints.back()->index, NAV_BACK);
    menu_mouse_click(x, y);
    // depth is the index of the top page in the stack: 0 is the pause page alone, and -1 after the
    // next click is a closed menu.
    EXPECT_EQ(m.depth, 0);
    frame(1920, 1080);
    hints = hits_of(HIT_HINT);
    centre(hints.back(), &x, &y);
    menu_mouse_click(x, y);
    EXPECT_EQ(m.depth, -1) << "Back to the game closes the pause page";

    // On the game-mode cards the wheel moves between the cards.
    open(&P_MODES);
    int cards[MENU_ROWS], n = page_ops(&P_MODES, cards);
    menu_mouse_wheel(-1);
    // With a single card there is nowhere to move, so the cursor is expected to stay at 0.
    EXPECT_EQ(m.cursor[0], n > 1 ? 1 : 0);
    menu_mouse_wheel(+1);
    EXPECT_EQ(m.cursor[0], 0);
}

TEST_F(MenuList, MouseIgnoredDuringACapture)
{
    open(&P_KEYBOARD, row_of(&P_KEYBOARD, ITEM_ACTION_FIRST + 1));
    frame(1920, 1080);
    auto rows = hits_of(HIT_ROW);
    ASSERT_GE(rows.size(), 4u);
    // Set after the frame, so the hits are those of the ordinary page and it is the capture alone
    // that makes the handlers ignore them.
    m.capture = ITEM_ACTION_FIRST + 1;
    int cursor = m.cursor[0];
    // The first row shown is not the cursor's row, so a move or click that was acted on would show
    // up as a changed cursor.
    const menu_hit* other = rows[0];
    menu_mouse_move((other->x + 5) * K, (other->y + 5) * K);
    EXPECT_EQ(m.cursor[0], cursor);
    menu_mouse_click((other->x + 5) * K, (other->y + 5) * K);
    EXPECT_EQ(m.cursor[0], cursor);
    EXPECT_EQ(m.depth, 0);
    menu_mouse_click((hits_of(HIT_TAB)[0]->x + 5) * K, (hits_of(HIT_TAB)[0]->y + 5) * K);
    EXPECT_EQ(m.stack[0], &P_KEYBOARD) << "no tab switch";
    menu_mouse_wheel(-1);
    EXPECT_EQ(m.cursor[0], cursor) << "nor wheel";
    EXPECT_EQ(m.capture, ITEM_ACTION_FIRST + 1);
}

}   // namespace
