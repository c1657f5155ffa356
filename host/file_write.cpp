#include "host/file_write.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Replaces an existing file too (plain rename does not on Windows).
static int replace_file(const char* from, const char* to)
{
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
#else
    return rename(from, to) == 0 ? 0 : -1;
#endif
}

// The temporary name is always a new file of ours: a stale one (or a link,
// FIFO or device planted there) is removed first, and the create fails
// rather than open anything that appears at the name meanwhile, so a write
// can never land outside the folder or on something that is not a file.
static FILE* create_new(const char* tmp, const char* mode)
{
#ifdef _WIN32
    remove(tmp);
    char exclusive[8];
    snprintf(exclusive, sizeof exclusive, "%sx", mode);
    return fopen(tmp, exclusive);
#else
    unlink(tmp);
    int fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return NULL;
    FILE* f = fdopen(fd, mode);
    if (!f) {
        close(fd);
        unlink(tmp);
    }
    return f;
#endif
}

// Few paths ever land here: a list searched in order is enough.
static std::mutex protected_lock;
static std::vector<std::string> protected_paths;

static bool listed(const char* path)
{
    for (const std::string& p : protected_paths)
        if (p == path) return true;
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

static void release(host_atomic_file* a)
{
    free(a->path);
    free(a->tmp);
    memset(a, 0, sizeof *a);
}

int host_atomic_open(host_atomic_file* a, const char* path, const char* mode)
{
    memset(a, 0, sizeof *a);
    if (!path || !*path || host_path_protected(path)) return -1;
    static const char SUFFIX[] = ".tmp";
    size_t n = strlen(path);
    a->path = (char*)malloc(n + 1);
    a->tmp = (char*)malloc(n + sizeof SUFFIX);
    if (!a->path || !a->tmp) {
        release(a);
        return -1;
    }
    memcpy(a->path, path, n + 1);
    memcpy(a->tmp, path, n);
    memcpy(a->tmp + n, SUFFIX, sizeof SUFFIX);
    a->f = create_new(a->tmp, mode);
    if (!a->f) {
        release(a);
        return -1;
    }
    return 0;
}

int host_atomic_commit(host_atomic_file* a, int durable)
{
    if (!a->f) {
        release(a);
        return 0;
    }
    int ok = fflush(a->f) == 0 && !ferror(a->f);
#ifndef _WIN32
    // The data must reach the disk before the rename makes it the file.
    if (ok && durable) ok = fsync(fileno(a->f)) == 0;
#endif
    if (fclose(a->f) != 0) ok = 0;
    a->f = NULL;
    if (ok) ok = replace_file(a->tmp, a->path) == 0;
    if (!ok) remove(a->tmp);
    release(a);
    return ok ? 0 : -1;
}

void host_atomic_discard(host_atomic_file* a)
{
    if (a->f) {
        fclose(a->f);
        remove(a->tmp);
    }
    release(a);
}

static int write_whole(const char* path, const void* data, size_t size, int durable)
{
    if (!path || !*path || (!data && size)) return -1;
    host_atomic_file a;
    if (host_atomic_open(&a, path, "wb") != 0) return -1;
    if (size && fwrite(data, 1, size, a.f) != size) {
        host_atomic_discard(&a);
        return -1;
    }
    return host_atomic_commit(&a, durable);
}

int host_write_file_atomic(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 1);
}

int host_write_file_replace(const char* path, const void* data, size_t size)
{
    return write_whole(path, data, size, 0);
}
