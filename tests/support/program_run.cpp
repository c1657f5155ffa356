// What the runs of programs and calls in children have in common on every
// system; the starts and waits themselves are in system_posix.cpp and
// system_windows.cpp.
#include "tests/support/program_run.h"

#include <filesystem>

namespace fs = std::filesystem;

// Nothing is quoted, so an argument with a space in it reads as two; the result is for messages,
// not for a shell.
std::string program_call(const std::string& binary, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env)
{
    std::string s;
    for (const auto& [k, v] : env) s += k + "=" + v + " ";
    s += binary;
    for (const std::string& a : args) s += " " + a;
    return s;
}

program_result run_program(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env, const std::string& dir,
                           double seconds)
{
    static int runs = 0;
    // The counter gives each run in this process its own pair of output files.
    std::string base = scratch_path("run_" + std::to_string(runs++));
    std::string out_path = base + ".out", err_path = base + ".err";
    pid_t pid = program_start(binary, args, env, out_path, err_path, dir);
    program_result r;
    r.code = program_wait(pid, seconds);
    r.out = read_output(out_path);
    r.err = read_output(err_path);
    // Only a timeout arrives here as -1, since a program that could not start gives 127. Both
    // streams have been read by now, so the message can quote the error output.
    if (r.code == -1) {
        r.code = RUN_TIMED_OUT;
        ADD_FAILURE() << "did not end within " << seconds << " s (killed): " << program_call(binary, args, env)
                      << "\nits standard error: " << r.err;
    }
    // With an error code passed in, a file that is missing or cannot be removed does not throw.
    std::error_code ec;
    fs::remove(out_path, ec);
    fs::remove(err_path, ec);
    return r;
}

int run_in_child(const std::string& what, double seconds, const std::function<int(std::string* said)>& fn,
                 std::string* said)
{
    static int calls = 0;
    std::string said_path = scratch_path("child_said_" + std::to_string(calls++));
    int code = in_child(
        [&] {
            // The child's memory is its own, so the text comes back through a file whose path was
            // chosen before the child started. It is written only after fn returns: a child that
            // is killed inside fn hands nothing over.
            std::string s;
            int c = fn(&s);
            write_file(said_path, s);
            return c;
        },
        seconds);
    std::string s = read_file(said_path);
    std::error_code ec;
    fs::remove(said_path, ec);
    if (said) *said = s;
    if (code == -1) {
        ADD_FAILURE() << what << ": did not end within " << seconds << " s (killed)";
        return RUN_TIMED_OUT;
    }
    return code;
}
