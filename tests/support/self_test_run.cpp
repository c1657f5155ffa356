/*
 * Runs the window program for a number of passes and captures its window from outside while the
 * last pass is held on the screen. The hold file is the handshake: its appearance starts the
 * capture, and its removal lets the program go on. self_test_fixture starts a child program and
 * waits for it, while self_test_in_process changes this process's environment and returns the
 * waiting step for the caller to run. Both first empty the preferences folder, write the settings
 * and remove files left by an earlier run of the same name.
 */
#include "tests/support/self_test_run.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The folder, the hold file and the captures all take this name, so runs of one page that must not
// overwrite each other need names of their own.
std::string base_name(const self_test_run& r)
{
    return r.name.empty() ? r.page : r.name;
}

std::string hold_path(const self_test_run& r)
{
    return scratch_path("selftest_" + base_name(r) + ".held");
}

std::map<std::string, std::string> report_of(const std::string& text)
{
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t e = text.find('\n', at);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(at, e - at);
        size_t eq = line.find('=');
        // Only the first '=' splits, so "a=b=c" gives a the value "b=c". A line without one is
        // dropped, and a repeated key keeps its last value.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
        at = e + 1;
    }
    return out;
}

// Waits until the program holds its last pass (the hold file is there) or
// has ended, captures the window, keeps the report and lets it go on.
bool hold_and_grab(const std::string& hold, const std::function<bool()>& ended, self_test_result* out)
{
    bool held = false;
    for (int i = 0; i < 12000 && !ended(); i++) {   // 120 s: the longest pages on a slow machine
        if (fs::exists(hold)) {
            held = true;
            break;
        }
        sleep_ms(10);
    }
    if (held) {
        // The anchors demand the exact title, and of several matches the last is taken. With no
        // match there is no X capture, but the report is still read.
        std::string id = shell_line("xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null | tail -1");
        if (!id.empty()) capture_window(id, out->x_png);
        out->report = report_of(read_file(hold));
    }
    // Comes after the capture and the report, because the program moves on once the file is gone.
    // It also runs when nothing was held; a missing file is no error here.
    fs::remove(hold);
    out->held = held;
    return held;
}

}  // namespace

std::string self_test_pref(const self_test_run& r)
{
    std::string dir = fresh_dir("selftest_" + base_name(r));
    // Both paths returned end in a slash, since callers append file names directly.
    if (r.set_pref) return dir + "/";
    // SDL's per-user folder under HOME.
    std::string pref = dir + "/.local/share/Quillmark/korvan4/";
    fs::create_directories(pref);
    return pref;
}

static env_list run_env(const self_test_run& r, const std::string& pref, const std::string& png)
{
    env_list env = {{"SDL_VIDEODRIVER", "x11"},
                    {"SDL_RENDER_DRIVER", "software"},
                    {"SDL_AUDIODRIVER", "dummy"},
                    {"QM_WINDOW_TEST", std::to_string(r.passes) + "," + png + "," + r.page},
                    {"QM_WINDOW_TEST_HOLD", hold_path(r)}};
    if (r.set_pref) env.push_back({"QM_PREF", pref});
    else env.push_back({"HOME", pref.substr(0, pref.size() - strlen(".local/share/Quillmark/korvan4/"))});
    for (const auto& e : r.env) env.push_back(e);
    return env;
}

static void prepare_pref(const self_test_run& r, const std::string& pref, self_test_result* out)
{
    out->pref = pref;
    out->driver_png = captures_dir() + base_name(r) + ".png";
    out->x_png = captures_dir() + base_name(r) + "_x.png";
    fs::remove(out->driver_png);
    fs::remove(out->x_png);
    write_file(pref + "korvan4.ini", r.settings);
    // Runs after the settings are written, so it may replace them.
    if (r.prepare) r.prepare(pref);
    // A leftover hold file would look at once like a program being held.
    fs::remove(hold_path(r));
}

self_test_result self_test_fixture(const std::string& binary, const std::string& copy, const self_test_run& r)
{
    self_test_result out;
    std::string pref = self_test_pref(r);
    prepare_pref(r, pref, &out);
    env_list env = run_env(r, pref, out.driver_png);
    std::string err_path = scratch_path("selftest_" + base_name(r) + ".err");
    std::vector<std::string> unset;
    // XDG_DATA_HOME takes precedence over .local/share under HOME, so an inherited value would
    // lead the program away from the folder prepared here.
    if (!r.set_pref) unset = {"QM_PREF", "XDG_DATA_HOME"};
    pid_t pid = program_start(binary, {"--roms", copy}, env, "", err_path, "", false, unset);
    int code = -1;
    bool done = false;
    auto ended = [&] {
        // An ended program is no longer a child and must not be asked about again, so done and
        // code keep the first answer.
        if (!done) done = program_ended(pid, &code);
        return done;
    };
    hold_and_grab(hold_path(r), ended, &out);
    if (!done) code = program_wait(pid, 30);
    out.code = code;
    out.err = read_output(err_path);
    return out;
}

std::function<bool(const std::function<bool()>&)> self_test_in_process(const self_test_run& r,
                                                                     self_test_result* out)
{
    std::string pref = self_test_pref(r);
    prepare_pref(r, pref, out);
    for (const auto& [k, v] : run_env(r, pref, out->driver_png)) env_set(k, v);
    std::string hold = hold_path(r);
    // The hold path is copied into the function, but out is only a pointer: the result must
    // outlive the returned function.
    return [hold, out](const std::function<bool()>& ended) { return hold_and_grab(hold, ended, out); };
}

long captures_differ(const std::string& a, const std::string& b)
{
    picture p = load_png(a), q = load_png(b);
    // A capture that did not load has width 0. If only q failed, its width differs from p's.
    if (!p.w || p.w != q.w || p.h != q.h) return -1;
    long n = 0;
    // The mask leaves the top eight bits of each pixel out of the comparison.
    for (size_t i = 0; i < p.px.size(); i++) n += (p.px[i] & 0xFFFFFF) != (q.px[i] & 0xFFFFFF);
    return n;
}
