#include "app/end_events.h"

#include <signal.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>

#include "gamedata/env.h"
#include "services/file_write.h"

// About as long as the system waits before it ends a process anyway.
static const DWORD END_WAIT_MS = 5000;

static HANDLE end_written;   // set by end_events_done
static HANDLE wait_over;     // set by a handler that waited, as it returns
static volatile LONG asked, waiting;

// Waits for the saves before the system ends the process. QM_END_REPORT
// (for the tests) names a file that then says how the wait ended: "saved",
// or "limit" when the system would have ended the process first.
static void wait_for_the_saves(void)
{
    InterlockedExchange(&waiting, 1);
    DWORD got = WaitForSingleObject(end_written, END_WAIT_MS);
    const char* report = gd_getenv("QM_END_REPORT");
    if (report && *report) {
        const char* how = got == WAIT_OBJECT_0 ? "saved\n" : "limit\n";
        host_write_file_replace(report, how, strlen(how));
    }
    SetEvent(wait_over);
}

static void ask_to_end(void)
{
    // Once: SIGTERM's handler may be gone after the first, and the default
    // action would end the program in the middle of its saves.
    if (InterlockedExchange(&asked, 1) == 0) raise(SIGTERM);
}

// Runs on a thread of the system's. After Ctrl+C or Ctrl+Break the process
// lives on and ends itself; after a closed console, a logoff or a shutdown
// the system ends it as soon as this returns.
static BOOL WINAPI on_console_event(DWORD event)
{
    ask_to_end();
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) wait_for_the_saves();
    return TRUE;
}

// A program with windows gets the end of the session as window messages,
// and SDL's window does nothing with them. This hidden window takes them on
// a thread of its own, which the headless run (no event loop) needs too.
// It stays until the process ends: destroyed, it would hear no later end.
static LRESULT CALLBACK session_window(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    // taskkill without /f, or a task manager's "End task".
    if (message == WM_CLOSE) {
        ask_to_end();
        return 0;
    }
    // The session may still be kept by another program: the end waits for
    // WM_ENDSESSION, which says it goes.
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == WM_ENDSESSION) {
        if (wp) {
            ask_to_end();
            wait_for_the_saves();
        }
        return 0;
    }
    return DefWindowProcW(w, message, wp, lp);
}

static DWORD WINAPI session_thread(void*)
{
    WNDCLASSW c = {};
    c.lpfnWndProc = session_window;
    c.hInstance = GetModuleHandleW(NULL);
    c.lpszClassName = L"korvan-port session";
    if (!RegisterClassW(&c)) return 1;
    // Top-level, as a message-only window hears no end of the session.
    if (!CreateWindowExW(0, c.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, NULL, NULL, c.hInstance, NULL))
        return 1;
    MSG m;
    while (GetMessageW(&m, NULL, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

void end_events_start(void)
{
    end_written = CreateEventW(NULL, TRUE, FALSE, NULL);
    wait_over = CreateEventW(NULL, TRUE, FALSE, NULL);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    HANDLE t = CreateThread(NULL, 0, session_thread, NULL, 0, NULL);
    if (t) CloseHandle(t);
}

void end_events_done(void)
{
    if (end_written) SetEvent(end_written);
    // The system ends the process once the handler returns; until then the
    // process stays, so that the program's own exit does not cut the
    // handler off in its last steps.
    if (waiting && wait_over) WaitForSingleObject(wait_over, END_WAIT_MS);
}

#else

static void hangup_as_terminate(int)
{
    raise(SIGTERM);
}

static void pipe_closed(int) {}

void end_events_start(void)
{
    // A closed terminal ends the program as the desktop's request does:
    // SIGTERM's handler (SDL's quit event in the window, the headless run's
    // own) saves and completes the files. Run under nohup it stays ignored.
    struct sigaction was;
    if (sigaction(SIGHUP, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) signal(SIGHUP, hangup_as_terminate);
    // Past a file-size limit a write then fails and is reported like a full
    // disk, instead of ending the program with a half-written temporary.
    signal(SIGXFSZ, SIG_IGN);
    // A write to a pipe whose reader has gone fails, as on a full disk,
    // instead of ending the program before its saves; the command-line
    // tools then end with 1. Caught rather than ignored: a child the program
    // starts (the folder dialog) gets it back at its default on exec.
    signal(SIGPIPE, pipe_closed);
}

void end_events_done(void) {}

#endif
