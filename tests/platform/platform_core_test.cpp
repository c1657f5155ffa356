// Time, paths, files and PNG of the platform module.
#include "platform/sdl.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <string>
#include <vector>

namespace {

// Reads the nanosecond clock back to back, then checks it against the millisecond clock and
// against a real delay. Equal neighbouring reads pass, because a coarse clock may return the same
// value twice.
TEST(PlatformTime, NanosecondTicksAreMonotonicAndAgreeWithMilliseconds)
{
    Uint64 prev = SDL_GetTicksNS();
    for (int i = 0; i < 10000; i++) {
        Uint64 now = SDL_GetTicksNS();
        ASSERT_GE(now, prev);
        prev = now;
    }
    Uint64 ns = SDL_GetTicksNS();
    Uint64 ms = SDL_GetTicks();
    // ms is read after ns, so a millisecond boundary may pass in between: with ns at 4999900 the
    // quotient is 4 while ms may already be 5.
    EXPECT_LE(ms, ns / 1000000 + 1);
    // The 1 is added to ms rather than taken from the quotient, because both are unsigned and 0 -
    // 1 would wrap to a huge number.
    EXPECT_GE(ms + 1, ns / 1000000);
    SDL_Delay(3);
    // Only a lower bound is checked, since a sleep may overrun on a busy machine. ns was read
    // before the delay began, so the difference covers the whole of it.
    EXPECT_GE(SDL_GetTicksNS() - ns, 3000000u);
}

// A precise delay never returns before its time, and it does return: in a
// child with a limit, so that one that never ends fails naming its wait.
// How close to the time it wakes depends on the machine's load: bench_pacing
// measures that.
TEST(PlatformTime, PreciseDelayNeverReturnsEarlyAndDoesReturn)
{
    // Around the millisecond below which it stops sleeping and yields.
    for (Uint64 wait : {0ull, 1ull, 500000ull, 999999ull, 1000000ull, 1000001ull, 2000000ull, 7300000ull}) {
        std::string said;
        // The label carries the wait, so a failure tells which of the eight values was running.
        // The lambda takes wait by value and reports through its return code and the text it is
        // handed.
        int code = run_in_child("SDL_DelayPrecise(" + std::to_string(wait) + " ns)", 10, [wait](std::string* say) {
            // Nine tries for each wait; the first early return ends the child's work with code 1.
            for (int i = 0; i < 9; i++) {
                Uint64 t0 = SDL_GetTicksNS();
                SDL_DelayPrecise(wait);
                Uint64 took = SDL_GetTicksNS() - t0;
                // Both sides are unsigned, so a wait of 0 can't fail here; that case only shows
                // that the call comes back.
                if (took < wait) {
                    *say = "returned after " + std::to_string(took) + " ns";
                    return 1;
                }
            }
            return 0;
        }, &said);
        EXPECT_EQ(code, 0) << "SDL_DelayPrecise(" << wait << " ns) " << said;
    }
}

// Turns one fixed instant into a date twice, first in UTC and then in a zone two hours ahead,
// where the same instant falls on another day and in another month.
TEST(PlatformTime, LocalAndUniversalDateOfAKnownTime)
{
    // 2024-02-29 23:59:58.25 UTC, a Thursday.
    const SDL_Time t = 1709251198ll * 1000000000ll + 250000000ll;
    SDL_DateTime dt;
    // The last argument chooses the zone: false asks for UTC, so these fields don't depend on the
    // machine's own zone.
    ASSERT_TRUE(SDL_TimeToDateTime(t, &dt, false));
    EXPECT_EQ(dt.year, 2024);
    EXPECT_EQ(dt.month, 2);
    EXPECT_EQ(dt.day, 29);
    EXPECT_EQ(dt.hour, 23);
    EXPECT_EQ(dt.minute, 59);
    EXPECT_EQ(dt.second, 58);
    // The quarter second left after the whole seconds: 0.25 s is 250000000 ns.
    EXPECT_EQ(dt.nanosecond, 250000000);
    // SDL counts weekdays from Sunday as 0, which makes Thursday 4.
    EXPECT_EQ(dt.day_of_week, 4);
    EXPECT_EQ(dt.utc_offset, 0);

#ifndef _WIN32
    // Windows takes the local zone from its settings, never from TZ.
    env_set("TZ", "UTC-2");
    // The C library must reread TZ before the local conversion below. POSIX writes the sign the
    // other way round, so "UTC-2" lies two hours east of Greenwich.
    tzset();
    ASSERT_TRUE(SDL_TimeToDateTime(t, &dt, true));
    // 23:59:58 on 29 February plus two hours is 01:59:58 on 1 March, so the month, day and hour
    // all change.
    EXPECT_EQ(dt.month, 3);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.hour, 1);
    // The offset is in seconds and positive to the east: 2 * 3600 = 7200.
    EXPECT_EQ(dt.utc_offset, 7200);
    // The environment and the C library's zone belong to the whole process, so TZ is removed and
    // reread before other tests run.
    env_unset("TZ");
    tzset();
#endif

    SDL_Time now = 0;
    ASSERT_TRUE(SDL_GetCurrentTime(&now));
    // The bound lies in November 2023, in nanoseconds. A clock that answered in seconds or
    // milliseconds would fall far below it.
    EXPECT_GT(now, 1700000000ll * 1000000000ll);
}

// The trailing separator is what lets a caller append a file name directly to the base path.
TEST(PlatformFiles, BasePathEndsWithSeparatorAndIsKept)
{
    const char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    std::string b(base);
    // back() below needs at least one character, so an empty path has to stop the test here.
    ASSERT_FALSE(b.empty());
#ifdef _WIN32
    EXPECT_EQ(b.back(), '\\');
#else
    EXPECT_EQ(b.back(), '/');
#endif
    // Both operands are char pointers, so this compares addresses: an equal text at another
    // address would fail.
    EXPECT_EQ(SDL_GetBasePath(), base);  // SDL3 keeps the text; nobody frees it
}

// Follows one folder and one file through creation, query, rename and loading, with a missing path
// tried for the query, the load and the rename.
TEST(PlatformFiles, PathInfoRenameAndNestedDirectories)
{
    std::string dir = fresh_dir("paths");
    ASSERT_FALSE(dir.empty());
    SDL_PathInfo info;
    // info holds no defined value yet, so the type check below also shows that a failed query
    // still fills it in.
    EXPECT_FALSE(SDL_GetPathInfo((dir + "/missing").c_str(), &info));
    EXPECT_EQ(info.type, SDL_PATHTYPE_NONE);

    std::string nested = dir + "/a/b/c";
    // Neither a nor a/b exists yet, so one call has to create the missing parents as well.
    ASSERT_TRUE(SDL_CreateDirectory(nested.c_str()));
    ASSERT_TRUE(SDL_CreateDirectory(nested.c_str())) << "an existing folder is fine";
    ASSERT_TRUE(SDL_GetPathInfo(nested.c_str(), &info));
    EXPECT_EQ(info.type, SDL_PATHTYPE_DIRECTORY);

    std::string file = dir + "/old.bin";
    write_file(file, "12345");
    ASSERT_TRUE(SDL_GetPathInfo(file.c_str(), &info));
    EXPECT_EQ(info.type, SDL_PATHTYPE_FILE);
    EXPECT_EQ(info.size, 5u);
    EXPECT_GT(info.modify_time, 0);

    std::string moved = dir + "/new.bin";
    ASSERT_TRUE(SDL_RenamePath(file.c_str(), moved.c_str()));
    // A null info asks only whether the path exists; after the rename the old name must be gone.
    EXPECT_FALSE(SDL_GetPathInfo(file.c_str(), nullptr));
    size_t size = 0;
    // The buffer is allocated by SDL and must go back through SDL_free, once the string below has
    // copied it.
    void* data = SDL_LoadFile(moved.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    // Built from pointer and length, so the comparison covers exactly the bytes that were counted.
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "12345");
    SDL_free(data);
    EXPECT_EQ(SDL_LoadFile((dir + "/missing").c_str(), &size), nullptr);
    EXPECT_FALSE(SDL_RenamePath((dir + "/missing").c_str(), moved.c_str()));
    std::error_code ec;
    // The overload with an error code doesn't throw, so a failed clean-up appears as a test
    // failure with the system's message.
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << ec.message();
}

// Every byte survives: colour and alpha for ARGB, colour for XRGB.
TEST(PlatformPng, ExactRoundTrip)
{
    std::string dir = fresh_dir("png");
    // Unequal, odd sides show a swapped width and height or a wrong row length; a row here is 37 *
    // 4 = 148 bytes.
    const int w = 37, h = 23;
    std::vector<Uint32> px(w * h);
    // A fixed seed gives the same pixels on each run. The low bits of such a sequence repeat
    // quickly, so the shift mixes higher bits into them.
    Uint32 seed = 12345;
    for (Uint32& p : px) {
        seed = seed * 1103515245u + 12345u;
        p = seed ^ (seed >> 13);
    }
    for (SDL_PixelFormat fmt : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XRGB8888}) {
        // The surface borrows px instead of copying it, so px has to outlive the surface;
        // destroying the surface leaves the pixels for the comparison below.
        SDL_Surface* s = SDL_CreateSurfaceFrom(w, h, fmt, px.data(), w * 4);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        // Both formats use the same name, so the second save also has to replace an existing file.
        std::string path = dir + "/round.png";
        ASSERT_TRUE(platform_save_png(s, path.c_str())) << SDL_GetError();
        SDL_DestroySurface(s);
        SDL_Surface* loaded = platform_load_png(path.c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* back = loaded;
        // The loader may choose another pixel format. Conversion makes a new surface, and the
        // loaded one is freed before the assertion can leave the test; from here on back is the
        // one to free.
        if (loaded->format != SDL_PIXELFORMAT_ARGB8888) {
            back = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ARGB8888);
            SDL_DestroySurface(loaded);
            ASSERT_NE(back, nullptr);
        }
        ASSERT_EQ(back->w, w);
        ASSERT_EQ(back->h, h);
        int bad = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // pitch is in bytes and may include padding, so it is divided by 4 to step over
                // whole rows of pixels.
                Uint32 got = static_cast<const Uint32*>(back->pixels)[y * back->pitch / 4 + x];
                Uint32 want = px[y * w + x];
                // XRGB has no alpha to save, so the pixel comes back opaque: 0x12345678 is
                // expected as 0xFF345678.
                if (fmt == SDL_PIXELFORMAT_XRGB8888) want |= 0xFF000000u;
                // Adds 1 for each wrong pixel, so a broken format gives one failure with a count
                // instead of up to 851.
                bad += got != want;
            }
        EXPECT_EQ(bad, 0) << "format " << std::hex << fmt;
        SDL_DestroySurface(back);
    }
    EXPECT_EQ(platform_load_png((dir + "/missing.png").c_str()), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << ec.message();
}

}  // namespace

namespace {

// SDL3's names, which the settings file stores.
TEST(PlatformGamepadNames, ButtonsAndAxesByNameAndBack)
{
    // code is a plain int so that one row type serves buttons and axes; it is cast back to the SDL
    // enum at the call.
    struct Row { int code; const char* name; };
    // The texts are not the enumerators' own names: SOUTH is "a" whatever the pad prints there,
    // and LEFT_PADDLE2 is "paddle4".
    const Row buttons[] = {{SDL_GAMEPAD_BUTTON_SOUTH, "a"},        {SDL_GAMEPAD_BUTTON_NORTH, "y"},
                           {SDL_GAMEPAD_BUTTON_BACK, "back"},      {SDL_GAMEPAD_BUTTON_START, "start"},
                           {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, "leftshoulder"},
                           {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, "dpright"}, {SDL_GAMEPAD_BUTTON_MISC1, "misc1"},
                           {SDL_GAMEPAD_BUTTON_RIGHT_PADDLE1, "paddle1"}, {SDL_GAMEPAD_BUTTON_LEFT_PADDLE2, "paddle4"},
                           {SDL_GAMEPAD_BUTTON_TOUCHPAD, "touchpad"}, {SDL_GAMEPAD_BUTTON_MISC6, "misc6"}};
    for (const Row& r : buttons) {
        EXPECT_STREQ(SDL_GetGamepadStringForButton(SDL_GamepadButton(r.code)), r.name);
        EXPECT_EQ(SDL_GetGamepadButtonFromString(r.name), r.code);
    }
    // Reading a name ignores case, although the names written out are lower case.
    EXPECT_EQ(SDL_GetGamepadButtonFromString("START"), SDL_GAMEPAD_BUTTON_START);
    EXPECT_EQ(SDL_GetGamepadButtonFromString("nothing"), SDL_GAMEPAD_BUTTON_INVALID);
    EXPECT_EQ(SDL_GetGamepadButtonFromString(""), SDL_GAMEPAD_BUTTON_INVALID);
    // COUNT is one past the last real button, so it has no name.
    EXPECT_EQ(SDL_GetGamepadStringForButton(SDL_GAMEPAD_BUTTON_COUNT), nullptr);

    const Row axes[] = {{SDL_GAMEPAD_AXIS_LEFTX, "leftx"}, {SDL_GAMEPAD_AXIS_RIGHTY, "righty"},
                        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, "lefttrigger"},
                        {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, "righttrigger"}};
    for (const Row& r : axes) {
        EXPECT_STREQ(SDL_GetGamepadStringForAxis(SDL_GamepadAxis(r.code)), r.name);
        EXPECT_EQ(SDL_GetGamepadAxisFromString(r.name), r.code);
    }
    // "a" is a button's name; the axis lookup must not accept it.
    EXPECT_EQ(SDL_GetGamepadAxisFromString("a"), SDL_GAMEPAD_AXIS_INVALID);
}

// Labels belong to a position and a pad family together: A is the south button on an Xbox pad but
// the east one on a Switch pad.
TEST(PlatformGamepadNames, FaceLabelsPerFamily)
{
    struct Row { SDL_GamepadType type; SDL_GamepadButtonLabel south, east, west, north; };
    const Row rows[] = {
        {SDL_GAMEPAD_TYPE_XBOXONE, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_X,
         SDL_GAMEPAD_BUTTON_LABEL_Y},
        {SDL_GAMEPAD_TYPE_STANDARD, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_X,
         SDL_GAMEPAD_BUTTON_LABEL_Y},
        {SDL_GAMEPAD_TYPE_PS4, SDL_GAMEPAD_BUTTON_LABEL_CROSS, SDL_GAMEPAD_BUTTON_LABEL_CIRCLE,
         SDL_GAMEPAD_BUTTON_LABEL_SQUARE, SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE},
        {SDL_GAMEPAD_TYPE_PS5, SDL_GAMEPAD_BUTTON_LABEL_CROSS, SDL_GAMEPAD_BUTTON_LABEL_CIRCLE,
         SDL_GAMEPAD_BUTTON_LABEL_SQUARE, SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_A,
         SDL_GAMEPAD_BUTTON_LABEL_Y, SDL_GAMEPAD_BUTTON_LABEL_X},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_A,
         SDL_GAMEPAD_BUTTON_LABEL_Y, SDL_GAMEPAD_BUTTON_LABEL_X},
#if SDL_VERSION_ATLEAST(3, 4, 0)
        // SDL3's header: "for GameCube controllers this would be A/X/B/Y".
        {SDL_GAMEPAD_TYPE_GAMECUBE, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_X, SDL_GAMEPAD_BUTTON_LABEL_B,
         SDL_GAMEPAD_BUTTON_LABEL_Y},
        {SDL_GAMEPAD_TYPE_STEAM, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_X,
         SDL_GAMEPAD_BUTTON_LABEL_Y},
#endif
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SDL_GetGamepadButtonLabelForType(r.type, SDL_GAMEPAD_BUTTON_SOUTH), r.south) << r.type;
        EXPECT_EQ(SDL_GetGamepadButtonLabelForType(r.type, SDL_GAMEPAD_BUTTON_EAST), r.east) << r.type;
        EXPECT_EQ(SDL_GetGamepadButtonLabelForType(r.type, SDL_GAMEPAD_BUTTON_WEST), r.west) << r.type;
        EXPECT_EQ(SDL_GetGamepadButtonLabelForType(r.type, SDL_GAMEPAD_BUTTON_NORTH), r.north) << r.type;
        // Start is not a face button, so it has no such label in any listed family.
        EXPECT_EQ(SDL_GetGamepadButtonLabelForType(r.type, SDL_GAMEPAD_BUTTON_START), SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN);
    }
    EXPECT_EQ(SDL_GetGamepadButtonLabel(nullptr, SDL_GAMEPAD_BUTTON_SOUTH), SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN);
}

// The folder dialog never leaves its caller waiting: the desktop's dialog
// answers on its own thread, and without one the answer is an instant
// failure (no list), which a caller can tell from a cancel.
struct DialogResult {
    // Raised last by the callback and read first by the test, so a count above zero means that the
    // plain fields below are ready.
    std::atomic<int> calls{0};
    // Separates a failure, which passes no list, from a cancel, which passes an empty one.
    std::atomic<bool> had_list{false};
    std::string first;
    std::thread::id thread;
};

// May run on another thread while the test waits. The list belongs to SDL and is valid only during
// the call, so the path is copied into the result.
void on_folder(void* userdata, const char* const* list, int)
{
    DialogResult* r = static_cast<DialogResult*>(userdata);
    r->had_list = list != nullptr;
    if (list && list[0]) r->first = list[0];
    r->thread = std::this_thread::get_id();
    // The release here pairs with the acquire in wait_for, which makes the writes to first and
    // thread visible to the waiting test. Moving it up would let the test read them too early.
    r->calls.fetch_add(1, std::memory_order_release);
}

// Polls for at most 500 * 10 ms, about five seconds. It returns false when no answer came and also
// when more than one did.
bool wait_for(DialogResult& r)
{
    for (int i = 0; i < 500 && r.calls.load(std::memory_order_acquire) == 0; i++) SDL_Delay(10);
    return r.calls.load() == 1;
}

// Points PATH at a fresh, empty folder, so the only dialog program to be found there is the script
// a test writes with fake_zenity. PATH and the folder are cleaned up after each test.
class PlatformDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // Skipping in SetUp keeps the test body from running, but TearDown still runs, so it needs
        // the same platform check.
        GTEST_SKIP() << "SDL's folder dialog on Windows is the system's own window, which no test can answer";
#endif
        // Copied at once, since the text getenv points to may change when the environment does.
        old_path = getenv("PATH") ? getenv("PATH") : "";
        dir = fresh_dir("dialog_path");
        ASSERT_FALSE(dir.empty());
        env_set("PATH", dir.c_str());
    }
    void TearDown() override
    {
#ifndef _WIN32
        env_set("PATH", old_path.c_str());
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        EXPECT_FALSE(ec) << ec.message();
#endif
    }
    // Writes an executable shell script called zenity into the only folder on PATH. The shell is
    // named by its full path, and the body must keep to shell builtins, because other commands
    // can't be found.
    void fake_zenity(const std::string& body)
    {
        std::string path = dir + "/zenity";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
        fclose(f);
        chmod(path.c_str(), 0755);
    }
    std::string old_path, dir;
};

TEST_F(PlatformDialog, WithoutADialogProgramItFailsAtOnce)
{
    DialogResult r;
    SDL_ShowOpenFolderDialog(on_folder, &r, nullptr, nullptr, false);
    // There is no wait_for here: the count must already be 1 when the call returns.
    EXPECT_EQ(r.calls.load(), 1) << "answered before returning";
    EXPECT_FALSE(r.had_list);
    EXPECT_NE(strstr(SDL_GetError(), "dialog"), nullptr) << SDL_GetError();
}

TEST_F(PlatformDialog, TheChosenFolderArrivesOnAnotherThread)
{
    // The default folder reaches the program as one argument, never through a shell.
    fake_zenity("next=; for a in \"$@\"; do [ -n \"$next\" ] && echo \"${a}picked\"; next=; "
                "case \"$a\" in --filename=*) echo \"${a#--filename=}picked\";; --filename) next=1;; esac; done");
    DialogResult r;
    // The folder holds a space, a quote and a command substitution, so a shell that parsed it
    // would change the text or fail on it.
    SDL_ShowOpenFolderDialog(on_folder, &r, nullptr, "/games/it's $(here)/", false);
    ASSERT_TRUE(wait_for(r));
    EXPECT_TRUE(r.had_list);
    // The script repeats its argument and adds "picked", in whichever of the two --filename forms
    // it arrives.
    EXPECT_EQ(r.first, "/games/it's $(here)/picked");
    EXPECT_NE(r.thread, std::this_thread::get_id());
}

// Exit status 1 with no output stands for a closed dialog: a list arrives, but it is empty, so
// first stays empty.
TEST_F(PlatformDialog, ClosingTheDialogIsACancel)
{
    fake_zenity("exit 1");
    DialogResult r;
    SDL_ShowOpenFolderDialog(on_folder, &r, nullptr, nullptr, false);
    ASSERT_TRUE(wait_for(r));
    EXPECT_TRUE(r.had_list);
    EXPECT_TRUE(r.first.empty());
}

// The program catches SIGPIPE with a handler that does nothing, so that a
// write to a closed pipe fails for itself; the dialog it starts gets the
// signal at its default, as any program expects.
TEST_F(PlatformDialog, TheDialogDoesNotInheritAnIgnoredSigpipe)
{
    // Its answer is the mask of the signals the dialog ignores (shell builtins alone).
#ifndef _WIN32
    fake_zenity("while read k v; do [ \"$k\" = SigIgn: ] && echo \"$v\"; done < /proc/$$/status; exit 0");
    // A caught signal returns to its default when a new program is executed, whereas an ignored
    // one stays ignored; that is why a handler that does nothing is used and not SIG_IGN.
    sighandler_t was = signal(SIGPIPE, [](int) {});
    DialogResult r;
    SDL_ShowOpenFolderDialog(on_folder, &r, nullptr, nullptr, false);
    // The answer is kept until the old handler is back, so a failed assertion can't leave this one
    // installed.
    bool answered = wait_for(r);
    signal(SIGPIPE, was);
    ASSERT_TRUE(answered);
    // strtoull turns an empty text into 0, which would pass the mask check without any answer.
    ASSERT_FALSE(r.first.empty());
    unsigned long long ignored = strtoull(r.first.c_str(), nullptr, 16);
    // Signal n is bit n - 1 of the mask; on Linux SIGPIPE is 13, so the bit tested is 0x1000.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "ignored signals: " << r.first;
#endif
}

}  // namespace
