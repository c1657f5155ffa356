#include "tests/support/self_test_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string first_line(const std::string& path)
{
    std::string s = read_file(path);
    size_t e = s.find('\n');
    return e == std::string::npos ? s : s.substr(0, e);
}

// The thread `tid` of process `pid` waits for a reader of a FIFO in open().
// Kernels that hide wchan still show the system call (openat, or open).
bool in_fifo_open(pid_t pid, pid_t tid)
{
    std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
    std::string wchan = first_line(task + "/wchan");
    if (wchan == "wait_for_partner" || wchan == "fifo_open") return true;
    if (!wchan.empty() && wchan != "0") return false;
    std::string call = first_line(task + "/syscall");
    return call.rfind("257 ", 0) == 0 || call.rfind("2 ", 0) == 0;
}

std::string base_name(const self_test_run& r)
{
    return r.name.empty() ? r.page : r.name;
}

// Waits until the program stands in the FIFO's open() (or has ended),
// captures the window, and lets it go on.
bool hold_and_grab(pid_t pid, pid_t tid, const std::string& fifo, const std::function<bool()>& ended,
                   self_test_result* out)
{
    bool held = false;
    for (int i = 0; i < 12000 && !ended(); i++) {   // 120 s: the longest pages on a slow machine
        if (in_fifo_open(pid, tid)) {
            sleep_ms(30);
            held = in_fifo_open(pid, tid);
            if (held) break;
        }
        sleep_ms(10);
    }
    if (held) {
        std::string id = shell_line("xdotool search --onlyvisible --name '^Korvan 4$' 2>/dev/null | tail -1");
        if (!id.empty()) capture_window(id, out->x_png);
    }
    // The reader completes the program's open; the name goes, so its commit
    // fails and nothing is renamed into place.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    unlink(fifo.c_str());
    if (fd >= 0) {
        char buf[65536];
        for (int i = 0; i < 3000; i++) {   // until the writer closes
            ssize_t n = read(fd, buf, sizeof buf);
            if (n == 0) break;
            if (n < 0 && errno != EAGAIN) break;
            if (n < 0) {
                if (ended()) break;
                sleep_ms(5);
            }
        }
        close(fd);
    }
    out->held = held;
    return held;
}

}  // namespace

std::string self_test_pref(const self_test_run& r)
{
    std::string dir = fresh_dir("selftest_" + base_name(r));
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
                    {"QM_WINDOW_TEST", std::to_string(r.passes) + "," + png + "," + r.page}};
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
    if (r.prepare) r.prepare(pref);
    mkfifo((pref + "sram.bin.tmp").c_str(), 0600);
}

self_test_result self_test_fixture(const std::string& binary, const std::string& copy, const self_test_run& r)
{
    self_test_result out;
    std::string pref = self_test_pref(r);
    prepare_pref(r, pref, &out);
    env_list env = run_env(r, pref, out.driver_png);
    std::string err_path = scratch_path("selftest_" + base_name(r) + ".err");
    pid_t pid = fork();
    if (pid == 0) {
        if (!r.set_pref) {
            unsetenv("QM_PREF");
            unsetenv("XDG_DATA_HOME");
        }
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(127);
        execl(binary.c_str(), binary.c_str(), "--roms", copy.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    bool done = false;
    auto ended = [&] {
        if (!done && waitpid(pid, &status, WNOHANG) == pid) done = true;
        return done;
    };
    hold_and_grab(pid, pid, pref + "sram.bin.tmp", ended, &out);
    if (!done) {
        for (int i = 0; i < 3000 && !ended(); i++) sleep_ms(10);
        if (!done) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    out.err = read_file(err_path);
    return out;
}

std::function<bool(const std::function<bool()>&)> self_test_in_process(const self_test_run& r,
                                                                     self_test_result* out)
{
    std::string pref = self_test_pref(r);
    prepare_pref(r, pref, out);
    for (const auto& [k, v] : run_env(r, pref, out->driver_png)) setenv(k.c_str(), v.c_str(), 1);
    pid_t self = getpid();
    std::string fifo = pref + "sram.bin.tmp";
    return [self, fifo, out](const std::function<bool()>& ended) { return hold_and_grab(self, self, fifo, ended, out); };
}

long captures_differ(const std::string& a, const std::string& b)
{
    picture p = load_png(a), q = load_png(b);
    if (!p.w || p.w != q.w || p.h != q.h) return -1;
    long n = 0;
    for (size_t i = 0; i < p.px.size(); i++) n += (p.px[i] & 0xFFFFFF) != (q.px[i] & 0xFFFFFF);
    return n;
}
