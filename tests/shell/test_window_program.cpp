// The real window program (the fixture build) on the synthetic copy, under
// an X server of its own: its pacing and audio summary, the
// sound it plays, the backup RAM and settings it leaves, the game finder's
// picture, and captures of the window for each way of drawing the picture.
// The captures stay in window-captures/ of the build folder for a person to
// look at.
#include "platform/sdl.h"
#include "services/config.h"
#include "services/loop_math.h"
#include "tests/support/cart_sram.h"
#include "tests/support/program_run.h"

#include "tests/support/files.h"
#include "tests/support/window_capture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <math.h>
#include <signal.h>
#include <unistd.h>
#include <stdlib.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
using env_list = std::vector<std::pair<std::string, std::string>>;

std::string settings(const std::string& extra)
{
    return "[video]\nvsync=0\n" + extra + "\n[game]\nfocus_pause=0\nstart_screen=0\n";
}

env_list window_env(const std::string& pref, const std::string& quit_after)
{
    return {{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
            {"QM_PREF", pref}, {"QM_QUIT_AFTER", quit_after}};
}

class WindowProgram : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
    }
};

int red(uint32_t c) { return c >> 16 & 0xFF; }
int green(uint32_t c) { return c >> 8 & 0xFF; }
int blue(uint32_t c) { return c & 0xFF; }
// The cartridge's backdrop: dark blue.
bool backdrop(uint32_t c) { return blue(c) > 0x30 && red(c) < 0x30 && green(c) < 0x30; }

// Captures the program's window into png until `shown` says the picture is
// there, or the program ends; false then. The limit, two minutes, only
// catches a hang (the hidden boot may take a while on a busy machine).
bool capture_until(pid_t pid, const std::string& png, const std::function<bool(const picture&)>& shown)
{
    std::string id;
    int code = 0;
    for (int i = 0; i < 1200 && !program_ended(pid, &code); i++) {
        if (id.empty()) id = game_window_id();
        if (!id.empty() && capture_window(id, png)) {
            picture p = load_png(png);
            if (p.w > 0 && shown(p)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The game plays: the window shows the cartridge's backdrop at its centre,
// which the hidden boot never shows and the cartridge colours only after
// its entry has counted the boot in the backup RAM.
bool game_plays(const picture& p) { return backdrop(p.at(p.w / 2, p.h / 2)); }

// Starts the program, captures its window until the picture shows at
// `probe`, then asks it to end as the desktop would and returns its result.
program_result run_and_capture(const std::vector<std::string>& args, const env_list& env, const std::string& png,
                               SDL_Point probe)
{
    std::string base = scratch_path("capture");
    pid_t pid = program_start(BIN, args, env, base + ".out", base + ".err");
    capture_until(pid, png, [&](const picture& p) { return probe.x < p.w && probe.y < p.h && p.at(probe.x, probe.y) != 0; });
    program_ask_to_end(pid);
    program_result r;
    r.code = program_wait(pid, 20);
    r.out = read_file(base + ".out");
    r.err = read_file(base + ".err");
    return r;
}

double number_after(const std::string& text, const std::string& re)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(re))) return -1;
    return std::stod(m[1]);
}

struct look {
    const char* name;
    int scale;
    const char* video;   // settings lines
    int aspect;
    int filter;
    int integer;
    bool curved;         // the CRT filter's curve: corners dark
};

TEST_F(WindowProgram, CapturesOfEachWayToDrawThePicture)
{
    const look looks[] = {
        {"scale2_4x3_sharp", 2, "aspect=4:3\nfilter=sharp", ASPECT_4_3, FILTER_SHARP, 0, false},
        {"scale2_4x3_whole", 2, "aspect=4:3\nfilter=sharp\ninteger_scale=1", ASPECT_4_3, FILTER_SHARP, 1, false},
        {"scale2_square_smooth", 2, "aspect=square\nfilter=smooth", ASPECT_SQUARE, FILTER_SMOOTH, 0, false},
        {"scale3_4x3_smooth", 3, "aspect=4:3\nfilter=smooth", ASPECT_4_3, FILTER_SMOOTH, 0, false},
        {"scale3_square_pixel", 3, "aspect=square\nfilter=pixel", ASPECT_SQUARE, FILTER_PIXEL, 0, false},
        {"scale3_4x3_pixel_scanlines", 3, "aspect=4:3\nfilter=pixel\nscanlines=1", ASPECT_4_3, FILTER_PIXEL, 0, false},
        {"scale3_crt_arcade_flat", 3, "crt=arcade\ncrt_curve=0", ASPECT_4_3, FILTER_SHARP, 0, false},
        {"scale3_crt_arcade_curved", 3, "crt=arcade\ncrt_curve=1", ASPECT_4_3, FILTER_SHARP, 0, true},
        {"scale3_crt_tv_flat", 3, "crt=tv\ncrt_curve=0", ASPECT_4_3, FILTER_SHARP, 0, false},
        {"scale3_crt_tv_curved", 3, "crt=tv\ncrt_curve=1", ASPECT_4_3, FILTER_SHARP, 0, true},
        {"scale3_crt_soft_flat", 3, "crt=soft\ncrt_curve=0", ASPECT_4_3, FILTER_SHARP, 0, false},
        {"scale3_crt_soft_curved", 3, "crt=soft\ncrt_curve=1", ASPECT_4_3, FILTER_SHARP, 0, true},
    };
    std::string out = captures_dir();
    for (const look& l : looks) {
        std::string pref = fresh_dir(l.name) + "/";
        write_file(pref + "korvan4.ini", settings(l.video));
        std::string png = out + l.name + ".png";
        fs::remove(png);
        int w, h;
        window_size(l.scale, l.aspect, &w, &h);
        program_result r = run_and_capture({"--scale", std::to_string(l.scale), "--roms", COPY},
                                           window_env(pref, "300"), png, {w / 2, h / 2});
        EXPECT_EQ(r.code, 0) << l.name << r.err;
        EXPECT_EQ(r.err, "Preferences: " + pref + "\nTitle logo: ok\n");
        picture p = load_png(png);
        ASSERT_EQ(p.w, w) << l.name;
        ASSERT_EQ(p.h, h) << l.name;
        SDL_FRect g = game_rect(w, h, l.aspect, l.filter, l.integer);
        int x0 = (int)g.x, y0 = (int)g.y, x1 = (int)(g.x + g.w) - 1, y1 = (int)(g.y + g.h) - 1;
        // Below the cartridge's text the picture is its backdrop; outside the
        // game rect the window is black.
        EXPECT_TRUE(backdrop(p.at((x0 + x1) / 2, (y0 + y1) / 2))) << l.name << std::hex << p.at(w / 2, h / 2);
        if (!l.curved) {
            EXPECT_TRUE(backdrop(p.at(x0 + 4, y1 - 4))) << l.name << std::hex << p.at(x0 + 4, y1 - 4);
        } else {
            EXPECT_EQ(p.at(x0, y1), 0u) << l.name;   // the curved glass leaves the corner dark
        }
        if (x0 > 0) {
            EXPECT_EQ(p.at(x0 - 1, h / 2), 0u) << l.name;
        }
        if (y0 > 0) {
            EXPECT_EQ(p.at(w / 2, y0 - 1), 0u) << l.name;
        }
        if (std::string(l.name).find("scanlines") != std::string::npos) {
            // Game line 100 covers rows 300-302: its top row is bright, a row
            // below it darkened.
            int lo = std::min(blue(p.at(w / 2, 301)), blue(p.at(w / 2, 302)));
            EXPECT_GT(blue(p.at(w / 2, 300)), lo + 20) << l.name;
        }
        // The settings file is rewritten whole.
        std::string ini = read_file(pref + "korvan4.ini");
        EXPECT_EQ(ini.rfind("; Korvan 4 (native port): settings.", 0), 0u) << l.name;
        EXPECT_NE(ini.find("scale=" + std::to_string(l.scale) + "\n"), std::string::npos) << l.name;
    }
}

TEST_F(WindowProgram, TooLargeAScaleIsClamped)
{
    std::string pref = fresh_dir("clamp") + "/";
    write_file(pref + "korvan4.ini", settings(""));
    program_result r = run_program(BIN, {"--scale", "1000", "--roms", COPY}, window_env(pref, "0.3"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(read_file(pref + "korvan4.ini").find("\nscale=16\n"), std::string::npos);
}

// The pacing and audio lines of --trace, and the backup RAM the cartridge
// fills (its first long counts its boots, each later word is its own
// index). The program runs until its game plays, then is asked to end; with
// QM_QUIT_AFTER in `more` it runs those seconds instead.
std::string trace_run(const std::string& pref, const std::vector<std::string>& extra, const env_list& more = {})
{
    std::vector<std::string> args = {"--scale", "1", "--roms", COPY, "--trace", pref + "trace.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    env_list env = window_env(pref, "300");
    env.insert(env.end(), more.begin(), more.end());
    bool timed = std::any_of(more.begin(), more.end(), [](const auto& v) { return v.first == "QM_QUIT_AFTER"; });
    std::string err = pref + "trace.err";
    pid_t pid = program_start(BIN, args, env, "", err);
    if (!timed) {
        EXPECT_TRUE(capture_until(pid, scratch_path("trace.png"), game_plays)) << read_file(err);
        program_ask_to_end(pid);
    }
    int code = program_wait(pid, timed ? RUN_PROGRAM_SECONDS : 20);
    EXPECT_EQ(code, 0) << read_file(err);
    return read_file(pref + "trace.txt");
}

TEST_F(WindowProgram, PacingAudioAndBackupRam)
{
    std::string pref = fresh_dir("pacing") + "/";
    // Without vsync the clock paces the board's 59.1856 frames per second.
    write_file(pref + "korvan4.ini", settings("filter=pixel") + "fast_boot=0\n");
    std::string t = trace_run(pref, {});
    EXPECT_NE(t.find("renderer: software\n"), std::string::npos) << t;
    // The schedule never runs ahead of the board, and without vsync each
    // pass runs one frame; how close to the board's rate the passes keep up
    // depends on the machine, which a test does not judge.
    double fps = number_after(t, "pacing: monitor [0-9.]+ Hz, vsync 0, [0-9.]+ loops/s, ([0-9.]+) emulated");
    double loops = number_after(t, "pacing: monitor [0-9.]+ Hz, vsync 0, ([0-9.]+) loops/s");
    EXPECT_LE(fps, 59.25) << t;
    EXPECT_GT(fps, 0.0) << t;
    EXPECT_NEAR(fps, loops, 0.0051) << t;
    // Every pass of the game moves its audio into the stream.
    EXPECT_GE(number_after(t, "audio: ([0-9]+) frames, mean queue"), 1) << t;
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u);

    // With vsync on a 144 Hz display the carry keeps the same average.
    write_file(pref + "korvan4.ini", "[video]\nvsync=1\nfilter=pixel\n[game]\nfocus_pause=0\nstart_screen=0\nfast_boot=0\n");
    t = trace_run(pref, {}, {{"QM_HZ", "144"}});
    fps = number_after(t, "pacing: monitor 144.00 Hz, vsync 1, [0-9.]+ loops/s, ([0-9.]+) emulated");
    EXPECT_LE(fps, 59.6) << t;
    EXPECT_GT(fps, 0.0) << t;
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 2u);

    // A short sram.bin counts as none; without a stream there is no audio line.
    write_file(pref + "sram.bin", "short");
    t = trace_run(pref, {"--no-audio"});
    EXPECT_NE(t.find("pacing: "), std::string::npos) << t;
    EXPECT_EQ(t.find("audio: "), std::string::npos) << t;
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u);

    // --empty-sram neither reads nor writes it.
    std::string before = read_file(pref + "sram.bin");
    write_file(pref + "sram.bin", "untouched");
    trace_run(pref, {"--empty-sram"});
    EXPECT_EQ(read_file(pref + "sram.bin"), "untouched");
}

// The program started with its output to files, to be ended from outside.
struct started {
    pid_t pid = -1;
    std::string err;
};

started start_program(const std::vector<std::string>& args, const env_list& env, bool nohup = false)
{
    started s;
    s.err = scratch_path("ends.err");
    s.pid = program_start(BIN, args, env, "", s.err, "", nohup);
    return s;
}

// Waits until the game plays, on the X server `display` ("" the test's own).
bool playing(const started& s, const std::string& display = "")
{
    std::string own = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    if (!display.empty()) env_set("DISPLAY", display);
    bool shown = capture_until(s.pid, scratch_path("playing.png"), game_plays);
    if (!display.empty()) env_set("DISPLAY", own);
    return shown;
}

// A closed terminal ends the program as the desktop's request does.
TEST_F(WindowProgram, AHangupSavesAsAnEndDoes)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no hangup signal";
#else
    std::string pref = fresh_dir("hangup") + "/";
    write_file(pref + "korvan4.ini", settings(""));
    started s = start_program({"--roms", COPY}, window_env(pref, "60"));
    ASSERT_TRUE(playing(s)) << read_file(s.err);
    kill(s.pid, SIGHUP);
    int code = program_wait(s.pid, 20);
    EXPECT_EQ(code, 0) << (code < 0 ? "it did not end" : read_file(s.err));
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u);

    // Under nohup a hangup is ignored; the program plays on.
    s = start_program({"--roms", COPY}, window_env(pref, "60"), true);
    ASSERT_TRUE(playing(s)) << read_file(s.err);
    kill(s.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "it ended";
    kill(s.pid, SIGTERM);
    code = program_wait(s.pid, 20);
    EXPECT_EQ(code, 0) << (code < 0 ? "it did not end" : read_file(s.err));
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 2u);
#endif
}

// The software renderer's picture goes to the window as an X11 image, with
// no OpenGL renderer behind it (the framebuffer hint), whose libraries would
// then be in the process. A player's own setting of the hint still wins: it
// also shows that the check sees them.
TEST_F(WindowProgram, TheSoftwarePictureGoesToTheWindowWithoutOpenGL)
{
#ifdef _WIN32
    GTEST_SKIP() << "the window's framebuffer on Windows is another";
#else
    for (bool players_hint : {false, true}) {
        std::string pref = fresh_dir(players_hint ? "framebuffer_gl" : "framebuffer") + "/";
        write_file(pref + "korvan4.ini", settings(""));
        env_list env = window_env(pref, "300");
        if (players_hint) env.push_back({"SDL_FRAMEBUFFER_ACCELERATION", "1"});
        started s = start_program({"--roms", COPY}, env);
        bool up = playing(s);
        std::string maps = read_file("/proc/" + std::to_string(s.pid) + "/maps");
        program_ask_to_end(s.pid);
        int code = program_wait(s.pid, 20);
        ASSERT_TRUE(up) << read_file(s.err);
        EXPECT_EQ(code, 0) << read_file(s.err);
        std::smatch gl;
        bool opengl = std::regex_search(maps, gl, std::regex("[^/\\s]*(libGL|_dri\\.so)[^\\s]*"));
        EXPECT_EQ(opengl, players_hint) << (players_hint ? "the player's hint" : "the program's own")
                                        << (opengl ? ": " + gl.str() : std::string(": no OpenGL library"));
    }
#endif
}

#ifndef _WIN32
// An X server of the test's own, on a display number it picks itself; its
// pid, or -1 without one.
pid_t own_x_server(std::string* display)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    // It writes the number once it accepts clients.
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    *display = ":" + number;
    return pid;
}
#endif

// The X server goes away under the game (a logout, a crashed display
// server): Xlib ends the program, which first saves what an end saves.
TEST_F(WindowProgram, ALostDisplayStillSavesTheBackupRam)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no X server to lose";
#else
    std::string display;
    pid_t x = own_x_server(&display);
    if (x < 0 && under_ci()) FAIL() << "no Xvfb of the test's own";
    if (x < 0) GTEST_SKIP() << "no Xvfb of the test's own";
    std::string pref = fresh_dir("lost_display") + "/";
    write_file(pref + "korvan4.ini", settings(""));
    env_list env = window_env(pref, "60");
    env.push_back({"DISPLAY", display});
    started s = start_program({"--roms", COPY}, env);
    bool up = playing(s, display);
    kill(x, SIGKILL);
    waitpid(x, nullptr, 0);
    ASSERT_TRUE(up) << read_file(s.err);
    int code = program_wait(s.pid, 20);
    EXPECT_GT(code, 0) << (code < 0 ? "it did not end" : read_file(s.err));
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u) << read_file(s.err);
#endif
}

TEST_F(WindowProgram, LoadedStateCancelsTheHiddenBoot)
{
    std::string pref = fresh_dir("state") + "/";
    write_file(pref + "korvan4.ini", settings(""));
    program_result h = run_program(BIN, {"--headless", "--frames", "6", "--roms", COPY},
                                   {{"QM_SAVE_STATE", "5," + pref + "s.state"}});
    ASSERT_EQ(h.code, 0) << h.err;
    // Frames per pass, whatever the machine's speed: the hidden boot's
    // passes run up to 120 frames each, every other pass one (vsync off).
    auto frames_per_pass = [](const std::string& t) {
        double loops = number_after(t, "vsync 0, ([0-9.]+) loops/s");
        double frames = number_after(t, "loops/s, ([0-9.]+) emulated frames/s");
        return loops > 0 ? frames / loops : -1;
    };
    std::string t = trace_run(pref, {}, {{"QM_QUIT_AFTER", "1.5"}});
    EXPECT_GT(frames_per_pass(t), 2) << "the boot ran hidden\n" << t;
    t = trace_run(pref, {}, {{"QM_QUIT_AFTER", "1.5"}, {"QM_LOAD_STATE", pref + "s.state"}});
    EXPECT_NEAR(frames_per_pass(t), 1, 0.01) << "no hidden boot after the load\n" << t;
}

// Stereo 16-bit frames of a raw recording or a WAV's data.
int peak_of(const std::string& s, size_t from, size_t to)
{
    int m = 0;
    for (size_t i = from * 4; i + 4 <= to * 4 && i + 4 <= s.size(); i += 2)
        m = std::max(m, std::abs((int)(int16_t)((uint8_t)s[i] | (uint8_t)s[i + 1] << 8)));
    return m;
}

int16_t left_at(const std::string& s, size_t frame)
{
    return (int16_t)((uint8_t)s[4 * frame] | (uint8_t)s[4 * frame + 1] << 8);
}

// The mean period, in frames, of the tone's square wave on the left channel
// from `from` to `to`: between rising crossings of half its peak, leaving
// out the periods a gap in the stream or a dropped stretch cuts (more than a
// quarter off their median). 0 without a tone there.
double period_of(const std::string& s, size_t from, size_t to)
{
    to = std::min(to, s.size() / 4);
    int half = peak_of(s, from, to) / 2;
    std::vector<double> periods;
    size_t last = 0;
    for (size_t i = from + 1; i < to; i++) {
        if (left_at(s, i - 1) >= half || left_at(s, i) < half) continue;
        if (last) periods.push_back((double)(i - last));
        last = i;
    }
    if (periods.size() < 10) return 0;
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2], sum = 0;
    int n = 0;
    for (double p : periods)
        if (std::fabs(p - median) <= median / 4) {
            sum += p;
            n++;
        }
    return n ? sum / n : 0;
}

// The first frame of sound after the priming silence, or -1.
long sound_starts(const std::string& s)
{
    for (size_t i = AUDIO_PRIMING / 4; i < s.size() / 4; i++)
        if (left_at(s, i) != 0) return (long)i;
    return -1;
}

// The window program's sound, through SDL's disk driver: the program runs
// until the recording holds `seconds` of sound after its start (how many
// silent frames come before depends on the machine's speed), then it is
// asked to end. The recording, or "" (the test failed) when the sound did
// not come within a limit that only catches a hang.
std::string record_sound(const std::string& pref, const env_list& more, double seconds)
{
    env_list env = window_env(pref, "300");
    env.push_back({"SDL_AUDIODRIVER", "disk"});
    env.push_back({"SDL_AUDIO_DISK_OUTPUT_FILE", pref + "out.raw"});
    env.insert(env.end(), more.begin(), more.end());
    std::string err = pref + "record.err";
    pid_t pid = program_start(BIN, {"--roms", COPY}, env, "", err);
    std::string rec;
    bool enough = false;
    int code = 0;
    for (int i = 0; i < 1200 && !enough && !program_ended(pid, &code); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rec = read_file(pref + "out.raw");
        long start = sound_starts(rec);
        enough = start >= 0 && (double)(rec.size() / 4 - start) >= seconds * AUDIO_RATE;
    }
    program_ask_to_end(pid);
    code = program_wait(pid, 60);
    EXPECT_EQ(code, 0) << read_file(err);
    EXPECT_TRUE(enough) << "the recording: " << rec.size() / 4 << " frames, sound from "
                        << sound_starts(rec) << "\n" << read_file(err);
    return enough ? read_file(pref + "out.raw") : "";
}

// The tone as the machine makes it, from the headless run: its level and
// period (frames 118-355: the tone holds).
void machine_tone(const std::string& pref, int* level, double* period)
{
    program_result h = run_program(BIN, {"--headless", "--frames", "400", "--roms", COPY, "--wav", pref + "t.wav"});
    ASSERT_EQ(h.code, 0) << h.err;
    std::string wav = read_file(pref + "t.wav").substr(44);
    *level = peak_of(wav, AUDIO_RATE * 2, AUDIO_RATE * 6);
    *period = period_of(wav, AUDIO_RATE * 2, AUDIO_RATE * 6);
    ASSERT_GT(*level, 1000);
    ASSERT_GT(*period, 10);
}

TEST_F(WindowProgram, TheCartridgesToneAtTheVolumesGain)
{
    std::string pref = fresh_dir("tone") + "/";
    int machine = 0;
    double period = 0;
    machine_tone(pref, &machine, &period);
    if (HasFatalFailure()) return;

    write_file(pref + "korvan4.ini", settings("") + "\n[audio]\nvolume=50\n");
    std::string rec = record_sound(pref, {}, 1.5);
    ASSERT_FALSE(rec.empty());
    // The priming silence, then the tone at (50 / 100)^3 of the machine's
    // level, at its pitch: without vsync the stream's rate is the board's.
    EXPECT_EQ(peak_of(rec, 0, AUDIO_PRIMING / 4), 0);
    size_t from = (size_t)sound_starts(rec) + AUDIO_RATE / 4, to = from + AUDIO_RATE;
    int played = peak_of(rec, from, to);
    EXPECT_NEAR(played, machine * 0.125, machine * 0.125 * 0.03) << played << " of " << machine;
    EXPECT_NEAR(period_of(rec, from, to), period, period * 0.005) << "the machine's period: " << period;

    // Without audio nothing is recorded.
    fs::remove(pref + "out.raw");
    env_list env = window_env(pref, "3");
    env.push_back({"SDL_AUDIODRIVER", "disk"});
    env.push_back({"SDL_AUDIO_DISK_OUTPUT_FILE", pref + "out.raw"});
    program_result r = run_program(BIN, {"--roms", COPY, "--no-audio"}, env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(pref + "out.raw") && fs::file_size(pref + "out.raw") > 0);
}

// With vsync on a display of 62 Hz the game runs a frame per refresh, 62
// emulated frames a second, and the stream plays its sound that much faster
// (its frequency ratio) so that it keeps up with the game: the tone's
// period in the recording is the machine's over 62 / 59.1856, within the
// half percent by which the ratio steers the queue.
TEST_F(WindowProgram, WithVsyncTheSoundFollowsTheDisplaysRate)
{
    std::string pref = fresh_dir("tone_vsync") + "/";
    int machine = 0;
    double period = 0;
    machine_tone(pref, &machine, &period);
    if (HasFatalFailure()) return;

    write_file(pref + "korvan4.ini", "[video]\nvsync=1\n[game]\nfocus_pause=0\nstart_screen=0\n");
    std::string rec = record_sound(pref, {{"QM_HZ", "62"}}, 1.5);
    ASSERT_FALSE(rec.empty());
    size_t from = (size_t)sound_starts(rec) + AUDIO_RATE / 4, to = from + AUDIO_RATE;
    double want = period * BOARD_HZ / 62.0;
    EXPECT_NEAR(period_of(rec, from, to), want, want * 0.006)
        << "the machine's period: " << period << "; at the board's rate the stream would keep it";
}

TEST_F(WindowProgram, TheFindersPicture)
{
    std::string out = captures_dir();
    std::string pref = fresh_dir("finder") + "/";
    struct shot {
        const char* name;
        std::vector<std::string> args;
        const char* ini;
    } shots[] = {
        {"finder_no_copy", {}, ""},
        {"finder_bad_path", {"--roms", "/nonexistent"}, ""},
        {"finder_bad_path_spanish", {"--roms", "/nonexistent"}, "[game]\nlanguage=es\n"},
    };
    std::vector<picture> pics;
    for (const shot& s : shots) {
        write_file(pref + "korvan4.ini", s.ini);
        std::string png = out + s.name + ".png";
        fs::remove(png);
        env_list env = window_env(pref, "5");
        env.push_back({"QM_FIND_TEST", png});
        program_result r = run_program(BIN, s.args, env);
        EXPECT_EQ(r.code, 1) << s.name << r.err;
        picture p = load_png(png);
        ASSERT_EQ(p.w, 960) << s.name;
        ASSERT_EQ(p.h, 672) << s.name;
        for (auto [x, y] : {std::pair{0, 0}, {959, 0}, {0, 671}, {959, 671}}) EXPECT_EQ(p.at(x, y), 0x101018u) << s.name;
        pics.push_back(p);
    }
    // The error's lines, in its colour: "No Korvan 4 files found in /nonexistent"
    // is 39 characters, two lines of 38 and 1 from logical line 146 (x3).
    auto message_rows = [](const picture& p, int from, int to) {
        int n = 0;
        for (int y = from; y < to; y++)
            for (int x = 0; x < p.w; x++) n += p.at(x, y) == 0xFF7864u;
        return n;
    };
    EXPECT_EQ(message_rows(pics[0], 146 * 3, 200 * 3), 0);
    EXPECT_GT(message_rows(pics[1], 146 * 3, 154 * 3), 0);
    EXPECT_GT(message_rows(pics[1], 156 * 3, 164 * 3), 0);
    EXPECT_EQ(message_rows(pics[1], 166 * 3, 200 * 3), 0);
    // The Spanish help lines differ from the English ones; the error is the loader's own.
    int differ = 0;
    for (int y = 28 * 3; y < 136 * 3; y++)
        for (int x = 0; x < 960; x++) differ += pics[1].at(x, y) != pics[2].at(x, y);
    EXPECT_GT(differ, 1000);
    EXPECT_EQ(message_rows(pics[2], 146 * 3, 164 * 3), message_rows(pics[1], 146 * 3, 164 * 3));
}

}  // namespace
