#include "app/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

// The console shows the bytes it is given in its own code page (437, 850,
// ...), and the C runtime may translate them through another; the program's
// text is UTF-8. So a stream that goes to a console writes into a pipe, and
// a thread hands what arrives to the console as UTF-16.
struct console_relay {
    FILE* stream;
    HANDLE read;      // the pipe's end the thread reads
    HANDLE console;   // CONOUT$
    HANDLE thread;
    char bytes[4096];
    wchar_t wide[4096];
};
static console_relay relays[2];

// How many of the n bytes end on a whole UTF-8 sequence; the rest waits for
// the next piece.
static DWORD whole_utf8(const char* s, DWORD n)
{
    DWORD i = n, tail = 0;
    while (tail < 3 && i > 0 && ((unsigned char)s[i - 1] & 0xC0) == 0x80) {
        i--;
        tail++;
    }
    if (i == 0) return n;
    unsigned char lead = (unsigned char)s[i - 1];
    DWORD need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return need > tail + 1 ? i - 1 : n;
}

static DWORD WINAPI relay_run(void* arg)
{
    console_relay* r = (console_relay*)arg;
    DWORD kept = 0, got;
    while (ReadFile(r->read, r->bytes + kept, sizeof r->bytes - kept, &got, NULL) && got) {
        DWORD n = kept + got, whole = whole_utf8(r->bytes, n), wrote;
        int units = MultiByteToWideChar(CP_UTF8, 0, r->bytes, (int)whole, r->wide, 4096);
        if (units > 0) WriteConsoleW(r->console, r->wide, (DWORD)units, &wrote, NULL);
        kept = n - whole;
        memmove(r->bytes, r->bytes + whole, kept);
    }
    return 0;
}

// The stream's descriptor moved onto a pipe, when the stream goes to a
// console; the stream is unbuffered, as a console's is.
static bool relay_start(console_relay* r, FILE* stream, DWORD which)
{
    DWORD mode;
    int fd = _fileno(stream);
    if (fd < 0 || !GetConsoleMode((HANDLE)_get_osfhandle(fd), &mode)) return false;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 NULL, OPEN_EXISTING, 0, NULL);
    HANDLE rd, wr;
    if (console == INVALID_HANDLE_VALUE) return false;
    if (!CreatePipe(&rd, &wr, NULL, 0)) {
        CloseHandle(console);
        return false;
    }
    int pipe_fd = _open_osfhandle((intptr_t)wr, _O_WRONLY | _O_BINARY);
    bool moved = pipe_fd >= 0 && _dup2(pipe_fd, fd) == 0;
    if (pipe_fd >= 0) _close(pipe_fd);
    else CloseHandle(wr);
    r->stream = stream;
    r->read = rd;
    r->console = console;
    r->thread = moved ? CreateThread(NULL, 0, relay_run, r, 0, NULL) : NULL;
    if (!r->thread) {
        // The console as it was: nothing is lost.
        if (moved) onto_console(stream, which);
        CloseHandle(rd);
        CloseHandle(console);
        return false;
    }
    setvbuf(stream, NULL, _IONBF, 0);
    SetStdHandle(which, (HANDLE)_get_osfhandle(fd));
    return true;
}

// At exit: the pipes closed and read to their end.
static void relays_end(void)
{
    for (console_relay& r : relays) {
        if (!r.thread) continue;
        fflush(r.stream);
        _close(_fileno(r.stream));
        WaitForSingleObject(r.thread, 2000);
    }
}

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
    } else {
        if (!out && !other_device(STD_OUTPUT_HANDLE)) onto_console(stdout, STD_OUTPUT_HANDLE);
        if (!err && !other_device(STD_ERROR_HANDLE)) onto_console(stderr, STD_ERROR_HANDLE);
    }
    // Also a console the program was given at its start (Wine's, from a
    // terminal of its system).
    bool relayed = relay_start(&relays[0], stdout, STD_OUTPUT_HANDLE);
    relayed |= relay_start(&relays[1], stderr, STD_ERROR_HANDLE);
    if (relayed) atexit(relays_end);
}

#else
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

// A program started with a standard descriptor closed (2>&-) would hand
// that number to the first file it opens, the X connection among them, and
// its own lines would go into that file. Each closed one is taken by the
// null device first, as a stream the program was started without on Windows.
void console_attach(void)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // The lowest free number is this one: a lower one is open already.
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

#endif
