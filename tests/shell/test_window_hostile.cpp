// The real window program with pipes, devices and folders in place of the
// player's files, under an X server of its own: it starts,
// shows its pages and ends as usual, says once what it could not read, and
// leaves every such entry as it found it. Captures go to window-captures/
// of the build folder for a person to look at. One program per case: each
// case is its own CTest entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "machine/vx.h"
#include "menu/menu.h"
#include "platform/sdl.h"
#include "services/notice.h"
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

const char* SETTINGS =
    "[video]\nvsync=0\nscale=2\naspect=square\nfilter=pixel\n[game]\nfocus_pause=0\nstart_screen=0\n";

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct run {
    pid_t pid = -1;
    std::string err;   // the file its stderr goes to
};

run start(const std::string& pref, const std::vector<std::pair<std::string, std::string>>& more)
{
    run r;
    r.err = scratch_path("hostile.err");
    std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"}, {"QM_PREF", pref}};
    env.insert(env.end(), more.begin(), more.end());
    r.pid = program_start(BIN, {"--roms", COPY}, env, "", r.err);
    return r;
}

// The exit code once the program ends, asked to by the desktop when `ask`;
// -1 when it has not ended within the seconds (it is then killed).
int finish(const run& r, bool ask, double seconds)
{
    if (ask) program_ask_to_end(r.pid);
    return program_wait(r.pid, seconds);
}

#ifndef _WIN32
// The window program run inside the test, on SDL's software renderer, with
// its files in pref, ended by the test.
void window_in_process(const std::string& pref)
{
    env_set("SDL_VIDEODRIVER", "x11");
    env_set("SDL_RENDER_DRIVER", "software");
    env_set("SDL_AUDIODRIVER", "dummy");
    env_set("QM_PREF", pref.c_str());
    env_unset("QM_QUIT_AFTER");
}
#endif

int times_said(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

fs::file_type kind_of(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type();
}

class WindowHostile : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
    }
};

// The settings file a pipe: the defaults hold, so the start page opens and
// shows the resume card, whose picture is no file either.
TEST_F(WindowHostile, PipesAndDevicesInThePlayersFilesAtStartUpAndOnTheStartPage)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs or /dev";
#else
    std::string pref = fresh_dir("hostile_start") + "/";
    struct entry {
        const char* name;
        const char* link;   // null: a FIFO
    } entries[] = {
        {"korvan4.ini", nullptr},     {"sram.bin", nullptr},          {"sounds.ini", "/dev/zero"},
        {"progress.ini", "/dev/full"}, {"records.ini", nullptr},      {"title_logo.png", nullptr},
        {"resume.png", nullptr},
    };
    for (const entry& e : entries) {
        std::string p = pref + e.name;
        if (e.link) fs::create_symlink(e.link, p);
        else ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    }
    // The card shows for any state file and a text; its picture is a pipe.
    write_file(pref + "resume.bin", std::string(64, 'x'));
    write_file(pref + "resume.ini", "mission=2\nscore=100\nsaved=0\n");

    run r = start(pref, {{"QM_QUIT_AFTER", "6"}});
    std::string id = game_window_id();
    EXPECT_FALSE(id.empty()) << "no window";
    if (!id.empty()) {
        sleep_ms(2500);
        EXPECT_TRUE(capture_window(id, captures_dir() + "hostile-start-page.png"));
    }
    int code = finish(r, false, 40);
    std::string said = read_file(r.err);
    EXPECT_EQ(code, 0) << (code < 0 ? "it hung" : said);
    for (const entry& e : entries) {
        SCOPED_TRACE(e.name);
        std::string p = pref + e.name;
        EXPECT_EQ(kind_of(p), e.link ? fs::file_type::symlink : fs::file_type::fifo);
        EXPECT_EQ(times_said(said, p + " cannot be read"), 1) << said;
    }
    EXPECT_EQ(times_said(said, "Could not save the backup RAM"), 1) << said;
#endif
}

// A folder in the slot's place and in QM_LOAD_STATE's: no state to load,
// the game plays on, and the shutdown still saves the backup RAM.
TEST_F(WindowHostile, AFolderInASlotsPlaceIsAnEmptySlot)
{
    std::string pref = fresh_dir("hostile_slot") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    fs::create_directory(pref + "state_1.bin");
    fs::create_directory(pref + "saved.state");
    run r = start(pref, {{"QM_QUIT_AFTER", "60"}, {"QM_LOAD_STATE", pref + "saved.state"}});
    std::string id = game_window_id();
    ASSERT_FALSE(id.empty()) << read_file(r.err);
    sleep_ms(2500);
    x_keys(id, "key F9");
    sleep_ms(500);
    EXPECT_TRUE(capture_window(id, captures_dir() + "hostile-slot-1-is-a-folder.png"));
    sleep_ms(300);
    int code = finish(r, true, 20);
    std::string said = read_file(r.err);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(kind_of(pref + "state_1.bin"), fs::file_type::directory);
    // Named as what it is: a file the program only reads is never written.
    EXPECT_EQ(times_said(said, "QM_LOAD_STATE: " + pref + "saved.state cannot be read (a folder)\n"), 1) << said;
    EXPECT_EQ(times_said(said, "saved.state cannot be read (a folder);"), 0) << said;
    std::error_code ec;
    EXPECT_EQ(fs::file_size(pref + "sram.bin", ec), 65536u) << "the backup RAM saved at the end";
}

// A progress file that cannot be written (a pipe in its place): unlocking a
// mission says that the progress was not saved.
TEST_F(WindowHostile, AnUnlockThatCannotBeSavedIsSaid)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs or /dev";
#else
    std::string pref = fresh_dir("hostile_progress") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    ASSERT_EQ(mkfifo((pref + "progress.ini").c_str(), 0600), 0);
    window_in_process(pref);
    alarm(90);   // a read that blocks would hold the program forever
    int code = window_with(COPY.c_str(), [&] {
        ASSERT_TRUE(wait_for([] { return window && vx.frame > boot_until + 30; }, 30));
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        x_keys(id, "key 1");
        sleep_ms(300);
        x_keys(id, "key x");
        EXPECT_TRUE(wait_for([] { return strcmp(notice, "Could not save the mission progress") == 0; }, 5)) << notice;
        sleep_ms(200);
        EXPECT_TRUE(capture_window(id, captures_dir() + "hostile-progress-not-saved.png"));
    });
    alarm(0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kind_of(pref + "progress.ini"), fs::file_type::fifo);
#endif
}

// A settings file that could not be read is not written in this run: a
// change in the menus then says that it is not kept, and why.
TEST_F(WindowHostile, SettingsThatCannotBeSavedAreSaid)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs or /dev";
#else
    std::string pref = fresh_dir("hostile_settings") + "/";
    ASSERT_EQ(mkfifo((pref + "korvan4.ini").c_str(), 0600), 0);
    window_in_process(pref);
    alarm(90);   // a read that blocks would hold the program forever
    int code = window_with(COPY.c_str(), [&] {
        ASSERT_TRUE(wait_for([] { return window && menu_open(); }, 30));   // the start page
        std::string id = game_window_id();
        ASSERT_FALSE(id.empty());
        x_keys(id, "key Return");   // Play
        EXPECT_TRUE(wait_for(
            [] { return strcmp(notice, "korvan4.ini cannot be read: it is left as it is and nothing is saved to it") == 0; },
            5))
            << notice;
        sleep_ms(200);
        EXPECT_TRUE(capture_window(id, captures_dir() + "hostile-settings-not-saved.png"));
    });
    alarm(0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kind_of(pref + "korvan4.ini"), fs::file_type::fifo);
#endif
}

}  // namespace
