// The window program's start-up inside this test program, on the synthetic
// copy: the preferences folder, the search for the copy and the error the
// finder shows, a copy dropped onto the finder, the start notices and the
// screenshot. Runs on an X server of its own (Xvfb).
#include "extras/bosses.h"
#include "extras/progress.h"
#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "host/launch_options.h"
#include "machine/vx.h"
#include "platform/sdl.h"
#include "platform/testing.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "shell/window.h"

#include "tests/support/files.h"
#include "tests/support/window_capture.h"
#include "tests/support/test_env.h"

#include <ctype.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string COPY = KP_COPY_DIR;

class WindowStart : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
        env_set("SDL_VIDEODRIVER", "x11");
        env_set("SDL_RENDER_DRIVER", "software");
        env_set("SDL_AUDIODRIVER", "dummy");
        for (const char* v : {"QM_PREF", "QM_FIND_TEST", "QM_QUIT_AFTER", "QM_LOAD_STATE", "QM_HZ", "QM_STEAM_ROOT"})
            env_unset(v);
        vx_roms_free(&vx_roms);
        config_defaults(&cfg);
        lang_set(LANG_EN);
        launch_defaults(&o);
    }
    void TearDown() override { vx_roms_free(&vx_roms); }
    run_options o;
};

TEST_F(WindowStart, PreferencesFolder)
{
    std::string base = fresh_dir("pref_base") + "/";
    std::string home = fresh_dir("pref_home") + "/";
    const char* old_home = getenv("HOME");
    std::string keep_home = old_home ? old_home : "";
    env_set("HOME", home.c_str());
    env_unset("XDG_DATA_HOME");

    // SDL's per-user folder, which SDL creates.
    pref_dir_resolve(base.c_str());
    EXPECT_EQ(std::string(pref_dir), home + ".local/share/Quillmark/korvan4/");
    EXPECT_TRUE(fs::is_directory(pref_dir));
    // The "save" folder beside the program wins over it.
    fs::create_directory(base + "save");
    pref_dir_resolve(base.c_str());
    EXPECT_EQ(std::string(pref_dir), base + "save/");
    // QM_PREF wins over both and is used exactly as set.
    env_set("QM_PREF", "/tmp/prefix_");
    pref_dir_resolve(base.c_str());
    EXPECT_STREQ(pref_dir, "/tmp/prefix_");
    env_unset("QM_PREF");
    env_set("HOME", keep_home.c_str());
}

// find_roms with the finder closing after its first frame: 1 when a copy
// loaded, and the error the finder showed.
int find_with(const run_options& o, const std::string& base, const std::string& remembered)
{
    snprintf(cfg.roms, sizeof cfg.roms, "%s", remembered.c_str());
    env_set("QM_FIND_TEST", (base + "finder.png").c_str());
    EXPECT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    int r = find_roms(&o, base.c_str());
    SDL_Quit();
    env_unset("QM_FIND_TEST");
    return r;
}

std::string load_error(const std::string& path)
{
    char err[VX_ERROR_SIZE];
    EXPECT_NE(vx_roms_load(&vx_roms, path.c_str(), err, sizeof err), 0);
    return err;
}

// The path is stored without "." and "..": once a folder named on the way
// is gone, the copy is still found. A link the player named stays; a ".."
// after a link goes where the system went.
TEST_F(WindowStart, TheRememberedPathHasNoDotParts)
{
    std::string base = fs::weakly_canonical(fresh_dir("dots")).string();
    for (const char* d : {"/start", "/copy", "/deep/inner", "/deep/copy"}) fs::create_directories(base + d);
    fs::create_directory_symlink(base + "/deep/inner", base + "/link");
    std::string here = fs::current_path().string();
    ASSERT_EQ(chdir((base + "/start").c_str()), 0);
    struct row {
        std::string given, stored;
    } rows[] = {
        {"../copy", base + "/copy"},
        {"./../start/./../copy", base + "/copy"},
        {base + "/start/../copy", base + "/copy"},
        {"../link", base + "/link"},
        {"../link/../copy", base + "/deep/copy"},
        {"../missing/../copy", base + "/copy"},
        {"../missing", base + "/missing"},
    };
    for (const row& r : rows) {
        remember_roms(r.given.c_str());
        EXPECT_EQ(std::string(cfg.roms), r.stored) << r.given;
    }
    ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST_F(WindowStart, SearchOrderAndTheErrorTheFinderShows)
{
    std::string base = fresh_dir("search") + "/";
    std::string gone = base + "moved away";

    // The command line's path alone, even with a good remembered path.
    o.roms = "/nonexistent";
    EXPECT_EQ(find_with(o, base, COPY), 0);
    EXPECT_EQ(std::string(find_roms_error), load_error("/nonexistent"));
    EXPECT_TRUE(fs::exists(base + "finder.png"));
    o.roms = COPY.c_str();
    EXPECT_EQ(find_with(o, base, gone), 1);
    EXPECT_EQ(std::string(cfg.roms), COPY);
    vx_roms_free(&vx_roms);
    o.roms = nullptr;

    // The remembered path's error is never shown; without places, no error.
    EXPECT_EQ(find_with(o, base, gone), 0);
    EXPECT_STREQ(find_roms_error, "");
    // With places, the first failing place's error.
    fs::create_directory(base + "game");
    fs::create_directory(base + "roms");
    EXPECT_EQ(find_with(o, base, gone), 0);
    EXPECT_EQ(std::string(find_roms_error), load_error(base + "game"));
    // A place that loads becomes the remembered path.
    fs::remove(base + "roms");
    fs::create_directory_symlink(COPY, base + "roms");
    EXPECT_EQ(find_with(o, base, gone), 1);
    EXPECT_EQ(std::string(cfg.roms), base + "roms");
    vx_roms_free(&vx_roms);
    // A remembered path that loads comes before the places.
    EXPECT_EQ(find_with(o, base, COPY), 1);
    EXPECT_EQ(std::string(cfg.roms), COPY);
}

// A copy dropped onto the finder loads and the game starts. Before it, the
// player presses Enter where no folder dialog exists: the dialog answers
// with a cancel at once and the finder carries on.
TEST_F(WindowStart, CopyDroppedOntoTheFinder)
{
    std::string pref = fresh_dir("drop") + "/";
    write_file(pref + "korvan4.ini", "[game]\nfocus_pause=0\nstart_screen=0\n");
    env_set("QM_PREF", pref.c_str());
    env_set("QM_QUIT_AFTER", "0.5");
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    env_set("PATH", "/nonexistent");
    std::atomic<bool> done{false};
    std::thread player([&] {
        bool enter = false;
        for (int i = 0; i < 100 && !done && !vx_roms.program; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!enter) enter = platform_test_push_key(0, SDL_SCANCODE_RETURN, true, false, 0);
            else platform_test_push_drop_file(0, COPY.c_str());
        }
    });
    int code = window_run(&o);
    done = true;
    player.join();
    env_set("PATH", path.c_str());
    EXPECT_EQ(code, 0);
    std::string ini;
    std::getline(std::ifstream(pref + "korvan4.ini"), ini, '\0');
    EXPECT_NE(ini.find("roms=" + COPY + "\n"), std::string::npos) << ini;
    EXPECT_EQ(fs::file_size(pref + "sram.bin"), 65536u);
    // The shortcut hint: the start screen is off and the copy is recognised.
    EXPECT_NE(std::string(notice).find(": menu   "), std::string::npos) << notice;
    env_unset("QM_PREF");
    env_unset("QM_QUIT_AFTER");
}

// A dropped path far longer than the finder keeps goes in bounded: the
// finder carries on and takes the next drop, the copy.
TEST_F(WindowStart, ALongDroppedPathStaysInItsBuffer)
{
    std::string pref = fresh_dir("drop_long") + "/";
    write_file(pref + "korvan4.ini", "[game]\nfocus_pause=0\nstart_screen=0\n");
    env_set("QM_PREF", pref.c_str());
    env_set("QM_QUIT_AFTER", "0.3");
    const std::string long_path = "/nonexistent/" + std::string(8000, 'x');
    std::atomic<bool> done{false};
    std::thread player([&] {
        int dropped = 0;
        for (int i = 0; i < 100 && !done && !vx_roms.program; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (dropped == 0 && platform_test_push_drop_file(0, long_path.c_str())) dropped = 1;
            else if (dropped > 0 && ++dropped >= 4) platform_test_push_drop_file(0, COPY.c_str());
        }
    });
    int code = window_run(&o);
    done = true;
    player.join();
    EXPECT_EQ(code, 0);
    EXPECT_NE(read_file(pref + "korvan4.ini").find("roms=" + COPY + "\n"), std::string::npos);
    env_unset("QM_PREF");
    env_unset("QM_QUIT_AFTER");
}

// A dropped path longer than the finder holds is refused with the loader's
// message, though its first 1,023 characters name a zip of the copy (here a
// link to one); the copy dropped next loads, and only it is remembered.
TEST_F(WindowStart, ADroppedPathTooLongIsRefused)
{
    std::string pref = fresh_dir("long_drop") + "/";
    write_file(pref + "korvan4.ini", "[game]\nfocus_pause=0\nstart_screen=0\n");
    std::string zip = pref + "copy.zip";
    std::string pack = "python3 -c 'import os, sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[2], \"w\", zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
                       "    for r, _, names in os.walk(sys.argv[1]):\n"
                       "        for n in names: z.write(os.path.join(r, n), os.path.relpath(os.path.join(r, n), "
                       "sys.argv[1]))' '" + COPY + "' '" + zip + "'";
    ASSERT_EQ(system(pack.c_str()), 0);
    std::string cut = pref + "deep";
    fs::create_directory(cut);
    while (1023 - cut.size() > 201) {
        cut += "/" + std::string(200, 'd');
        fs::create_directory(cut);
    }
    cut += "/" + std::string(1023 - cut.size() - 5, 'l') + ".zip";
    ASSERT_EQ(cut.size(), 1023u);
    fs::create_symlink(zip, cut);
    const std::string dropped = cut + "/x";
    env_set("QM_PREF", pref.c_str());
    env_set("QM_QUIT_AFTER", "0.3");
    o.roms = "/nonexistent";   // the finder opens at once
    std::string png = captures_dir() + "finder_long_drop.png";
    fs::remove(png);
    std::atomic<bool> done{false};
    std::string shown;
    std::thread player([&] {
        int step = 0;
        for (int i = 0; i < 100 && !done && !vx_roms.program; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The finder's window may take a while to appear: its message is
            // waited for, up to 3 s, before it is taken.
            if (step == 0 && platform_test_push_drop_file(0, dropped.c_str())) step = 1;
            else if (step >= 1 && step < 30 && !strstr(find_roms_error, "long_drop")) step++;
            else if (step >= 1 && step < 33) step = step < 30 ? 30 : step + 1;   // a few frames to show it
            else if (step == 33) {
                shown = find_roms_error;
                std::string id = game_window_id();
                if (!id.empty()) capture_window(id, png);
                platform_test_push_drop_file(0, COPY.c_str());
                step = 34;
            }
        }
    });
    int code = window_run(&o);
    done = true;
    player.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, "No Korvan 4 files found in " + dropped);
    std::string ini;
    std::getline(std::ifstream(pref + "korvan4.ini"), ini, '\0');
    EXPECT_NE(ini.find("roms=" + COPY + "\n"), std::string::npos) << ini;
    EXPECT_TRUE(fs::exists(png));
    env_unset("QM_PREF");
    env_unset("QM_QUIT_AFTER");
}

// The backup RAM replaces "sram.bin" whole: a second name of the old file
// keeps the old bytes, and no temporary file stays behind.
TEST_F(WindowStart, TheBackupRamReplacesItsFile)
{
    std::string pref = fresh_dir("sram_write") + "/";
    snprintf(pref_dir, sizeof pref_dir, "%s", pref.c_str());
    write_file(pref + "other.bin", std::string(65536, 'o'));
    ASSERT_TRUE(hard_link(pref + "other.bin", pref + "sram.bin"));
    memset(vx.backup_ram, 0x5A, sizeof vx.backup_ram);
    ASSERT_EQ(sram_write(), 0);
    EXPECT_EQ(read_file(pref + "sram.bin"), std::string(65536, 'Z'));
    EXPECT_EQ(read_file(pref + "other.bin"), std::string(65536, 'o'));
    EXPECT_TRUE(temporaries_beside(pref + "sram.bin").empty());
    pref_dir[0] = 0;
}

// Pixels of a colour inside a rectangle of the finder's 960 x 672 window
// (three pixels a unit).
int pixels_near(const picture& p, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    int n = 0;
    for (int y = y0; y < y1 && y < p.h; y++)
        for (int x = x0; x < x1 && x < p.w; x++) {
            uint32_t c = p.at(x, y);
            int d = abs((int)(c >> 16) - (int)(rgb >> 16)) + abs((int)(c >> 8 & 0xFF) - (int)(rgb >> 8 & 0xFF)) +
                    abs((int)(c & 0xFF) - (int)(rgb & 0xFF));
            if (d < 40) n++;
        }
    return n;
}

// Where the desktop has no folder dialog, Enter tells the player so and
// points at the drop. The help lines, in either language, keep clear of
// the screen's right edge.
TEST_F(WindowStart, TheFinderWithoutAFolderDialog)
{
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        std::string pref = fresh_dir(std::string("finder_") + language) + "/";
        write_file(pref + "korvan4.ini",
                   std::string("[game]\nfocus_pause=0\nstart_screen=0\nlanguage=") + language + "\n");
        env_set("QM_PREF", pref.c_str());
        std::string first = captures_dir() + "finder_" + language + ".png";
        std::string pressed = captures_dir() + "finder_no_dialog_" + language + ".png";
        // A PATH with the capture's tools and no dialog program.
        std::string tools = fresh_dir(std::string("finder_tools_") + language);
        for (const char* t : {"xdotool", "xwd", "convert", "timeout", "sh"}) {
            std::string at = shell_line(std::string("command -v ") + t);
            if (!at.empty()) fs::create_symlink(at, tools + "/" + t);
        }
        env_set("PATH", tools.c_str());
        std::thread player([&] {
            std::string id = game_window_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            capture_window(id, first);
            platform_test_push_key(0, SDL_SCANCODE_RETURN, true, false, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            capture_window(id, pressed);
            platform_test_push_key(0, SDL_SCANCODE_ESCAPE, true, false, 0);
        });
        EXPECT_EQ(window_run(&o), 1) << "closed without a game";
        player.join();
        env_set("PATH", path.c_str());
        env_unset("QM_PREF");
        picture a = load_png(first), b = load_png(pressed);
        ASSERT_EQ(a.w, 960);
        ASSERT_EQ(b.w, 960);
        const uint32_t help = 0xE6E6E6, message = 0xFF7864;
        EXPECT_GT(pixels_near(a, 0, 84, 936, 420, help), 1000) << "the help lines";
        EXPECT_EQ(pixels_near(a, 936, 0, 960, 672, help), 0) << "8 units clear at the right edge";
        EXPECT_EQ(pixels_near(a, 0, 438, 960, 600, message), 0) << "no error before Enter";
        EXPECT_GT(pixels_near(b, 0, 438, 936, 600, message), 200) << "the notice after Enter";
        EXPECT_EQ(pixels_near(b, 936, 0, 960, 672, message), 0);
    }
}

// A long error in the finder: the words whole, the path broken after a
// separator, each line where the finder draws it and inside the screen.
TEST_F(WindowStart, TheFindersErrorLinesKeepWordsWhole)
{
    std::string base = fresh_dir("finder_lines") + "/";
    std::string place = base + "games/a-folder-with-a-long-name/korvan4-set";
    fs::create_directories(place);
    o.roms = place.c_str();
    std::string png = captures_dir() + "finder_long_path.png";
    fs::remove(png);
    env_set("QM_FIND_TEST", png.c_str());
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    EXPECT_EQ(find_roms(&o, base.c_str()), 0);
    SDL_Quit();
    env_unset("QM_FIND_TEST");
    o.roms = nullptr;

    std::string error = find_roms_error;
    ASSERT_NE(error.find(place), std::string::npos) << error;
    std::vector<std::string> lines;
    for (const char* at = error.c_str(); *at;) {
        const char* next;
        lines.emplace_back(at, finder_line(at, 38, &next));
        at = next;
    }
    ASSERT_GE(lines.size(), 3u) << error;
    ASSERT_LE(lines.size(), 6u) << error;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        char end = lines[i].back(), start = lines[i + 1][0];
        EXPECT_TRUE(end == '/' || !isalnum((unsigned char)end) || !isalnum((unsigned char)start))
            << "\"" << lines[i] << "\" | \"" << lines[i + 1] << "\"";
    }
    EXPECT_EQ(lines[0].rfind("No Korvan 4 files found in /", 0), 0u) << lines[0];

    // Three pixels a unit: line k of the message at y 146 + 10 k.
    picture p = load_png(png);
    ASSERT_EQ(p.w, 960);
    const uint32_t message = 0xFF7864;
    for (size_t k = 0; k <= lines.size() && k < 6; k++) {
        int y = (146 + 10 * (int)k) * 3;
        int inside = pixels_near(p, 0, y, 936, y + 24, message);
        if (k < lines.size()) EXPECT_GT(inside, 50) << "line " << k << ": " << lines[k];
        else EXPECT_EQ(inside, 0) << "no line after the last";
    }
    EXPECT_EQ(pixels_near(p, 936, 0, 960, 672, message), 0) << "8 units clear at the right edge";
}

TEST_F(WindowStart, UnrecognisedCopyIsNoticed)
{
    // The synthetic copy with one byte changed inside a window of the game
    // profile (program offset 0x0775A6, the same byte in the file's word order).
    std::string dir = fresh_dir("changed") + "/";
    std::string copy = dir + "copy";
    for (const auto& e : fs::recursive_directory_iterator(COPY)) {
        fs::path rel = fs::relative(e.path(), COPY), to = fs::path(copy) / rel;
        if (e.is_directory()) fs::create_directories(to);
        else if (rel.filename() != "p1.bin") fs::create_symlink(e.path(), to);
    }
    std::ifstream in(COPY + "/Data/rom/p1.bin", std::ios::binary);
    std::string p1(std::istreambuf_iterator<char>(in), {});
    p1[0x0775A6 ^ 1] ^= 0x01;
    std::ofstream(copy + "/Data/rom/p1.bin", std::ios::binary) << p1;
    write_file(dir + "korvan4.ini", "[game]\nfocus_pause=0\nstart_screen=0\n");
    env_set("QM_PREF", dir.c_str());
    env_set("QM_QUIT_AFTER", "0.2");
    o.roms = copy.c_str();
    EXPECT_EQ(window_run(&o), 0);
    EXPECT_STREQ(notice, "Unrecognized game version: cheats and debug are off");
    env_unset("QM_PREF");
    env_unset("QM_QUIT_AFTER");
}

TEST_F(WindowStart, ScreenshotIsTheMachinesPicture)
{
    std::string pref = fresh_dir("shot") + "/";
    snprintf(pref_dir, sizeof pref_dir, "%s", pref.c_str());
    for (int i = 0; i < VX_WIDTH * VX_HEIGHT; i++) vx.frame_argb[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
    screenshot();
    EXPECT_STREQ(notice, "Screenshot saved");
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(pref + "screenshots")) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_EQ(shots[0].filename().string().rfind("korvan4_", 0), 0u);
    SDL_Surface* s = platform_load_png(shots[0].string().c_str());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->w, VX_WIDTH);
    ASSERT_EQ(s->h, VX_HEIGHT);
    int differ = 0;
    for (int y = 0; y < VX_HEIGHT; y++)
        for (int x = 0; x < VX_WIDTH; x++) {
            uint32_t p = ((const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch))[x] | 0xFF000000u;
            differ += p != vx.frame_argb[y * VX_WIDTH + x];
        }
    EXPECT_EQ(differ, 0);
    SDL_DestroySurface(s);

    // Every name of this second and the next taken: refused, nothing overwritten.
    fs::remove_all(pref + "screenshots");
    fs::create_directory(pref + "screenshots");
    SDL_Time now = 0;
    SDL_GetCurrentTime(&now);
    for (int second = 0; second < 3; second++) {
        SDL_DateTime t;
        SDL_TimeToDateTime(now + second * 1000000000ll, &t, true);
        for (int i = 1; i <= 99; i++) {
            char name[SCREENSHOT_NAME_SIZE];
            snprintf(name, sizeof name, "%sscreenshots/korvan4_%04d%02d%02d_%02d%02d%02d%s%.0d.png", pref.c_str(),
                     t.year, t.month, t.day, t.hour, t.minute, t.second, i > 1 ? "_" : "", i > 1 ? i : 0);
            write_file(name, "older");
        }
    }
    screenshot();
    EXPECT_STREQ(notice, "Could not save the screenshot");
    for (const auto& e : fs::directory_iterator(pref + "screenshots")) EXPECT_EQ(fs::file_size(e.path()), 5u);
}

// The frame counter as the loop thread leaves it.
uint64_t frame_now(void) { return __atomic_load_n(&vx.frame, __ATOMIC_RELAXED); }

bool backdrop(uint32_t c) { return (c & 0xFF) > 0x30 && (c >> 16 & 0xFF) < 0x30 && (c >> 8 & 0xFF) < 0x30; }

// The bar: a column over the right edge of the picture (an 896x672 window
// filled by it; the bar 27x396 at x 839, y 150) that is not the game's
// backdrop.
bool bar_shown(const picture& p)
{
    if (p.w != 896 || p.h != 672) return false;
    int bar = 0;
    for (int y = 200; y < 500; y++) bar += !backdrop(p.at(850, y));
    return bar > 250;
}

// A key of player 1 held for `frames` frames, then released.
void hold(const std::string& id, const char* key, uint64_t frames)
{
    x_keys(id, std::string("keydown ") + key);
    uint64_t until = frame_now() + frames;
    while (frame_now() < until && !quit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    x_keys(id, std::string("keyup ") + key);
}

void wait_frames(uint64_t frames)
{
    uint64_t until = frame_now() + frames;
    while (frame_now() < until && !quit) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The stand-in game played in the window with the default keys: start, B
// steps to mission 2, a few hits with C. The capture shows the notice of the unlock and the boss
// bar over the picture; the progress is kept in the preferences folder.
TEST_F(WindowStart, MissionUnlockAndTheBossBar)
{
    std::string pref = fresh_dir("bossbar") + "/";
    write_file(pref + "korvan4.ini", "[video]\nvsync=0\nscale=3\n[game]\nfocus_pause=0\nstart_screen=0\n");
    env_set("QM_PREF", pref.c_str());
    env_set("QM_QUIT_AFTER", "8");
    o.roms = COPY.c_str();
    std::string png = captures_dir() + "boss_bar_and_unlock.png";
    std::string shown_notice;
    int shown_boss = -2;
    std::thread player([&] {
        std::string id = game_window_id();
        while (!quit && (boot_until == 0 || frame_now() < boot_until + 10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        hold(id, "1", 3);     // start
        wait_frames(10);
        hold(id, "x", 3);     // B: mission 2
        wait_frames(5);
        x_keys(id, "key c");  // C: one hit
        wait_frames(35);      // the bar has slid in
        for (int i = 0; i < 20 && !id.empty() && capture_window(id, png) && !bar_shown(load_png(png)); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown_notice = notice;
        shown_boss = bossbar_current();
        quit = 1;
    });
    int code = window_run(&o);
    player.join();
    env_unset("QM_PREF");
    env_unset("QM_QUIT_AFTER");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown_notice, "Mission 2 unlocked");
    EXPECT_GE(shown_boss, 0);
    EXPECT_EQ(progress_unlocked(), 2);
    EXPECT_NE(read_file(pref + "progress.ini").find("unlocked=2"), std::string::npos) << read_file(pref + "progress.ini");

    picture p = load_png(png);
    ASSERT_EQ(p.w, 896) << png;
    ASSERT_EQ(p.h, 672);
    EXPECT_TRUE(bar_shown(p)) << "no boss bar at the right edge of the picture";
    EXPECT_TRUE(backdrop(p.at(450, 400))) << "the middle of the picture is the game's";
}

}  // namespace
