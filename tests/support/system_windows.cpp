// The test support's calls into the system, Windows' form: the scratch
// folder under GetTempPathW, folders and links, the environment through
// _wputenv_s, programs started by CreateProcessW in a job object of their
// own, and a call "in a child": the test program run again on the current
// test (Windows has no fork).
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

#include <windows.h>
#include <winioctl.h>
#include <psapi.h>

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& s)
{
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), w.data(), n);
    return w;
}

std::string narrow(const std::wstring& w)
{
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

// The path as the wide calls read it at any length: whole, with "\\?\" in
// front (which also turns off the cut at MAX_PATH).
std::wstring long_form(const std::string& path)
{
    std::wstring w = wide(path);
    DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    full.resize(n);
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring& a)
{
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, L'\\');
    return q + L"\"";
}

std::wstring command_line(const std::string& binary, const std::vector<std::string>& args)
{
    std::wstring line = quoted(wide(binary));
    for (const std::string& a : args) line += L" " + quoted(wide(a));
    return line;
}

// A copy of this process's environment with env set and unset removed, as
// CreateProcessW takes it. Windows compares the names without case.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& env,
                               const std::vector<std::string>& unset)
{
    auto same_name = [](const std::wstring& entry, const std::wstring& name) {
        return entry.size() > name.size() && entry[name.size()] == L'=' &&
               CompareStringOrdinal(entry.c_str(), (int)name.size(), name.c_str(), (int)name.size(), TRUE) ==
                   CSTR_EQUAL;
    };
    std::vector<std::wstring> entries;
    wchar_t* all = GetEnvironmentStringsW();
    for (const wchar_t* e = all; *e; e += wcslen(e) + 1) entries.push_back(e);
    FreeEnvironmentStringsW(all);
    std::vector<std::wstring> names;
    for (const std::string& k : unset) names.push_back(wide(k));
    for (const auto& kv : env) names.push_back(wide(kv.first));
    std::vector<std::wstring> kept;
    for (const std::wstring& e : entries) {
        bool drop = false;
        for (const std::wstring& n : names) drop = drop || same_name(e, n);
        if (!drop) kept.push_back(e);
    }
    for (const auto& [k, v] : env) kept.push_back(wide(k) + L"=" + wide(v));
    std::wstring block;
    for (const std::wstring& e : kept) block += e + L'\0';
    return block + L'\0';
}

// A handle the child inherits: the file at path written from its start
// (the null device for ""), or a duplicate of one of the caller's.
HANDLE inheritable_file(const std::string& path)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    std::wstring name = path.empty() ? L"NUL" : wide(path);
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                       path.empty() ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE inheritable_copy(HANDLE h)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

HANDLE null_input(void)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
}

struct child_process {
    HANDLE process;
    HANDLE job;   // ends the child and what it started; null when the system gave none
};

std::mutex children_lock;
std::map<pid_t, child_process> children;

// Starts the program in a job of its own that ends it whole once closed,
// with the standard streams given (closed here afterwards). Its pid, -1
// when it could not start.
pid_t start(const std::string& binary, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& unset,
            HANDLE out, HANDLE err, const std::string& dir)
{
    // A crash ends the child with its code instead of waiting on a dialog;
    // children inherit the error mode.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    HANDLE in = null_input();
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    std::wstring line = command_line(binary, args);
    std::wstring block = environment_block(env, unset);
    std::wstring app = wide(binary), folder = wide(dir);
    PROCESS_INFORMATION pi = {};
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
              CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(),
                             dir.empty() ? nullptr : folder.c_str(), &si, &pi);
    // Named with the system's reason, which the caller's exit code (127)
    // cannot tell.
    DWORD why = ok ? 0 : GetLastError();
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok) {
        fprintf(stderr, "Could not start %s: %s, system error %lu\n", binary.c_str(),
                in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE
                    ? "a standard stream could not be opened"
                    : "CreateProcessW failed",
                (unsigned long)why);
        return -1;
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit = {};
    limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job && (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
                !AssignProcessToJobObject(job, pi.hProcess))) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    std::lock_guard<std::mutex> hold(children_lock);
    children[(pid_t)pi.dwProcessId] = {pi.hProcess, job};
    return (pid_t)pi.dwProcessId;
}

// Takes the child out of the table: its handles, the caller's to close;
// false when there is no such child.
bool take_child(pid_t pid, child_process* c)
{
    std::lock_guard<std::mutex> hold(children_lock);
    auto it = children.find(pid);
    if (it == children.end()) return false;
    *c = it->second;
    children.erase(it);
    return true;
}

// Its exit code once it has ended within the wait already made; else -1,
// and it is ended, with all it started. Its handles are closed. The peak
// of its working set in *peak when asked.
int finish(const child_process& c, bool ended, long long* peak = nullptr)
{
    int code = -1;
    if (ended) {
        DWORD got = 0;
        GetExitCodeProcess(c.process, &got);
        code = (int)got;
        PROCESS_MEMORY_COUNTERS m = {};
        m.cb = sizeof m;
        if (peak && GetProcessMemoryInfo(c.process, &m, sizeof m)) *peak = (long long)m.PeakWorkingSetSize;
    } else {
        if (c.job) TerminateJobObject(c.job, 1);
        TerminateProcess(c.process, 1);
        WaitForSingleObject(c.process, 5000);
    }
    if (c.job) CloseHandle(c.job);
    CloseHandle(c.process);
    return code;
}

DWORD milliseconds(double seconds)
{
    double ms = seconds * 1000;
    return ms >= (double)INFINITE - 1 ? INFINITE - 1 : ms <= 0 ? 0 : (DWORD)ms;
}

// Its exit code once it ends within the seconds; -1 when it has not (it is
// then ended, with all it started); 127 when there is no such child. The
// peak of its working set in *peak when asked.
int wait_for(pid_t pid, double seconds, long long* peak = nullptr)
{
    child_process c;
    if (!take_child(pid, &c)) return 127;
    return finish(c, WaitForSingleObject(c.process, milliseconds(seconds)) == WAIT_OBJECT_0, peak);
}

// The test program run again as the child of in_child: its call number,
// the results of the calls before it, the scratch folder it shares, where
// its standard error goes and the event it sets once it gets to the call
// (a handle it inherits).
const char* CHILD_CALL = "KP_TEST_CHILD_CALL";
const char* CHILD_RESULTS = "KP_TEST_CHILD_RESULTS";
const char* CHILD_ROOT = "KP_TEST_CHILD_ROOT";
const char* CHILD_ERR = "KP_TEST_CHILD_ERR";
const char* CHILD_REACHED = "KP_TEST_CHILD_REACHED";
// How long a child may take to get to its call.
const double CHILD_START_SECONDS = 120;

bool is_child(void) { return getenv(CHILD_CALL) != nullptr; }

std::string this_program(void)
{
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), (DWORD)path.size());
    path.resize(n);
    return narrow(path);
}

}  // namespace

std::string temp_folder(const std::string& prefix)
{
    wchar_t tmp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, tmp);
    if (n == 0 || n > MAX_PATH) return "";
    std::string base = forward_slashes(narrow(std::wstring(tmp, n)));
    if (!base.empty() && base.back() != '/') base += '/';
    static unsigned serial = 0;
    for (int tries = 0; tries < 1000; tries++) {
        char tail[32];
        snprintf(tail, sizeof tail, "%lu_%u", (unsigned long)GetCurrentProcessId(), serial++);
        std::string path = base + prefix + tail;
        if (CreateDirectoryW(wide(path).c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
    return "";
}

const std::string& scratch_root(void)
{
    static std::string root;
    if (root.empty()) {
        // A child of in_child works in its parent's folder, which it leaves.
        const char* shared = getenv(CHILD_ROOT);
        if (shared && *shared) return root = shared;
        root = temp_folder("kp_test_");
        if (root.empty()) abort();
        atexit([] {
            std::error_code ec;
            fs::remove_all(fs::path(wide(root)), ec);
        });
    }
    return root;
}

bool make_dir(const std::string& path) { return CreateDirectoryW(long_form(path).c_str(), nullptr) != 0; }

bool hard_link(const std::string& from, const std::string& to)
{
    return CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr) != 0;
}

bool make_link(const std::string& target, const std::string& link)
{
    DWORD at = GetFileAttributesW(long_form(target).c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_DIRECTORY)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    std::wstring to = wide(target);
    for (wchar_t& c : to)
        if (c == L'/') c = L'\\';
    // Wine's CreateSymbolicLinkW says yes and makes nothing: only a reparse
    // point found there counts.
    std::wstring name = long_form(link);
    if (CreateSymbolicLinkW(name.c_str(), to.c_str(), flags)) {
        DWORD made = GetFileAttributesW(name.c_str());
        if (made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    }
    return false;
}

std::string forward_slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

FILE* open_file(const std::string& path, const char* mode)
{
    return _wfopen(long_form(path).c_str(), wide(mode).c_str());
}

bool resize_file(const std::string& path, uint64_t size)
{
    HANDLE h = CreateFileW(long_form(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Sparse first, so that a hole of a terabyte takes no disk.
    DWORD got = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &got, nullptr);
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = (LONGLONG)size;
    bool ok = SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) != 0;
    CloseHandle(h);
    return ok;
}

bool folder_names(const std::string& dir, std::vector<std::string>* names)
{
    names->clear();
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((long_form(dir) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        std::wstring n = found.cFileName;
        if (n != L"." && n != L"..") names->push_back(narrow(n));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

bool file_exists(const std::string& path)
{
    return GetFileAttributesW(long_form(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void env_set(const std::string& name, const std::string& value) { _wputenv_s(wide(name).c_str(), wide(value).c_str()); }

void env_unset(const std::string& name) { _wputenv_s(wide(name).c_str(), L""); }

long long peak_memory(void)
{
    PROCESS_MEMORY_COUNTERS m = {};
    m.cb = sizeof m;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m)) return 0;
    return (long long)m.PeakWorkingSetSize;
}

int in_child(const std::function<int()>& f, double seconds, std::string* err)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return f();   // outside a test there is nothing to run again
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The calls of this test so far, and what they gave.
    static std::string in_test;
    static std::vector<int> results;
    if (name != in_test) {
        in_test = name;
        results.clear();
    }
    size_t call = results.size();

    if (is_child()) {
        size_t wanted = strtoul(getenv(CHILD_CALL), nullptr, 10);
        if (call < wanted) {
            const char* given = getenv(CHILD_RESULTS);
            for (size_t i = 0; given && i < call; i++) given = strchr(given, ',') ? strchr(given, ',') + 1 : nullptr;
            int r = given ? atoi(given) : 0;
            results.push_back(r);
            return r;
        }
        SetEvent((HANDLE)(uintptr_t)strtoull(getenv(CHILD_REACHED), nullptr, 10));
        const char* err_path = getenv(CHILD_ERR);
        if (err_path && *err_path && !_wfreopen(wide(err_path).c_str(), L"w", stderr)) _exit(120);
        int code = f();
        fflush(nullptr);
        _exit(code & 0xFF);
    }

    static int children_run = 0;
    std::string err_path = err ? scratch_path("child_" + std::to_string(children_run++) + ".err") : "";
    std::string given;
    for (int r : results) given += (given.empty() ? "" : ",") + std::to_string(r);
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE reached = CreateEventW(&sa, TRUE, FALSE, nullptr);
    fflush(nullptr);
    // The child's own results stay out of the report the parent writes.
    pid_t pid = reached ? start(this_program(),
                                {"--gtest_filter=" + name, "--gtest_catch_exceptions=0",
                                 "--gtest_also_run_disabled_tests"},
                                {{CHILD_CALL, std::to_string(call)},
                                 {CHILD_RESULTS, given},
                                 {CHILD_ROOT, scratch_root()},
                                 {CHILD_ERR, err_path},
                                 {CHILD_REACHED, std::to_string((uintptr_t)reached)}},
                                {"GTEST_OUTPUT"}, inheritable_file(""), inheritable_file(err_path), "")
                        : -1;
    int code = 127;
    child_process c;
    if (pid != -1 && take_child(pid, &c)) {
        // The limit is the call's own: the start of a program and its way
        // through the test to the call take a while under Wine, and more on
        // a busy machine.
        HANDLE both[2] = {reached, c.process};
        DWORD first = WaitForMultipleObjects(2, both, FALSE, milliseconds(CHILD_START_SECONDS));
        bool got_there = WaitForSingleObject(reached, 0) == WAIT_OBJECT_0;
        bool ended = first == WAIT_OBJECT_0 + 1 ||
                     (got_there && WaitForSingleObject(c.process, milliseconds(seconds)) == WAIT_OBJECT_0);
        code = finish(c, ended);
        if (!got_there) {
            ADD_FAILURE() << (ended ? "the child did not get to the call: the test took another way there (exit code " +
                                          std::to_string(code) + ")"
                                    : "the child did not get to the call within " +
                                          std::to_string((int)CHILD_START_SECONDS) + " s");
            code = -1;
        }
    }
    if (reached) CloseHandle(reached);
    if (err) *err = read_output(err_path);
    std::error_code ec;
    if (err) fs::remove(fs::path(wide(err_path)), ec);
    results.push_back(code);
    return code;
}

pid_t program_start(const std::string& binary, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& env, const std::string& out_path,
                    const std::string& err_path, const std::string& dir, bool ignore_hangup,
                    const std::vector<std::string>& unset)
{
    return start(binary, args, env, unset, inheritable_file(out_path), inheritable_file(err_path), dir);
}

int exit_code(int status) { return status; }

int program_wait(pid_t pid, double seconds, int* status_out, long long* peak)
{
    if (pid <= 0) return 127;
    int code = wait_for(pid, seconds, peak);
    if (status_out) *status_out = code;
    return code;
}

static BOOL CALLBACK close_if_its(HWND w, LPARAM pid)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == (DWORD)pid) PostMessageW(w, WM_CLOSE, 0, 0);
    return TRUE;
}

void program_ask_to_end(pid_t pid)
{
    if (pid > 0) EnumWindows(close_if_its, (LPARAM)pid);
}

std::string how_it_ended(int code)
{
    if (code == -1) return "it hung";
    if (code >= 0 && code <= 255) return "";
    char text[48];
    snprintf(text, sizeof text, "ended by exception 0x%08lX", (unsigned long)(DWORD)code);
    return text;
}

bool program_ended(pid_t pid, int* code)
{
    {
        std::lock_guard<std::mutex> hold(children_lock);
        auto it = children.find(pid);
        if (it != children.end() && WaitForSingleObject(it->second.process, 0) == WAIT_TIMEOUT) return false;
    }
    *code = wait_for(pid, 0);
    return true;
}

pid_t program_start_fds(const std::string& binary, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& env, int out_fd, int err_fd)
{
    HANDLE out = out_fd >= 0 ? inheritable_copy((HANDLE)_get_osfhandle(out_fd)) : inheritable_file("");
    HANDLE err = err_fd >= 0 ? inheritable_copy((HANDLE)_get_osfhandle(err_fd)) : inheritable_file("");
    return start(binary, args, env, {}, out, err, "");
}

int closed_pipe(void)
{
    HANDLE r, w;
    if (!CreatePipe(&r, &w, nullptr, 0)) return -1;
    CloseHandle(r);
    int fd = _open_osfhandle((intptr_t)w, _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(w);
    return fd;
}

std::string shell_output(const std::string& command, double seconds, int* status)
{
    static int runs = 0;
    std::string out_path = scratch_path("shell_" + std::to_string(runs++) + ".out");
    wchar_t system[MAX_PATH];
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    std::string cmd = narrow(std::wstring(system, n)) + "\\cmd.exe";
    pid_t pid = start(cmd, {"/c", command}, {}, {}, inheritable_file(out_path), inheritable_file(""), "");
    int code = pid == -1 ? -1 : wait_for(pid, seconds);
    if (pid != -1 && code == -1) ADD_FAILURE() << "did not end within " << seconds << " s (ended): " << command;
    if (status) *status = code;
    std::string out = read_file(out_path);
    std::error_code ec;
    fs::remove(fs::path(wide(out_path)), ec);
    return out;
}

held_open::held_open(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths) {
        HANDLE h = CreateFileW(wide(p).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) ADD_FAILURE() << p << " could not be held open: system error " << GetLastError();
        else handles_.push_back(h);
    }
}

held_open::~held_open() { let_go(); }

void held_open::let_go()
{
    for (void* h : handles_) CloseHandle((HANDLE)h);
    handles_.clear();
}

named_pipe::named_pipe(const std::string& name, pipe_role role, const std::string& text)
    : path_("\\\\.\\pipe\\kp_" + std::to_string(GetCurrentProcessId()) + "_" + name), text_(text),
      take_(role == PIPE_TAKES)
{
    // One instance, one client: a second open of the name fails.
    HANDLE h = CreateNamedPipeW(wide(path_).c_str(), (take_ ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) |
                                                          FILE_FLAG_FIRST_PIPE_INSTANCE,
                                PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 1 << 16, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << path_ << " could not be made: system error " << GetLastError();
        return;
    }
    handle_ = h;
    if (role == PIPE_SILENT) return;
    thread_ = CreateThread(nullptr, 0, serve, this, 0, nullptr);
    if (!thread_) ADD_FAILURE() << "no thread for " << path_ << ": system error " << GetLastError();
}

unsigned long __stdcall named_pipe::serve(void* self)
{
    named_pipe* p = (named_pipe*)self;
    HANDLE h = (HANDLE)p->handle_;
    DWORD n = 0;
    bool connected = ConnectNamedPipe(h, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    if (connected && p->take_) {
        char buf[4096];
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) p->got_.append(buf, n);
    } else if (connected) {
        WriteFile(h, p->text_.data(), (DWORD)p->text_.size(), &n, nullptr);
        FlushFileBuffers(h);
    }
    // Closed, as a writer that ends closes its end: the reader then meets
    // the pipe's end (a disconnect would be a read error there).
    CloseHandle(h);
    return 0;
}

std::string named_pipe::taken()
{
    if (thread_ && !ended_) {
        // A program that never came: the test's own open lets the thread go.
        if (WaitForSingleObject((HANDLE)thread_, 0) == WAIT_TIMEOUT) {
            HANDLE c = CreateFileW(wide(path_).c_str(), take_ ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            if (c != INVALID_HANDLE_VALUE) {
                char buf[4096];
                DWORD n;
                if (!take_)
                    while (ReadFile(c, buf, sizeof buf, &n, nullptr) && n > 0) {
                    }
                CloseHandle(c);
            }
        }
        WaitForSingleObject((HANDLE)thread_, INFINITE);
        ended_ = true;
    }
    return got_;
}

named_pipe::~named_pipe()
{
    taken();
    // The thread closes the pipe it serves.
    if (thread_) CloseHandle((HANDLE)thread_);
    else if (handle_) CloseHandle((HANDLE)handle_);
}
