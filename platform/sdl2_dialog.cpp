// The open-folder dialog: the desktop's own dialog program (zenity or
// kdialog) on a thread of its own, as SDL3 does on Linux; without one, an
// immediate failure through the callback (no list), so that a caller
// waiting for the callback never hangs.
#include "platform/sdl2_internal.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kp3 {

namespace {

std::string find_program(const char* name)
{
    const char* path = getenv("PATH");
    if (!path) return {};
    std::string all(path);
    size_t from = 0;
    while (from <= all.size()) {
        size_t to = all.find(':', from);
        if (to == std::string::npos) to = all.size();
        std::string dir = all.substr(from, to - from);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            struct stat st;
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        from = to + 1;
    }
    return {};
}

// Runs the dialog without a shell (the default folder is an argument, never
// part of a command line) and returns its exit status and standard output.
int run_dialog(const std::vector<std::string>& args, std::string& out)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // The program ignores SIGPIPE for itself; the dialog gets the default.
        signal(SIGPIPE, SIG_DFL);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[1024];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void dialog_thread(SDL_DialogFileCallback callback, void* userdata, std::vector<std::string> args, char separator)
{
    std::string out;
    int status = run_dialog(args, out);
    if (status == 0) {
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        std::vector<std::string> paths;
        size_t from = 0;
        while (from < out.size()) {
            size_t to = out.find(separator, from);
            if (to == std::string::npos) to = out.size();
            if (to > from) paths.push_back(out.substr(from, to - from));
            from = to + 1;
        }
        std::vector<const char*> list;
        for (const std::string& p : paths) list.push_back(p.c_str());
        list.push_back(nullptr);
        callback(userdata, list.data(), -1);
    } else if (status == 1) {
        const char* none[1] = {nullptr};
        callback(userdata, none, -1);  // cancelled
    } else {
        ::SDL_SetError("The folder dialog could not run");
        callback(userdata, nullptr, -1);
    }
}

}  // namespace

void SDL_ShowOpenFolderDialog(SDL_DialogFileCallback callback, void* userdata, SDL_Window* window,
                              const char* default_location, bool allow_many)
{
    if (!callback) return;
    std::vector<std::string> args;
    char separator = '\n';
    std::string program = find_program("zenity");
    if (!program.empty()) {
        args = {program, "--file-selection", "--directory"};
        if (allow_many) {
            args.push_back("--multiple");
            args.push_back("--separator=\n");
        }
        if (default_location && *default_location) args.push_back(std::string("--filename=") + default_location);
    } else if (!(program = find_program("kdialog")).empty()) {
        args = {program, "--getexistingdirectory", default_location && *default_location ? default_location : "."};
    } else {
        // As SDL3 answers: no list, and the reason in SDL_GetError.
        ::SDL_SetError("No folder dialog program (zenity or kdialog) was found");
        callback(userdata, nullptr, -1);
        return;
    }
    try {
        std::thread(dialog_thread, callback, userdata, std::move(args), separator).detach();
    } catch (...) {
        ::SDL_SetError("The folder dialog could not start");
        callback(userdata, nullptr, -1);
    }
}

}  // namespace kp3
