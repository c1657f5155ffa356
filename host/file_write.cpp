#include "host/file_write.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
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

int host_write_file_atomic(const char* path, const void* data, size_t size)
{
    if (!path || !*path || (!data && size)) return -1;
    static const char SUFFIX[] = ".tmp";
    size_t n = strlen(path);
    char* tmp = (char*)malloc(n + sizeof SUFFIX);
    if (!tmp) return -1;
    memcpy(tmp, path, n);
    memcpy(tmp + n, SUFFIX, sizeof SUFFIX);

    int ok = 0;
    FILE* f = fopen(tmp, "wb");
    if (f) {
        ok = (size == 0 || fwrite(data, 1, size, f) == size) && fflush(f) == 0;
#ifndef _WIN32
        // The data must reach the disk before the rename makes it the file.
        if (ok) ok = fsync(fileno(f)) == 0;
#endif
        if (fclose(f) != 0) ok = 0;
        if (ok) ok = replace_file(tmp, path) == 0;
        if (!ok) remove(tmp);
    }
    free(tmp);
    return ok ? 0 : -1;
}
