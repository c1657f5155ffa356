// The game data's file-system calls on Linux and the other POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gamedata/file_io.h"

// stat follows links, so a link whose target is gone gives GD_KIND_NONE. *size is written only for
// a regular file and keeps its old value otherwise.
int gd_kind(const char* path, uint64_t* size)
{
    struct stat st;
    if (stat(path, &st) != 0) return GD_KIND_NONE;
    if (S_ISDIR(st.st_mode)) return GD_KIND_DIR;
    if (!S_ISREG(st.st_mode)) return GD_KIND_OTHER;
    if (size) *size = (uint64_t)st.st_size;
    return GD_KIND_FILE;
}

FILE* gd_open_regular(const char* path)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; the kind is then
    // checked on the descriptor itself, so a swapped entry cannot slip in.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat st;
    // The reason is kept in why because close() below may overwrite errno.
    int why = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    if (why) {
        close(fd);
        errno = why;
        return NULL;
    }
    // The flag was needed only for the open itself, so the stream gets a descriptor in ordinary
    // blocking mode.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    // A failed fdopen leaves the descriptor with the caller; after success, fclose() on the stream
    // closes it.
    if (!f) close(fd);
    return f;
}

FILE* gd_open_input(const char* path)
{
    // Without O_NONBLOCK, opening a FIFO waits here until a writer opens it.
    FILE* f = fopen(path, "r");
    if (!f) return NULL;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
        fclose(f);
        return NULL;
    }
    return f;
}

int gd_seek(FILE* f, int64_t offset, int whence)
{
    return fseeko(f, (off_t)offset, whence) == 0 ? 0 : -1;
}

int64_t gd_tell(FILE* f)
{
    return (int64_t)ftello(f);
}

int gd_list_dir(const char* path, void (*fn)(void* ctx, const char* name), void* ctx)
{
    DIR* d = opendir(path);
    if (!d) return -1;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        // The name lives in readdir's storage, so fn must copy it to keep it past its return.
        fn(ctx, e->d_name);
    }
    closedir(d);
    return 0;
}

bool gd_rename(const char* from, const char* to) { return rename(from, to) == 0; }

bool gd_remove(const char* path) { return remove(path) == 0; }

bool gd_make_dir(const char* path)
{
    if (mkdir(path, 0770) == 0) return true;
    int e = errno;
    // EEXIST is also reported for a file of that name, hence the kind check; its stat may change
    // errno, hence e.
    if (e == EEXIST && gd_kind(path, NULL) == GD_KIND_DIR) return true;
    errno = e;
    return false;
}

bool gd_same_name(const char* a, const char* b) { return strcmp(a, b) == 0; }
