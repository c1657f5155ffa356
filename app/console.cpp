#include "app/console.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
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

static void onto_console(FILE* stream, DWORD which)
{
    if (!freopen("CONOUT$", "w", stream)) return;
    SetStdHandle(which, (HANDLE)_get_osfhandle(_fileno(stream)));
}

void console_attach(void)
{
    bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
    // Attached even when both streams are redirected, so that Ctrl+C and a
    // closed console reach the program as they reach a console program.
    // Started from Explorer there is no console to attach to, and nothing
    // opens one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && !other_device(STD_OUTPUT_HANDLE)) onto_console(stdout, STD_OUTPUT_HANDLE);
    if (!err && !other_device(STD_ERROR_HANDLE)) onto_console(stderr, STD_ERROR_HANDLE);
}

#else

void console_attach(void) {}

#endif
