// The test support's calls into the system, POSIX's form: the scratch
// folder, folders and links, the environment, calls in a forked child and
// programs run as children.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

std::string temp_folder(const std::string& prefix)
{
    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so the template
    // must be a writable string.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

// Made on the first call and shared by later ones; an empty root means not made yet.
const std::string& scratch_root(void)
{
    static std::string root;
    if (root.empty()) {
        root = temp_folder("kp_test_");
        if (root.empty()) abort();
        // Registered after root is constructed, so it runs before root is destroyed.
        atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
    }
    return root;
}

bool make_dir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool hard_link(const std::string& from, const std::string& to) { return link(from.c_str(), to.c_str()) == 0; }

bool make_link(const std::string& target, const std::string& link)
{
    return symlink(target.c_str(), link.c_str()) == 0;
}

std::string forward_slashes(std::string path) { return path; }

FILE* open_file(const std::string& path, const char* mode) { return fopen(path.c_str(), mode); }

bool resize_file(const std::string& path, uint64_t size) { return truncate(path.c_str(), (off_t)size) == 0; }

bool folder_names(const std::string& dir, std::vector<std::string>* names)
{
    names->clear();
    std::error_code ec;
    // A folder that cannot be opened leaves ec set and the loop without a turn. The iterator skips
    // "." and "..".
    for (const auto& e : fs::directory_iterator(dir, ec)) names->push_back(e.path().filename().string());
    return !ec;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link whose target is gone counts as missing.
    return stat(path.c_str(), &st) == 0;
}

void env_set(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void env_unset(const std::string& name) { unsetenv(name.c_str()); }

long long peak_memory(void)
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is taken as KiB: 2048 gives 2097152 bytes.
    return u.ru_maxrss * 1024LL;
}

int in_child(const std::function<int()>& f, double seconds, std::string* err)
{
    std::string err_path;
    if (err) {
        static int calls = 0;
        err_path = scratch_path("child_err_" + std::to_string(calls++));
    }
    // Output still buffered at the fork would be copied into the child and written twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (err && !freopen(err_path.c_str(), "w", stderr)) _exit(120);
        int code = f();
        fflush(nullptr);
        // _exit skips the atexit handlers, so the child leaves the shared scratch folder to its
        // parent. It flushes no streams either, hence the fflush before it. Only the low 8 bits of
        // code arrive: 256 reads as 0.
        _exit(code);
    }
    int status = 0;
    // Time is counted in 10 ms naps, not by a clock: with seconds at 1, the child is killed once
    // waited reaches 1010.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited > seconds * 1000) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG, so the killed child is reaped before the return.
            waitpid(pid, &status, 0);
            if (err) *err = read_file(err_path);
            return -1;
        }
        usleep(10000);
    }
    if (err) {
        *err = read_file(err_path);
        unlink(err_path.c_str());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: becomes binary with its arguments, or ends with 127.
[[noreturn]] static void program_exec(const std::string& binary, const std::vector<std::string>& args)
{
    // The pointers borrow from binary and args, which outlive the call to execv. execv searches no
    // PATH and returns only on failure.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// Returns without waiting. What fails in the child before the exec shows only later, as exit code
// 127 from program_wait; a failed fork gives -1, which program_wait also turns into 127.
pid_t program_start(const std::string& binary, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env, const std::string& out_path,
                    const std::string& err_path, const std::string& dir, bool ignore_hangup,
                    const std::vector<std::string>& unset)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (ignore_hangup) signal(SIGHUP, SIG_IGN);   // kept across exec, as nohup does
        // Unset first, so a name in both lists ends up set.
        for (const std::string& k : unset) unsetenv(k.c_str());
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        const char* out = out_path.empty() ? "/dev/null" : out_path.c_str();
        const char* err = err_path.empty() ? "/dev/null" : err_path.c_str();
        int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
        // Comes after the opens: relative output paths are taken from the caller's folder, a
        // relative binary from dir.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        program_exec(binary, args);
    }
    return pid;
}

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int program_wait(pid_t pid, double seconds, int* status_out, long long* peak)
{
    // wait4 would read -1 or 0 as a whole group of children, not one.
    if (pid <= 0) return 127;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    rusage use = {};
    // Short runs are seen at once, long ones looked at every 50 ms.
    int nap_ms = 1;
    while (wait4(pid, &status, WNOHANG, &use) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // On a timeout *status_out tells of the SIGKILL, while *peak is left untouched.
            waitpid(pid, &status, 0);
            if (status_out) *status_out = status;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(nap_ms));
        // Naps run 1, 2, 4, 8, 16, 32, then 50 ms.
        nap_ms = std::min(nap_ms * 2, 50);
    }
    if (status_out) *status_out = status;
    if (peak) *peak = use.ru_maxrss * 1024LL;
    return exit_code(status);
}

void program_ask_to_end(pid_t pid)
{
    // kill with 0 or -1 would signal many processes, this one's own group among them.
    if (pid > 0) kill(pid, SIGTERM);
}

std::string how_it_ended(int code)
{
    if (code == -1) return "it hung";
    // 139 is read as signal 11. A program that itself exits with 139 looks the same.
    if (code > 128 && code < 128 + NSIG)
        return "ended by signal " + std::to_string(code - 128) + " (" + strsignal(code - 128) + ")";
    return "";
}

bool program_ended(pid_t pid, int* code)
{
    int status = 0;
    // A child found ended is reaped here, so asking again gives true with code 127, as for a pid
    // that is no child.
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == 0) return false;
    *code = got == pid ? exit_code(status) : 127;
    return true;
}

pid_t program_start_fds(const std::string& binary, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& env, int out_fd, int err_fd)
{
    pid_t pid = fork();
    if (pid == 0) {
        // An ignored SIGPIPE would stay ignored across exec; by default, a write to a pipe without
        // a reader ends the program.
        signal(SIGPIPE, SIG_DFL);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(out_fd >= 0 ? out_fd : null, 1) < 0 || dup2(err_fd >= 0 ? err_fd : null, 2) < 0)
            _exit(127);
        program_exec(binary, args);
    }
    return pid;
}

int closed_pipe(void)
{
    int p[2];
    if (pipe(p) != 0) return -1;
    // With no reader left, a write to the returned end fails or raises SIGPIPE. The caller closes
    // that end.
    close(p[0]);
    return p[1];
}

std::string shell_output(const std::string& command, double seconds, int* status)
{
    std::string quoted = "'";
    // A single quote ends the quoted part, adds an escaped quote and opens a new part: it's
    // becomes 'it'\''s'.
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    char limit[32];
    snprintf(limit, sizeof limit, "%g", seconds);
    std::string out;
    // popen's own shell parses this line first, hence the quoting. timeout asks the command to end
    // at the limit and kills it 2 s later. Only standard output is captured.
    FILE* p = popen(("timeout -k 2 " + std::string(limit) + " sh -c " + quoted).c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    // Read to the end before pclose, so that a long output cannot block the command on a full
    // pipe.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int s = pclose(p);
    // 124: ended by the timeout; 137: killed after it, for ignoring the end.
    if (WIFEXITED(s) && (WEXITSTATUS(s) == 124 || WEXITSTATUS(s) == 137))
        ADD_FAILURE() << "did not end within " << limit << " s (ended): " << command;
    // This is the raw wait status, which exit_code decodes.
    if (status) *status = s;
    return out;
}
