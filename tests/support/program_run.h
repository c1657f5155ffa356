// Runs the fixture program as a child process and collects what it says,
// and a test's own call in a child, each with a time limit.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/files.h"

struct program_result {
    int code = -1;
    std::string out;
    std::string err;
};

// In a child: becomes binary with its arguments, or ends with 127.
[[noreturn]] inline void program_exec(const std::string& binary, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// Starts binary in the background: env (NAME=VALUE pairs) added to a copy
// of the test's own environment, its standard output and error streams into
// the files named ("" for /dev/null), in dir when one is given. With
// ignore_hangup it starts as under nohup. Its pid.
inline pid_t program_start(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env, const std::string& out_path,
                           const std::string& err_path, const std::string& dir = "", bool ignore_hangup = false)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (ignore_hangup) signal(SIGHUP, SIG_IGN);   // kept across exec, as nohup does
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        const char* out = out_path.empty() ? "/dev/null" : out_path.c_str();
        const char* err = err_path.empty() ? "/dev/null" : err_path.c_str();
        int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        program_exec(binary, args);
    }
    return pid;
}

inline int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Its exit code (128 + the signal for one that ended it) once the child ends
// within the seconds, its wait status in *status when asked; -1 when it has
// not (it is then killed); 127, as for a binary that cannot be run, when
// there is no child (pid -1).
inline int program_wait(pid_t pid, double seconds, int* status_out = nullptr)
{
    if (pid <= 0) return 127;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    // Short runs are seen at once, long ones looked at every 50 ms.
    int nap_ms = 1;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (status_out) *status_out = status;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(nap_ms));
        nap_ms = std::min(nap_ms * 2, 50);
    }
    if (status_out) *status_out = status;
    return exit_code(status);
}

// As program_start, with the standard output and error streams given as
// descriptors of the caller's (-1 for /dev/null), and SIGPIPE at its
// default whatever the test's is.
inline pid_t program_start_fds(const std::string& binary, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& env, int out_fd, int err_fd)
{
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(out_fd >= 0 ? out_fd : null, 1) < 0 || dup2(err_fd >= 0 ? err_fd : null, 2) < 0)
            _exit(127);
        program_exec(binary, args);
    }
    return pid;
}

// The writing end of a pipe whose reader has gone: a write to it fails
// (EPIPE), or ends a writer that has SIGPIPE at its default. -1 on failure.
inline int closed_pipe(void)
{
    int p[2];
    if (pipe(p) != 0) return -1;
    close(p[0]);
    return p[1];
}

// The binary and its arguments (and the environment it was given), as a
// failure names a run.
inline std::string program_call(const std::string& binary, const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& env = {})
{
    std::string s;
    for (const auto& [k, v] : env) s += k + "=" + v + " ";
    s += binary;
    for (const std::string& a : args) s += " " + a;
    return s;
}

// How long run_program waits unless told otherwise. A run of the fixture
// program takes seconds; the longest (the sound catalogue) took 24 s under
// the sanitizers on a machine loaded three times over: this leaves room for
// a busier and smaller one, and names a hang well before the test runner's
// own limit ends the whole test.
inline constexpr double RUN_PROGRAM_SECONDS = 300;
// The code of a run that had not ended within its limit: no exit code or
// signal reads as it.
inline constexpr int RUN_TIMED_OUT = -2;

// env: NAME=VALUE pairs added to a copy of the test's own environment. A
// run that has not ended within the seconds is killed, fails the test with
// its command line and gives RUN_TIMED_OUT.
inline program_result run_program(const std::string& binary, const std::vector<std::string>& args,
                                  const std::vector<std::pair<std::string, std::string>>& env = {},
                                  const std::string& dir = "", double seconds = RUN_PROGRAM_SECONDS)
{
    std::string base = scratch_path("run_" + std::to_string(getpid()));
    std::string out_path = base + ".out", err_path = base + ".err";
    pid_t pid = program_start(binary, args, env, out_path, err_path, dir);
    program_result r;
    r.code = program_wait(pid, seconds);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    if (r.code == -1) {
        r.code = RUN_TIMED_OUT;
        ADD_FAILURE() << "did not end within " << seconds << " s (killed): " << program_call(binary, args, env)
                      << "\nits standard error: " << r.err;
    }
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}

// Runs fn in a child process with a limit of its own, so that a call which
// blocks (an open of a FIFO nobody writes, a wait that never ends) fails the
// test naming `what` instead of holding it. fn returns the child's exit code
// (0-255) and may put a line for the test into *said; it must not use the
// test framework's assertions, which the child cannot report. The exit code
// (128 + the signal for one that ended it), or RUN_TIMED_OUT.
inline int run_in_child(const std::string& what, double seconds, const std::function<int(std::string* said)>& fn,
                        std::string* said = nullptr)
{
    static int calls = 0;
    std::string said_path = scratch_path("child_" + std::to_string(getpid()) + "_" + std::to_string(calls++));
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::string s;
        int code = fn(&s);
        FILE* f = fopen(said_path.c_str(), "w");
        if (f) {
            fputs(s.c_str(), f);
            fclose(f);
        }
        _exit(code & 0xFF);
    }
    int code = program_wait(pid, seconds);
    std::string s = read_file(said_path);
    unlink(said_path.c_str());
    if (said) *said = s;
    if (code == -1) {
        ADD_FAILURE() << what << ": did not end within " << seconds << " s (killed)";
        return RUN_TIMED_OUT;
    }
    return code;
}

// A shell command's standard output. It runs under coreutils' timeout, in a
// process group of the timeout's own that it ends whole, so a command that
// waits for ever (xdotool's --sync for a window that never comes) fails the
// test naming it once the seconds have passed. *status gets the shell's wait
// status (-1 when the command could not be started).
inline std::string shell_output(const std::string& command, double seconds, int* status = nullptr)
{
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    char limit[32];
    snprintf(limit, sizeof limit, "%g", seconds);
    std::string out;
    FILE* p = popen(("timeout -k 2 " + std::string(limit) + " sh -c " + quoted).c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int s = pclose(p);
    // 124: ended by the timeout; 137: killed after it, for ignoring the end.
    if (WIFEXITED(s) && (WEXITSTATUS(s) == 124 || WEXITSTATUS(s) == 137))
        ADD_FAILURE() << "did not end within " << limit << " s (ended): " << command;
    if (status) *status = s;
    return out;
}
