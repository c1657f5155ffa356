// The window program driving itself (QM_WINDOW_TEST) to each page, on the
// synthetic copy under the X server the test command starts. Each run leaves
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
#include "host/config.h"
#include "host/frame_loop.h"
#include "host/frontend.h"
#include "host/input.h"
#include "host/launch_options.h"
#include "host/loop_math.h"
#include "host/platform/sdl.h"
#include "host/platform/sdl2_testing.h"
#include "host/window.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/self_test_run.h"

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
        if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display: the test command runs these under xvfb-run";
    }
};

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

// The capture's hold is a pipe at "sram.bin.tmp": the backup RAM's write at
// the end fails there, and the program says so.
std::string without_held_write(std::string err)
{
    const std::string LINE = "Could not save the backup RAM\n";
    size_t at = err.find(LINE);
    if (at != std::string::npos) err.erase(at, LINE.size());
    return err;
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
    EXPECT_EQ(without_held_write(r.err), "Preferences: " + r.pref + "\nTitle logo: ok\n");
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
    std::vector<std::string> shots;
    for (const auto& e : fs::directory_iterator(r.pref + "screenshots")) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    picture shot = load_png(shots[0]);
    picture machine = machine_picture(fresh_dir("selftest_machine"), 295);
    ASSERT_EQ(shot.w, 320);
    ASSERT_EQ(shot.h, 224);
    ASSERT_EQ(machine.w, 320);
    long differ = 0;
    for (size_t i = 0; i < shot.px.size(); i++) differ += (shot.px[i] & 0xFFFFFF) != machine.px[i];
    EXPECT_EQ(differ, 0);
    // Its notice is in the window's capture, three passes later.
    picture p = load_png(r.driver_png);
    ASSERT_EQ(p.w, 640);
    EXPECT_NE(p.at(620, 58), 0x000000u);
}

TEST_F(SelfTest, TheBossBarEngagedHalfway)
{
    self_test_result r = run(page("bossbar", 600, settings("boss_bar=1")));
    expect_captured(r);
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
    t.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
    self_test_result r = run(t);
    expect_captured(r);
    std::string rec = read_file(raw);
    EXPECT_GT(rec.size(), 4u * 55555 / 2);
    EXPECT_NE(rec.find_first_not_of('\0'), std::string::npos) << "nothing sounded";
}

TEST_F(SelfTest, RenamingASoundTwice)
{
    self_test_result r = run(page("rename", 600, settings()));
    expect_captured(r);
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
};

class SelfTestPage : public SelfTest, public testing::WithParamInterface<page_case> {};

TEST_P(SelfTestPage, CapturesThePage)
{
    const page_case& c = GetParam();
    self_test_run t = page(c.page, 600, c.start_page ? START_PAGES : PAUSE_PAGES);
    t.prepare = all_unlocked;
    expect_captured(run(t));
}

INSTANTIATE_TEST_SUITE_P(Pages, SelfTestPage,
                         testing::Values(page_case{"menu", false}, page_case{"settings", false},
                                         page_case{"video", false}, page_case{"gametab", false},
                                         page_case{"keyboard", false}, page_case{"kbcapture", false},
                                         page_case{"kbscroll", false}, page_case{"gamepad", false},
                                         page_case{"records", false}, page_case{"cheats", false},
                                         page_case{"debug", false}, page_case{"results", false},
                                         page_case{"rushresults", false}, page_case{"arcade", true},
                                         page_case{"missions", true}, page_case{"system", true}),
                         [](const testing::TestParamInfo<page_case>& i) { return std::string(i.param.page); });

class SelfTestMission : public SelfTest, public testing::WithParamInterface<int> {};

TEST_P(SelfTestMission, StartsTheMissionAtPass1300)
{
    std::string name = "mission" + std::to_string(GetParam());
    self_test_run t = page(name, 1400, START_PAGES);
    t.prepare = all_unlocked;
    expect_captured(run(t));
}

INSTANTIATE_TEST_SUITE_P(Missions, SelfTestMission, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& i) { return "mission" + std::to_string(i.param); });

TEST_F(SelfTest, SwappingTwoKeys)
{
    // Down takes Z, which was A's: A takes Down's key.
    self_test_result r = run(page("kbswap", 600, PAUSE_PAGES));
    expect_captured(r);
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
    EXPECT_GT(fs::file_size(r.pref + "state_2.bin"), 0u);
    EXPECT_FALSE(fs::exists(r.pref + "state_1.bin"));
}

TEST_F(SelfTest, TheMouseOpensGameModesAndClicksACard)
{
    expect_captured(run(page("mouse", 600, START_PAGES)));
}

TEST_F(SelfTest, PlayReachesTheGameAndLeavesAResume)
{
    self_test_result r = run(page("play", 1400, START_PAGES));
    expect_captured(r);
    for (const char* f : {"resume.bin", "resume.png", "resume.ini"}) EXPECT_TRUE(fs::exists(r.pref + f)) << f;
}

TEST_F(SelfTest, WithoutQmPrefNoResumeIsWritten)
{
    self_test_run t = page("play", 1400, START_PAGES);
    t.set_pref = false;
    t.name = "play_no_pref";
    self_test_result r = run(t);
    expect_captured(r);
    EXPECT_EQ(without_held_write(r.err), "Preferences: " + r.pref + "\nTitle logo: ok\n");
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
    expect_captured(run(t));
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
    EXPECT_EQ(captures_differ(a.driver_png, b.driver_png), 0);
}

// --- In this process: a virtual gamepad, or a player at the controls ---

int window_here(const self_test_run& t, self_test_result* out, void (*hook)(void))
{
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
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

void with_pad(const char* name)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID pad = kp3test_attach_virtual_gamepad("Korvan Pad A", 0x1209, 0x0A0A);
    ASSERT_NE(pad, 0u);
    self_test_result r;
    window_here(page(name, 600, PAUSE_PAGES), &r, nullptr);
    expect_captured(r);
}

TEST_F(SelfTest, GamepadCapture) { with_pad("padcapture"); }
TEST_F(SelfTest, GamepadStick) { with_pad("padstick"); }
TEST_F(SelfTest, GamepadProfile) { with_pad("padprofile"); }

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
    EXPECT_TRUE(arc.rush_cleared);
    ASSERT_GT(ended_at, 1300u);
    EXPECT_EQ(loop.passes, ended_at + 1);
}

}  // namespace
