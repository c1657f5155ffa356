// The window self-test's variable and its scripts, as tables: what each page
// does at which pass, with the start page's extra row and the records'
// absence counted in.
#include "shell/window_test.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <string>

#include "frontend/menu_input.h"
#include "services/config.h"

namespace {

// One value of the variable and what window_test_parse must make of it: active is the return
// value, the other three are the fields of the config. A null value stands for a variable that is
// not set.
struct parse_case {
    const char* what;
    const char* value;
    int active;
    long n;
    const char* path;
    const char* page;
};

TEST(WindowTestVariable, ReadsPassesPathAndPage)
{
    // The result and the fields are judged apart: with 0 passes the result is 0 and yet path and
    // page are filled, while a value that is not a number must leave both empty. The page is all
    // that follows the second comma, further commas included, up to 15 characters: "b.png,menu"
    // has 10 and is kept whole.
    const parse_case cases[] = {
        {"the usual form", "600,out.png,menu", 1, 600, "out.png", "menu"},
        {"a path with a space", "1400,/tmp/a b.png,play", 1, 1400, "/tmp/a b.png", "play"},
        {"no passes: nothing special", "0,out.png,menu", 0, 0, "out.png", "menu"},
        {"no page: only the capture", "600,out.png,", 1, 600, "out.png", ""},
        {"passes alone", "600", 1, 600, "", ""},
        {"not a number", "abc,out.png,menu", 0, 0, "", ""},
        {"a page name is cut to 15 characters", "9,o.png,averyveryverylongname", 1, 9, "o.png", "averyveryverylo"},
        {"the path ends at the first comma", "9,a,b.png,menu", 1, 9, "a", "b.png,menu"},
        {"negative passes are active", "-5,x.png,menu", 1, -5, "x.png", "menu"},
        {"unset", nullptr, 0, 0, "", ""},
    };
    for (const parse_case& c : cases) {
        // Nothing is filled in here, so the rows that expect zero and empty strings rest on the
        // parse or on the type's own initial values.
        window_test_config t;
        // An exact comparison: an active value must give 1, not just something other than zero.
        EXPECT_EQ(window_test_parse(c.value, &t), c.active) << c.what;
        EXPECT_EQ(t.n, c.n) << c.what;
        EXPECT_STREQ(t.path, c.path) << c.what;
        EXPECT_STREQ(t.page, c.page) << c.what;
    }
}

// Turns one step into one word. The word is never empty, as script looks at its last character,
// and two steps with the same word count as a repeat.
std::string token(const wt_step& s)
{
    // Indexed by the step's arg, which must be 0 to 10 here: 1 reads D, 4 reads A and 9 reads Q.
    // The two blanks hold places 7 and 8, so that Q and E stay at 9 and 10.
    static const char NAV[] = "UDLRABC  QE";
    switch (s.kind) {
    case WT_PAUSE: return "pause";
    case WT_NAV: return std::string(1, NAV[s.arg]);
    case WT_KEY: return "key" + std::to_string(s.arg);
    case WT_HOTKEY:
        return s.arg == HK_SLOT_NEXT ? "slot_next" : s.arg == HK_QUICK_SAVE ? "quick_save" : "hk" + std::to_string(s.arg);
    case WT_PAD_AXIS: return "axis" + std::to_string(s.arg) + "=" + std::to_string(s.arg2);
    case WT_RESULTS: return "results";
    case WT_BOSSBAR: return "bossbar";
    case WT_SCREENSHOT: return "shot";
    case WT_MOUSE: return "mouse" + std::to_string(s.arg);
    case WT_SOUNDS_SHOW: return "sounds";
    // NAV_RENAME is picked out before the lookup and gets a letter of its own, N, which NAV does
    // not have.
    case WT_SOUNDS_NAV: return s.arg == NAV_RENAME ? "sN" : "s" + std::string(1, NAV[s.arg]);
    case WT_SOUNDS_TEXT: return "'" + std::string(s.text) + "'";
    case WT_SOUNDS_KEY: return "sk" + std::to_string(s.arg);
    case WT_WAIT: return "wait" + std::to_string(s.arg);
    }
    // A kind without a case above reads as a word that no row expects, so a script that uses one
    // fails its row until a word is added here.
    return "?";
}

// The steps as words, a repeated word once with its count: "pause D2 A",
// "sk42x40".
std::string script(const char* page, long n, long pass, int resume, int records)
{
    wt_step steps[WT_STEPS_MAX];
    int k = window_test_steps(page, n, pass, resume, records, steps, WT_STEPS_MAX);
    std::string out;
    // i stands at the first step of a run of equal words and j ends one past its last; the next
    // run starts there.
    for (int i = 0; i < k;) {
        std::string t = token(steps[i]);
        int j = i + 1;
        while (j < k && token(steps[j]) == t) j++;
        if (!out.empty()) out += " ";
        out += t;
        // The x keeps a count apart from a word that ends in a digit: sk42 forty times reads
        // sk42x40, not sk4240, while D twice is just D2. The cast is needed because isdigit is
        // undefined for a negative char.
        if (j - i > 1) out += (isdigit((unsigned char)t.back()) ? "x" : "") + std::to_string(j - i);
        i = j;
    }
    return out;
}

// The arguments of one window_test_steps call and the script it must give, in script's words; an
// empty string means that the pass does nothing.
struct script_case {
    const char* page;
    long n, pass;
    int resume, records;
    const char* steps;
};

TEST(WindowTestScripts, EachPageAtItsPass)
{
    // Passes count from 0, so 599 is the last of 600. A row more or less on a page shifts the D
    // count: arcade goes from D to D2 with resume, cheats from D2 to D without records. A
    // mission's number sets its R count, less one: mission6 has R5, and mission1 has none, so its
    // last two A steps meet and read A2. Numbers 0, 9 and 12 give no script.
    const script_case cases[] = {
        // The pause menu's pages, at the last pass.
        {"menu", 600, 599, 0, 1, "pause"},
        {"menu", 600, 598, 0, 1, ""},
        {"menu", 1, 0, 0, 1, "pause"},
        {"settings", 600, 599, 0, 1, "pause D2 A"},
        {"video", 600, 599, 0, 1, "pause D2 A"},
        {"gametab", 600, 599, 0, 1, "pause D2 A E2 D3"},
        {"keyboard", 600, 599, 0, 1, "pause D2 A E3 D3"},
        {"kbcapture", 600, 599, 0, 1, "pause D2 A E3 D3 A"},
        {"kbscroll", 600, 599, 0, 1, "pause D2 A E3 D19"},
        {"kbswap", 600, 599, 0, 1, "pause D2 A E3 D3 A key29"},
        {"gamepad", 600, 599, 0, 1, "pause D2 A E4 D7"},
        {"padcapture", 600, 599, 0, 1, "pause D2 A E4 D7 A"},
        {"padstick", 600, 599, 0, 1, "pause D2 A E4 D5 A axis1=-30000"},
        {"padprofile", 600, 599, 0, 1, "pause D2 A E4 D2 R"},
        {"records", 600, 599, 0, 1, "pause D3 A D A"},
        {"cheats", 600, 599, 0, 1, "pause D3 A D2 A"},
        {"cheats", 600, 599, 0, 0, "pause D3 A D A"},
        {"debug", 600, 599, 0, 1, "pause D3 A D3 A"},
        {"debug", 600, 599, 0, 0, "pause D3 A D2 A"},
        // The start page's, with and without its Continue row.
        {"play", 1400, 1300, 0, 1, "A"},
        {"play", 1400, 1399, 0, 1, ""},
        {"play", 1000, 999, 0, 1, ""},
        {"resume", 900, 899, 1, 1, "A"},
        {"arcade", 900, 899, 0, 1, "D A"},
        {"arcade", 900, 899, 1, 1, "D2 A"},
        {"missions", 900, 899, 0, 1, "D A R A"},
        {"missions", 900, 899, 1, 1, "D2 A R A"},
        {"system", 900, 899, 0, 1, "D3 A Q"},
        {"system", 900, 899, 1, 1, "D4 A Q"},
        {"mission1", 2000, 1300, 0, 1, "D A R A2"},
        {"mission6", 2000, 1300, 1, 1, "D2 A R A R5 A"},
        {"mission8", 2000, 1300, 0, 1, "D A R A R7 A"},
        {"mission9", 2000, 1300, 0, 1, ""},
        {"mission0", 2000, 1300, 0, 1, ""},
        {"mission12", 2000, 1300, 0, 1, ""},
        {"arcaderun", 3000, 1300, 0, 1, "D A D A"},
        {"rushrun", 3000, 1300, 1, 1, "D2 A R2 A"},
        // The others.
        {"results", 600, 599, 0, 1, "results"},
        {"rushresults", 600, 599, 0, 1, "results"},
        {"bossbar", 801, 400, 0, 1, "bossbar"},
        {"bossbar", 801, 800, 0, 1, ""},
        {"screenshot", 600, 596, 0, 1, "shot"},
        {"screenshot", 600, 599, 0, 1, ""},
        {"hotkeys", 600, 590, 0, 1, "slot_next"},
        {"hotkeys", 600, 594, 0, 1, "quick_save"},
        {"mouse", 600, 596, 0, 1, "mouse0"},
        {"mouse", 600, 598, 0, 1, "mouse1"},
        {"sounds", 600, 540, 0, 1, "sounds sD sA"},
        {"rename", 1000, 600, 0, 1, "sounds sR sN"},
        {"rename", 1000, 700, 0, 1, "wait80 'Test one' sk40"},
        {"rename", 1000, 800, 0, 1, "sN"},
        {"rename", 1000, 900, 0, 1, "wait80 sk42x40 'Test two' sk40"},
        {"rename", 1000, 999, 0, 1, ""},
        // A page of no script, or none, does nothing.
        {"nosuchpage", 600, 599, 0, 1, ""},
        {"", 600, 599, 0, 1, ""},
    };
    for (const script_case& c : cases) {
        // The whole text is compared, so a step too many or out of order fails the row as well as
        // a missing one.
        EXPECT_EQ(script(c.page, c.n, c.pass, c.resume, c.records), c.steps)
            << c.page << " at pass " << c.pass << " of " << c.n << (c.resume ? " with" : " without") << " resume";
    }
}

TEST(WindowTestScripts, NothingRunsOutsideTheTest)
{
    // Every page acts on one or a few passes only: count the passes that act.
    const char* pages[] = {"menu", "kbswap", "play", "mission3", "bossbar", "hotkeys", "mouse", "rename"};
    // Runs parallel to pages, one count for each name. Rename's four are its passes 600, 700, 800
    // and 900 in the table above.
    const int acting[] = {1, 1, 1, 1, 1, 2, 2, 4};
    for (size_t i = 0; i < sizeof pages / sizeof *pages; i++) {
        int n = 0;
        // A pass counts once however many steps it has. The 1500 passes reach beyond 1300, the
        // pass at which the table has the play and mission pages act.
        for (long p = 0; p < 1500; p++) n += script(pages[i], 1500, p, 0, 1).empty() ? 0 : 1;
        EXPECT_EQ(n, acting[i]) << pages[i];
    }
}

TEST(WindowTestScripts, TheMousePagesPoints)
{
    // Points are in window pixels, scaled by s. At 1920 by 1080, s is 1080 / 720 = 1.5, so 200
    // becomes 300. The second point's x also depends on the width in units: 1920 / 1.5 = 1280,
    // then (1280 - 192) / 6 + 4 = 185.33, times 1.5 = 278.
    struct point_case {
        int which, w, h;
        float x, y;
    } cases[] = {
        {0, 960, 720, 200, 313},
        {1, 960, 720, 132, 252},                        // (960 - 192) / 3 / 2 + 4
        {0, 1920, 1080, 300, 469.5f},                   // s 1.5
        {1, 1920, 1080, (1088.0f / 6 + 4) * 1.5f, 378},  // 1280 units wide
        {0, 896, 672, 200 * 896 / 960.0f, 313 * 896 / 960.0f},   // narrower than 960: s = w / 960
    };
    for (const point_case& c : cases) {
        float x, y;
        window_test_point(c.which, c.w, c.h, &x, &y);
        // A tolerance, because values such as 200 * 896 / 960 have no exact float.
        EXPECT_NEAR(x, c.x, 0.01) << c.which << " at " << c.w << "x" << c.h;
        EXPECT_NEAR(y, c.y, 0.01) << c.which << " at " << c.w << "x" << c.h;
    }
}

}  // namespace
