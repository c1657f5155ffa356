// Runs the fixture program as a child process and collects what it says,
// and a test's own call in a child, each with a time limit. On Windows the
// programs start through CreateProcessW, each in a job object that ends it
// and its own children together.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Starts binary in the background: env (NAME=VALUE pairs) added to a copy
// of the test's own environment and the names in unset taken from it, its
// standard output and error streams into the files named ("" for the null
// device), in dir when one is given. With ignore_hangup it starts as under
// nohup (Windows has no hangup). Its pid; -1 when it cannot start (on
// Windows: on POSIX the child then ends with 127).
pid_t program_start(const std::string& binary, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env, const std::string& out_path,
                    const std::string& err_path, const std::string& dir = "", bool ignore_hangup = false,
                    const std::vector<std::string>& unset = {});

// The exit code in a wait status: 128 + the signal for one that ended it.
// Windows has no wait status: program_wait's is the exit code itself.
int exit_code(int status);

// Its exit code (128 + the signal for one that ended it; on Windows the
// code of an exception that ended it) once the child ends within the
// seconds, its wait status in *status when asked; -1 when it has not (it
// is then killed); 127, as for a binary that cannot be run, when there is
// no child (pid -1). *peak, when asked, gets the peak of its resident set
// in bytes (on Windows its working set's).
int program_wait(pid_t pid, double seconds, int* status_out = nullptr, long long* peak = nullptr);

// Asks the program to end, as the desktop does when a session ends: SIGTERM
// on POSIX; on Windows WM_CLOSE to each of its windows.
void program_ask_to_end(pid_t pid);

// What a failure says of program_wait's or in_child's code: "it hung" for
// -1, the signal (or on Windows the exception) that ended it, else "".
std::string how_it_ended(int code);

// Whether the child has ended, without waiting: its code (program_wait's)
// in *code once it has, when it is no longer a child.
bool program_ended(pid_t pid, int* code);

// As program_start, with the standard output and error streams given as
// descriptors of the caller's (-1 for the null device), and SIGPIPE at its
// default whatever the test's is.
pid_t program_start_fds(const std::string& binary, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& env, int out_fd, int err_fd);

// The writing end of a pipe whose reader has gone: a write to it fails
// (EPIPE), or ends a writer that has SIGPIPE at its default. -1 on failure.
int closed_pipe(void);

// The binary and its arguments (and the environment it was given), as a
// failure names a run.
std::string program_call(const std::string& binary, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {});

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
program_result run_program(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env = {},
                           const std::string& dir = "", double seconds = RUN_PROGRAM_SECONDS);

// Runs fn in a child process with a limit of its own (in_child's), so that
// a call which blocks (an open of a FIFO nobody writes, a wait that never
// ends) fails the test naming `what` instead of holding it. fn returns the
// child's exit code (0-255) and may put a line for the test into *said; it
// must not use the test framework's assertions, which the child cannot
// report. The exit code (128 + the signal for one that ended it), or
// RUN_TIMED_OUT.
int run_in_child(const std::string& what, double seconds, const std::function<int(std::string* said)>& fn,
                 std::string* said = nullptr);

// A shell command's standard output (sh's; cmd's on Windows). It runs with
// a time limit that ends it whole (on POSIX under coreutils' timeout, in a
// process group of the timeout's own), so a command that waits for ever
// (xdotool's --sync for a window that never comes) fails the test naming it
// once the seconds have passed. *status gets the shell's wait status (-1
// when the command could not be started).
std::string shell_output(const std::string& command, double seconds, int* status = nullptr);
