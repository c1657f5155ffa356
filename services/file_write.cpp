#include "services/file_write.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// A temporary file that no writer holds and that is older than this is left
// from a program that ended mid-write.
static const int STALE_SECONDS = 10;

// Few paths ever land here: a list searched in order is enough.
static std::mutex protected_lock;
static std::vector<std::string> protected_paths;
static std::vector<std::string> protected_folders;
static std::vector<std::string> cleaned_folders;

static bool listed(const char* path)
{
    for (const std::string& p : protected_paths)
        if (p == path) return true;
    return false;
}

static bool under_folder(const char* path)
{
    for (const std::string& f : protected_folders) {
        if (f.empty() ? path[0] != '/' : strncmp(path, f.c_str(), f.size()) == 0) return true;
    }
    return false;
}

void host_protect_path(const char* path)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    if (path && *path && !listed(path)) protected_paths.push_back(path);
}

int host_path_protected(const char* path)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    return path && listed(path);
}

void host_protect_folder(const char* folder)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    if (folder) protected_folders.push_back(folder);
}

int host_write_refused(const char* path)
{
    std::lock_guard<std::mutex> hold(protected_lock);
    return !path || !*path || listed(path) || under_folder(path);
}

// The folder part of path, with its separator ("" for a bare name).
static std::string folder_of(const char* path)
{
    const char* slash = strrchr(path, '/');
#ifdef _WIN32
    const char* back = strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
#endif
    return slash ? std::string(path, (size_t)(slash - path + 1)) : std::string();
}

// NAME.kpPID-XXXXXXXX.tmp: the temporaries this program makes.
static bool temporary_name(const char* name)
{
    size_t n = strlen(name);
    if (n < 16 || strcmp(name + n - 4, ".tmp") != 0) return false;
    const char* hex = name + n - 12;
    if (hex[-1] != '-') return false;
    for (int i = 0; i < 8; i++)
        if (!strchr("0123456789abcdef", hex[i])) return false;
    const char* p = hex - 1;   // at the '-'
    const char* digits = p;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') digits--;
    return digits < p && digits - 3 > name && strncmp(digits - 3, ".kp", 3) == 0;
}

static uint32_t next_tag(void)
{
    static std::atomic<uint32_t> counter{0};
    uint32_t c = counter++;
#ifdef _WIN32
    uint64_t t = GetTickCount64();
#else
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t t = (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
#endif
    uint64_t h = (t ^ ((uint64_t)c << 40) ^ (uint64_t)(uintptr_t)&counter) * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(h >> 32) ^ c * 0x85EBCA6Bu;
}

#ifndef _WIN32
// Removes the stale temporaries of folder (once per run and folder): only
// regular files of the pattern above, older than STALE_SECONDS, that no
// writer holds locked; a live writer holds its file from the moment after
// it is made, and a file that young is never taken.
static void clean_folder(const std::string& folder)
{
    {
        std::lock_guard<std::mutex> hold(protected_lock);
        for (const std::string& f : cleaned_folders)
            if (f == folder) return;
        cleaned_folders.push_back(folder);
    }
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    int dfd = dirfd(d);
    time_t now = time(NULL);
    while (struct dirent* e = readdir(d)) {
        if (!temporary_name(e->d_name)) continue;
        int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st, at;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > STALE_SECONDS &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dfd, e->d_name, &at, AT_SYMLINK_NOFOLLOW) == 0 &&
            at.st_dev == st.st_dev && at.st_ino == st.st_ino)
            unlinkat(dfd, e->d_name, 0);
        close(fd);
    }
    closedir(d);
}

// The writer's lock on its own temporary file. A cleaner holds it only for
// a moment (and never takes a file this young), so a short wait is enough.
static int hold_lock(int fd)
{
    for (int i = 0; i < 50; i++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return 0;   // no locks here: nobody cleans either
        usleep(2000);
    }
    return -1;
}

static bool same_file(int fd, const char* name)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && lstat(name, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

// The longest name a file in folder may have.
static size_t name_limit(const std::string& folder)
{
#ifdef _WIN32
    (void)folder;
    return 255;
#else
    long n = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? (size_t)n : 255;
#endif
}

// How much of a final name of n bytes the temporary's name keeps before its
// suffix: all of it when that fits the folder's name limit (and the whole
// path the system's), else less, cut before a UTF-8 continuation byte. 0
// when even one byte would not fit.
static size_t name_kept(const char* name, size_t n, size_t folder_len, size_t suffix, size_t limit)
{
#ifdef PATH_MAX
    const size_t whole = PATH_MAX - 1;
#else
    const size_t whole = 4095;
#endif
    size_t room = limit > suffix ? limit - suffix : 0;
    size_t path_room = whole > folder_len + suffix ? whole - folder_len - suffix : 0;
    if (path_room < room) room = path_room;
    if (n <= room) return n;
    while (room > 0 && ((unsigned char)name[room] & 0xC0) == 0x80) room--;
    return room;
}

// Creates the temporary name as a new file (never opening anything that
// stands at it, never following a link): *tmp gets its malloc'd name.
static FILE* create_temporary(const char* path, const char* mode, char** tmp)
{
    *tmp = NULL;
    std::string folder = folder_of(path);
    const char* name = path + folder.size();
    size_t name_len = strlen(name);
    size_t limit = name_limit(folder);
    // A final name the folder cannot hold is not written at all.
    if (name_len > limit) return NULL;
    size_t room = folder.size() + name_len + 40;
    char* tmp_name = (char*)malloc(room);
    if (!tmp_name) return NULL;
#ifdef _WIN32
    long pid = (long)_getpid();
#else
    long pid = (long)getpid();
    clean_folder(folder);
#endif
    for (int attempt = 0; attempt < 16; attempt++) {
        char suffix[40];
        int suffix_len = snprintf(suffix, sizeof suffix, ".kp%ld-%08x.tmp", pid, (unsigned)next_tag());
        size_t kept = name_kept(name, name_len, folder.size(), (size_t)suffix_len, limit);
        if (kept == 0 && name_len > 0) break;
        snprintf(tmp_name, room, "%s%.*s%s", folder.c_str(), (int)kept, name, suffix);
#ifdef _WIN32
        char exclusive[8];
        snprintf(exclusive, sizeof exclusive, "%sx", mode);
        FILE* f = fopen(tmp_name, exclusive);
        if (f) {
            *tmp = tmp_name;
            return f;
        }
        if (errno != EEXIST) break;
#else
        int fd = open(tmp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        FILE* f = NULL;
        // Locked, and still ours at its name (a cleaner may have taken it).
        if (hold_lock(fd) == 0 && same_file(fd, tmp_name)) f = fdopen(fd, mode);
        if (f) {
            *tmp = tmp_name;
            return f;
        }
        if (same_file(fd, tmp_name)) unlink(tmp_name);
        close(fd);
        break;
#endif
    }
    free(tmp_name);
    return NULL;
}

enum entry_kind { ENTRY_NONE, ENTRY_FILE, ENTRY_STREAM, ENTRY_OTHER };

// What stands at a final name, its own kind (a link is "other").
static entry_kind kind_at(const char* path)
{
#ifdef _WIN32
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return ENTRY_NONE;
    return a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE) ? ENTRY_OTHER
                                                                                                  : ENTRY_FILE;
#else
    struct stat st;
    // A name too long for the folder holds nothing: its write fails as
    // one, without taking it for something else.
    if (lstat(path, &st) != 0) return errno == ENOENT || errno == ENAMETOOLONG ? ENTRY_NONE : ENTRY_OTHER;
    if (S_ISREG(st.st_mode)) return ENTRY_FILE;
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return ENTRY_STREAM;
    return ENTRY_OTHER;
#endif
}

// A player's file may be replaced when nothing, a regular file, or a link
// that leads to nothing or to a regular file stands there (the link itself
// is replaced, never followed).
static bool player_replaceable(const char* path)
{
    entry_kind k = kind_at(path);
    if (k == ENTRY_NONE || k == ENTRY_FILE) return true;
#ifdef _WIN32
    return false;
#else
    struct stat l, st;
    if (lstat(path, &l) != 0 || !S_ISLNK(l.st_mode)) return false;
    if (stat(path, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
#endif
}

static void release(host_atomic_file* a)
{
    free(a->path);
    free(a->tmp);
    memset(a, 0, sizeof *a);
}

static int open_temporary(host_atomic_file* a, const char* path, const char* mode)
{
    size_t n = strlen(path);
    a->path = (char*)malloc(n + 1);
    if (!a->path) return -1;
    memcpy(a->path, path, n + 1);
    a->f = create_temporary(path, mode, &a->tmp);
    if (!a->f) {
        release(a);
        return -1;
    }
    return 0;
}

// Said once, then never written in this run, as an unreadable file is.
static void refuse_entry(const char* path)
{
    {
        std::lock_guard<std::mutex> hold(protected_lock);
        if (listed(path)) return;
        protected_paths.push_back(path);
    }
    fprintf(stderr, "%s is not a regular file; it is left as it is and not written in this run\n", path);
}

int host_atomic_open(host_atomic_file* a, const char* path, const char* mode)
{
    memset(a, 0, sizeof *a);
    if (host_write_refused(path)) return -1;
    if (!player_replaceable(path)) {
        refuse_entry(path);
        return -1;
    }
    return open_temporary(a, path, mode);
}

#ifndef _WIN32
// A device, a FIFO or a link written in place. A FIFO is opened without
// waiting: with nobody reading it the open fails at once.
static FILE* open_in_place(const char* path, const char* mode)
{
    int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) fprintf(stderr, "%s is a pipe that nobody reads\n", path);
        return NULL;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && S_ISREG(st.st_mode)) ok = ftruncate(fd, 0) == 0;
    else if (ok) ok = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    int flags = ok ? fcntl(fd, F_GETFL) : -1;
    ok = ok && flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    FILE* f = ok ? fdopen(fd, mode) : NULL;
    if (!f) close(fd);
    return f;
}
#endif

int host_output_open(host_atomic_file* a, const char* path, const char* mode)
{
    memset(a, 0, sizeof *a);
    if (host_write_refused(path)) return -1;
    entry_kind k = kind_at(path);
    if (k == ENTRY_NONE || k == ENTRY_FILE) return open_temporary(a, path, mode);
#ifdef _WIN32
    return -1;
#else
    // A link is followed to what it names; a folder, a block device or a
    // socket is no output.
    struct stat l;
    if (k == ENTRY_OTHER && (lstat(path, &l) != 0 || !S_ISLNK(l.st_mode))) return -1;
    size_t n = strlen(path);
    a->path = (char*)malloc(n + 1);
    if (!a->path) return -1;
    memcpy(a->path, path, n + 1);
    a->f = open_in_place(path, mode);
    if (!a->f) {
        release(a);
        return -1;
    }
    return 0;
#endif
}

#ifdef _WIN32
// Replaces an existing file too (plain rename does not on Windows).
static int publish(const char* tmp, const char* path)
{
    return MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
#else
static bool same_entry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Puts our file (mine) at path. The temporary name can be swapped in the
// moment between the last check and the rename, so what the rename put in
// place is checked after it: when it is not our file, the earlier entry is
// put back, the stranger goes back to the temporary name, and the write
// fails. Where names cannot be exchanged, a plain rename.
static int publish(const char* tmp, const char* path, const struct stat& mine)
{
#ifdef RENAME_EXCHANGE
    struct stat old;
    bool exists = lstat(path, &old) == 0;
    if (renameat2(AT_FDCWD, tmp, AT_FDCWD, path, exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
        return rename(tmp, path) == 0 ? 0 : -1;
    }
    struct stat now;
    if (lstat(path, &now) == 0 && same_entry(now, mine)) {
        // The earlier entry now stands at the temporary name.
        if (exists && lstat(tmp, &now) == 0 && same_entry(now, old)) unlink(tmp);
        return 0;
    }
    if (exists) renameat2(AT_FDCWD, path, AT_FDCWD, tmp, RENAME_EXCHANGE);
    else renameat2(AT_FDCWD, path, AT_FDCWD, tmp, RENAME_NOREPLACE);
    return -1;
#else
    (void)mine;
    return rename(tmp, path) == 0 ? 0 : -1;
#endif
}
#endif

int host_atomic_commit(host_atomic_file* a, int durable)
{
    if (!a->f) {
        release(a);
        return 0;
    }
    int ok = fflush(a->f) == 0 && !ferror(a->f);
    if (!a->tmp) {
        if (fclose(a->f) != 0) ok = 0;
        a->f = NULL;
        release(a);
        return ok ? 0 : -1;
    }
#ifndef _WIN32
    // The data must reach the disk before the rename makes it the file.
    if (ok && durable) ok = fsync(fileno(a->f)) == 0;
    struct stat mine;
    bool ours = fstat(fileno(a->f), &mine) == 0 && same_file(fileno(a->f), a->tmp);
    // Held open to the end: a closed file's inode number could be given to
    // whatever is put at its name next, which would then pass for ours.
    int pin = ours ? dup(fileno(a->f)) : -1;
    if (pin < 0) ours = false;
#else
    (void)durable;
    bool ours = true;
#endif
    if (fclose(a->f) != 0) ok = 0;
    a->f = NULL;
    // Still our file at the temporary name, and still a file (or nothing)
    // at the final one, right before the rename: nothing else is ever
    // renamed over, and nothing put at our name is ever published.
#ifndef _WIN32
    struct stat now;
    ours = ours && lstat(a->tmp, &now) == 0 && same_entry(now, mine);
#endif
    if (!ours) ok = 0;
    if (ok) ok = player_replaceable(a->path);
#ifdef _WIN32
    if (ok) ok = publish(a->tmp, a->path) == 0;
    if (!ok) remove(a->tmp);
#else
    if (ok) ok = publish(a->tmp, a->path, mine) == 0;
    // Only our own file is removed from the temporary name.
    if (!ok && lstat(a->tmp, &now) == 0 && same_entry(now, mine)) unlink(a->tmp);
    if (pin >= 0) close(pin);
#endif
    release(a);
    return ok ? 0 : -1;
}

void host_atomic_discard(host_atomic_file* a)
{
    if (a->f) {
#ifndef _WIN32
        bool ours = a->tmp && same_file(fileno(a->f), a->tmp);
#else
        bool ours = a->tmp != NULL;
#endif
        fclose(a->f);
        if (ours) remove(a->tmp);
    }
    release(a);
}

static int write_whole(const char* path, const void* data, size_t size, int output)
{
    if (!path || !*path || (!data && size)) return -1;
    host_atomic_file a;
    int r = output ? host_output_open(&a, path, "wb") : host_atomic_open(&a, path, "wb");
    if (r != 0) return -1;
    if (size && fwrite(data, 1, size, a.f) != size) {
        host_atomic_discard(&a);
        return -1;
    }
    return host_atomic_commit(&a, !output);
}

int host_write_file_atomic(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 0);
}

int host_write_file_replace(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 1);
}

#ifdef _WIN32
static HANDLE folder_lock = INVALID_HANDLE_VALUE;

static int folder_take(const char* path)
{
    host_folder_unlock();
    DWORD a = GetFileAttributesA(path);
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_REPARSE_POINT) return HOST_LOCK_LINK;
        if (a & FILE_ATTRIBUTE_DIRECTORY) return HOST_LOCK_FOLDER;
        if (a & FILE_ATTRIBUTE_DEVICE) return HOST_LOCK_DEVICE;
    }
    // Opened without sharing: a second program cannot open it while held.
    // Reading is enough, so a file only others may write locks too.
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) return HOST_LOCK_BUSY;
        return a == INVALID_FILE_ATTRIBUTES ? HOST_LOCK_NO_ROOM : HOST_LOCK_UNOPENED;
    }
    folder_lock = h;
    return HOST_LOCK_HELD;
}

void host_folder_unlock(void)
{
    if (folder_lock != INVALID_HANDLE_VALUE) CloseHandle(folder_lock);
    folder_lock = INVALID_HANDLE_VALUE;
}
#else
static int folder_lock = -1;

// What stands at the lock's name when it is no regular file.
static int lock_refusal(mode_t mode)
{
    if (S_ISLNK(mode)) return HOST_LOCK_LINK;
    if (S_ISFIFO(mode)) return HOST_LOCK_PIPE;
    if (S_ISDIR(mode)) return HOST_LOCK_FOLDER;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return HOST_LOCK_DEVICE;
    if (S_ISSOCK(mode)) return HOST_LOCK_SOCKET;
    return HOST_LOCK_UNOPENED;
}

// The lock file into *fd (HOST_LOCK_HELD), opened only once it is known to
// be a regular file: a link is never followed, a FIFO or a device never
// opened; else why there is none. Write access is asked for first, since
// some network file systems lock only such a file, and done without when
// only others may write it.
static int lock_open(const char* path, int* fd)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // Something may be put at the name between the look and the open: the
    // look is taken again.
    for (int attempt = 0; attempt < 8; attempt++) {
        struct stat st;
        if (lstat(path, &st) != 0) {
            if (errno != ENOENT) return HOST_LOCK_NO_ROOM;
            *fd = open(path, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
            if (*fd >= 0) return HOST_LOCK_HELD;
            if (errno == EEXIST) continue;
            return HOST_LOCK_NO_ROOM;
        }
        if (!S_ISREG(st.st_mode)) return lock_refusal(st.st_mode);
        *fd = open(path, O_RDWR | flags);
        if (*fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) *fd = open(path, O_RDONLY | flags);
        if (*fd < 0) {
            if (errno == ENOENT || errno == ELOOP) continue;
            return HOST_LOCK_UNOPENED;
        }
        if (fstat(*fd, &st) == 0 && S_ISREG(st.st_mode)) return HOST_LOCK_HELD;
        close(*fd);   // changed at the name meanwhile
    }
    *fd = -1;
    return HOST_LOCK_UNOPENED;
}

static int folder_take(const char* path)
{
    host_folder_unlock();
    int fd = -1;
    int r = lock_open(path, &fd);
    if (r != HOST_LOCK_HELD) return r;
    int locked;
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        int e = errno;
        close(fd);
        return e == EWOULDBLOCK ? HOST_LOCK_BUSY : HOST_LOCK_UNSUPPORTED;
    }
    folder_lock = fd;
    return HOST_LOCK_HELD;
}

void host_folder_unlock(void)
{
    if (folder_lock >= 0) close(folder_lock);
    folder_lock = -1;
}
#endif

int host_folder_lock(const char* path, const char* folder)
{
    int r = folder_take(path);
    if (r != HOST_LOCK_HELD) host_protect_folder(folder);
    return r;
}
