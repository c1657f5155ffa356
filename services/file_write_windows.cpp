// The writer's calls on Windows. Paths become UTF-16 in gamedata/file_io
// alone. Each file is worked on through the handle that made or opened it:
// the temporary file is renamed over the final name and removed through its
// own handle, which nobody else may rename, remove or write while the
// writer holds it, so nothing put at its name can be published in its
// place: what Linux gets from comparing inodes and exchanging names, with
// no step left that finds the file by its name.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include <vector>

#include "gamedata/file_io.h"
#include "services/file_write_system.h"

#include <windows.h>

static const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool fw_separator(char c) { return c == '\\' || c == '/'; }

bool fw_relative(const char* path)
{
    bool drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
    return !(path[0] == '\\' || path[0] == '/' || drive);
}

// NTFS, FAT and exFAT all take names of 255 UTF-16 units.
size_t fw_name_limit(const std::string&) { return 255; }

// The longest path, with its \\?\UNC\ prefix.
size_t fw_path_limit(void) { return 32767 - 8; }

size_t fw_units(const char* text, size_t bytes)
{
    size_t units = 0;
    for (size_t i = 0; i < bytes; i++) {
        unsigned char c = (unsigned char)text[i];
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;   // beyond the BMP: a surrogate pair
    }
    return units;
}

long fw_pid(void) { return (long)GetCurrentProcessId(); }

static uint64_t file_time(const FILETIME& t) { return (uint64_t)t.dwHighDateTime << 32 | t.dwLowDateTime; }

uint64_t fw_clock(void)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return file_time(now) * 100;
}

// An error that means nothing stands at the name (or none can).
static bool nothing_there(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME || error == ERROR_FILENAME_EXCED_RANGE;
}

// What stands at a name, by itself (a link not followed): its attributes
// and, for a reparse point, its tag (0 when it cannot be read).
struct entry_look {
    DWORD attributes;
    DWORD tag;
};

static bool look_at(const std::wstring& w, entry_look* e, DWORD* error)
{
    e->attributes = GetFileAttributesW(w.c_str());
    e->tag = 0;
    if (e->attributes == INVALID_FILE_ATTRIBUTES) {
        *error = GetLastError();
        return false;
    }
    if (e->attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileExW(w.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, NULL, 0);
        if (h != INVALID_HANDLE_VALUE) {
            if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) e->tag = d.dwReserved0;
            FindClose(h);
        }
    }
    return true;
}

static bool socket_tag(DWORD tag) { return tag == (DWORD)IO_REPARSE_TAG_AF_UNIX; }

// A link: a reparse point that names another place (a symbolic link, a
// junction), or one whose tag cannot be read. Other reparse points (a cloud
// file's placeholder, a deduplicated file) are files as any other.
static bool link_tag(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !socket_tag(tag) && (tag == 0 || IsReparseTagNameSurrogate(tag));
}

static bool is_link(const entry_look& e) { return link_tag(e.attributes, e.tag); }

fw_entry fw_kind_at(const char* path)
{
    if (gd_device_name(path)) return FW_STREAM;
    std::wstring w;
    // A name no file can have holds nothing: its write fails as one.
    if (!gd_path_w(path, &w)) return FW_NONE;
    entry_look e;
    DWORD error;
    if (!look_at(w, &e, &error)) return nothing_there(error) ? FW_NONE : FW_OTHER;
    if (is_link(e) || socket_tag(e.tag)) return FW_OTHER;
    if (e.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return FW_OTHER;
    return FW_FILE;
}

bool fw_link_to_file(const char* path)
{
    std::wstring w;
    entry_look e;
    DWORD error;
    if (gd_device_name(path) || !gd_path_w(path, &w) || !look_at(w, &e, &error) || !is_link(e)) return false;
    // A junction or a folder's link: a folder's entry is never replaced.
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    HANDLE h = CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE) return nothing_there(GetLastError());
    BY_HANDLE_FILE_INFORMATION i;
    bool file = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &i) &&
                !(i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return file;
}

// The file of h is removed when h is closed: the writer's own file, whatever
// stands at its name by then.
static void drop(HANDLE h)
{
    FILE_DISPOSITION_INFO d = {TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &d, sizeof d);
}

// A binary stream over a handle: the same bytes as on Linux, with no line
// ends changed, whatever the mode asked. NULL when none can be made (the
// handle then closed, dropped first when drop_it).
static FILE* stream_of(HANDLE h, bool drop_it)
{
    int fd = _open_osfhandle((intptr_t)h, _O_WRONLY | _O_BINARY);
    FILE* f = fd >= 0 ? _fdopen(fd, "wb") : NULL;
    if (f) return f;
    if (drop_it) drop(h);
    if (fd >= 0) _close(fd);
    else CloseHandle(h);
    return NULL;
}

FILE* fw_create(const char* name, const char*, bool* taken)
{
    *taken = false;
    std::wstring w;
    if (!gd_path_w(name, &w)) return NULL;
    // Always a new file, never what stands at the name, a link included
    // (msvcrt's fopen ignores "x"). DELETE, for renaming and removing it
    // through this handle; shared for reading only, so that until it is
    // closed nobody else may write, rename or remove it, and a cleaner's
    // open of it fails.
    HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        *taken = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
        return NULL;
    }
    return stream_of(h, true);
}

FILE* fw_open_in_place(const char* path, const char*, fw_entry kind)
{
    std::wstring w;
    if (!gd_path_w(path, &w)) return NULL;
    // A link is followed to what it names; a folder, a link to one or a
    // socket is no output.
    bool through_link = false;
    if (kind == FW_OTHER) {
        entry_look e;
        DWORD error;
        if (!look_at(w, &e, &error) || !is_link(e) || (e.attributes & FILE_ATTRIBUTE_DIRECTORY)) return NULL;
        through_link = true;
    }
    HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return NULL;
    DWORD type = GetFileType(h);
    bool ok = type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
    if (type == FILE_TYPE_DISK && through_link) {
        // A regular file at the link's end is written from its start.
        BY_HANDLE_FILE_INFORMATION i;
        ok = GetFileInformationByHandle(h, &i) && !(i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && SetEndOfFile(h);
    }
    if (!ok) {
        CloseHandle(h);
        return NULL;
    }
    return stream_of(h, false);
}

bool fw_read_only(const char* path)
{
    std::wstring w;
    if (!gd_path_w(path, &w)) return false;
    DWORD at = GetFileAttributesW(w.c_str());
    return at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_READONLY);
}

enum : int { RENAME_TRIES = 10, RENAME_WAIT_MS = 20 };

static volatile LONG rename_tries;

int fw_rename_tries(void) { return (int)rename_tries; }

// Renames the file of h over path: the request MoveFileExW makes with
// MOVEFILE_REPLACE_EXISTING, sent through the writer's own handle.
static bool rename_through(HANDLE h, const char* path)
{
    std::wstring w;
    if (!gd_path_w(path, &w)) return false;
    // A read-only file stays, and the write fails: Windows keeps such a
    // file from being replaced (Wine does not).
    if (fw_read_only(path)) return false;
    size_t bytes = sizeof(FILE_RENAME_INFO) + w.size() * sizeof(wchar_t);
    std::vector<unsigned char> block(bytes, 0);
    FILE_RENAME_INFO* info = (FILE_RENAME_INFO*)block.data();
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = NULL;
    info->FileNameLength = (DWORD)(w.size() * sizeof(wchar_t));
    memcpy(info->FileName, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    for (int attempt = 1;; attempt++) {
        InterlockedIncrement(&rename_tries);
        if (SetFileInformationByHandle(h, FileRenameInfo, info, (DWORD)bytes)) return true;
        DWORD e = GetLastError();
        // A virus scanner or an indexer may hold the final file a moment.
        if (attempt >= RENAME_TRIES || (e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED)) return false;
        Sleep(RENAME_WAIT_MS);
    }
}

int fw_publish(host_atomic_file* a, bool ok, int durable)
{
    HANDLE h = (HANDLE)_get_osfhandle(_fileno(a->f));
    // The data must reach the disk before the rename makes it the file.
    if (ok && durable) ok = FlushFileBuffers(h) != 0;
    // Still a file (or nothing) at the final name right before the rename:
    // nothing else is ever renamed over.
    if (ok) ok = fw_player_replaceable(a->path);
    if (ok) ok = rename_through(h, a->path);
    // And the rename before the write counts as done, as MoveFileExW's
    // MOVEFILE_WRITE_THROUGH would have it. The file is in place either way.
    if (ok && durable) FlushFileBuffers(h);
    if (!ok) drop(h);
    // A failed write showed at the stream's flush before; closing a handle
    // reports none.
    fclose(a->f);
    a->f = NULL;
    return ok ? 0 : -1;
}

void fw_discard(host_atomic_file* a)
{
    if (a->tmp) drop((HANDLE)_get_osfhandle(_fileno(a->f)));
    fclose(a->f);
    a->f = NULL;
}

// Only regular files of the pattern, older than FW_STALE_SECONDS, that
// nobody holds open: each is opened for itself alone, which fails while a
// live writer (or anyone) has it open, and removed through that handle.
void fw_clean_folder(const std::string& folder)
{
    std::string dir = folder.empty() ? std::string(".\\") : folder;
    std::wstring pattern;
    if (!gd_path_w((dir + "*").c_str(), &pattern)) return;
    WIN32_FIND_DATAW d;
    HANDLE list = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, NULL, 0);
    if (list == INVALID_HANDLE_VALUE) return;
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    const uint64_t now = file_time(now_time), stale = (uint64_t)FW_STALE_SECONDS * 10000000u;
    do {
        std::string name;
        std::wstring w;
        if ((d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !gd_utf8(d.cFileName, &name) || !fw_temporary_name(name.c_str()) || !gd_path_w((dir + name).c_str(), &w))
            continue;
        HANDLE h = CreateFileW(w.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, NULL, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        if (h == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION i;
        if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &i) &&
            !(i.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            now > file_time(i.ftLastWriteTime) && now - file_time(i.ftLastWriteTime) > stale)
            drop(h);
        CloseHandle(h);
    } while (FindNextFileW(list, &d));
    FindClose(list);
}

static HANDLE folder_lock = INVALID_HANDLE_VALUE;

// Whether an open handle is a link's own (its reparse tag read from it).
static bool handle_is_link(HANDLE h, DWORD attributes)
{
    FILE_ATTRIBUTE_TAG_INFO t = {};
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &t, sizeof t)) t.ReparseTag = 0;
    return link_tag(attributes, t.ReparseTag) || socket_tag(t.ReparseTag);
}

// The lock file is opened only once it is known to be a file (a link is
// never followed, a device never opened), shared with every other opener:
// the lock is the byte range, held until the process ends. Write access is
// asked for first, since some network file systems lock only such a file,
// and done without when only others may write it.
int fw_folder_take(const char* path)
{
    host_folder_unlock();
    if (gd_device_name(path)) return HOST_LOCK_DEVICE;
    std::wstring w;
    if (!gd_path_w(path, &w)) return HOST_LOCK_NO_ROOM;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    // Something may be put at the name between the look and the open: the
    // look is taken again.
    for (int attempt = 0; attempt < 8; attempt++) {
        entry_look e;
        DWORD error = 0;
        bool there = look_at(w, &e, &error);
        if (!there && error != ERROR_FILE_NOT_FOUND) return HOST_LOCK_NO_ROOM;
        if (there) {
            if (socket_tag(e.tag)) return HOST_LOCK_SOCKET;
            if (is_link(e)) return HOST_LOCK_LINK;
            if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) return HOST_LOCK_FOLDER;
            if (e.attributes & FILE_ATTRIBUTE_DEVICE) return HOST_LOCK_DEVICE;
        }
        HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, NULL, there ? OPEN_EXISTING : CREATE_NEW,
                               flags, NULL);
        if (h == INVALID_HANDLE_VALUE && there && GetLastError() == ERROR_ACCESS_DENIED)
            h = CreateFileW(w.c_str(), GENERIC_READ, SHARE_ALL, NULL, OPEN_EXISTING, flags, NULL);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD why = GetLastError();
            if (!there && (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS)) continue;
            if (there && why == ERROR_FILE_NOT_FOUND) continue;
            return there ? HOST_LOCK_UNOPENED : HOST_LOCK_NO_ROOM;
        }
        // Told again on the handle: that is the file locked.
        DWORD type = GetFileType(h);
        BY_HANDLE_FILE_INFORMATION i;
        int r = HOST_LOCK_HELD;
        if (type == FILE_TYPE_PIPE) r = HOST_LOCK_PIPE;
        else if (type != FILE_TYPE_DISK) r = HOST_LOCK_DEVICE;
        else if (!GetFileInformationByHandle(h, &i)) r = HOST_LOCK_UNOPENED;
        else if (handle_is_link(h, i.dwFileAttributes)) r = HOST_LOCK_LINK;
        else if (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) r = HOST_LOCK_FOLDER;
        OVERLAPPED at = {};
        if (r == HOST_LOCK_HELD &&
            !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) {
            DWORD why = GetLastError();
            r = why == ERROR_LOCK_VIOLATION || why == ERROR_SHARING_VIOLATION ? HOST_LOCK_BUSY : HOST_LOCK_UNSUPPORTED;
        }
        if (r != HOST_LOCK_HELD) {
            CloseHandle(h);
            return r;
        }
        folder_lock = h;
        return HOST_LOCK_HELD;
    }
    return HOST_LOCK_UNOPENED;
}

void host_folder_unlock(void)
{
    if (folder_lock != INVALID_HANDLE_VALUE) CloseHandle(folder_lock);
    folder_lock = INVALID_HANDLE_VALUE;
}
