// The program's ends asked from outside, and its console, on Windows: under
// Wine when cross-built (tests/support/wine_test.sh, with an X server of its
// own for the window). The fixture program runs on the synthetic copy as a
// child of this test; every wait has its limit.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/cart_sram.h"
#include "tests/support/windows_files.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

namespace {

// The build's paths are the host's; under Wine, drive Z: is the host's root.
std::string windows_path(const char* p)
{
    std::string s = p;
    if (s.empty() || s[0] != '/') return s;
    for (char& c : s)
        if (c == '/') c = '\\';
    return "Z:" + s;
}

const std::string PROGRAM = windows_path(KP_PROGRAM_BIN);
const std::string BIN = windows_path(KP_FIXTURE_BIN);
const std::string COPY = windows_path(KP_COPY_DIR);

bool has_temporary(const std::string& dir)
{
    for (const std::string& n : names_in(dir))
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) return true;
    return false;
}

using env_list = std::vector<std::pair<std::string, std::string>>;

struct child {
    HANDLE process = NULL;
    DWORD pid = 0;
};

// Starts the command line with env added to this program's own, its
// standard output and error streams into the files named; with no files it
// gets no streams at all, as from Explorer.
child start(const std::string& line, const env_list& env, const std::string& out, const std::string& err,
            DWORD flags = 0)
{
    std::vector<std::pair<std::wstring, std::wstring>> was;
    for (const auto& [k, v] : env) {
        wchar_t old[4096];
        DWORD n = GetEnvironmentVariableW(wide(k).c_str(), old, 4096);
        was.push_back({wide(k), n > 0 && n < 4096 ? std::wstring(old) : std::wstring(1, L'\0')});
        SetEnvironmentVariableW(wide(k).c_str(), wide(v).c_str());
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    auto open = [&](const std::string& p) {
        return p.empty() ? NULL
                         : CreateFileW(wide(p).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       &inherit, CREATE_ALWAYS, 0, NULL);
    };
    HANDLE o = open(out), e = open(err);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = o;
    si.hStdError = e;
    PROCESS_INFORMATION pi = {};
    std::wstring w = wide(line);
    child c;
    if (CreateProcessW(NULL, &w[0], NULL, NULL, TRUE, flags, NULL, NULL, &si, &pi)) {
        CloseHandle(pi.hThread);
        c.process = pi.hProcess;
        c.pid = pi.dwProcessId;
    } else {
        ADD_FAILURE() << "could not start " << line << ": system error " << GetLastError();
    }
    if (o) CloseHandle(o);
    if (e) CloseHandle(e);
    for (const auto& [k, v] : was) SetEnvironmentVariableW(k.c_str(), v[0] ? v.c_str() : NULL);
    return c;
}

const DWORD KILLED = 0x4B1D;   // the exit code of a child this test ended

// The child's exit code once it ends within ms; -1 when it does not (it is
// then ended).
long finish(child& c, DWORD ms)
{
    if (!c.process) return -1;
    long code = -1;
    DWORD got = 0;
    if (WaitForSingleObject(c.process, ms) == WAIT_OBJECT_0 && GetExitCodeProcess(c.process, &got)) code = (long)got;
    if (code < 0) {
        TerminateProcess(c.process, KILLED);
        WaitForSingleObject(c.process, 5000);
    }
    CloseHandle(c.process);
    c.process = NULL;
    return code;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// The window program's settings: no vsync, no pause, straight into the game.
const char* SETTINGS = "[video]\nvsync=0\n[game]\nfocus_pause=0\nstart_screen=0\n";

env_list window_env(const std::string& pref, const char* quit_after)
{
    return {{"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIO_DRIVER", "dummy"}, {"QM_PREF", pref},
            {"QM_QUIT_AFTER", quit_after}};
}

// Waits until text shows in the file (60 s at most).
bool shows(const std::string& path, const char* text)
{
    for (int i = 0; i < 1200; i++) {
        if (read_file(path).find(text) != std::string::npos) return true;
        Sleep(50);
    }
    return false;
}

uint32_t le32(const std::string& d, size_t at)
{
    return (uint32_t)(uint8_t)d[at] | (uint32_t)(uint8_t)d[at + 1] << 8 | (uint32_t)(uint8_t)d[at + 2] << 16 |
           (uint32_t)(uint8_t)d[at + 3] << 24;
}

// The child's top-level windows; class names into *classes when asked.
std::vector<HWND> windows_of(DWORD pid, std::vector<std::string>* classes = nullptr)
{
    struct search {
        DWORD pid;
        std::vector<HWND> found;
        std::vector<std::string> classes;
    } s = {pid, {}, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            search* s = (search*)p;
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t name[128] = {};
            GetClassNameW(w, name, 128);
            if (owner == s->pid) {
                s->found.push_back(w);
                s->classes.push_back(narrow(name));
            }
            return TRUE;
        },
        (LPARAM)&s);
    if (classes) *classes = s.classes;
    return s.found;
}

// The hidden window that hears the session's end, once the program has it.
bool has_session_window(DWORD pid)
{
    for (int i = 0; i < 200; i++) {
        std::vector<std::string> classes;
        windows_of(pid, &classes);
        for (const std::string& c : classes)
            if (c == "korvan-port session") return true;
        Sleep(50);
    }
    return false;
}

// A console event delivered as Windows delivers one: a thread of the
// process's own running the system's CtrlRoutine, which runs its handlers.
// NULL when it cannot be done here (the routine not exported, or not where
// it is in this process).
HANDLE console_event_thread(HANDLE process, DWORD event)
{
    HMODULE base = GetModuleHandleW(L"kernelbase.dll");
    FARPROC routine = base ? GetProcAddress(base, "CtrlRoutine") : NULL;
    if (!routine) return NULL;
    HMODULE theirs[256];
    DWORD bytes = 0;
    bool same = false;
    if (EnumProcessModules(process, theirs, sizeof theirs, &bytes))
        for (DWORD i = 0; i < bytes / sizeof theirs[0]; i++) same = same || theirs[i] == base;
    if (!same) return NULL;
    return CreateRemoteThread(process, NULL, 0, (LPTHREAD_START_ROUTINE)(void*)routine, (void*)(uintptr_t)event, 0,
                              NULL);
}

BOOL WINAPI pass_ctrl_c(DWORD event) { return event == CTRL_C_EVENT; }

// This program's console, which the programs it starts attach to (a
// program linked for the desktop gets none of its own), and its Ctrl+C
// kept from this program itself.
void have_console()
{
    static bool passing = false;
    if (!passing) passing = SetConsoleCtrlHandler(pass_ctrl_c, TRUE);
    // Wine starts a console program that it runs without a terminal on a
    // console that takes no requests: a console of its own instead.
    if (!GetConsoleWindow()) {
        FreeConsole();
        AllocConsole();
    }
}

// Sound of a headless run has reached the temporary of DIR\a.wav (60 s at
// most).
bool sounding(const std::string& dir)
{
    for (int i = 0; i < 1200; i++, Sleep(50)) {
        for (const std::string& n : names_in(dir))
            if (n.rfind("a.wav.", 0) == 0 && read_file(dir + "\\" + n).size() > (64u << 10)) return true;
    }
    return false;
}

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != NULL; }

enum end_way { END_CTRL_C, END_CTRL_BREAK, END_CLOSE, END_LOGOFF, END_SHUTDOWN, END_TASKKILL };

struct asked {
    bool done = false;
    std::string not_here;   // why this way cannot be delivered here
};

// Asks the program to end as the system would. After a closed console or
// the session's end the system ends the process as soon as its handler
// returns: so does this.
asked ask_to_end(child& c, end_way how)
{
    asked a;
    if (how == END_TASKKILL) {
        // Without /f: WM_CLOSE to each of the program's windows.
        child k = start("taskkill.exe /pid " + std::to_string(c.pid), {}, "", "");
        long code = finish(k, 30000);
        a.done = code == 0;
        if (!a.done) a.not_here = "taskkill ended with " + std::to_string(code);
        return a;
    }
    if (how == END_CTRL_C) {
        a.done = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        if (!a.done) a.not_here = "GenerateConsoleCtrlEvent failed: " + std::to_string(GetLastError());
        return a;
    }
    if (how == END_CTRL_BREAK || how == END_CLOSE) {
        // Wine's GenerateConsoleCtrlEvent sends Ctrl+C alone, and Wine ends
        // a console without the event: the system's own way, from here.
        HANDLE t = console_event_thread(c.process, how == END_CTRL_BREAK ? CTRL_BREAK_EVENT : CTRL_CLOSE_EVENT);
        if (!t) {
            a.not_here = "no CtrlRoutine of the system's to run in the program";
            return a;
        }
        a.done = true;
        if (how == END_CTRL_BREAK) {
            CloseHandle(t);
            return a;
        }
        WaitForSingleObject(t, 20000);
        CloseHandle(t);
    } else {
        LPARAM why = how == END_LOGOFF ? ENDSESSION_LOGOFF : 0;
        std::vector<HWND> ws = windows_of(c.pid);
        for (HWND w : ws) {
            DWORD_PTR yes = 0;
            if (SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, why, SMTO_BLOCK, 5000, &yes) && !yes)
                a.not_here = "a window refused the end of the session";
        }
        for (HWND w : ws) {
            DWORD_PTR r = 0;
            SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, why, SMTO_BLOCK, 20000, &r);
        }
        a.done = !ws.empty() && a.not_here.empty();
    }
    TerminateProcess(c.process, KILLED);
    return a;
}

const char* WAY_NAME[] = {"Ctrl+C", "Ctrl+Break", "a closed console", "a logoff", "a shutdown", "taskkill"};

}  // namespace

// Each end asked from outside, for the window program and the headless run:
// the window program saves its backup RAM and settings as a normal end does
// (the settings file, removed while it played, is there again) and ends
// with 0; the headless run completes its WAV and ends with 3, as after
// SIGTERM on Linux. Where the system ends the process once its handler
// returns, that is done here too, so the saves must be complete by then.
TEST(EndsWindows, EachEndSavesAsTheNormalEndDoes)
{
    have_console();
    std::vector<std::string> not_here;
    for (end_way how : {END_CTRL_C, END_CTRL_BREAK, END_CLOSE, END_LOGOFF, END_SHUTDOWN, END_TASKKILL}) {
        for (bool window : {true, false}) {
            std::string name = std::string(WAY_NAME[how]) + (window ? ", window" : ", headless");
            SCOPED_TRACE(name);
            std::string dir = fresh_dir("end_" + std::to_string(how) + (window ? "w" : "h")), pref = dir + "\\pref\\";
            ASSERT_TRUE(CreateDirectoryW(wide(pref).c_str(), NULL));
            write_file(pref + "korvan4.ini", SETTINGS);
            std::string out = dir + "\\out.txt", err = dir + "\\err.txt", wav = dir + "\\a.wav";
            // How the program's wait for its saves ended, in its own words.
            std::string report = dir + "\\end.txt";
            child c;
            if (window) {
                env_list e = window_env(pref, "120");
                e.push_back({"QM_END_REPORT", report});
                c = start(in_quotes(BIN) + " --roms " + in_quotes(COPY), e, out, err);
                ASSERT_TRUE(shows(err, "Title logo: ")) << read_file(err);
                // The game boots and counts the boot in its backup RAM.
                Sleep(2000);
                ASSERT_TRUE(DeleteFileW(wide(pref + "korvan4.ini").c_str()));
            } else {
                c = start(in_quotes(BIN) + " --headless --roms " + in_quotes(COPY) + " --frames 100000000 --wav " + in_quotes(wav),
                          {{"QM_END_REPORT", report}}, out, err);
                ASSERT_TRUE(sounding(dir)) << read_file(err);
            }
            ASSERT_TRUE(has_session_window(c.pid)) << "no window for the session's end";
            asked a = ask_to_end(c, how);
            long code = finish(c, 60000);
            if (!a.done) {
                not_here.push_back(name + ": " + a.not_here);
                continue;
            }
            // Once the system ends it, the exit code is the system's; it
            // does so as the handler returns, which must be once the saves
            // are done, not at the handler's limit. Ctrl+C, Ctrl+Break and
            // taskkill only ask: the program ends itself, no handler waits.
            bool ends_itself = how == END_CTRL_C || how == END_CTRL_BREAK || how == END_TASKKILL;
            EXPECT_EQ(read_file(report), ends_itself ? "(unreadable)" : "saved\n") << "how the wait for the saves ended";
            if (window) {
                EXPECT_TRUE(code == 0 || (!ends_itself && code == (long)KILLED)) << code << "\n" << read_file(err);
                EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u) << "the backup RAM not saved";
                EXPECT_EQ(read_file(pref + "korvan4.ini").rfind("; Korvan 4 (native port): settings.", 0), 0u)
                    << "the settings not saved";
                EXPECT_FALSE(has_temporary(pref));
            } else {
                EXPECT_TRUE(code == 3 || (!ends_itself && code == (long)KILLED)) << code << "\n" << read_file(err);
                std::string d = read_file(wav);
                ASSERT_GT(d.size(), 44u);
                EXPECT_EQ(le32(d, 4), d.size() - 8);
                EXPECT_EQ(le32(d, 40), d.size() - 44);
                EXPECT_FALSE(has_temporary(dir));
                EXPECT_NE(read_file(out).find("frames: "), std::string::npos) << read_file(out);
            }
        }
    }
    for (const std::string& n : not_here) printf("not run here: %s\n", n.c_str());
    // Under Wine each is delivered (Wine exports CtrlRoutine).
    if (under_wine()) {
        EXPECT_TRUE(not_here.empty());
    }
}

namespace {

struct cmd_result {
    long code = -1;
    std::string out, err;   // a console's screen: all in out
};

// Reads a pipe to its end on a thread of its own.
std::thread drain(HANDLE from, std::string* into)
{
    return std::thread([from, into] {
        char buf[4096];
        DWORD n;
        while (ReadFile(from, buf, sizeof buf, &n, NULL) && n > 0) into->append(buf, n);
        CloseHandle(from);
    });
}

// This program's console screen, blank, its cursor at the top.
void clear_screen(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO i;
    if (!GetConsoleScreenBufferInfo(screen, &i)) return;
    DWORD n;
    FillConsoleOutputCharacterW(screen, L' ', (DWORD)i.dwSize.X * i.dwSize.Y, {0, 0}, &n);
    SetConsoleCursorPosition(screen, {0, 0});
}

// What the screen shows down to its cursor, a line of text per row.
std::string screen_text(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO i;
    if (!GetConsoleScreenBufferInfo(screen, &i)) return "";
    std::string text;
    std::vector<wchar_t> row((size_t)i.dwSize.X + 1);
    for (SHORT y = 0; y <= i.dwCursorPosition.Y; y++) {
        DWORD n = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), (DWORD)i.dwSize.X, {0, y}, &n);
        row[n] = 0;
        std::string line = narrow(row.data());
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

// cmd.exe /c with the arguments given: in this program's console, whose
// screen is read back afterwards (what a command prompt's window shows),
// or with its streams into pipes and no console (a redirected run). cmd
// and everything it starts are in one job, ended past the time limit.
cmd_result run_cmd(const std::string& args, bool console, DWORD ms = 120000)
{
    cmd_result r;
    HANDLE job = CreateJobObjectW(NULL, NULL);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE out_r = NULL, out_w = NULL, err_r = NULL, err_w = NULL, screen = NULL;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    DWORD flags = CREATE_SUSPENDED;
    if (console) {
        have_console();
        // This program's own streams are the test runner's pipes: cmd is
        // given the console's.
        screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, NULL);
        SetConsoleScreenBufferSize(screen, {200, 400});
        clear_screen(screen);
        si.hStdInput = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, NULL);
        si.hStdOutput = si.hStdError = screen;
    } else {
        CreatePipe(&out_r, &out_w, &inherit, 0);
        CreatePipe(&err_r, &err_w, &inherit, 0);
        SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
        si.hStdOutput = out_w;
        si.hStdError = err_w;
        flags |= DETACHED_PROCESS;
    }
    std::wstring line = L"cmd.exe /c " + wide(args);
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessW(NULL, &line[0], NULL, NULL, TRUE, flags, NULL, NULL, &si, &pi);
    if (out_w) CloseHandle(out_w);
    if (err_w) CloseHandle(err_w);
    if (si.hStdInput) CloseHandle(si.hStdInput);
    std::thread out_reader, err_reader;
    if (out_r) out_reader = drain(out_r, &r.out);
    if (err_r) err_reader = drain(err_r, &r.err);
    if (started) {
        AssignProcessToJobObject(job, pi.hProcess);
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        DWORD code = 0;
        if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code))
            r.code = (long)code;
        CloseHandle(pi.hProcess);
    }
    // Anything cmd started holds the pipes until it ends.
    TerminateJobObject(job, KILLED);
    CloseHandle(job);
    if (out_reader.joinable()) out_reader.join();
    if (err_reader.joinable()) err_reader.join();
    if (screen) {
        r.out = screen_text(screen);
        CloseHandle(screen);
    }
    // Text as the program wrote it: the C runtime's text mode ends its lines
    // with CR LF.
    for (std::string* t : {&r.out, &r.err}) t->erase(std::remove(t->begin(), t->end(), '\r'), t->end());
    return r;
}

// A batch file that runs the command and ends with its exit code, as the
// command prompt waits for a desktop program only in a batch file.
std::string batch(const std::string& dir, const std::string& name, const std::string& command)
{
    std::string text = "@echo off\r\n" + command + "\r\nexit /b %errorlevel%\r\n";
    std::string path = dir + "\\" + name + ".bat";
    write_file(path, text);
    return path;
}

// The subsystem a program's file is linked for.
int subsystem_of(const std::string& exe)
{
    std::string d = read_file(exe);
    if (d.size() < 0x40 || d[0] != 'M' || d[1] != 'Z') return -1;
    uint32_t pe = le32(d, 0x3C);
    if (d.size() < pe + 24 + 70 || d.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return -1;
    // The optional header's Subsystem field, at 68 in both formats.
    return (uint8_t)d[pe + 24 + 68] | (uint8_t)d[pe + 24 + 69] << 8;
}

}  // namespace

// Started from Explorer no console window opens: both programs are linked
// for the desktop, and started with no console and no streams, as Explorer
// starts them, they run and end as always, their output going nowhere, and
// start no console host of their own.
TEST(ConsoleWindows, FromExplorerNoConsoleOpens)
{
    // As Explorer, this program has no console while it starts them.
    FreeConsole();
    EXPECT_EQ(subsystem_of(PROGRAM), IMAGE_SUBSYSTEM_WINDOWS_GUI) << PROGRAM;
    EXPECT_EQ(subsystem_of(BIN), IMAGE_SUBSYSTEM_WINDOWS_GUI) << BIN;
    const struct {
        std::string args;
        long code;
    } runs[] = {{" --version", 0}, {" --headless --frames 30 --roms " + in_quotes(COPY), 0}, {" --bad-option", 2}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.args);
        child c = start(in_quotes(BIN) + run.args, {}, "", "", DETACHED_PROCESS);
        ASSERT_NE(c.process, nullptr);
        bool host = false;
        for (int i = 0; i < 3000 && WaitForSingleObject(c.process, 20) == WAIT_TIMEOUT; i++) {
            HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32W e = {};
            e.dwSize = sizeof e;
            for (BOOL more = Process32FirstW(all, &e); more; more = Process32NextW(all, &e))
                host = host || (e.th32ParentProcessID == c.pid && _wcsicmp(e.szExeFile, L"conhost.exe") == 0);
            CloseHandle(all);
        }
        EXPECT_FALSE(host) << "a console host was started for it";
        EXPECT_EQ(finish(c, 1000), run.code);
    }
}

// Started from a command prompt, the headless runner's and the ROM tools'
// output and exit codes reach it: in its console their text shows on the
// screen (read back here); redirected to pipes each stream goes into its
// own.
// The command prompt waits for them in a batch file and with start /wait,
// and passes their exit codes on.
TEST(ConsoleWindows, FromTheCommandPromptOutputAndExitCodesReachIt)
{
    std::string dir = fresh_dir("cmd");
    const struct {
        const char* name;
        std::string args;
        env_list env;
        long code;
        const char* out;   // on the standard output
        const char* err;   // on the standard error stream
    } cases[] = {
        {"version", " --version", {}, 0, "korvan-port 1.0.0\n", nullptr},
        {"bad_option", " --bad-option", {}, 2, nullptr, "Usage: korvan4 [GAME | --roms GAME]"},
        {"run", " --headless --frames 30 --roms " + in_quotes(COPY), {}, 0, "frames: 30 in ", nullptr},
        {"rom_info", " --headless --frames 2 --roms " + in_quotes(COPY), {{"QM_ROMS_INFO", "1"}}, 0,
         "interpreter\nprofile supported\n", nullptr},
        {"no_game", " --headless --frames 2 --roms " + in_quotes(dir + "\\nothing"), {}, 1, nullptr,
         "Pass your copy of the game (a folder or a zip) with --roms.\n"},
    };
    for (bool console : {true, false}) {
        for (const auto& c : cases) {
            for (bool by_start : {false, true}) {
                std::string how = std::string(c.name) + (console ? " in a console" : " into pipes") +
                                  (by_start ? ", start /wait" : ", a batch file");
                SCOPED_TRACE(how);
                std::string command = in_quotes(BIN) + c.args;
                std::string args = by_start ? "start \"\" /wait " + command
                                            : in_quotes(batch(dir, c.name, command));
                for (const auto& [k, v] : c.env) SetEnvironmentVariableW(wide(k).c_str(), wide(v).c_str());
                cmd_result r = run_cmd(args, console);
                for (const auto& [k, v] : c.env) SetEnvironmentVariableW(wide(k).c_str(), NULL);
                EXPECT_EQ(r.code, c.code) << r.out << r.err;
                // Wine's start.exe starts the program through ShellExecuteExW,
                // which gives it none of the redirected streams.
                if (!console && by_start && under_wine()) continue;
                const std::string& out = r.out;
                const std::string& err = console ? r.out : r.err;
                if (c.out) {
                    EXPECT_NE(out.find(c.out), std::string::npos) << "out: " << r.out << "\nerr: " << r.err;
                    if (!console) {
                        EXPECT_EQ(r.err.find(c.out), std::string::npos) << r.err;
                    }
                }
                if (c.err) {
                    EXPECT_NE(err.find(c.err), std::string::npos) << "out: " << r.out << "\nerr: " << r.err;
                    if (!console) {
                        EXPECT_EQ(r.out.find(c.err), std::string::npos) << r.out;
                    }
                }
            }
        }
    }
}

// A second copy started on the same preferences folder says so, plays, and
// saves nothing there; the first saves as always when it ends.
TEST(EndsWindows, ASecondCopySavesNothingAndSaysSo)
{
    have_console();
    std::string dir = fresh_dir("second"), pref = dir + "\\pref\\";
    ASSERT_TRUE(CreateDirectoryW(wide(pref).c_str(), NULL));
    write_file(pref + "korvan4.ini", SETTINGS);
    const std::string line = in_quotes(BIN) + " --roms " + in_quotes(COPY);
    child first = start(line, window_env(pref, "120"), dir + "\\out1.txt", dir + "\\err1.txt");
    ASSERT_TRUE(shows(dir + "\\err1.txt", "Title logo: ")) << read_file(dir + "\\err1.txt");
    Sleep(2000);
    const std::string ini = read_file(pref + "korvan4.ini");
    const std::vector<std::string> names = names_in(pref);
    child second = start(line, window_env(pref, "3"), dir + "\\out2.txt", dir + "\\err2.txt");
    EXPECT_EQ(finish(second, 90000), 0);
    std::string said = read_file(dir + "\\err2.txt");
    EXPECT_NE(said.find("The game is already open: this copy saves nothing"), std::string::npos) << said;
    EXPECT_EQ(names_in(pref), names) << "the second copy wrote in the folder";
    EXPECT_EQ(read_file(pref + "korvan4.ini"), ini);
    ASSERT_TRUE(has_session_window(first.pid));
    asked a = ask_to_end(first, END_LOGOFF);
    EXPECT_TRUE(a.done) << a.not_here;
    finish(first, 60000);
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u) << "the first copy did not save";
}

namespace {

// A text of the version block's first translation; "" when missing.
std::string version_text(const std::string& exe, const char* name)
{
    std::wstring w = wide(exe);
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(w.c_str(), &ignored);
    if (!size) return "";
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(w.c_str(), 0, size, block.data())) return "";
    struct translation {
        WORD language, codepage;
    }* t = nullptr;
    UINT n = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", (void**)&t, &n) || n < sizeof *t) return "";
    wchar_t key[128];
    swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%hs", t->language, t->codepage, name);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(block.data(), key, (void**)&text, &n) || !text) return "";
    return narrow(text);
}

// The program's manifest, as the system's loader reads it.
std::string manifest_of(const std::string& exe)
{
    HMODULE m = LoadLibraryExW(wide(exe).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return "";
    std::string text;
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));   // RT_MANIFEST
    HGLOBAL g = r ? LoadResource(m, r) : NULL;
    if (g) text.assign((const char*)LockResource(g), SizeofResource(m, r));
    FreeLibrary(m);
    return text;
}

}  // namespace

// Explorer's Properties and the Task Manager show the program's own version
// block, not a library's; the manifest lifts MAX_PATH, makes the C
// runtime's code page UTF-8, asks for per-monitor DPI and names Windows 10
// and 11.
TEST(ResourcesWindows, BothProgramsSayWhoTheyAre)
{
    for (const std::string& exe : {PROGRAM, BIN}) {
        SCOPED_TRACE(exe);
        std::string file = exe.substr(exe.find_last_of("\\/") + 1);
        EXPECT_EQ(version_text(exe, "ProductName"), "Korvan 4");
        EXPECT_EQ(version_text(exe, "ProductVersion"), "1.0.0");
        EXPECT_EQ(version_text(exe, "FileVersion"), "1.0.0");
        EXPECT_EQ(version_text(exe, "OriginalFilename"), file);
        EXPECT_EQ(version_text(exe, "FileDescription").rfind("Korvan 4", 0), 0u);
        std::string m = manifest_of(exe);
        for (const char* part : {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
                                 "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
                                 ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            EXPECT_NE(m.find(part), std::string::npos) << part << "\n" << m;
    }
}

namespace {

// The program's game window as the screen shows it, into a BMP file of the
// build's window captures (for a person to look at).
void capture_window(DWORD pid, const std::string& name)
{
    for (HWND w : windows_of(pid)) {
        RECT r;
        if (!IsWindowVisible(w) || !GetWindowRect(w, &r) || r.right - r.left < 320) continue;
        int width = r.right - r.left, height = r.bottom - r.top;
        HDC screen = GetDC(NULL), mem = CreateCompatibleDC(screen);
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
        HGDIOBJ was = SelectObject(mem, b);
        BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        SelectObject(mem, was);
        size_t row = ((size_t)width * 3 + 3) & ~(size_t)3, size = row * height;
        BITMAPFILEHEADER fh = {0x4D42, (DWORD)(sizeof fh + sizeof bi.bmiHeader + size), 0, 0,
                               (DWORD)(sizeof fh + sizeof bi.bmiHeader)};
        std::string out((const char*)&fh, sizeof fh);
        out.append((const char*)&bi.bmiHeader, sizeof bi.bmiHeader);
        out.append((const char*)bits, size);
        CreateDirectoryW(wide(windows_path(KP_CAPTURES_DIR)).c_str(), NULL);
        write_file(windows_path(KP_CAPTURES_DIR) + "\\" + name + ".bmp", out);
        DeleteObject(b);
        DeleteDC(mem);
        ReleaseDC(NULL, screen);
        return;
    }
}

}  // namespace

// A backup or sync program holds sram.bin open without sharing: the game
// starts with an empty backup RAM, says at start, in the player's language,
// that the file is not kept, and leaves it as it was when it ends.
TEST(EndsWindows, AHeldBackupRamIsSaidAndKept)
{
    have_console();
    struct row {
        const char* language;
        const char* said;
    } rows[] = {
        {"en", "sram.bin cannot be read: it is left as it is and nothing is saved to it"},
        {"es", "sram.bin no se puede leer: se deja como está y no se guarda nada en él"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.language);
        std::string dir = fresh_dir(std::string("held_") + r.language), pref = dir + "\\pref\\";
        ASSERT_TRUE(CreateDirectoryW(wide(pref).c_str(), NULL));
        write_file(pref + "korvan4.ini", std::string(SETTINGS) + "language=" + r.language + "\n");
        const std::string held(65536, '\x5A');
        write_file(pref + "sram.bin", held);
        HANDLE hold = CreateFileW(wide(pref + "sram.bin").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        child c = start(in_quotes(BIN) + " --roms " + in_quotes(COPY), window_env(pref, "3"), dir + "\\out.txt",
                        dir + "\\err.txt");
        // The start notice, while it shows (2.5 s), for the captures.
        if (shows(dir + "\\err.txt", "Title logo: ")) {
            Sleep(600);
            capture_window(c.pid, std::string("held_sram_") + r.language);
        }
        EXPECT_EQ(finish(c, 90000), 0);
        CloseHandle(hold);
        std::string err = read_file(dir + "\\err.txt");
        EXPECT_NE(err.find(std::string(r.said) + " (" + pref + "sram.bin)"), std::string::npos) << err;
        EXPECT_EQ(read_file(pref + "sram.bin"), held);
        EXPECT_FALSE(has_temporary(pref));
    }
}

// Wine's own end of the session (wineboot --end-session: the end of the
// session's messages to every window, then the end of each process) is a
// shutdown to the window program: it saves before Wine ends it. A headless
// run that taskkill asked to end before it ends with 3 and a complete WAV.
// Last, as it ends every program of the prefix that has a window.
TEST(SessionWindows, WinesOwnEndOfTheSession)
{
    if (!under_wine()) GTEST_SKIP() << "only under Wine";
    // Wine's end of the session ends the console's host and, with it, every
    // program attached to it: this one lets go of its console first.
    FreeConsole();
    std::string dir = fresh_dir("wineboot"), pref = dir + "\\pref\\";
    ASSERT_TRUE(CreateDirectoryW(wide(pref).c_str(), NULL));
    write_file(pref + "korvan4.ini", SETTINGS);
    child c = start(in_quotes(BIN) + " --roms " + in_quotes(COPY), window_env(pref, "120"), dir + "\\out.txt",
                    dir + "\\err.txt");
    ASSERT_TRUE(shows(dir + "\\err.txt", "Title logo: ")) << read_file(dir + "\\err.txt");
    Sleep(2000);
    ASSERT_TRUE(DeleteFileW(wide(pref + "korvan4.ini").c_str()));
    ASSERT_TRUE(has_session_window(c.pid));
    const std::string wav = dir + "\\a.wav";
    child run = start(in_quotes(BIN) + " --headless --roms " + in_quotes(COPY) + " --frames 100000000 --wav " +
                          in_quotes(wav),
                      {}, dir + "\\run_out.txt", dir + "\\run_err.txt");
    ASSERT_TRUE(sounding(dir)) << read_file(dir + "\\run_err.txt");
    ASSERT_TRUE(has_session_window(run.pid));
    asked a = ask_to_end(run, END_TASKKILL);
    EXPECT_TRUE(a.done) << a.not_here;
    child boot = start("wineboot.exe --end-session", {}, dir + "\\boot.txt", dir + "\\boot.txt");
    ASSERT_NE(boot.process, nullptr);
    EXPECT_EQ(finish(boot, 60000), 0) << read_file(dir + "\\boot.txt");
    EXPECT_EQ(finish(run, 20000), 3) << read_file(dir + "\\run_err.txt");
    std::string d = read_file(wav);
    ASSERT_GT(d.size(), 44u);
    EXPECT_EQ(le32(d, 4), d.size() - 8);
    EXPECT_EQ(le32(d, 40), d.size() - 44);
    long code = finish(c, 20000);
    EXPECT_NE(code, -1) << "Wine did not end it";
    EXPECT_EQ(boots_in(read_file(pref + "sram.bin")), 1u) << "the backup RAM not saved";
    EXPECT_EQ(read_file(pref + "korvan4.ini").rfind("; Korvan 4 (native port): settings.", 0), 0u)
        << "the settings not saved";
    EXPECT_FALSE(has_temporary(pref));
    EXPECT_FALSE(has_temporary(dir));
}
