/*
 * Reads whole files into memory, splits text into lines and takes the size from a PNG header.
 * open_regular tells a missing file from a refused one by whether *why is set. On top of it,
 * host_read_open, host_read_close and host_read_whole protect a refused path through file_write's
 * list, while host_read_input only reports the reason. host_text_read fills a host_text,
 * host_text_line then moves its position forward, and host_text_free ends its use.
 */
#include "services/file_read.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/file_io.h"
#include "services/file_write.h"

void host_read_refuse(const char* path, const char* why)
{
    // A path already protected has had its message, so repeated failures on it stay silent.
    if (host_path_protected(path)) return;
    host_protect_path(path);
    fprintf(stderr, "%s cannot be read (%s); it is left as it is and not written in this run\n", path, why);
}

// Opens path; NULL with *why the reason when it is there but refused, NULL
// alone when missing.
static FILE* open_regular(const char* path, const char** why)
{
    *why = NULL;
    if (!path || !*path) return NULL;
    FILE* f = gd_open_regular(path);
    if (f) return f;
    int e = errno;
    // A missing folder on the way is no file either.
    if (e == ENOENT || e == ENOTDIR) return NULL;
    *why = e == EISDIR ? "a folder" : e == ENODEV ? "not a regular file" : strerror(e);
    return NULL;
}

FILE* host_read_open(const char* path)
{
    const char* why;
    FILE* f = open_regular(path, &why);
    if (why) host_read_refuse(path, why);
    return f;
}

int host_read_input(const char* path, void* buf, size_t cap, size_t* size, const char** why)
{
    *size = 0;
    FILE* f = open_regular(path, why);
    if (!f) return *why ? HOST_READ_REFUSED : HOST_READ_MISSING;
    size_t n = cap ? fread(buf, 1, cap, f) : 0;
    // One byte is read past cap to tell a full buffer from a longer file. With cap 4, a file of 4
    // bytes meets EOF and is whole, while one of 5 yields its last byte and is too long.
    bool longer = !ferror(f) && fgetc(f) != EOF;
    int failed = ferror(f);
    // errno is saved before fclose, which may overwrite it.
    int e = errno;
    fclose(f);
    if (failed) {
        *why = strerror(e);
        return HOST_READ_REFUSED;
    }
    if (longer) return HOST_READ_LONG;
    *size = n;
    return HOST_READ_OK;
}

int host_read_close(FILE* f, const char* path)
{
    if (!f) return 0;
    int failed = ferror(f);
    int e = errno;
    fclose(f);
    if (!failed) return 0;
    host_read_refuse(path, strerror(e));
    return -1;
}

int host_read_whole(const char* path, void* buf, size_t cap, size_t* size)
{
    *size = 0;
    FILE* f = host_read_open(path);
    // A NULL alone does not say why; the protection that host_read_open sets on refusal does. A
    // path protected earlier in the run therefore counts as refused even if nothing stands there
    // now.
    if (!f) return host_path_protected(path) ? HOST_READ_REFUSED : HOST_READ_MISSING;
    size_t n = cap ? fread(buf, 1, cap, f) : 0;
    bool longer = !ferror(f) && fgetc(f) != EOF;
    // The close comes before the length test, so a read error wins over "too long" and the file is
    // closed on both ways out.
    if (host_read_close(f, path) != 0) return HOST_READ_REFUSED;
    if (longer) return HOST_READ_LONG;
    *size = n;
    return HOST_READ_OK;
}

int host_text_read(host_text* t, const char* path)
{
    *t = {};
    char* data = (char*)malloc(HOST_TEXT_MAX);
    // Unread for want of memory is not missing: the file stays as it is.
    if (!data) {
        host_read_refuse(path, strerror(ENOMEM));
        return HOST_READ_REFUSED;
    }
    int r = host_read_whole(path, data, HOST_TEXT_MAX, &t->size);
    if (r == HOST_READ_LONG) host_read_refuse(path, "longer than 1 MiB");
    if (r != HOST_READ_OK) {
        free(data);
        // A file that was too long has just been protected, so it comes back as HOST_READ_REFUSED,
        // not HOST_READ_LONG.
        return host_path_protected(path) ? HOST_READ_REFUSED : r;
    }
    t->data = data;
    // Notepad and PowerShell may begin a file with UTF-8's byte-order mark;
    // taken as text it would hide the first line.
    if (t->size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) t->at = 3;
    return HOST_READ_OK;
}

int host_text_line(host_text* t, char* buf, size_t cap)
{
    while (t->at < t->size) {
        const char* p = t->data + t->at;
        const char* lf = (const char*)memchr(p, '\n', t->size - t->at);
        size_t len = lf ? (size_t)(lf - p) : t->size - t->at;
        // The position moves past the line before its length is tested, so a line too long for buf
        // is passed over and the loop goes on. For "a\r\nb" the first call moves 3 bytes and gives
        // "a"; the second gives "b", which needs no LF.
        t->at += lf ? len + 1 : len;
        if (len && p[len - 1] == '\r') len--;
        // Strictly less, to leave a byte for the terminating 0.
        if (len < cap) {
            memcpy(buf, p, len);
            buf[len] = 0;
            return 1;
        }
    }
    return 0;
}

void host_text_free(host_text* t)
{
    free(t->data);
    *t = {};
}

static uint32_t big_endian(const uint8_t* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

int host_png_size(const void* data, size_t size, uint32_t* width, uint32_t* height)
{
    // The signature, then the IHDR chunk first: length 13, "IHDR", width, height.
    static const uint8_t HEAD[16] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const uint8_t* p = (const uint8_t*)data;
    // The 24 bytes are the 16 of HEAD and two 4-byte numbers, most significant byte first: 0, 0,
    // 1, 0 is 256. On failure the outputs are not set.
    if (!p || size < 24 || memcmp(p, HEAD, sizeof HEAD) != 0) return 0;
    *width = big_endian(p + 16);
    *height = big_endian(p + 20);
    return 1;
}
