// The menu model as tables: which rows each page shows for the profile, the
// run and the settings; the stack, the cursor and the navigation codes; the
// mouse over a hit list; the labels.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "host/lang.h"
#include "menu/menu_draw.h"
#include "menu_model_fixture.h"

namespace {

using rows = std::vector<int>;

const rows KEY_ROWS = {66, 95, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,
                       83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94};
const rows PAD_ROWS = {66, 67, 68, 69, 95, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
                       81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94};

struct visibility_case {
    const char* what;
    const menu_page* page;
    std::function<void()> state;   // after the full profile, no run, the defaults
    rows want;
};

TEST_F(MenuModel, EveryPageShowsTheRowsItsRulesAllow)
{
    auto unsupported = [] { standin_supported(false); };
    auto zeroed = [] { profile_zeroed(&test_profile); };
    auto arcade = [] { fe_answers.arcade_active = 1; };
    auto rush = [] {
        fe_answers.arcade_active = 1;
        fe_answers.rush_mode = 1;
    };
    const visibility_case cases[] = {
        {"start, no resume game", &P_START, [] {}, {0, 9, 3, 4, 6, 8}},
        {"start, a resume game", &P_START, [] { fe_answers.resume_available = 1; }, {11, 0, 9, 3, 4, 6, 8}},
        {"start in a run", &P_START, arcade, {0, 9, 4, 6, 8}},
        {"pause, no run", &P_PAUSE, [] {}, {1, 10, 4, 6, 7, 8}},
        {"pause in a run", &P_PAUSE, arcade, {1, 4, 6, 7, 8}},
        {"results", &P_RESULTS, [] {}, {15, 16, 17, 18, 21}},
        {"results, unsupported", &P_RESULTS, unsupported, {15, 16, 17, 21}},
        {"rush results", &P_RUSH_RESULTS, [] {}, {19, 16, 15, 20, 21}},
        {"rush results, unsupported", &P_RUSH_RESULTS, unsupported, {19, 16, 15, 21}},
        {"modes", &P_MODES, [] {}, {12, 13, 14}},
        {"modes, unsupported", &P_MODES, unsupported, {12}},
        {"missions up to the count", &P_MISSIONS, [] {}, {35, 36, 37, 38, 39, 40}},
        {"missions, eight", &P_MISSIONS, [] { test_profile.mission_count = 8; }, {35, 36, 37, 38, 39, 40, 41, 42}},
        {"missions, none", &P_MISSIONS, zeroed, {}},
        {"saves, no run", &P_SAVES, [] {}, {2, 3}},
        {"saves in a run", &P_SAVES, rush, {}},
        {"extras", &P_EXTRAS, [] {}, {5, 22, 99, 100, 97, 98}},
        {"extras in a run", &P_EXTRAS, arcade, {5, 22}},
        {"extras, unsupported: Cheats stays", &P_EXTRAS, unsupported, {5, 99, 100, 97, 98}},
        {"extras, zeroed profile: no cheat rows", &P_EXTRAS, zeroed, {5, 100, 97, 98}},
        {"records", &P_RECORDS, [] {}, {23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
        {"records, unsupported", &P_RECORDS, unsupported, {}},
        {"cheats", &P_CHEATS, [] {}, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}},
        {"cheats, unsupported: no DIP rows", &P_CHEATS, unsupported, {101, 102, 103, 104, 105, 106, 107, 108}},
        {"cheats, zeroed profile", &P_CHEATS, zeroed, {}},
        {"cheats, one mission, one form", &P_CHEATS,
         [] {
             test_profile.mission_count = 1;
             test_profile.form_count = 1;
         },
         {102, 103, 104, 105, 106, 107, 109, 110, 111, 112}},
        {"cheats, no player block", &P_CHEATS, [] { test_profile.player_block = 0; },
         {101, 103, 104, 108, 109, 110, 111, 112}},
        {"cheats, no weapons or vehicles", &P_CHEATS,
         [] {
             test_profile.weapon_count = 0;
             test_profile.vehicle_count = 0;
         },
         {101, 102, 105, 106, 107, 108, 109, 110, 111, 112}},
        {"cheats, a DIP mask of 0", &P_CHEATS, [] { test_profile.dip_masks[2] = 0; },
         {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112}},
        {"cheats, no DIP address", &P_CHEATS, [] { test_profile.dips_addr = 0; },
         {101, 102, 103, 104, 105, 106, 107, 108}},
        {"debug", &P_DEBUG, [] {}, {96, 113, 114, 115, 116, 117, 118, 119, 120}},
        {"debug, unsupported: the panel alone", &P_DEBUG, unsupported, {96}},
        {"debug in a run", &P_DEBUG, arcade, {113, 114, 115, 116, 117, 118, 119, 120}},
        {"debug, no developer menu input", &P_DEBUG, [] { test_profile.dev_menu_input = 0; },
         {96, 113, 115, 116, 117, 118, 119, 120}},
        {"debug, no developer mode", &P_DEBUG,
         [] {
             test_profile.devmode_addr_a = 0;
             test_profile.dip_masks[5] = 0;
         },
         {96, 115, 117, 118, 119, 120}},
        {"video, windowed, no CRT", &P_VIDEO, [] {}, {51, 44, 53, 56, 54, 43, 55, 52}},
        {"video, full screen, CRT", &P_VIDEO,
         [] {
             cfg.fullscreen = 1;
             cfg.crt = CRT_TV;
         },
         {51, 53, 56, 57, 43, 52}},
        {"audio", &P_AUDIO, [] {}, {58, 59}},
        {"game", &P_GAME, [] {}, {47, 61, 60, 48, 62, 63, 64}},
        {"game in an Arcade run: no slowdown", &P_GAME, arcade, {47, 61, 48, 62, 63, 64}},
        {"game in a Boss Rush: slowdown", &P_GAME, rush, {47, 61, 60, 48, 62, 63, 64}},
        {"game, unsupported", &P_GAME, unsupported, {61, 60, 48, 62, 63, 64}},
        {"game, no blood address", &P_GAME, [] { test_profile.blood_addr = 0; }, {47, 60, 48, 62, 63, 64}},
        {"keyboard: no gamepad rows", &P_KEYBOARD, [] {}, KEY_ROWS},
        {"gamepad: its three rows", &P_GAMEPAD, [] {}, PAD_ROWS},
        {"keyboard in a run", &P_KEYBOARD, arcade, KEY_ROWS},
        {"system", &P_SYSTEM, [] {}, {50, 65, 46, 45, 49}},
    };
    for (const visibility_case& c : cases) {
        SetUp();
        c.state();
        EXPECT_EQ(rows_of(c.page), c.want) << c.what;
        TearDown();
    }
}

TEST_F(MenuModel, TheStackStopsAtSixLevels)
{
    menu_pause();
    const menu_page* pages[] = {&P_EXTRAS, &P_CHEATS, &P_DEBUG, &P_RECORDS, &P_SAVES};
    for (const menu_page* p : pages) {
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

TEST_F(MenuModel, TheStartPageLetsTheGameRunAtAnyDepth)
{
    EXPECT_EQ(menu_open(), 0);
    EXPECT_EQ(menu_game_runs(), 0);
    menu_start();
    EXPECT_EQ(menu_open(), 1);
    EXPECT_EQ(menu_game_runs(), 1);
    menu_push(&P_MODES);
    menu_push(&P_MISSIONS);
    EXPECT_EQ(menu_game_runs(), 1) << "pages opened from the start page";
    menu_pause();
    EXPECT_EQ(menu_game_runs(), 0);
    menu_push(&P_VIDEO);
    EXPECT_EQ(menu_game_runs(), 0) << "pages opened from the pause page";
    EXPECT_EQ(menu_arcade_results(), 4);
    EXPECT_EQ(menu_game_runs(), 0);
    m.depth = -1;
    EXPECT_EQ(menu_game_runs(), 0);
}

TEST_F(MenuModel, TheResultsPageOpensOnItsLastRow)
{
    EXPECT_EQ(menu_arcade_results(), 4);
    EXPECT_EQ(m.stack[0], &P_RESULTS);
    EXPECT_EQ(m.depth, 0);
    fe_answers.rush_mode = 1;
    standin_supported(false);   // no best time: one row fewer
    EXPECT_EQ(menu_arcade_results(), 3);
    EXPECT_EQ(m.stack[0], &P_RUSH_RESULTS);
    EXPECT_EQ(m.cursor[0], 3);
    EXPECT_EQ(rows_of(&P_RUSH_RESULTS)[3], 21);
}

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
    m.cursor[1] = 3;
    menu_navigate(NAV_TAB_PREV);
    EXPECT_EQ(m.stack[1], &P_SYSTEM);
    EXPECT_EQ(last_tab, 5);
    EXPECT_EQ(m.cursor[1], 0);
    EXPECT_EQ(m.depth, 1) << "the level switches, nothing is pushed";
    for (int i = 1; i <= 6; i++) {
        menu_navigate(NAV_TAB_NEXT);
        EXPECT_EQ(m.stack[1], SETTINGS_TABS[(5 + i) % 6]);
        EXPECT_EQ(last_tab, (5 + i) % 6);
    }
    EXPECT_EQ(saves(), 0);

    // Elsewhere the codes act as left and right: on the cards they move.
    menu_push(&P_MODES);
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
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(f() & 0xFF);
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return WIFEXITED(status);
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

TEST_F(MenuModel, UpAndDownWrapAndSkipTheHeaderRows)
{
    menu_pause();
    menu_push(&P_KEYBOARD);
    rows r = rows_of(&P_KEYBOARD);
    int& cur = m.cursor[1];
    cur = 1;   // Restore defaults, above the Game controls header
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(r[cur], 71);
    menu_navigate(NAV_UP);
    EXPECT_EQ(r[cur], 95);
    cur = 13;   // the last action, above the Shortcuts header
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(r[cur], 83);
    menu_navigate(NAV_UP);
    EXPECT_EQ(r[cur], 81);
    cur = (int)r.size() - 1;
    menu_navigate(NAV_DOWN);
    EXPECT_EQ(cur, 0) << "down from the last row wraps";
    menu_navigate(NAV_UP);
    EXPECT_EQ(cur, (int)r.size() - 1);

    // A page of header rows alone: the skipping ends. An endless skip would
    // hang the test, so the keys go in a child process given two seconds.
    static const int HEADERS[] = {70, 82};
    static const menu_page ONLY_HEADERS = {"", HEADERS, 2, LAYOUT_LIST, 0};
    menu_push(&ONLY_HEADERS);
    int cursor = -1;
    ASSERT_TRUE(ends_within(2, [] {
        menu_navigate(NAV_DOWN);
        menu_navigate(NAV_UP);
        return m.cursor[2];
    }, &cursor)) << "the skipping never ended";
    EXPECT_GE(cursor, 0);
    EXPECT_LT(cursor, 2);
}

TEST_F(MenuModel, AStaleCursorGoesBackToTheFirstRow)
{
    menu_pause();
    menu_push(&P_VIDEO);
    m.cursor[1] = 7;   // V-sync, the last of eight rows
    cfg.fullscreen = 1;   // Window size goes: seven rows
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
    menu_push(&P_RECORDS);
    ASSERT_TRUE(rows_of(&P_RECORDS).empty());
    for (int code : {NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_ACCEPT, NAV_CLEAR, NAV_TAB_NEXT}) {
        menu_navigate(code);
        EXPECT_EQ(m.depth, 2) << code;
        EXPECT_EQ(m.cursor[2], 0) << code;
    }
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

    menu_navigate(NAV_BACK);
    menu_navigate(NAV_BACK);
    menu_navigate(NAV_LEFT);
    menu_navigate(NAV_RIGHT);
    EXPECT_EQ(m.cursor[0], 0) << "left and right are changes on a list, not moves";
    menu_navigate(NAV_UP);
    EXPECT_EQ(m.cursor[0], 5) << "up from the first row wraps (no resume game: six rows)";
    menu_mouse_wheel(-1);
    EXPECT_EQ(m.cursor[0], 0);
    menu_mouse_wheel(2);
    EXPECT_EQ(m.cursor[0], 5);
}

TEST_F(MenuModel, TheMouseFollowsTheTopmostHit)
{
    menu_pause();
    menu_push(&P_VIDEO);
    K = 2.0f;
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
    menu_mouse_click(2 * 200, 2 * 190);
    EXPECT_EQ(m.cursor[1], 2) << "a row past the visible ones is ignored";

    // While a capture runs the mouse does nothing.
    m.capture = 75;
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
    menu_mouse_click(2 * 320, 2 * 610);   // the Back hint
    EXPECT_EQ(m.depth, 0);
    EXPECT_EQ(saves(), 1);

    m.depth = -1;
    menu_mouse_click(2 * 320, 2 * 610);
    EXPECT_EQ(saves(), 1) << "nothing while closed";
}

TEST_F(MenuModel, LabelsComeFromTheirTables)
{
    EXPECT_STREQ(label(0), "Play");
    EXPECT_STREQ(label(11), "Continue");
    EXPECT_STREQ(label(71), "Up");
    EXPECT_STREQ(label(81), "Autofire");
    EXPECT_STREQ(label(83), "Menu");
    EXPECT_STREQ(label(94), "Developer menu");
    EXPECT_STREQ(label(27), "Mission 1");
    EXPECT_STREQ(label(34), "Mission 8");
    EXPECT_STREQ(label(35), "Mission 1");
    EXPECT_STREQ(label(42), "Mission 8");
    EXPECT_STREQ(label(70), "Game controls");
    EXPECT_STREQ(label(82), "Shortcuts");
    EXPECT_STREQ(label(120), "Pause anywhere");
    EXPECT_STREQ(label(121), "?");
    EXPECT_STREQ(label(-1), "?");
    lang_set(LANG_ES);
    EXPECT_STREQ(label(4), tr("Settings"));
    EXPECT_STRNE(label(4), "Settings");
    EXPECT_STREQ(label(72), tr("Down"));
    char want[32];
    snprintf(want, sizeof want, tr("Mission %d"), 3);
    EXPECT_STREQ(label(37), want);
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
    ASSERT_EQ(r[1], 99);
    menu_navigate(NAV_DOWN);
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.depth, 1) << "the cheats page does not open";
    EXPECT_EQ(fe_last_notice, "Unrecognized game version: cheats and debug are off");

    standin_supported(true);
    menu_navigate(NAV_DOWN);   // Records comes back above: Cheats is row 2 now
    ASSERT_EQ(rows_of(&P_EXTRAS)[m.cursor[1]], 99);
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.stack[m.depth], &P_CHEATS);
}

TEST_F(MenuModel, CodesReachTheSelectedItemsAction)
{
    menu_pause();
    menu_push(&P_SAVES);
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
    m.cursor[1] = 6;   // Up
    menu_navigate(NAV_ACCEPT);
    EXPECT_EQ(m.capture, 71);
    EXPECT_EQ(m.capture_deadline, model_now / 1000000 + 6000);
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
    hit_add(0, 0, 100, 10, HIT_ROW, 1, 0);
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
