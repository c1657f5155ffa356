// The quick-save slots and the resume files in the real window program,
// under an X server of its own: the fixture build driven by
// real key presses (xdotool), and a second run inside this program that
// continues the last game. Captures go to window-captures/ of the build
// folder for a person to look at. One window_run per process: each case is
// its own CTest entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frontend/frontend.h"
#include "host/launch_options.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "platform/sdl.h"
#include "services/config.h"
#include "services/notice.h"
#include "shell/frame_loop.h"
#include "shell/picture.h"
#include "shell/window.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/window_capture.h"
#include "tests/support/window_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
using env_list = std::vector<std::pair<std::string, std::string>>;

// Square pixels at twice the size, sharp: window pixel (2x, 2y) is picture
// pixel (x, y). No vsync, no pause on focus, the game straight away.
const char* SETTINGS =
    "[video]\nvsync=0\nscale=2\naspect=square\nfilter=pixel\n[game]\nfocus_pause=0\nstart_screen=0\n";
constexpr int W = 640, H = 448;
// The notice box stays above this window row; the cartridge's text rows
// (the frame counter) and everything under them lie below it.
constexpr int BELOW_NOTICE = 40;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// As tests/support/window_run.h's: the limit only catches a hang.
bool wait_for(const std::function<bool()>& ok, double seconds)
{
    seconds = std::max(seconds, 120.0);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ok()) return true;
        sleep_ms(20);
    }
    return ok();
}

struct child {
    pid_t pid = -1;
    std::string base;
};

// The fixture program in the background, its output into files.
child start(const std::vector<std::string>& args, const env_list& env)
{
    child c;
    static int started;
    c.base = scratch_path("slots_child" + std::to_string(started++));
    c.pid = program_start(BIN, args, env, c.base + ".out", c.base + ".err");
    return c;
}

// Its exit code once it ends by itself, or after the desktop asks it to quit.
int finish(child& c, bool ask)
{
    if (ask) program_ask_to_end(c.pid);
    int code = program_wait(c.pid, 60);
    if (code != 0) ADD_FAILURE() << read_file(c.base + ".err");
    return code;
}

env_list window_env(const std::string& pref, const std::string& quit_after)
{
    return {{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
            {"QM_PREF", pref}, {"QM_QUIT_AFTER", quit_after}};
}

picture grab(const std::string& id, const std::string& name)
{
    std::string png = captures_dir() + name + ".png";
    if (!capture_window(id, png)) ADD_FAILURE() << "no capture " << name;
    return load_png(png);
}

// Waits until the window shows the game (the hidden boot is over).
bool game_shows(const std::string& id, const std::string& name)
{
    return wait_for(
        [&] {
            picture p = grab(id, name);
            return p.w == W && p.h == H && (p.at(W / 2, H - 8) & 0xFF) > 0x30;
        },
        30);
}

// Window rows from `from` down: the same in both captures.
int differing(const picture& a, const picture& b, int from)
{
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (int y = from; y < a.h; y++)
        for (int x = 0; x < a.w; x++) n += a.at(x, y) != b.at(x, y);
    return n;
}

int red(uint32_t c) { return c >> 16 & 0xFF; }

class WindowSlots : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
    }
};

TEST_F(WindowSlots, QuickSaveAfterASlotChangeAndQuickLoad)
{
    std::string pref = fresh_dir("quick") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    child c = start({"--roms", COPY}, window_env(pref, "60"));
    std::string id = game_window_id();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(game_shows(id, "slots-running"));

    // Player 1's A held turns the backdrop red; paused there, F8 picks slot
    // 2 and F5 saves it.
    x_keys(id, "keydown z");
    sleep_ms(400);
    x_keys(id, "key p");
    sleep_ms(400);
    x_keys(id, "keyup z");
    picture saved = grab(id, "slots-1-paused-before-save");
    x_keys(id, "key F8");
    sleep_ms(200);
    x_keys(id, "key F5");
    EXPECT_TRUE(wait_for([&] { return file_exists(pref + "state_2.bin"); }, 5));
    sleep_ms(300);
    grab(id, "slots-2-saved-to-slot-2");
    EXPECT_FALSE(file_exists(pref + "state_1.bin"));
    EXPECT_TRUE(temporaries_beside(pref + "state_2.bin").empty());

    // The game runs on with nothing held: blue, the frame counter further.
    x_keys(id, "key p");
    sleep_ms(1000);
    x_keys(id, "key p");
    sleep_ms(400);
    picture moved = grab(id, "slots-3-moved-on");
    EXPECT_GT(differing(saved, moved, BELOW_NOTICE), 1000);
    EXPECT_LT(red(moved.at(W / 2, H - 8)), 0x40);

    // F9 brings the saved frame back: the same picture under the notice.
    x_keys(id, "key F9");
    sleep_ms(500);
    picture loaded = grab(id, "slots-4-loaded-from-slot-2");
    EXPECT_EQ(differing(saved, loaded, BELOW_NOTICE), 0);
    EXPECT_GT(red(loaded.at(W / 2, H - 8)), 0x80);
    // The slot file is a whole state, and the notice sits at the top right.
    uint64_t size = 0;
    free(vx_state_save(&size));
    EXPECT_EQ(fs::file_size(pref + "state_2.bin"), size);
    EXPECT_GT(differing(moved, loaded, 0), differing(moved, loaded, BELOW_NOTICE));
    EXPECT_EQ(finish(c, true), 0);
}

// The visible game window of one process ("" when none shows within 20 s).
std::string window_of(pid_t pid)
{
    std::string id;
    for (int i = 0; i < 400 && id.empty(); i++) {
        sleep_ms(50);
        id = shell_line("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^Korvan 4$' 2>/dev/null");
    }
    return id;
}

// Every entry of the folder with what identifies its contents.
std::map<std::string, std::string> folder_state(const std::string& dir)
{
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir)) {
#ifdef _WIN32
        // No inode numbers: the kind, the size and the time of the last write.
        std::error_code ec;
        fs::file_status st = fs::symlink_status(e.path(), ec);
        if (ec) continue;
        uintmax_t size = fs::is_regular_file(st) ? fs::file_size(e.path(), ec) : 0;
        m[e.path().filename().string()] = std::to_string((int)st.type()) + " " + std::to_string(size) + " " +
                                          std::to_string(fs::last_write_time(e.path(), ec).time_since_epoch().count());
#else
        struct stat st;
        if (lstat(e.path().c_str(), &st) != 0) continue;
        m[e.path().filename().string()] = std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
#endif
    }
    return m;
}

// A double start: the second copy on the same folder says that it saves
// nothing and writes nothing there, however often its F5 is pressed, while
// the first copy's quick saves go on; every file ends whole.
TEST_F(WindowSlots, ASecondCopyOnTheSameFolderWritesNothingThere)
{
    std::string pref = fresh_dir("double_start") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    child first = start({"--roms", COPY}, window_env(pref, "90"));
    std::string a = window_of(first.pid);
    ASSERT_FALSE(a.empty());
    ASSERT_TRUE(game_shows(a, "double-start-first"));
    x_keys(a, "key --delay 60 F5 F5 F5 F5 F5");
    ASSERT_TRUE(wait_for([&] { return file_exists(pref + "state_1.bin"); }, 5));
    sleep_ms(300);
    std::map<std::string, std::string> before = folder_state(pref);

    child second = start({"--roms", COPY}, window_env(pref, "90"));
    std::string b = window_of(second.pid);
    ASSERT_FALSE(b.empty());
    ASSERT_TRUE(wait_for([&] { return read_file(second.base + ".err").find("already open") != std::string::npos; }, 20))
        << read_file(second.base + ".err");
    EXPECT_NE(read_file(second.base + ".err").find("The game is already open: this copy saves nothing (" + pref + ")"),
              std::string::npos);
    ASSERT_TRUE(game_shows(b, "double-start-second"));
    for (int burst = 0; burst < 3; burst++) {
        x_keys(b, "key --delay 40 F5 F5 F5 F5 F5 F12");
        x_keys(a, "key --delay 40 F5 F5 F5 F5 F5");
    }
    x_keys(b, "key F5");
    sleep_ms(300);
    grab(b, "double-start-second-copy-saves-nothing");
    EXPECT_EQ(finish(second, true), 0);
    std::map<std::string, std::string> after = folder_state(pref);
    // Only the first copy's slot changed.
    EXPECT_NE(after["state_1.bin"], before["state_1.bin"]) << "the first copy's saves went on";
    after.erase("state_1.bin");
    before.erase("state_1.bin");
    EXPECT_EQ(after, before);

    EXPECT_EQ(finish(first, true), 0);
    uint64_t size = 0;
    free(vx_state_save(&size));
    std::error_code ec;
    EXPECT_EQ(fs::file_size(pref + "state_1.bin", ec), size);
    EXPECT_EQ(fs::file_size(pref + "sram.bin", ec), 65536u);
    EXPECT_NE(read_file(pref + "korvan4.ini").find("[shortcuts]"), std::string::npos);
    EXPECT_EQ(read_file(first.base + ".err").find("already open"), std::string::npos);
    for (const auto& e : fs::directory_iterator(pref)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

int window_with(const std::function<void()>& drive) { return ::window_with(COPY.c_str(), drive); }

// The window program run in this process on SDL's software renderer, with
// its files in pref, ended by its driver.
void window_in_process(const std::string& pref)
{
    env_set("SDL_VIDEODRIVER", "x11");
    env_set("SDL_RENDER_DRIVER", "software");
    env_set("SDL_AUDIODRIVER", "dummy");
    env_set("QM_PREF", pref.c_str());
    env_unset("QM_QUIT_AFTER");
}

int times_said(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A link at the lock's name, to a file elsewhere: the program says what
// stands there, once on stderr and as the notice, and again when F5 saves
// nothing; it neither follows the link nor writes anything in the folder,
// not even at its end (no backup RAM, no settings).
TEST_F(WindowSlots, ALinkAtTheLockIsNeverFollowedAndNothingIsWritten)
{
    std::string pref = fresh_dir("lock_link") + "/";
    std::string outside = fresh_dir("lock_link_outside") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    write_file(outside + "korvan4.lock", "another program's file");
#ifdef _WIN32
    fs::last_write_time(outside + "korvan4.lock", fs::file_time_type::clock::now() - std::chrono::hours(1));
#else
    struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, (outside + "korvan4.lock").c_str(), old, 0);
#endif
    fs::create_symlink(outside + "korvan4.lock", pref + "korvan4.lock");
    std::map<std::string, std::string> before = folder_state(pref), outside_before = folder_state(outside);
    const std::string sentence = "The lock file is a link: this copy saves nothing";

    window_in_process(pref);
    testing::internal::CaptureStderr();
    int code = window_with([&] {
        ASSERT_TRUE(wait_for([] { return window && vx.frame > boot_until + 30; }, 30));
        EXPECT_EQ(notice, sentence);
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        // Once the start notice is gone, F5 brings it back: a notice of its
        // own, drawn in the window.
        ASSERT_TRUE(wait_for([] { return SDL_GetTicksNS() > notice_until; }, 5));
        uint64_t before = notice_until;
        x_keys(id, "key F5");
        EXPECT_TRUE(wait_for([&] { return notice_until != before && picture_notice_drawn == notice_until; }, 30));
        EXPECT_EQ(notice, sentence);
        sleep_ms(200);
        grab(id, "lock-link-saves-nothing");
        EXPECT_FALSE(file_exists(pref + "state_1.bin"));
    });
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(times_said(said, sentence + " (" + pref + "korvan4.lock)\n"), 1) << said;
    EXPECT_EQ(times_said(said, "Could not save"), 0) << said;
    EXPECT_EQ(folder_state(pref), before) << "written in the folder";
    EXPECT_EQ(folder_state(outside), outside_before) << "written through the link";
    EXPECT_EQ(read_file(outside + "korvan4.lock"), "another program's file");
}

std::string ini_value(const std::string& ini, const std::string& key)
{
    size_t at = ini.find(key + "=");
    if (at == std::string::npos) return "";
    size_t end = ini.find('\n', at);
    return ini.substr(at + key.size() + 1, end - at - key.size() - 1);
}

TEST_F(WindowSlots, ResumeWrittenAtQuitAndContinued)
{
    std::string pref = fresh_dir("resume") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    int64_t t0 = (int64_t)time(nullptr);

    // First run: player 1 starts (1), scores with C held, moves on a
    // mission with B (X); the program is asked to end mid-game (its
    // QM_QUIT_AFTER only catches a hang).
    child c = start({"--roms", COPY}, window_env(pref, "300"));
    std::string id = game_window_id();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(game_shows(id, "resume-1-running"));
    EXPECT_FALSE(file_exists(pref + "resume.bin"));
    x_keys(id, "key 1");
    sleep_ms(300);
    x_keys(id, "keydown c");
    sleep_ms(1200);
    x_keys(id, "keyup c");
    x_keys(id, "key x");
    // The unlocked mission saves at once, a minute before the next save is due.
    EXPECT_TRUE(wait_for([&] { return file_exists(pref + "resume.ini"); }, 5));
    std::string at_unlock = read_file(pref + "resume.ini");
    EXPECT_EQ(at_unlock.rfind("mission=2\n", 0), 0u) << at_unlock;
    sleep_ms(300);
    grab(id, "resume-2-playing");
    EXPECT_EQ(finish(c, true), 0);
    int64_t t1 = (int64_t)time(nullptr) + 1;
    for (const char* f : {"resume.bin", "resume.png", "resume.ini"}) ASSERT_TRUE(file_exists(pref + f)) << f;
    std::string ini = read_file(pref + "resume.ini");
    EXPECT_EQ(ini_value(ini, "mission"), "2") << ini;
    long score = atol(ini_value(ini, "score").c_str());
    EXPECT_GT(score, 0) << ini;
    EXPECT_EQ(score % 100, 0) << ini;
    long long saved = atoll(ini_value(ini, "saved").c_str());
    EXPECT_GT(saved, atoll(ini_value(at_unlock, "saved").c_str())) << "saved again at the end";
    EXPECT_GE(saved / 1000000000, t0) << ini;
    EXPECT_LE(saved / 1000000000, t1) << ini;
    picture thumb = load_png(pref + "resume.png");
    ASSERT_EQ(thumb.w, VX_WIDTH);
    ASSERT_EQ(thumb.h, VX_HEIGHT);
    std::string shot = captures_dir() + "resume-3-thumbnail.png";
    fs::copy_file(pref + "resume.png", shot, fs::copy_options::overwrite_existing);

    // Second run, in this program: paused on its own fresh game, then the
    // last game continued. Nothing else touches the machine while paused.
    env_set("SDL_VIDEODRIVER", "x11");
    env_set("SDL_RENDER_DRIVER", "software");
    env_set("QM_PREF", pref.c_str());
    env_unset("QM_QUIT_AFTER");
    int code = window_with([&] {
        ASSERT_TRUE(wait_for([] { return window && vx.frame > boot_until + 30; }, 30));
        std::string xw = game_window_id();
        ASSERT_FALSE(xw.empty());
        EXPECT_EQ(fe_resume_available(), 1);
        x_keys(xw, "key p");
        ASSERT_TRUE(wait_for([] { return loop.paused == 1; }, 5));
        sleep_ms(200);
        picture fresh = grab(xw, "resume-4-second-run-before");
        EXPECT_EQ(fe_resume(), 1);
        EXPECT_EQ(boot_until, 0u);
        // Once the "Paused" notice is gone, two passes on: the saved picture,
        // in the machine and in the window.
        EXPECT_TRUE(wait_for([] { return SDL_GetTicksNS() > notice_until; }, 5));
        uint64_t gone = loop.passes;
        EXPECT_TRUE(wait_for([&] { return loop.passes >= gone + 2; }, 30));
        picture shown = grab(xw, "resume-5-continued");
        int machine_differs = 0, window_differs = 0, fresh_differs = 0;
        for (int y = 0; y < VX_HEIGHT; y++)
            for (int x = 0; x < VX_WIDTH; x++) {
                uint32_t want = thumb.at(x, y);
                machine_differs += (vx.frame_argb[y * VX_WIDTH + x] & 0xFFFFFF) != want;
                window_differs += shown.w == W && shown.at(2 * x, 2 * y) != want;
                fresh_differs += fresh.w == W && fresh.at(2 * x, 2 * y) != want;
            }
        EXPECT_EQ(machine_differs, 0);
        EXPECT_EQ(window_differs, 0);
        EXPECT_GT(fresh_differs, 0) << "the second run's own game looked different";
        EXPECT_EQ(fe_mission_now(), 2);
        EXPECT_EQ((long)fe_score_p1(), score);
        resume_info info;
        ASSERT_EQ(fe_resume_info(&info), 1);
        EXPECT_EQ(info.saved, saved);
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
