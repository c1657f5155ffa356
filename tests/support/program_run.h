// Runs the fixture program as a child process and collects what it says.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

inline int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Its exit code (128 + the signal for one that ended it) once the child ends
// within the seconds; -1 when it has not (it is then killed).
inline int program_wait(pid_t pid, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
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

// env: NAME=VALUE pairs added to a copy of the test's own environment.
inline program_result run_program(const std::string& binary, const std::vector<std::string>& args,
                                  const std::vector<std::pair<std::string, std::string>>& env = {},
                                  const std::string& dir = "")
{
    std::string base = scratch_path("run_" + std::to_string(getpid()));
    std::string out_path = base + ".out", err_path = base + ".err";
    pid_t pid = program_start(binary, args, env, out_path, err_path, dir);
    program_result r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = exit_code(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}
