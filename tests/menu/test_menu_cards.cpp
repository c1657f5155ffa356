// The game-mode cards and the mission grid through the recording sink: the
// cards' places, the Arcade arrows and their hits, the figures, the locked
// Boss Rush card, the mission states and the selected mission's panel. The
// stand-in game is loaded so that progress and records are supported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extras/bossrush.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "menu/menu_draw.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "menu_draw_record.h"
#include "menu_model_fixture.h"
#include "tests/support/files.h"

namespace {

// Each test puts the menu into a known state, draws one frame into a recording and compares the
// recorded fills, texts and hit boxes with coordinates worked out by hand. Progress and records go
// through small ini files in a fresh directory, so the tests also pass through the loaders. The
// state is global (test_profile, cfg, arc_choice, the language), so it has to be set before
// draw(), and the recording and hits are read before the next draw(). The third numbers of the two
// steps below add up to 2 + 5 = 7, the total the Boss Rush card is expected to show.
const rush_step RUSH[2] = {{1, 3, 2}, {4, 2, 5}};   // 7 bosses

struct MenuCards : MenuModel {
    // Holds the last drawn frame only. Pointers from r.text() are used before the next draw(),
    // which starts the recording again.
    menu_record r;
    std::string dir;
    // The base fixture runs first so that the values set here are the last word. The empty records
    // file means that a test starts with no scores or times, and arc_choice 2 is the choice whose
    // figure is "3", from which the arrow test steps up and back down.
    void SetUp() override
    {
        MenuModel::SetUp();
        test_profile.rush_steps = RUSH;
        test_profile.rush_step_count = 2;
        dir = fresh_dir("cards") + "/";
        set_progress(1, 1);
        set_records("");
        arc_choice = 2;
    }
    // Progress and records live outside the fixture object, so they are reset here or the next
    // test would start with this one's missions and scores. The base is torn down last, the
    // reverse of SetUp.
    void TearDown() override
    {
        progress_reset();
        records_reset();
        MenuModel::TearDown();
    }
    // Resets before loading, so a second call within a test replaces the first state and doesn't
    // add to it. The two values are independent: set_progress(6, 0) unlocks six missions and still
    // leaves Boss Rush locked.
    void set_progress(int unlocked, int rush)
    {
        progress_reset();
        std::string path = dir + "progress.ini";
        write_file(path, "unlocked=" + std::to_string(unlocked) + "\nboss_rush=" + std::to_string(rush) + "\n");
        progress_load(path.c_str());
    }
    // The text is the raw file. As the tests use it, "rush=80000,7" is a clear time and the bosses
    // defeated, with time 0 for never cleared, and "mission2=5000,1234" is a time and a score.
    void set_records(const std::string& text)
    {
        records_reset();
        std::string path = dir + "records.ini";
        write_file(path, text);
        records_load(path.c_str());
    }
    // Opens the page alone and draws a frame of w x h pixels.
    void draw(const menu_page* page, int cursor, int w = 960, int h = 720)
    {
        m.depth = 0;
        m.stack[0] = page;
        m.cursor[0] = cursor;
        r.start();
        menu_draw_sink(r.sink, w, h);
        // A record with dropped operations would make the checks for absent texts pass for the
        // wrong reason. The assertion is fatal but returns from draw() only; the calling test runs
        // on.
        ASSERT_EQ(r.rec.dropped, 0);
    }
    // Returns copies in the order the hits were added, so the result stays valid after another
    // draw and rows[i] can be compared with card i.
    std::vector<menu_hit> hits_of(int kind) const
    {
        std::vector<menu_hit> out;
        for (int i = 0; i < n_hits; i++)
            if (hits[i].kind == kind) out.push_back(hits[i]);
        return out;
    }
    // The first fill of this rectangle's colour and alpha, as 0xRRGGBBAA; 0 when none.
    uint32_t fill_colour(float x, float y, float w, float h) const
    {
        int i = r.fill_at(x, y, w, h);
        if (i < 0) return 0;
        const SDL_Color& c = r.op(i).colour;
        // The casts matter: a byte such as 0xF2 would be promoted to int and shifting it by 24
        // would overflow into the sign. The amber 242, 169, 0 at alpha 255 becomes 0xF2A900FF.
        return (uint32_t)c.r << 24 | (uint32_t)c.g << 16 | (uint32_t)c.b << 8 | c.a;
    }
};

// Texts are recorded with the colour that menu_text_colour gives, so expected text colours pass
// through it as well. Fills are compared with the plain values.
uint32_t ink(uint32_t rgb) { return menu_text_colour(rgb); }

// The cards are 32 units apart: 64 + 256 + 32 = 352 and 352 + 256 + 32 = 640. On the 1600 canvas
// an even split would give (1600 - 128 - 64) / 3 = 469 units, but the width stays at 380 and the
// row is centred instead. The third case must give the same numbers as the second, because hits
// and fills are kept in canvas units and not in pixels.
TEST_F(MenuCards, ThreeModeCardsOn960AndCentredOn1600)
{
    struct Case {
        const char* what;
        int w, h;
        float x[3], cw;
    } cases[] = {
        {"960 x 720: (960 - 128 - 64) / 3", 960, 720, {64, 352, 640}, 256},
        {"1600 x 720: 380 wide, x0 (1600 - 1140 - 64) / 2", 1600, 720, {198, 610, 1022}, 380},
        {"3200 x 1440 is the 1600 canvas at K 2", 3200, 1440, {198, 610, 1022}, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draw(&P_MODES, 1, c.w, c.h);
        auto rows = hits_of(HIT_ROW);
        ASSERT_EQ(rows.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(rows[i].x, c.x[i]);
            EXPECT_FLOAT_EQ(rows[i].w, c.cw);
            EXPECT_FLOAT_EQ(rows[i].y, 140);
            EXPECT_FLOAT_EQ(rows[i].h, 440);
            EXPECT_EQ(rows[i].index, i);
            EXPECT_EQ(fill_colour(c.x[i], 140, c.cw, 200), 0x101315FFu) << "the band";
            EXPECT_EQ(fill_colour(c.x[i], 340, c.cw, 1), 0x2E353CFFu) << "the separator";
        }
        // Card 1 (Mission) selected: the amber frame 2 units outside; the others a line.
        EXPECT_EQ(fill_colour(c.x[1] - 2, 138, c.cw + 4, 3), 0xF2A900FFu);
        EXPECT_EQ(fill_colour(c.x[0], 140, c.cw, 1), 0x2E353CFFu);
        EXPECT_TRUE(hits_of(HIT_ARROW).empty()) << "arrows only on the selected Arcade card";
    }
    // The frame left over from the loop is the 3200 x 1440 one, so the right edge is 1600 - 64 =
    // 1536 units, not a pixel position.
    const drawn_text* crumb = r.text("HOME › MODES");
    ASSERT_TRUE(crumb);
    EXPECT_FLOAT_EQ(crumb->x, 1600 - 64);
    EXPECT_EQ(crumb->align, TEXT_RIGHT);
    ASSERT_TRUE(r.text("GAME MODES"));
    EXPECT_EQ(r.text("GAME MODES")->font, UI_FONT_DISPLAY);
}

TEST_F(MenuCards, ArcadeArrowsAndTheirHitsWhileSelected)
{
    draw(&P_MODES, 0);
    // "3" at DISPLAY 58/1 is 30 wide by the recording's rule: hw 15, cx 192.
    auto arrows = hits_of(HIT_ARROW);
    ASSERT_EQ(arrows.size(), 2u);
    // The arrows stand 26 units beyond each side of the figure: a = 151 and b = 233. Each hit box
    // is 40 x 60 around that, so the left one covers 131 to 171 and the right one 213 to 253, both
    // from 222 to 282.
    float a = 192 - 15 - 26, b = 192 + 15 + 26;
    EXPECT_FLOAT_EQ(arrows[0].x, a - 20);
    EXPECT_FLOAT_EQ(arrows[0].y, 222);
    EXPECT_FLOAT_EQ(arrows[0].w, 40);
    EXPECT_FLOAT_EQ(arrows[0].h, 60);
    EXPECT_EQ(arrows[0].arg, +1);
    EXPECT_FLOAT_EQ(arrows[1].x, b - 20);
    EXPECT_EQ(arrows[1].arg, -1);
    EXPECT_EQ(arrows[0].index, 0);

    // The triangles: up at a, down at b, both amber.
    std::vector<int> tris;
    // A triangle is a geometry operation with three vertices, and the first vertex's y tells the
    // two directions apart. Both are 12 high and mirrored about the figure's y of 252: up runs
    // from 257.6 to its tip at 245.6, down from 246.4 to its tip at 258.4.
    for (int i : r.of_kind(DRAW_GEOMETRY))
        if (r.op(i).vertices == 3 && near(r.vertices(i)[0].position.y, 257.6f) ) tris.push_back(i);
    ASSERT_EQ(tris.size(), 1u);
    const SDL_Vertex* up_tri = r.vertices(tris[0]);
    EXPECT_TRUE(near(up_tri[0].position.x, a - 8) && near(up_tri[1].position.x, a) && near(up_tri[1].position.y, 245.6f));
    // SDL_Vertex holds its colour as floats from 0 to 1, so amber's red of 242 is compared as 242
    // / 255.
    EXPECT_NEAR(up_tri[0].color.r, 242 / 255.0f, 1e-4);
    bool down_found = false;
    for (int i : r.of_kind(DRAW_GEOMETRY)) {
        const SDL_Vertex* v = r.vertices(i);
        if (r.op(i).vertices == 3 && near(v[0].position.x, b - 8) && near(v[0].position.y, 246.4f) &&
            near(v[1].position.x, b + 8) && near(v[2].position.x, b) && near(v[2].position.y, 258.4f))
            down_found = true;
    }
    EXPECT_TRUE(down_found);

    // Clicking them changes the continues: the up one raises, the down one lowers.
    menu_mouse_click(a, 250);
    EXPECT_EQ(arc_choice, 3);
    // Redrawn because the choice changed the figure. Choice 3 shows "5", again one digit, so b is
    // still the right arrow's centre; the click at b + 10, 230 tries a point off that centre but
    // inside its box.
    draw(&P_MODES, 0);
    menu_mouse_click(b + 10, 230);
    EXPECT_EQ(arc_choice, 2);
}

// A figure may take 156 units. The recording counts 30 for each letter at size 58, so "Infinite"
// would need 240 and shrinks to 58 * 156 / 240 = 37.7, while the nine letters of "Infinitas" need
// 270 and shrink to 33.5.
TEST_F(MenuCards, FiguresCaptionsAndALongFigureShrinks)
{
    set_progress(3, 1);
    struct Case {
        const char* what;
        int choice, lang;
        const char* figure;
        float px;
    } cases[] = {
        {"choice 0: the figure 0", 0, LANG_EN, "0", 58},
        {"choice 3: 5", 3, LANG_EN, "5", 58},
        {"unlimited: Infinite, 8 x 30 > 156, shrunk", 4, LANG_EN, "Infinite", 58 * 156 / 240.0f},
        {"unlimited in Spanish", 4, LANG_ES, "Infinitas", 58 * 156 / 270.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arc_choice = c.choice;
        lang_set(c.lang);
        draw(&P_MODES, 1);
        const drawn_text* f = r.text(c.figure);
        ASSERT_TRUE(f);
        EXPECT_FLOAT_EQ(f->x, 192);
        EXPECT_FLOAT_EQ(f->y, 252);
        EXPECT_NEAR(f->px, c.px, 1e-3);
        EXPECT_EQ(f->colour, ink(MENU_TEXT)) << "not selected";
        EXPECT_EQ(f->align, TEXT_CENTRE);
    }
    lang_set(LANG_EN);
    draw(&P_MODES, 1);
    const drawn_text* mission = r.text("3 / 6");
    ASSERT_TRUE(mission);
    EXPECT_EQ(mission->colour, ink(MENU_AMBER)) << "the selected card's figure";
    ASSERT_TRUE(r.text("UNLOCKED"));
    EXPECT_FLOAT_EQ(r.text("UNLOCKED")->y, 194);
    ASSERT_TRUE(r.text("7")) << "the bosses of a Boss Rush";
    ASSERT_TRUE(r.text("BOSSES"));
    ASSERT_TRUE(r.text("CONTINUES"));
    const drawn_text* title = r.text("MISSION");
    ASSERT_TRUE(title);
    EXPECT_FLOAT_EQ(title->x, 352 + 20);
    EXPECT_FLOAT_EQ(title->y, 376);
    EXPECT_EQ(title->colour, ink(MENU_AMBER));
    EXPECT_FALSE(r.text("LOCKED")) << "Boss Rush is unlocked";
}

TEST_F(MenuCards, LockedBossRushCardKeepsItsRecord)
{
    set_progress(6, 0);
    set_records("rush=0,3\n");
    for (int lang : {LANG_EN, LANG_ES}) {
        lang_set(lang);
        // Both settings are changed together: the word on the padlock card follows cfg.language,
        // while the help text follows lang_set.
        cfg.language = lang;
        draw(&P_MODES, 0);
        SCOPED_TRACE(lang);
        float x = 640, cx = 640 + 128;
        EXPECT_EQ(fill_colour(x, 140, 256, 440), 0x121518F5u) << "dim card";
        EXPECT_EQ(fill_colour(64, 140, 256, 440), 0x161A1DF5u) << "open card";
        // The padlock is drawn at scale 0.88 about the card's centre, so its body of 31 x 23
        // becomes 27.28 x 20.24 with its left edge at 768 - 13.64.
        EXPECT_EQ(fill_colour(cx - 15.5f * 0.88f, 226 - 5.5f * 0.88f, 31 * 0.88f, 23 * 0.88f), 0x8A9298FFu)
            << "the padlock's body";
        EXPECT_EQ(fill_colour(cx - 9.61f * 0.88f, 226 - 19 * 0.88f, 19.22f * 0.88f, 4.5f * 0.88f), 0x8A9298FFu)
            << "the shackle's top";
        const drawn_text* word = r.text(lang == LANG_ES ? "BLOQUEADO" : "LOCKED");
        ASSERT_TRUE(word);
        EXPECT_FLOAT_EQ(word->x, cx);
        EXPECT_FLOAT_EQ(word->y, 274);
        EXPECT_EQ(word->colour, ink(0x8A9298));
        // The lookup compares whole strings, so the "3 / 7" of the record further down doesn't
        // count as a "7".
        EXPECT_FALSE(r.text("7")) << "no figure on a locked card";
        const drawn_text* title = r.text(lang == LANG_ES ? "BOSS RUSH" : "BOSS RUSH");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->colour, ink(0x8A9298));
        // The help, wrapped from its first word, in the lock colour.
        bool help = false;
        for (const drawn_text& t : r.texts)
            if (t.x == x + 20 && t.y == 404 + 11.5f && t.colour == ink(0x8A9298))
                help = t.text.rfind(lang == LANG_ES ? "Completa" : "Complete the game", 0) == 0;
        EXPECT_TRUE(help);
        const drawn_text* record = r.text("3 / 7");
        ASSERT_TRUE(record) << "defeated / total, no clear time";
        EXPECT_FLOAT_EQ(record->x, x + 256 - 32);
        EXPECT_EQ(fill_colour(x + 20, 518, 216, 42), 0x0E1012FFu);
    }
    // The word follows the setting itself, not the translation.
    cfg.language = LANG_EN;
    // The translation is still Spanish here from the loop's last pass, so "LOCKED" can only come
    // from cfg.language.
    draw(&P_MODES, 0);
    EXPECT_TRUE(r.text("LOCKED"));
    lang_set(LANG_EN);
    set_records("rush=80000,7\narcade=4200,3\n");
    draw(&P_MODES, 0);
    char t[32];
    records_time_text(80000, t, sizeof t);
    EXPECT_TRUE(r.text(t)) << "a clear time wins over the count";
    ASSERT_TRUE(r.text("4200")) << "the Arcade record";
    EXPECT_FLOAT_EQ(r.text("4200")->x, 64 + 256 - 32);
    EXPECT_EQ(r.text("4200")->font, UI_FONT_BOLD);
}

// Eight cards share the 832 units between the margins with seven gaps of 20: (832 - 140) / 8 =
// 86.5, which makes the step from card to card 106.5.
TEST_F(MenuCards, EightMissionCardsWithThreeUnlocked)
{
    test_profile.mission_count = 8;
    set_progress(3, 0);
    draw(&P_MISSIONS, 2);
    auto rows = hits_of(HIT_ROW);
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_FLOAT_EQ(rows[i].w, 86.5f) << i;
        EXPECT_FLOAT_EQ(rows[i].x, 64 + i * 106.5f) << i;
        EXPECT_FLOAT_EQ(rows[i].h, 290) << i;
    }
    // With three missions unlocked, those below 3 count as completed, 3 itself is available and
    // those above it are locked. Missions 4 and 8 check the first and the last locked card.
    struct State {
        int mission;
        const char* status;
        uint32_t colour;
        bool padlock;
    } states[] = {
        {1, "Completed", 0x9CCB6B, false}, {2, "Completed", 0x9CCB6B, false}, {3, "Available", MENU_TEXT, false},
        {4, "Locked", 0x8A9298, true},     {8, "Locked", 0x8A9298, true},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.mission);
        float x = 64 + (s.mission - 1) * 106.5f, cx = x + 43.25f;
        bool found = false;
        // Several cards carry the same status word, so the text is matched together with its place
        // on the card. The coordinates are exact in a float, which is why == works.
        for (const drawn_text& t : r.texts)
            if (t.text == s.status && t.x == x + 16 && t.y == 410) {
                found = true;
                EXPECT_EQ(t.colour, ink(s.colour));
                EXPECT_EQ(t.font, UI_FONT_SEMIBOLD);
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(r.fill_at(cx - 15.5f * 0.92f, 230 - 5.5f * 0.92f, 31 * 0.92f, 23 * 0.92f) >= 0, s.padlock);
        EXPECT_EQ(fill_colour(x, 140, 86.5f, 290), s.padlock ? 0x121518F5u : 0x161A1DF5u);
    }
    // The big number of the selected, available mission 3 is amber; a locked one has none.
    for (const drawn_text& t : r.texts) {
        // Size 84 picks out the big numbers. Every one found must be at most 3, since a locked
        // card shows a padlock in its place.
        if (t.px != 84) continue;
        if (t.text == "3") {
            EXPECT_EQ(t.colour, ink(MENU_AMBER));
        }
        EXPECT_LE(std::stoi(t.text), 3);
    }
    EXPECT_EQ(fill_colour(64 + 2 * 106.5f - 2, 138, 90.5f, 3), 0xF2A900FFu) << "the selected frame";
    ASSERT_TRUE(r.text("HOME › MODES › MISSION"));
    ASSERT_TRUE(r.text("MISSION MODE"));
    const drawn_text* selected = r.text("MISSION 3");
    ASSERT_TRUE(selected);
    EXPECT_FLOAT_EQ(selected->x, 88);
    EXPECT_FLOAT_EQ(selected->y, 522);
    EXPECT_EQ(fill_colour(64, 460, 832, 96), 0x161A1DF0u);
    // In Spanish the states are translated, not upper-cased.
    lang_set(LANG_ES);
    draw(&P_MISSIONS, 2);
    ASSERT_TRUE(r.text(tr("Locked")));
    EXPECT_STREQ(tr("Locked"), "Bloqueado");
    EXPECT_FLOAT_EQ(r.text(tr("Locked"))->y, 410);
    EXPECT_TRUE(r.text(tr("Completed")));
    EXPECT_TRUE(r.text(tr("Available")));
}

// The cursor counts from 0, so 1 selects mission 2, the one with a record, and 5 selects mission
// 6, which is locked.
TEST_F(MenuCards, MissionPanelRecordsAndTheDescriptionsRoom)
{
    test_profile.mission_count = 8;
    set_progress(3, 0);
    set_records("mission2=5000,1234\n");
    draw(&P_MISSIONS, 1);
    char t[32];
    records_time_text(5000, t, sizeof t);
    ASSERT_TRUE(r.text("1234"));
    EXPECT_FLOAT_EQ(r.text("1234")->x, 354);
    ASSERT_TRUE(r.text(t));
    EXPECT_FLOAT_EQ(r.text(t)->x, 554);
    ASSERT_TRUE(r.text("BEST SCORE"));
    EXPECT_EQ(r.fill_at(720, 476, 1, 64), -1) << "960 - 64 - 720 - 48 = 128: no description";

    draw(&P_MISSIONS, 5);
    EXPECT_TRUE(r.text("-")) << "mission 6 has no record";
    // A wider canvas leaves the description its room, from t + 24.
    draw(&P_MISSIONS, 5, 1280, 720);
    // At 1280 wide the description has 1280 - 64 - 720 - 48 = 448 units, so its separator at 720
    // is drawn, and the text begins 24 further on, at 744.
    EXPECT_GE(r.fill_at(720, 476, 1, 64), 0);
    bool locked_text = false;
    for (const drawn_text& d : r.texts)
        if (d.x == 744 && d.text.rfind("Complete the previous", 0) == 0) locked_text = true;
    EXPECT_TRUE(locked_text) << "mission 6 of 3 unlocked";

    // Without records support the description stands at 330, 518 wide.
    test_profile.score_bcd = 0;
    draw(&P_MISSIONS, 0);
    EXPECT_FALSE(r.text("BEST SCORE"));
    EXPECT_GE(r.fill_at(330, 476, 1, 64), 0);
    // Collects the description's pieces in drawn order with a space after each, hence the space at
    // the end of the expected string. The font is checked too, because x = 354 alone would not
    // tell a description from other text in that column.
    std::string joined;
    for (const drawn_text& d : r.texts)
        if (d.x == 354 && d.font == UI_FONT_REGULAR) joined += d.text + " ";
    EXPECT_EQ(joined, "When you finish it, the game goes on with the next mission. ")
        << "one line: 59 x 8 = 472 fits 518";
}

}   // namespace
