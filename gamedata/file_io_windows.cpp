// The game data's file-system calls on Windows, and the one place where the
// program's UTF-8 paths become the UTF-16 that Windows' calls take.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "gamedata/file_io.h"

#include <windows.h>

bool gd_utf16(const char* text, std::wstring* out)
{
    out->clear();
    if (!text) return false;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
    if (n <= 0) return false;
    out->resize((size_t)n);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, &(*out)[0], n) != n) return false;
    out->resize((size_t)n - 1);
    return true;
}

bool gd_utf8(const wchar_t* text, std::string* out)
{
    out->clear();
    if (!text) return false;
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, NULL, 0, NULL, NULL);
    if (n <= 0) return false;
    out->resize((size_t)n);
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, &(*out)[0], n, NULL, NULL) != n) return false;
    out->resize((size_t)n - 1);
    return true;
}

static bool starts(const std::wstring& s, const wchar_t* head) { return s.compare(0, wcslen(head), head) == 0; }

bool gd_path_w(const char* path, std::wstring* out)
{
    if (!gd_utf16(path, out)) return false;
    // Without the prefix a path stops at MAX_PATH units (a folder's at 12
    // fewer). With it Windows takes the path as it stands, so it is first
    // made whole as Windows would: absolute, "." and ".." resolved, '/'
    // turned to '\', trailing dots and spaces of names dropped.
    if (out->size() < MAX_PATH - 12 || starts(*out, L"\\\\?\\") || starts(*out, L"\\\\.\\")) return true;
    DWORD need = GetFullPathNameW(out->c_str(), 0, NULL, NULL);
    if (need == 0) return false;
    std::wstring full((size_t)need, L'\0');
    DWORD got = GetFullPathNameW(out->c_str(), need, &full[0], NULL);
    if (got == 0 || got >= need) return false;
    full.resize(got);
    if (starts(full, L"\\\\?\\") || starts(full, L"\\\\.\\")) *out = full;   // a device stays one
    else if (starts(full, L"\\\\")) *out = L"\\\\?\\UNC\\" + full.substr(2);
    else *out = L"\\\\?\\" + full;
    return true;
}

bool gd_device_name(const char* path)
{
    if (!path) return false;
    // The device space itself: pipes, consoles, volumes.
    if ((path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
        (path[3] == '\\' || path[3] == '/'))
        return true;
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (name == path && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') name = path + 2;
    // Windows looks only at what comes before an extension or a stream,
    // without trailing spaces.
    size_t n = strcspn(name, ".:");
    while (n > 0 && name[n - 1] == ' ') n--;
    char base[9] = {};
    if (n < 3 || n > 8) return false;
    for (size_t i = 0; i < n; i++) base[i] = (char)((name[i] >= 'a' && name[i] <= 'z') ? name[i] - 32 : name[i]);
    static const char* const PLAIN[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : PLAIN)
        if (strcmp(base, d) == 0) return true;
    if (strncmp(base, "COM", 3) != 0 && strncmp(base, "LPT", 3) != 0) return false;
    // A digit, or one of the superscripts 1, 2 and 3 (in UTF-8), which
    // Windows counts as digits here.
    if (n == 4) return base[3] >= '0' && base[3] <= '9';
    return n == 5 && (unsigned char)base[3] == 0xC2 &&
           ((unsigned char)base[4] == 0xB9 || (unsigned char)base[4] == 0xB2 || (unsigned char)base[4] == 0xB3);
}

int gd_errno(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EIO;
    }
}

int gd_kind(const char* path, uint64_t* size)
{
    std::wstring w;
    if (gd_device_name(path)) return GD_KIND_OTHER;
    if (!gd_path_w(path, &w)) return GD_KIND_NONE;
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &d)) return GD_KIND_NONE;
    DWORD attributes = d.dwFileAttributes;
    uint64_t length = (uint64_t)d.nFileSizeHigh << 32 | d.nFileSizeLow;
    // The attributes are a link's own: what it leads to is asked through
    // it, as stat does.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        HANDLE h = CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (h == INVALID_HANDLE_VALUE) return GD_KIND_NONE;
        BY_HANDLE_FILE_INFORMATION i;
        bool disk = GetFileType(h) == FILE_TYPE_DISK, known = GetFileInformationByHandle(h, &i);
        CloseHandle(h);
        if (!disk) return GD_KIND_OTHER;
        if (!known) return GD_KIND_NONE;
        attributes = i.dwFileAttributes;
        length = (uint64_t)i.nFileSizeHigh << 32 | i.nFileSizeLow;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return GD_KIND_DIR;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return GD_KIND_OTHER;
    if (size) *size = length;
    return GD_KIND_FILE;
}

// A named pipe's path: \\.\pipe\NAME.
static bool pipe_path(const char* path)
{
    return gd_device_name(path) && strlen(path) > 9 && _strnicmp(path + 4, "pipe", 4) == 0 &&
           (path[8] == '\\' || path[8] == '/');
}

// Opens path for reading, shared with every other reader and writer (a
// folder too, to tell it apart); the kind is then checked on the handle
// itself, so that a swapped entry cannot slip in. pipe: a pipe is taken
// as well. NULL with errno set as gd_open_regular says.
static FILE* open_for_reading(const char* path, bool pipe)
{
    std::wstring w;
    // A device is not even opened, but for a pipe when one is wanted.
    if (gd_device_name(path) && !(pipe && pipe_path(path))) {
        errno = ENODEV;
        return NULL;
    }
    if (!gd_path_w(path, &w)) {
        errno = ENOENT;   // no file can have such a name
        return NULL;
    }
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        errno = gd_errno(GetLastError());
        return NULL;
    }
    DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION i;
    int why = 0;
    if (type == FILE_TYPE_PIPE && pipe) why = 0;
    else if (type != FILE_TYPE_DISK) why = ENODEV;
    else if (!GetFileInformationByHandle(h, &i)) why = gd_errno(GetLastError());
    else if (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) why = EISDIR;
    int fd = why ? -1 : _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = why ? why : EMFILE;
        return NULL;
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd);
    return f;
}

FILE* gd_open_regular(const char* path)
{
    return open_for_reading(path, false);
}

FILE* gd_open_input(const char* path)
{
    return open_for_reading(path, true);
}

int gd_seek(FILE* f, int64_t offset, int whence)
{
    return _fseeki64(f, offset, whence) == 0 ? 0 : -1;
}

int64_t gd_tell(FILE* f)
{
    return _ftelli64(f);
}

int gd_list_dir(const char* path, void (*fn)(void* ctx, const char* name), void* ctx)
{
    std::wstring pattern;
    if (!path || !*path || !gd_path_w(path, &pattern)) return -1;
    wchar_t last = pattern.back();
    pattern += last == L'\\' || last == L'/' || last == L':' ? L"*" : L"\\*";
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, NULL, 0);
    if (h == INVALID_HANDLE_VALUE) {
        // A drive's root lists nothing at all, not even ".".
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    }
    do {
        std::string name;
        if (wcscmp(d.cFileName, L".") == 0 || wcscmp(d.cFileName, L"..") == 0) continue;
        // A name UTF-8 cannot carry could not be opened again by it.
        if (gd_utf8(d.cFileName, &name)) fn(ctx, name.c_str());
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return 0;
}

bool gd_full_path(const char* path, std::string* out)
{
    std::wstring w;
    out->clear();
    if (!gd_path_w(path, &w)) return false;
    // Made whole already past MAX_PATH; below, as Windows would make it.
    if (!starts(w, L"\\\\?\\") && !starts(w, L"\\\\.\\")) {
        DWORD need = GetFullPathNameW(w.c_str(), 0, NULL, NULL);
        if (need == 0) return false;
        std::wstring full((size_t)need, L'\0');
        DWORD got = GetFullPathNameW(w.c_str(), need, &full[0], NULL);
        if (got == 0 || got >= need) return false;
        full.resize(got);
        w = full;
    } else if (starts(w, L"\\\\?\\UNC\\")) {
        w = L"\\\\" + w.substr(8);
    } else if (starts(w, L"\\\\?\\")) {
        w = w.substr(4);
    }
    return gd_utf8(w.c_str(), out);
}

bool gd_rename(const char* from, const char* to)
{
    std::wstring a, b;
    if (!gd_path_w(from, &a) || !gd_path_w(to, &b)) {
        errno = ENOENT;
        return false;
    }
    if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = gd_errno(GetLastError());
    return false;
}

bool gd_remove(const char* path)
{
    std::wstring w;
    if (gd_device_name(path) || !gd_path_w(path, &w)) {
        errno = ENOENT;
        return false;
    }
    if (DeleteFileW(w.c_str())) return true;
    DWORD e = GetLastError();
    // An empty folder goes as with remove().
    if (gd_kind(path, NULL) == GD_KIND_DIR && RemoveDirectoryW(w.c_str())) return true;
    errno = gd_errno(e);
    return false;
}

bool gd_make_dir(const char* path)
{
    std::wstring w;
    if (gd_device_name(path) || !gd_path_w(path, &w)) {
        errno = ENOENT;
        return false;
    }
    if (CreateDirectoryW(w.c_str(), NULL)) return true;
    DWORD e = GetLastError();
    if (e == ERROR_ALREADY_EXISTS && gd_kind(path, NULL) == GD_KIND_DIR) return true;
    errno = gd_errno(e);
    return false;
}

bool gd_same_name(const char* a, const char* b)
{
    std::wstring wa, wb;
    if (!gd_utf16(a, &wa) || !gd_utf16(b, &wb)) return strcmp(a, b) == 0;
    return CompareStringOrdinal(wa.c_str(), (int)wa.size(), wb.c_str(), (int)wb.size(), TRUE) == CSTR_EQUAL;
}
