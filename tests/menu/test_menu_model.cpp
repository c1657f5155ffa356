// The menu model as tables: which rows each page shows for the profile, the
// run and the settings; the stack, the cursor and the navigation codes; the
// mouse over a hit list; the labels.
#include <algorithm>
#include <functional>

#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/lang.h"
#include "menu_model_fixture.h"
#include "tests/support/files.h"

namespace {

using rows = std::vector<int>;

// One state of the game and the rows a page must leave out in it. Hidden rows are listed, not
// shown ones, so a row newly added to a page counts as expected in that page's cases until a case
// names it as hidden.
struct visibility_case {
    const char* what;
    const menu_page* page;
    std::function<void()> state;   // after the full profile, no run, the defaults
    rows hidden;                   // the page's rows its rules hide; the rest show in the page's order
};

// Each case compares the whole row list, so a row shown by mistake, a missing row and a changed
// order all fail alike.
TEST_F(MenuModel, EveryPageShowsTheRowsItsRulesAllow)
{
    auto unsupported = [] { standin_supported(false); };
    auto zeroed = [] { profile_zeroed(&test_profile); };
    auto arcade = [] { fe_answers.arcade_active = 1; };
    // A Boss Rush sets both flags. It hides the save rows as a run does, but rush_mode on top
    // brings back the Slowdown row that a plain Arcade run hides.
    auto rush = [] {
        fe_answers.arcade_active = 1;
        fe_answers.rush_mode = 1;
    };
    // Mission rows have consecutive ids, so ITEM_MISSION_1 + 6 is mission 7. The full profile has
    // six missions, which hides + 6 and + 7; a count of 8 hides none and a zeroed profile hides
    // all eight.
    const visibility_case cases[] = {
        {"start, no resume game", &P_START, [] {}, {ITEM_RESUME}},
        {"start, a resume game", &P_START, [] { fe_answers.resume_available = 1; }, {}},
        {"start in a run", &P_START, arcade, {ITEM_RESUME, ITEM_LOAD_GAME}},
        {"pause, no run", &P_PAUSE, [] {}, {}},
        {"pause in a run", &P_PAUSE, arcade, {ITEM_SAVES}},
        {"results", &P_RESULTS, [] {}, {}},
        {"results, unsupported", &P_RESULTS, unsupported, {ITEM_BEST_SCORE}},
        {"rush results", &P_RUSH_RESULTS, [] {}, {}},
        {"rush results, unsupported", &P_RUSH_RESULTS, unsupported, {ITEM_BEST_TIME}},
        {"modes", &P_MODES, [] {}, {}},
        {"modes, unsupported", &P_MODES, unsupported, {ITEM_MISSION_MODE, ITEM_BOSS_RUSH}},
        {"missions up to the count", &P_MISSIONS, [] {}, {ITEM_MISSION_1 + 6, ITEM_MISSION_1 + 7}},
        {"missions, eight", &P_MISSIONS, [] { test_profile.mission_count = 8; }, {}},
        {"missions, none", &P_MISSIONS, zeroed, {ITEM_MISSION_1, ITEM_MISSION_1 + 1, ITEM_MISSION_1 + 2, ITEM_MISSION_1 + 3, ITEM_MISSION_1 + 4, ITEM_MISSION_1 + 5, ITEM_MISSION_1 + 6, ITEM_MISSION_1 + 7}},
        {"saves, no run", &P_SAVES, [] {}, {}},
        {"saves in a run", &P_SAVES, rush, {ITEM_SAVE_GAME, ITEM_LOAD_GAME}},
        {"extras", &P_EXTRAS, [] {}, {}},
        {"extras in a run", &P_EXTRAS, arcade, {ITEM_CHEATS, ITEM_DEBUG, ITEM_SERVICE_MENU, ITEM_RESET}},
        {"extras, unsupported: Cheats stays", &P_EXTRAS, unsupported, {ITEM_RECORDS}},
        {"extras, zeroed profile: no cheat rows", &P_EXTRAS, zeroed, {ITEM_RECORDS, ITEM_CHEATS}},
        {"records", &P_RECORDS, [] {}, {ITEM_RECORD_MISSION_1 + 6, ITEM_RECORD_MISSION_1 + 7}},
        {"records, unsupported", &P_RECORDS, unsupported, {ITEM_RECORD_RUSH_TIME, ITEM_RECORD_RUSH_BOSSES, ITEM_RECORD_ARCADE_SCORE, ITEM_RECORD_ARCADE_MISSION, ITEM_RECORD_MISSION_1, ITEM_RECORD_MISSION_1 + 1, ITEM_RECORD_MISSION_1 + 2, ITEM_RECORD_MISSION_1 + 3, ITEM_RECORD_MISSION_1 + 4, ITEM_RECORD_MISSION_1 + 5, ITEM_RECORD_MISSION_1 + 6, ITEM_RECORD_MISSION_1 + 7}},
        {"cheats", &P_CHEATS, [] {}, {}},
        {"cheats, unsupported: no DIP rows", &P_CHEATS, unsupported, {ITEM_INVINCIBLE, ITEM_INFINITE_BOMBS, ITEM_INFINITE_AMMO, ITEM_D_KILLS_ALL}},
        {"cheats, zeroed profile", &P_CHEATS, zeroed, {ITEM_START_MISSION, ITEM_CHEAT_PLAYER, ITEM_WEAPON, ITEM_VEHICLE, ITEM_BOMBS, ITEM_LIVES, ITEM_SOLDIER, ITEM_FORM, ITEM_INVINCIBLE, ITEM_INFINITE_BOMBS, ITEM_INFINITE_AMMO, ITEM_D_KILLS_ALL}},
        {"cheats, one mission, one form", &P_CHEATS,
         [] {
             // A count of 1 is enough to hide these two rows, while Weapon and Vehicle are checked
             // further down at a count of 0.
             test_profile.mission_count = 1;
             test_profile.form_count = 1;
         }, {ITEM_START_MISSION, ITEM_FORM}},
        {"cheats, no player block", &P_CHEATS, [] { test_profile.player_block = 0; }, {ITEM_CHEAT_PLAYER, ITEM_BOMBS, ITEM_LIVES, ITEM_SOLDIER}},
        {"cheats, no weapons or vehicles", &P_CHEATS,
         [] {
             test_profile.weapon_count = 0;
             test_profile.vehicle_count = 0;
         }, {ITEM_WEAPON, ITEM_VEHICLE}},
        {"cheats, a DIP mask of 0", &P_CHEATS, [] { test_profile.dip_masks[2] = 0; }, {ITEM_INFINITE_AMMO}},
        {"cheats, no DIP address", &P_CHEATS, [] { test_profile.dips_addr = 0; }, {ITEM_INVINCIBLE, ITEM_INFINITE_BOMBS, ITEM_INFINITE_AMMO, ITEM_D_KILLS_ALL}},
        {"debug", &P_DEBUG, [] {}, {}},
        {"debug, unsupported: the panel alone", &P_DEBUG, unsupported, {ITEM_DEVMODE, ITEM_DEV_MENU, ITEM_COLLISION_BOXES, ITEM_GAME_INFO, ITEM_GROUND_LINES, ITEM_CPU_LOAD, ITEM_PA_POINT, ITEM_PAUSE_ANYWHERE}},
        {"debug in a run", &P_DEBUG, arcade, {ITEM_DEBUG_PANEL}},
        {"debug, no developer menu input", &P_DEBUG, [] { test_profile.dev_menu_input = 0; }, {ITEM_DEV_MENU}},
        {"debug, no developer mode", &P_DEBUG,
         [] {
             // The Developer menu row goes although dev_menu_input is still set, so it needs both
             // developer mode and the input; the case before this one takes away the input alone.
             test_profile.devmode_addr_a = 0;
             test_profile.dip_masks[5] = 0;
         }, {ITEM_DEVMODE, ITEM_DEV_MENU, ITEM_GAME_INFO}},
        {"video, windowed, no CRT", &P_VIDEO, [] {}, {ITEM_CRT_CURVE}},
        {"video, full screen, CRT", &P_VIDEO,
         [] {
             // The two settings act on different rows: full screen hides Window size, while the
             // CRT choice hides Filter and Scanlines and lets the CRT curve row show.
             cfg.fullscreen = 1;
             cfg.crt = CRT_TV;
         }, {ITEM_WINDOW_SIZE, ITEM_FILTER, ITEM_SCANLINES}},
        {"audio", &P_AUDIO, [] {}, {}},
        {"game", &P_GAME, [] {}, {}},
        {"game in an Arcade run: no slowdown", &P_GAME, arcade, {ITEM_SLOWDOWN}},
        {"game in a Boss Rush: slowdown", &P_GAME, rush, {}},
        {"game, unsupported", &P_GAME, unsupported, {ITEM_BOSS_BAR}},
        {"game, no blood address", &P_GAME, [] { test_profile.blood_addr = 0; }, {ITEM_BLOOD}},
        {"keyboard: no gamepad rows", &P_KEYBOARD, [] {}, {ITEM_GAMEPAD}},
        {"gamepad: its three rows", &P_GAMEPAD, [] {}, {}},
        {"keyboard in a run", &P_KEYBOARD, arcade, {ITEM_GAMEPAD}},
        {"system", &P_SYSTEM, [] {}, {}},
    };
    for (const visibility_case& c : cases) {
        // GoogleTest has already run SetUp before this body and runs TearDown once more after it,
        // so the fixture must bear each of them twice in a row. Running them here gives every case
        // the full profile again; without that a cleared count or address would carry over into
        // the next cases.
        SetUp();
        c.state();
        rows want;
        for (int item : rows(c.page->items, c.page->items + c.page->count))
            if (std::find(c.hidden.begin(), c.hidden.end(), item) == c.hidden.end()) want.push_back(item);
        // EXPECT and not ASSERT: a failed ASSERT would return from the body here and skip this
        // case's TearDown and the remaining cases.
        EXPECT_EQ(rows_of(c.page), want) << c.what;
        TearDown();
    }
}

// depth is the index of the top level, with the pause page at 0, so five pushes fill levels 0 to 5
// and one more has no room.
TEST_F(MenuModel, TheStackStopsAtSixLevels)
{
    menu_pause();
    const menu_page* pages[] = {&P_EXTRAS, &P_CHEATS, &P_DEBUG, &P_RECORDS, &P_SAVES};
    for (const menu_page* p : pages) {
        // Marks the level about to be covered, so that the last check can tell that neither the
        // pushes above it nor the refused one touched its cursor.
        m.cursor[m.depth] = 1;
        menu_push(p);
        EXPECT_EQ(m.stack[m.depth], p);
        EXPECT_EQ(m.cursor[m.depth], 0) << "a new page starts at its first row";
    }
    ASSERT_EQ(m.depth, 5);
    menu_push(&P_MODES);
    EXPECT_EQ(m.depth, 5) << "a seventh level is refused";
    EXPECT_EQ(m.stack[5], &P_SAVES);
    EXPECT_EQ(m.cursor[4], 1) << "the lower levels keep their cursors";
}

// The answer follows the page at the bottom of the stack, not the one on top: Missions over the
// start page gives 1, Video over the pause page gives 0.
TEST_F(MenuModel, TheStartPageLetsTheGameRunAtAnyDepth)
{
    // A closed menu answers 0 too, so a 0 from menu_game_runs does not by itself mean that an open
    // page holds the game; menu_open tells the two apart.
    EXPECT_EQ(menu_open(), 0);
    EXPECT_EQ(menu_game_runs(), 0);
    menu_start();
    EXPECT_EQ(menu_open(), 1);
    EXPECT_EQ(menu_game_runs(), 1);
    menu_push(&P_MODES);
    menu_push(&P_MISSIONS);
    EXPECT_EQ(menu_game_runs(), 1) << "pages opened from the start page";
    // Called with three levels still open from the start page. The pause page has to take the
    // bottom of the stack, or the answer would stay 1.
    menu_pause();
    EXPECT_EQ(menu_game_runs(), 0);
    menu_push(&P_VIDEO);
    EXPECT_EQ(menu_game_runs(), 0) << "pages opened from the pause page";
    EXPECT_EQ(menu_arcade_results(), 4);
    EXPECT_EQ(menu_game_runs(), 0);
    m.depth = -1;
    EXPECT_EQ(menu_game_runs(), 0);
}

// The returned number is the index of the selected row among the visible rows, not among all the
// page's items. With Best time hidden the last index is 3, and a fixed 4 would lie past the end of
// the list.
TEST_F(MenuModel, TheResultsPageOpensOnItsLastRow)
{
    EXPECT_EQ(menu_arcade_results(), 4);
    EXPECT_EQ(m.stack[0], &P_RESULTS);
    EXPECT_EQ(m.depth, 0);
    // rush_mode alone picks the rush results page here; arcade_active is left as the fixture set
    // it.
    fe_answers.rush_mode = 1;
    standin_supported(false);   // no best time: one row fewer
    EXPECT_EQ(menu_arcade_results(), 3);
    EXPECT_EQ(m.stack[0], &P_RUSH_RESULTS);
    EXPECT_EQ(m.cursor[0], 3);
    EXPECT_EQ(rows_of(&P_RUSH_RESULTS)[3], ITEM_RESULTS_BACK);
}

// At depth 0 the start and results pages ignore Back and save nothing. Elsewhere a Back that
// leaves a level also saves once, so the three levels over the pause page bring the count to 1, 2
// and 3.
TEST_F(MenuModel, BackPopsSavesAndClosesOnlyThePausePage)
{
    menu_start();
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, 0) << "the start page stays";
    EXPECT_EQ(saves(), 0);
    menu_arcade_results();
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, 0) << "the results page stays";
    EXPECT_EQ(saves(), 0);

    menu_pause();
    menu_push(&P_EXTRAS);
    menu_push(&P_RECORDS);
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, 1);
    EXPECT_EQ(saves(), 1);
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, 0);
    EXPECT_EQ(saves(), 2);
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, -1) << "the pause page closes";
    EXPECT_EQ(saves(), 3);
    menu_navigate(NAV_BACK);
    EXPECT_EQ(saves(), 3) << "nothing while closed";
}

TEST_F(MenuModel, TabsSwitchModuloSixAndRememberTheLastOne)
{
    menu_pause();
    menu_push(&P_VIDEO);
    // Puts the cursor off the first row, so that the 0 expected after the switch shows a reset.
    m.cursor[1] = 3;
    // Video is tab 0, so one step back gives (0 + 5) % 6 = 5, System.
    menu_navigate(NAV_TAB_PREV);
    EXPECT_EQ(m.stack[1], &P_SYSTEM);
    EXPECT_EQ(last_tab, 5);
    EXPECT_EQ(m.cursor[1], 0);
    EXPECT_EQ(m.depth, 1) << "the level switches, nothing is pushed";
    // Starting from tab 5, i = 1 gives 6 % 6 = 0 and i = 6 gives 11 % 6 = 5, so the loop visits
    // all six tabs and ends on System again.
    for (int i = 1; i <= 6; i++) {
        menu_navigate(NAV_TAB_NEXT);
        EXPECT_EQ(m.stack[1], SETTINGS_TABS[(5 + i) % 6]);
        EXPECT_EQ(last_tab, (5 + i) % 6);
    }
    // Seven switches and no save: switching replaces the page without leaving the level, and it is
    // leaving by Back that saves.
    EXPECT_EQ(saves(), 0);

    // Elsewhere the codes act as left and right: on the cards they move.
    menu_push(&P_MODES);
    // There are three cards, so one step right selects card 1 and two steps left go to 0 and then
    // wrap to 2. No tab is switched, so last_tab keeps its 5.
    menu_navigate(NAV_TAB_NEXT);
    EXPECT_EQ(m.cursor[2], 1);
    menu_navigate(NAV_TAB_PREV);
    menu_navigate(NAV_TAB_PREV);
    EXPECT_EQ(m.cursor[2], 2);
    EXPECT_EQ(last_tab, 5);
}

// Runs f in a child process; true when it ended within `seconds`, with
// what f returned (0-255) in *result. A child still running is killed.
bool ends_within(int seconds, const std::function<int()>& f, int* result)
{
    // The mask keeps a negative answer of f apart from the negative code for a child that did not
    // end: -1 arrives as 255.
    int code = in_child([&] { return f() & 0xFF; }, seconds);
    // *result is left untouched in this case, so the caller still sees its own starting value.
    if (code < 0) return false;
    *result = code;
    return true;
}

TEST_F(MenuModel, UpAndDownWrapAndSkipTheHeaderRows)
{
    menu_pause();
    menu_push(&P_KEYBOARD);
    rows r = rows_of(&P_KEYBOARD);
    // A reference into the menu's own state: writing it places the cursor, and reading it after a
    // key shows where the menu moved it.
    int& cur = m.cursor[1];
    cur = row_of(&P_KEYBOARD, ITEM_RESTORE_DEFAULTS);   // above the Game controls header
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(r[cur], ITEM_ACTION_FIRST);
    menu_navigate(NAV_UP);
    EXPECT_EQ(r[cur], ITEM_RESTORE_DEFAULTS);
    cur = row_of(&P_KEYBOARD, ITEM_ACTION_LAST);   // above the Shortcuts header
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(r[cur], ITEM_HOTKEY_FIRST);
    menu_navigate(NAV_UP);
    EXPECT_EQ(r[cur], ITEM_ACTION_LAST);
    cur = (int)r.size() - 1;
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(cur, 0) << "down from the last row wraps";
    menu_navigate(NAV_UP);
    EXPECT_EQ(cur, (int)r.size() - 1);

    // A page of header rows alone: the skipping ends. An endless skip would
    // hang the test, so the keys go in a child process given two seconds.
    static const int HEADERS[] = {ITEM_GAME_CONTROLS, ITEM_SHORTCUTS};
    // Static because menu_push keeps the page's address in m.stack, which outlives this test body.
    static const menu_page ONLY_HEADERS = {"", HEADERS, 2, LAYOUT_LIST, 0};
    menu_push(&ONLY_HEADERS);
    int cursor = -1;
    // The child moves the cursor in its own copy of m, so the position has to come back as the
    // result; m.cursor in this process does not change.
    ASSERT_TRUE(ends_within(2, [] {
        menu_navigate(NAV_DOWN);
        menu_navigate(NAV_UP);
        return m.cursor[2];
    }, &cursor)) << "the skipping never ended";
    // Which header row the cursor rests on is left open; it just has to be one of the two. A
    // cursor of -1 in the child would arrive as 255 and fail the upper bound.
    EXPECT_GE(cursor, 0);
    EXPECT_LT(cursor, 2);
}

TEST_F(MenuModel, AStaleCursorGoesBackToTheFirstRow)
{
    menu_pause();
    menu_push(&P_VIDEO);
    m.cursor[1] = row_of(&P_VIDEO, ITEM_VSYNC);   // the last row
    cfg.fullscreen = 1;   // Window size goes: seven rows
    // Eight rows have become seven, so the stored 7 is past the last index, 6. NAV_CLEAR is not a
    // move, so the 0 below comes from the correction alone.
    menu_navigate(NAV_CLEAR);
    EXPECT_EQ(m.cursor[1], 0);
    m.cursor[1] = 7;
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(m.cursor[1], 1) << "row 0, then one down";
}

TEST_F(MenuModel, AnEmptyPageTakesOnlyBack)
{
    standin_supported(false);
    menu_pause();
    menu_push(&P_EXTRAS);
    // Pushed directly, since an unsupported game hides the Records row that would lead here.
    menu_push(&P_RECORDS);
    ASSERT_TRUE(rows_of(&P_RECORDS).empty());
    // With no rows there is no length to wrap by and no item to change or accept, so the menu has
    // to stop before either. The cursor stays at 0, the value a page with rows would start from.
    for (int code : {NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_ACCEPT, NAV_CLEAR, NAV_TAB_NEXT}) {
        menu_navigate(code);
        EXPECT_EQ(m.depth, 2) << code;
        EXPECT_EQ(m.cursor[2], 0) << code;
    }
    // No front-end call so far, not even a save, so the one save counted below belongs to Back.
    EXPECT_EQ(fe_calls, "");
    menu_navigate(NAV_BACK);
    EXPECT_EQ(m.depth, 1);
    EXPECT_EQ(saves(), 1);
}

TEST_F(MenuModel, CardsMoveLeftAndRightListsUpAndDown)
{
    menu_start();
    menu_push(&P_MODES);
    int& cur = m.cursor[1];
    menu_navigate(NAV_LEFT);
    EXPECT_EQ(cur, 2) << "left from the first card wraps";
    menu_navigate(NAV_RIGHT);
    EXPECT_EQ(cur, 0);
    menu_navigate(NAV_UP);
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(cur, 0) << "up and down change the card's value, not the card";
    // A positive turn goes back and a negative one forward: 0 wraps to 2, then two turns go to 0
    // and 1.
    menu_mouse_wheel(1);
    EXPECT_EQ(cur, 2) << "a wheel turn on the cards moves between them";
    menu_mouse_wheel(-1);
    menu_mouse_wheel(-1);
    EXPECT_EQ(cur, 1);
    menu_mouse_wheel(0);
    EXPECT_EQ(cur, 1);

    menu_push(&P_MISSIONS);   // six missions
    m.cursor[2] = 5;
    menu_navigate(NAV_RIGHT);
    EXPECT_EQ(m.cursor[2], 0);

    // Leaves Missions and then Modes, so the start page is on top again with its cursor still at
    // 0.
    menu_navigate(NAV_BACK);
    menu_navigate(NAV_BACK);
    menu_navigate(NAV_LEFT);
    menu_navigate(NAV_RIGHT);
    EXPECT_EQ(m.cursor[0], 0) << "left and right are changes on a list, not moves";
    menu_navigate(NAV_UP);
    EXPECT_EQ(m.cursor[0], 5) << "up from the first row wraps (no resume game: six rows)";
    menu_mouse_wheel(-1);
    EXPECT_EQ(m.cursor[0], 0);
    // The sign of the turn counts, not its size: 2 moves one row back, from 0 to 5, where two rows
    // would end on 4.
    menu_mouse_wheel(2);
    EXPECT_EQ(m.cursor[0], 5);
}

TEST_F(MenuModel, TheMouseFollowsTheTopmostHit)
{
    menu_pause();
    menu_push(&P_VIDEO);
    // Hits are stored in canvas units and the mouse comes in window pixels, so with K at 2 the
    // pixel (400, 220) is the canvas point (200, 110). The tests write this as 2 * the canvas
    // number.
    K = 2.0f;
    // The two rows share the edge y = 140, and the arrow lies inside row 3, at x from 450 to 470.
    // Later entries lie on top of earlier ones, so the arrow has to be added after its row.
    hit_add(100, 100, 400, 40, HIT_ROW, 2, 0);
    hit_add(100, 140, 400, 40, HIT_ROW, 3, 0);
    hit_add(450, 140, 20, 40, HIT_ARROW, 3, 1);
    hit_add(100, 20, 80, 30, HIT_TAB, 4, 0);
    hit_add(300, 600, 60, 30, HIT_HINT, NAV_BACK, 0);
    hit_add(100, 180, 400, 40, HIT_ROW, 31, 0);   // no such row now

    menu_mouse_move(2 * 200, 2 * 110);
    EXPECT_EQ(m.cursor[1], 2);
    menu_mouse_move(2 * 500, 2 * 140);   // the shared edge, bounds inclusive: the later row
    EXPECT_EQ(m.cursor[1], 3);
    menu_mouse_move(2 * 460, 2 * 150);   // the arrow over the row
    EXPECT_EQ(m.cursor[1], 3);
    menu_mouse_move(2 * 120, 2 * 30);    // a tab: the cursor stays
    EXPECT_EQ(m.cursor[1], 3);
    menu_mouse_move(2 * 50, 2 * 50);     // nothing
    EXPECT_EQ(m.cursor[1], 3);

    menu_mouse_click(2 * 200, 2 * 110);
    EXPECT_EQ(m.cursor[1], 2);
    // Canvas y 190 falls in the last hit added, whose row 31 does not exist. The row number has to
    // be checked against the visible rows before it becomes the cursor.
    menu_mouse_click(2 * 200, 2 * 190);
    EXPECT_EQ(m.cursor[1], 2) << "a row past the visible ones is ignored";

    // While a capture runs the mouse does nothing.
    m.capture = ITEM_ACTION_FIRST + 4;
    // Outside a capture each of these three would show: the move would select row 3, the click
    // would switch to the Gamepad tab and the wheel would leave row 2.
    menu_mouse_move(2 * 200, 2 * 150);
    menu_mouse_click(2 * 120, 2 * 30);
    menu_mouse_wheel(1);
    EXPECT_EQ(m.cursor[1], 2);
    EXPECT_EQ(m.stack[1], &P_VIDEO);
    m.capture = -1;

    menu_mouse_click(2 * 120, 2 * 30);
    EXPECT_EQ(m.stack[1], &P_GAMEPAD);
    EXPECT_EQ(last_tab, 4);
    EXPECT_EQ(m.cursor[1], 0);
    // A hint carries a navigation code as its value, so clicking it does what the key does, the
    // save included.
    menu_mouse_click(2 * 320, 2 * 610);   // the Back hint
    EXPECT_EQ(m.depth, 0);
    EXPECT_EQ(saves(), 1);

    // The Back hint is still in the hit list, so it is the closed menu that has to stop the click.
    m.depth = -1;
    menu_mouse_click(2 * 320, 2 * 610);
    EXPECT_EQ(saves(), 1) << "nothing while closed";
}

TEST_F(MenuModel, LabelsComeFromTheirTables)
{
    EXPECT_STREQ(label(ITEM_PLAY), "Play");
    EXPECT_STREQ(label(ITEM_RESUME), "Continue");
    // Both ends of a range are checked, since a label table shifted by one against its ids would
    // show there.
    EXPECT_STREQ(label(ITEM_ACTION_FIRST), "Up");
    EXPECT_STREQ(label(ITEM_ACTION_LAST), "Autofire");
    EXPECT_STREQ(label(ITEM_HOTKEY_FIRST), "Menu");
    EXPECT_STREQ(label(ITEM_HOTKEY_LAST), "Developer menu");
    EXPECT_STREQ(label(ITEM_RECORD_MISSION_1), "Mission 1");
    EXPECT_STREQ(label(ITEM_RECORD_MISSION_8), "Mission 8");
    EXPECT_STREQ(label(ITEM_MISSION_1), "Mission 1");
    EXPECT_STREQ(label(ITEM_MISSION_8), "Mission 8");
    EXPECT_STREQ(label(ITEM_GAME_CONTROLS), "Game controls");
    EXPECT_STREQ(label(ITEM_SHORTCUTS), "Shortcuts");
    EXPECT_STREQ(label(ITEM_PAUSE_ANYWHERE), "Pause anywhere");
    // Ids outside the table, just past its end and below zero, give "?" and must not be used as an
    // index.
    EXPECT_STREQ(label(ITEM_COUNT), "?");
    EXPECT_STREQ(label(-1), "?");
    lang_set(LANG_ES);
    EXPECT_STREQ(label(ITEM_SETTINGS), tr("Settings"));
    // The line above would also pass if nothing were translated, as both sides would be English;
    // this one rules that out.
    EXPECT_STRNE(label(ITEM_SETTINGS), "Settings");
    EXPECT_STREQ(label(ITEM_ACTION_FIRST + 1), tr("Down"));
    char want[32];
    // The format is translated first and the number put in afterwards, so a translation has to
    // keep its %d.
    snprintf(want, sizeof want, tr("Mission %d"), 3);
    EXPECT_STREQ(label(ITEM_MISSION_1 + 2), want);
    // The language is shared by the whole program, so it goes back to English for the tests that
    // follow.
    lang_set(LANG_EN);
}

}  // namespace

namespace {

TEST_F(MenuModel, CheatsShowOnAnUnsupportedGameAndAcceptingTellsWhy)
{
    standin_supported(false);
    menu_pause();
    menu_push(&P_EXTRAS);
    rows r = rows_of(&P_EXTRAS);
    ASSERT_EQ(r[1], ITEM_CHEATS);
    menu_navigate(NAV_DOWN);
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.depth, 1) << "the cheats page does not open";
    EXPECT_EQ(fe_last_notice, "Unrecognized game version: cheats and debug are off");

    standin_supported(true);
    // The cursor holds an index, not an item. With Records back, index 1 no longer stands for
    // Cheats and one step down is needed to reach it again.
    menu_navigate(NAV_DOWN);   // Records comes back above: Cheats is row 2 now
    ASSERT_EQ(rows_of(&P_EXTRAS)[m.cursor[1]], ITEM_CHEATS);
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.stack[m.depth], &P_CHEATS);
}

TEST_F(MenuModel, CodesReachTheSelectedItemsAction)
{
    menu_pause();
    menu_push(&P_SAVES);
    // The slot goes 1, 2, 3 with Right and the next-tab code, then back over 2 to 1. Saves is no
    // settings tab, so the tab codes reach the row as Right and Left.
    cfg.slot = 1;
    menu_navigate(NAV_RIGHT);
    EXPECT_EQ(cfg.slot, 2);
    menu_navigate(NAV_TAB_NEXT);   // not a tab: right
    EXPECT_EQ(cfg.slot, 3);
    menu_navigate(NAV_TAB_PREV);
    menu_navigate(NAV_LEFT);
    EXPECT_EQ(cfg.slot, 1);
    EXPECT_EQ(m.depth, 1);

    // Accepting a control row starts its capture with the 6 s deadline.
    menu_navigate(NAV_BACK);
    menu_push(&P_GAMEPAD);
    m.cursor[1] = row_of(&P_GAMEPAD, ITEM_ACTION_FIRST);   // Up
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.capture, ITEM_ACTION_FIRST);
    // model_now is in nanoseconds and the deadline in milliseconds, hence the division by 1000000.
    EXPECT_EQ(m.capture_deadline, model_now / 1000000 + 6000);
    // One millisecond past the deadline. The ull suffix matters: 6001 * 1000000 is about 6
    // billion, more than a 32-bit int holds.
    model_now += 6001ull * 1000000;
    menu_capture_timeout();
    EXPECT_EQ(m.capture, -1);
    EXPECT_EQ(fe_last_notice, "Unchanged");

    // On the cards up and down change the selected card's value.
    menu_start();
    menu_push(&P_MODES);
    arc_choice = 2;
    menu_navigate(NAV_UP);
    EXPECT_EQ(ARC_CONTINUES[arc_choice], 5);
    menu_navigate(NAV_DOWN);
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(ARC_CONTINUES[arc_choice], 1);
    // Forgets the calls recorded so far, so that the exact comparison below sees those of this
    // Accept alone. It also fixes their order: the configuration is saved before the run starts.
    fe_double_reset();
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(fe_calls, "fe_save_config;fe_arcade_start 1;");
    EXPECT_EQ(m.depth, -1);
}

TEST_F(MenuModel, AClickAcceptsARowAndAnArrowChangesIt)
{
    menu_pause();
    menu_push(&P_SAVES);
    cfg.slot = 4;
    // These numbers need a scale K of 1. At 2 the click at (95, 15) would be the canvas point
    // (47.5, 7.5), which lies in row 1 and not on the arrow.
    hit_add(0, 0, 100, 10, HIT_ROW, 1, 0);
    // The arrow names row 0 and the direction -1, so a click on it selects that row and takes the
    // slot from 4 to 3.
    hit_add(90, 10, 10, 10, HIT_ARROW, 0, -1);
    menu_mouse_click(95, 15);
    EXPECT_EQ(m.cursor[1], 0);
    EXPECT_EQ(cfg.slot, 3);
    EXPECT_EQ(m.depth, 1);
    fe_double_reset();
    menu_mouse_click(50, 5);   // Load game: closes the menu and loads slot 3
    EXPECT_EQ(m.cursor[1], 1);
    EXPECT_EQ(m.depth, -1);
    EXPECT_NE(fe_calls.find("fe_state_load;"), std::string::npos) << fe_calls;
}

}  // namespace
