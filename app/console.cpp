#include "app/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

// A file or a pipe the program was started with; a console handle of the
// parent's, or none, is not one.
static bool redirected(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (h == NULL || h == INVALID_HANDLE_VALUE) return false;
    DWORD type = GetFileType(h);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A character device that is no console (NUL, a port) is a redirection too;
// only once attached can a console handle be told from one.
static bool other_device(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    DWORD mode;
    return h != NULL && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR &&
           !GetConsoleMode(h, &mode);
}

// Points the stream at the device named, also when the program was started
// without the stream at all: its descriptor is then -2, which not every C
// runtime's freopen takes (Wine's refuses it). The stream keeps its own
// descriptor number, 1 or 2.
static void reopen(FILE* stream, DWORD which, const wchar_t* device)
{
    HANDLE h = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return;
    int fd = _open_osfhandle((intptr_t)h, _O_TEXT);
    if (fd < 0) {
        CloseHandle(h);
        return;
    }
    const int own = stream == stdout ? 1 : 2;
    fflush(stream);
    bool moved = _dup2(fd, own) == 0;
    _close(fd);
    if (!moved) return;
    if (_fileno(stream) < 0) {
#ifdef _UCRT
        if (!freopen(wcscmp(device, L"NUL") == 0 ? "NUL" : "CONOUT$", "w", stream)) return;
#else
        stream->_file = own;
#endif
    }
    clearerr(stream);
    SetStdHandle(which, (HANDLE)_get_osfhandle(own));
}

static void onto_console(FILE* stream, DWORD which) { reopen(stream, which, L"CONOUT$"); }

// A stream the program was started without, as from Explorer: what it
// writes goes nowhere, as a desktop program's output does, and is no
// failure of the command-line tools.
static void nowhere(FILE* stream, DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (h == NULL || h == INVALID_HANDLE_VALUE) reopen(stream, which, L"NUL");
}

static UINT console_page;
static void console_page_back(void) { SetConsoleOutputCP(console_page); }

void console_attach(void)
{
    bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
    // Attached even when both streams are redirected, so that Ctrl+C and a
    // closed console reach the program as they reach a console program.
    // Started from Explorer there is no console to attach to, and nothing
    // opens one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        nowhere(stdout, STD_OUTPUT_HANDLE);
        nowhere(stderr, STD_ERROR_HANDLE);
        return;
    }
    if (!out && !other_device(STD_OUTPUT_HANDLE)) onto_console(stdout, STD_OUTPUT_HANDLE);
    if (!err && !other_device(STD_ERROR_HANDLE)) onto_console(stderr, STD_ERROR_HANDLE);
    // The program's text is UTF-8: the console shows it so while the program
    // runs, and its own code page again after.
    console_page = GetConsoleOutputCP();
    if (console_page && console_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) atexit(console_page_back);
}

#else

void console_attach(void) {}

#endif
