#include "extras/extras_file.h"

#include <stdio.h>
#include <string.h>

#include "services/file_write.h"

int extras_take_path(char* buf, const char* path, const char* what)
{
    buf[0] = 0;
    if (!path) return 0;
    size_t n = strlen(path);
    if (n >= EXTRAS_PATH_SIZE) {
        fprintf(stderr, "%s: the path is too long (%zu characters); it is not used\n", what, n);
        return 0;
    }
    memcpy(buf, path, n + 1);
    return 1;
}

int extras_write_text(const char* path, const char* text, int len)
{
    if (!path[0]) return 0;
    // A failed write leaves the old file whole; the state stays in memory.
    return len >= 0 && host_write_file_atomic(path, text, (size_t)len) == 0 ? 0 : -1;
}
