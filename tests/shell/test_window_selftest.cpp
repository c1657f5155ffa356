// The window program driving itself (QM_WINDOW_TEST) to each page, on the
// synthetic copy under an X server of its own. Each run leaves
// window-captures/<page>.png, the program's own capture of its last pass,
// and <page>_x.png, the X server's capture of the window at that pass; the
// two must be the same picture. The gamepad pages run window_run in this
// process with a virtual gamepad attached. One run per CTest entry.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "extras/cheats.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "host/launch_options.h"
#include "platform/sdl.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/loop_math.h"
#include "shell/frame_loop.h"
#include "shell/window.h"
#include "shell/window_test.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/self_test_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;

// The settings of a self-test run: the game straight away, scale 2 with
// square hard pixels, so the window is the picture doubled.
std::string settings(const std::string& game = "", const std::string& video = "")
{
    return "[video]\nscale=2\naspect=square\nfilter=pixel\n" + video + "\n[game]\nstart_screen=0\n" + game + "\n";
}

class SelfTest : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
    }
};

using report_rows = std::vector<std::pair<std::string, std::string>>;

std::string report_text(const self_test_result& r)
{
    std::string t;
    for (const auto& [k, v] : r.report) t += k + "=" + v + " ";
    return t;
}

// The driver's report of its capture says what the rows say: the page it
// reached, its level and row, and the rest.
void expect_report(const self_test_result& r, const report_rows& rows)
{
    for (const auto& [k, v] : rows) {
        auto it = r.report.find(k);
        ASSERT_NE(it, r.report.end()) << k << " not in the report: " << report_text(r);
        EXPECT_EQ(it->second, v) << k << " in " << report_text(r);
    }
}

// The pass that first drew the notice `text`, by the driver's report of the
// notices it showed; -1 when it showed none such.
long shown_at(const self_test_result& r, const std::string& text)
{
    for (int i = 1; i <= WT_NOTICES; i++) {
        auto it = r.report.find("notice_" + std::to_string(i));
        if (it == r.report.end()) break;
        size_t space = it->second.find(' ');
        if (space != std::string::npos && it->second.substr(space + 1) == text) return atol(it->second.c_str());
    }
    return -1;
}

// The run ended normally, the program's capture is the window's size, and
// the X server showed the same picture at that pass.
void expect_captured(const self_test_result& r, int w = 640, int h = 448)
{
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.held) << "the program was not held at its end";
    picture p = load_png(r.driver_png);
    EXPECT_EQ(p.w, w) << r.driver_png;
    EXPECT_EQ(p.h, h) << r.driver_png;
    EXPECT_EQ(captures_differ(r.driver_png, r.x_png), 0) << r.driver_png << " and " << r.x_png;
}

self_test_run page(const std::string& name, long passes, const std::string& ini)
{
    self_test_run r;
    r.page = name;
    r.passes = passes;
    r.settings = ini;
    return r;
}

self_test_result run(const self_test_run& r)
{
    return self_test_fixture(BIN, COPY, r);
}

TEST_F(SelfTest, AnUnknownPageOnlyCaptures)
{
    self_test_result r = run(page("nosuchpage", 300, settings()));
    expect_captured(r);
    expect_report(r, {{"page", "-"}, {"level", "-1"}, {"sounds", "0"}, {"mode", "game"}});
    // The start notice, from the first pass presented, however long the
    // start-up took.
    EXPECT_EQ(shown_at(r, "Escape: menu   F5/F9: save/load game"), 0) << report_text(r);
    EXPECT_EQ(r.err, "Preferences: " + r.pref + "\nTitle logo: ok\n");
    // The game ran to the end: its backdrop fills the picture below the text.
    picture p = load_png(r.driver_png);
    ASSERT_GT(p.w, 0);
    uint32_t c = p.at(320, 400);
    EXPECT_GT(c & 0xFF, 0x30u) << std::hex << c;
}

TEST_F(SelfTest, TwoRunsOfAPageCaptureTheSame)
{
    // Without the start notice (start screen on), nothing depends on the clock.
    std::string s = settings("start_screen=1");
    self_test_run first = page("menu", 600, s), second = first;
    first.name = "repeat_first";
    second.name = "repeat_second";
    self_test_result a = run(first), b = run(second);
    expect_captured(a);
    expect_captured(b);
    expect_report(a, {{"page", "PAUSE"}, {"level", "0"}});
    expect_report(b, {{"page", "PAUSE"}, {"level", "0"}});
    EXPECT_EQ(captures_differ(a.driver_png, b.driver_png), 0);
}

// The headless run's picture after frame `index` (0-based), from its BMP
// (24-bit, bottom-up), as 0xRRGGBB.
picture machine_picture(const std::string& dir, long index)
{
    picture p;
    program_result h = run_program(BIN, {"--headless", "--frames", std::to_string(index + 1), "--roms", COPY,
                                         "--empty-sram", "--screenshots", std::to_string(index), "--output", dir});
    EXPECT_EQ(h.code, 0) << h.err;
    char name[32];
    snprintf(name, sizeof name, "/port_%06ld.bmp", index);
    std::vector<uint8_t> b = read_bytes(dir + name);
    if (b.size() != 54 + 320 * 224 * 3) return p;
    p.w = 320;
    p.h = 224;
    p.px.resize(320 * 224);
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) {
            const uint8_t* q = &b[54 + ((size_t)(223 - y) * 320 + x) * 3];
            p.px[(size_t)y * 320 + x] = (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
        }
    return p;
}

TEST_F(SelfTest, TheScreenshotIsTheMachinesPicture)
{
    // Without the hidden boot each pass runs one frame: the screenshot at
    // the start of pass 296 shows the 296th frame.
    self_test_result r = run(page("screenshot", 300, settings("fast_boot=0")));
    expect_captured(r);
    expect_report(r, {{"page", "-"}});
    // The notice, shown at the screenshot's pass; whether its 2.5 s reach
    // the capture, four passes later, depends on the machine's speed.
    EXPECT_EQ(shown_at(r, "Screenshot saved"), 296) << report_text(r);
    bool notice_captured = r.report["notice"] == "Screenshot saved";
    EXPECT_TRUE(notice_captured || r.report["notice"] == "") << report_text(r);
    std::vector<std::string> shots;
    for (const auto& e : fs::directory_iterator(r.pref + "screenshots")) shots.push_back(e.path().string());
    ASSERT_EQ(shots.size(), 1u);
    picture shot = load_png(shots[0]);
    picture machine = machine_picture(fresh_dir("selftest_machine"), 295);
    ASSERT_EQ(shot.w, 320);
    ASSERT_EQ(shot.h, 224);
    ASSERT_EQ(machine.w, 320);
    long differ = 0;
    for (size_t i = 0; i < shot.px.size(); i++) differ += (shot.px[i] & 0xFFFFFF) != machine.px[i];
    EXPECT_EQ(differ, 0);
    // The capture shows the notice's dark box at the top right, over the
    // backdrop, when the report says the pass drew it.
    picture p = load_png(r.driver_png);
    ASSERT_EQ(p.w, 640);
    uint32_t box = p.at(618, 24);
    EXPECT_EQ((box & 0xFF) < 0x30, notice_captured) << std::hex << box;
}

// A notice's 2.5 s count from the pass that draws it: one given in a pass
// that takes longer (a hidden boot on a busy machine) is still shown.
TEST_F(SelfTest, ANoticeOutlastsASlowPass)
{
    self_test_result r = run(page("slownotice", 300, settings()));
    expect_captured(r);
    expect_report(r, {{"notice", "Screenshot saved"}});
    EXPECT_EQ(shown_at(r, "Screenshot saved"), 299) << report_text(r);
}

TEST_F(SelfTest, TheBossBarEngagedHalfway)
{
    self_test_result r = run(page("bossbar", 600, settings("boss_bar=1")));
    expect_captured(r);
    expect_report(r, {{"page", "-"}, {"boss", "0"}});
}

TEST_F(SelfTest, TheSoundPagePlaysItsSecondRow)
{
    // The page's stop sequence silences the game's own tone and the second
    // Music row (a tone until stopped) plays on; the capture shows "Playing:
    // Theme". The disk driver records the sound, but not all of it: the
    // self-test never waits, so the program makes sound several times faster
    // than the driver takes it and the full queue drops most frames. How many
    // of the stop sequence's eight silent frames are kept depends on the
    // machine's speed (on a fast one, none), so only the sound is checked.
    self_test_run t = page("sounds", 600, settings());
    std::string raw = scratch_path("selftest_sounds.raw");
    t.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_AUDIO_DISK_OUTPUT_FILE", raw}};
    self_test_result r = run(t);
    expect_captured(r);
    expect_report(r, {{"sounds", "1"}, {"sound_row", "0:1"}, {"playing", "1"}});
    std::string rec = read_file(raw);
    EXPECT_GT(rec.size(), 4u * 55555 / 2);
    EXPECT_NE(rec.find_first_not_of('\0'), std::string::npos) << "nothing sounded";
}

TEST_F(SelfTest, RenamingASoundTwice)
{
    self_test_result r = run(page("rename", 600, settings()));
    expect_captured(r);
    // The first Effects row, its name no longer being edited.
    expect_report(r, {{"sounds", "1"}, {"sound_row", "1:0"}});
    std::string names = read_file(r.pref + "sounds.ini");
    EXPECT_NE(names.find("=Test two\n"), std::string::npos) << names;
    EXPECT_EQ(names.find("Test one"), std::string::npos) << names;
}

// --- The menus' pages ---

// The pause menu's pages open at the last pass over the running game; the
// start page's act on the start page, open from start-up.
const std::string PAUSE_PAGES = settings();
const std::string START_PAGES = settings("start_screen=1");
// Every mission unlocked, and Boss Rush.
void all_unlocked(const std::string& pref)
{
    write_file(pref + "progress.ini", "unlocked=6\nboss_rush=1\n");
}

struct page_case {
    const char* page;
    bool start_page;
    // What the driver reports it captured: the page by its title, its level
    // and row, and whether a control row waits for an input.
    const char* title;
    int level;
    int row;
    int capture;
};

class SelfTestPage : public SelfTest, public testing::WithParamInterface<page_case> {};

TEST_P(SelfTestPage, CapturesThePage)
{
    const page_case& c = GetParam();
    self_test_run t = page(c.page, 600, c.start_page ? START_PAGES : PAUSE_PAGES);
    t.prepare = all_unlocked;
    self_test_result r = run(t);
    expect_captured(r);
    expect_report(r, {{"page", c.title},
                      {"level", std::to_string(c.level)},
                      {"row", std::to_string(c.row)},
                      {"capture", std::to_string(c.capture)},
                      {"sounds", "0"}});
}

// The settings open on their first tab, Video; the Extras page lists
// Records, Cheats and Debug.
INSTANTIATE_TEST_SUITE_P(Pages, SelfTestPage,
                         testing::Values(page_case{"menu", false, "PAUSE", 0, 0, 0},
                                         page_case{"settings", false, "VIDEO", 1, 0, 0},
                                         page_case{"video", false, "VIDEO", 1, 0, 0},
                                         page_case{"gametab", false, "GAME", 1, 3, 0},
                                         page_case{"keyboard", false, "KEYBOARD", 1, 4, 0},
                                         page_case{"kbcapture", false, "KEYBOARD", 1, 4, 1},
                                         page_case{"kbscroll", false, "KEYBOARD", 1, 21, 0},
                                         page_case{"gamepad", false, "GAMEPAD", 1, 8, 0},
                                         page_case{"records", false, "RECORDS", 2, 0, 0},
                                         page_case{"cheats", false, "CHEATS", 2, 0, 0},
                                         page_case{"debug", false, "DEBUG", 2, 0, 0},
                                         page_case{"results", false, "GAME OVER", 0, 4, 0},
                                         page_case{"rushresults", false, "BOSS RUSH", 0, 4, 0},
                                         page_case{"arcade", true, "GAME MODES", 1, 0, 0},
                                         page_case{"missions", true, "MISSION MODE", 2, 0, 0},
                                         page_case{"system", true, "SYSTEM", 1, 0, 0}),
                         [](const testing::TestParamInfo<page_case>& i) { return std::string(i.param.page); });

class SelfTestMission : public SelfTest, public testing::WithParamInterface<int> {};

TEST_P(SelfTestMission, StartsTheMissionAtPass1300)
{
    std::string name = "mission" + std::to_string(GetParam());
    self_test_run t = page(name, 1400, START_PAGES);
    t.prepare = all_unlocked;
    self_test_result r = run(t);
    expect_captured(r);
    expect_report(r, {{"page", "-"}, {"mode", "mission"}});
    // The mission's notice was shown once the start page had started it.
    EXPECT_GE(shown_at(r, "Mission " + std::to_string(GetParam())), WT_PLAY_PASS) << report_text(r);
}

INSTANTIATE_TEST_SUITE_P(Missions, SelfTestMission, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& i) { return "mission" + std::to_string(i.param); });

TEST_F(SelfTest, SwappingTwoKeys)
{
    // Down takes Z, which was A's: A takes Down's key.
    self_test_result r = run(page("kbswap", 600, PAUSE_PAGES));
    expect_captured(r);
    expect_report(r, {{"page", "KEYBOARD"}, {"row", "4"}, {"label", "Down"}, {"capture", "0"}});
    EXPECT_EQ(shown_at(r, "Swapped with A (fire)"), 599) << report_text(r);
    std::string ini = read_file(r.pref + "korvan4.ini");
    size_t k = ini.find("[keyboard1]");
    ASSERT_NE(k, std::string::npos) << ini;
    std::string p1 = ini.substr(k, ini.find("[", k + 1) - k);
    EXPECT_NE(p1.find("\ndown=Z\n"), std::string::npos) << p1;
    EXPECT_NE(p1.find("\na=Down\n"), std::string::npos) << p1;
}

TEST_F(SelfTest, TheShortcutsSaveToTheNextSlot)
{
    self_test_result r = run(page("hotkeys", 600, PAUSE_PAGES));
    expect_captured(r);
    expect_report(r, {{"page", "-"}});
    EXPECT_EQ(shown_at(r, "State saved to slot 2"), 594) << report_text(r);
    EXPECT_GT(fs::file_size(r.pref + "state_2.bin"), 0u);
    EXPECT_FALSE(fs::exists(r.pref + "state_1.bin"));
}

TEST_F(SelfTest, TheMouseOpensGameModesAndClicksACard)
{
    self_test_result r = run(page("mouse", 600, START_PAGES));
    expect_captured(r);
    // The second click was on the Arcade card's up arrow: 3 continues become 5.
    expect_report(r, {{"page", "GAME MODES"}, {"level", "1"}, {"row", "0"}, {"value", "5"}});
}

TEST_F(SelfTest, PlayReachesTheGameAndLeavesAResume)
{
    self_test_result r = run(page("play", 1400, START_PAGES));
    expect_captured(r);
    expect_report(r, {{"page", "-"}, {"mode", "game"}, {"mission", "1"}});
    for (const char* f : {"resume.bin", "resume.png", "resume.ini"}) EXPECT_TRUE(fs::exists(r.pref + f)) << f;
}

TEST_F(SelfTest, WithoutQmPrefNoResumeIsWritten)
{
    self_test_run t = page("play", 1400, START_PAGES);
    t.set_pref = false;
    t.name = "play_no_pref";
    self_test_result r = run(t);
    expect_captured(r);
    expect_report(r, {{"page", "-"}, {"mode", "game"}});
    EXPECT_EQ(r.err, "Preferences: " + r.pref + "\nTitle logo: ok\n");
    for (const char* f : {"resume.bin", "resume.png", "resume.ini"}) EXPECT_FALSE(fs::exists(r.pref + f)) << f;
}

// A run of "play" in the folder first leaves the resume files.
void played_before(const std::string& pref)
{
    self_test_run t = page("play", 1400, START_PAGES);
    t.name = "resume_before";
    self_test_result r = self_test_fixture(BIN, COPY, t);
    for (const char* f : {"resume.bin", "resume.png", "resume.ini"}) fs::copy_file(r.pref + f, pref + f);
}

TEST_F(SelfTest, ResumeContinuesTheLastGame)
{
    self_test_run t = page("resume", 600, START_PAGES);
    t.prepare = played_before;
    self_test_result r = run(t);
    expect_captured(r);
    // The game of the earlier run's 1,400 passes goes on, not this run's own.
    expect_report(r, {{"page", "-"}, {"level", "-1"}, {"mode", "game"}});
    EXPECT_GT(atol(r.report["frame"].c_str()), 1400) << report_text(r);
}

TEST_F(SelfTest, TheStartPagesContinueRowShiftsTheSequence)
{
    // Game modes is the second row, the third with Continue: both runs
    // reach it, and the game behind runs the same frames.
    self_test_run without = page("arcade", 600, START_PAGES), with = without;
    without.name = "arcade_without_resume";
    with.name = "arcade_with_resume";
    with.prepare = played_before;
    self_test_result a = run(without), b = run(with);
    expect_captured(a);
    expect_captured(b);
    expect_report(a, {{"page", "GAME MODES"}, {"level", "1"}});
    expect_report(b, {{"page", "GAME MODES"}, {"level", "1"}});
    EXPECT_EQ(captures_differ(a.driver_png, b.driver_png), 0);
}

// --- In this process: a virtual gamepad, or a player at the controls ---

int window_here(const self_test_run& t, self_test_result* out, void (*hook)(void))
{
    env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    auto hold = self_test_in_process(t, out);
    std::atomic<bool> ended{false};
    std::thread grabber([&] { hold([&] { return ended.load(); }); });
    run_options o;
    launch_defaults(&o);
    o.roms = COPY.c_str();
    o.no_audio = 1;
    loop_test_hook = hook;
    out->code = window_run(&o);
    loop_test_hook = nullptr;
    ended = true;
    grabber.join();
    return out->code;
}

void with_pad(const char* name, const report_rows& rows)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID pad = platform_test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad, 0u);
    self_test_result r;
    window_here(page(name, 600, PAUSE_PAGES), &r, nullptr);
    expect_captured(r);
    expect_report(r, rows);
}

TEST_F(SelfTest, GamepadCapture) { with_pad("padcapture", {{"page", "GAMEPAD"}, {"row", "8"}, {"capture", "1"}}); }
TEST_F(SelfTest, GamepadStick) { with_pad("padstick", {{"page", "GAMEPAD"}, {"row", "6"}, {"capture", "0"}}); }
// RIGHT on the profile row: the pad's first profile becomes the second.
TEST_F(SelfTest, GamepadProfile)
{
    with_pad("padprofile", {{"page", "GAMEPAD"}, {"row", "2"}, {"value", "2  \xC2\xB7  Automatic"}});
}

// The first pass at whose start the run had ended (its end came in the
// pass before), or 0.
uint64_t ended_at;

void note_the_end(void)
{
    if (arc.finished && !ended_at) ended_at = loop.passes;
}

// The player loses the last life once the run has begun.
void lose_the_game(void)
{
    note_the_end();
    if (arc.active && arc.played && !arc.finished) cheats_set_lives(0, 0);
}

// The player holds C (it hurts the boss) through the Boss Rush.
void fight(void)
{
    note_the_end();
    if (arc.active && arc.rush && !arc.finished) latched[0][ACT_C] = 1;
}

TEST_F(SelfTest, AnArcadeRunEndsTwoPassesBeforeItsCapture)
{
    self_test_run t = page("arcaderun", 2000, START_PAGES);
    self_test_result r;
    window_here(t, &r, lose_the_game);
    expect_captured(r);
    expect_report(r, {{"page", "GAME OVER"}, {"level", "0"}});
    EXPECT_TRUE(arc.finished);
    // The run ended in pass p: the last pass is p + 1.
    ASSERT_GT(ended_at, 1300u);
    EXPECT_EQ(loop.passes, ended_at + 1);
}

TEST_F(SelfTest, ABossRushEndsTwoPassesBeforeItsCapture)
{
    self_test_run t = page("rushrun", 2000, START_PAGES);
    t.prepare = all_unlocked;
    self_test_result r;
    window_here(t, &r, fight);
    expect_captured(r);
    expect_report(r, {{"page", "BOSS RUSH"}, {"level", "0"}});
    EXPECT_TRUE(arc.rush_cleared);
    ASSERT_GT(ended_at, 1300u);
    EXPECT_EQ(loop.passes, ended_at + 1);
}

}  // namespace
