// The writer's calls on Linux and the other POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "services/file_write_system.h"

bool fw_separator(char c) { return c == '/'; }
bool fw_relative(const char* path) { return path[0] != '/'; }

size_t fw_name_limit(const std::string& folder)
{
    long n = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? (size_t)n : 255;
}

size_t fw_path_limit(void)
{
#ifdef PATH_MAX
    return PATH_MAX - 1;
#else
    return 4095;
#endif
}

size_t fw_units(const char*, size_t bytes) { return bytes; }

long fw_pid(void) { return (long)getpid(); }

uint64_t fw_clock(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

// Only regular files of the pattern, older than FW_STALE_SECONDS, that no
// writer holds locked; a live writer holds its file from the moment after
// it is made, and a file that young is never taken.
void fw_clean_folder(const std::string& folder)
{
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    int dfd = dirfd(d);
    time_t now = time(NULL);
    while (struct dirent* e = readdir(d)) {
        if (!fw_temporary_name(e->d_name)) continue;
        int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st, at;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > FW_STALE_SECONDS &&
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

FILE* fw_create(const char* name, const char* mode, bool* taken)
{
    *taken = false;
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *taken = errno == EEXIST;
        return NULL;
    }
    FILE* f = NULL;
    // Locked, and still ours at its name (a cleaner may have taken it).
    if (hold_lock(fd) == 0 && same_file(fd, name)) f = fdopen(fd, mode);
    if (f) return f;
    if (same_file(fd, name)) unlink(name);
    close(fd);
    return NULL;
}

fw_entry fw_kind_at(const char* path)
{
    struct stat st;
    // A name too long for the folder holds nothing: its write fails as
    // one, without taking it for something else.
    if (lstat(path, &st) != 0) return errno == ENOENT || errno == ENAMETOOLONG ? FW_NONE : FW_OTHER;
    if (S_ISREG(st.st_mode)) return FW_FILE;
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return FW_STREAM;
    return FW_OTHER;
}

bool fw_link_to_file(const char* path)
{
    struct stat l, st;
    if (lstat(path, &l) != 0 || !S_ISLNK(l.st_mode)) return false;
    if (stat(path, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// A device, a FIFO or a link written in place. A FIFO is opened without
// waiting: with nobody reading it the open fails at once.
FILE* fw_open_in_place(const char* path, const char* mode, fw_entry kind)
{
    // A link is followed to what it names; a folder, a block device or a
    // socket is no output.
    struct stat l;
    if (kind == FW_OTHER && (lstat(path, &l) != 0 || !S_ISLNK(l.st_mode))) return NULL;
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

static bool same_entry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether what came in at the final name in place of our file is to be put
// back: anything but a regular file of one link. Such a file is another
// writer's commit (or what anyone who may write the folder could put there
// anyway): it stands, and this write fails, so that a success another
// writer reported is never undone.
static bool stranger(const struct stat& st)
{
    return !S_ISREG(st.st_mode) || st.st_nlink != 1;
}

enum move_how { MOVE_EXCHANGE, MOVE_NOREPLACE, MOVE_RENAME };

static int move(const char* from, const char* to, move_how how)
{
#ifdef RENAME_EXCHANGE
    if (how != MOVE_RENAME)
        return renameat2(AT_FDCWD, from, AT_FDCWD, to, how == MOVE_EXCHANGE ? RENAME_EXCHANGE : RENAME_NOREPLACE);
#endif
    (void)how;
    return rename(from, to);
}

// Takes the stranger seen at path off it, back to the temporary name. When
// what went is not the one seen (another writer's commit came in
// meanwhile), the move is undone: an exchange by itself, a rename back.
static void put_back(const char* tmp, const char* path, const struct stat& seen, move_how how)
{
    if (move(path, tmp, how) != 0) return;
    struct stat went;
    if (lstat(tmp, &went) == 0 && !same_entry(went, seen)) move(tmp, path, how);
}

// What the rename put at path is checked after it: the temporary name can
// be swapped in the moment between the last check and the rename. When it
// is not our file (mine) the write fails and a stranger is put back.
static int after_move(const char* tmp, const char* path, const struct stat& mine, move_how how)
{
    struct stat now;
    if (lstat(path, &now) != 0) return -1;
    if (same_entry(now, mine)) return 0;
    if (stranger(now)) put_back(tmp, path, now, how);
    return -1;
}

// Puts our file (mine) at path: exchanged with the earlier entry, which
// then stands at the temporary name and can be put back. Where names
// cannot be exchanged (network and FAT-like file systems, most FUSE ones),
// a plain rename, checked the same way; the earlier entry cannot be put
// back there, and a stranger swapped in at the last moment costs it.
static int rename_over(const char* tmp, const char* path, const struct stat& mine)
{
#ifdef RENAME_EXCHANGE
    struct stat old, now;
    bool exists = lstat(path, &old) == 0;
    move_how how = exists ? MOVE_EXCHANGE : MOVE_NOREPLACE;
    if (move(tmp, path, how) == 0) {
        int r = after_move(tmp, path, mine, how);
        // The earlier entry, when it still stands at the temporary name
        // (ours went in, or another writer's file did), is done with.
        if (exists && lstat(tmp, &now) == 0 && same_entry(now, old)) unlink(tmp);
        return r;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
#endif
    if (rename(tmp, path) != 0) return -1;
    return after_move(tmp, path, mine, MOVE_RENAME);
}

int fw_publish(host_atomic_file* a, bool ok, int durable)
{
    // The data must reach the disk before the rename makes it the file.
    if (ok && durable) ok = fsync(fileno(a->f)) == 0;
    struct stat mine;
    bool ours = fstat(fileno(a->f), &mine) == 0 && same_file(fileno(a->f), a->tmp);
    // Held open to the end: a closed file's inode number could be given to
    // whatever is put at its name next, which would then pass for ours.
    int pin = ours ? dup(fileno(a->f)) : -1;
    if (pin < 0) ours = false;
    if (fclose(a->f) != 0) ok = false;
    a->f = NULL;
    // Still our file at the temporary name, and still a file (or nothing)
    // at the final one, right before the rename: nothing else is ever
    // renamed over, and nothing put at our name is ever published.
    struct stat now;
    ours = ours && lstat(a->tmp, &now) == 0 && same_entry(now, mine);
    if (!ours) ok = false;
    if (ok) ok = fw_player_replaceable(a->path);
    if (ok) ok = rename_over(a->tmp, a->path, mine) == 0;
    // Only our own file is removed from the temporary name.
    if (!ok && lstat(a->tmp, &now) == 0 && same_entry(now, mine)) unlink(a->tmp);
    if (pin >= 0) close(pin);
    return ok ? 0 : -1;
}

void fw_discard(host_atomic_file* a)
{
    bool ours = a->tmp && same_file(fileno(a->f), a->tmp);
    fclose(a->f);
    a->f = NULL;
    if (ours) remove(a->tmp);
}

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

int fw_folder_take(const char* path)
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

bool fw_read_only(const char*) { return false; }
