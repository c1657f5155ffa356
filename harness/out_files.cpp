#include "harness/out_files.h"

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BMP_SSSE3 1
#endif

int path_format(char* out, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(out, size, format, ap);
    va_end(ap);
    if (n < 0 || (size_t)n >= size) {
        if (size) out[0] = 0;
        return -1;
    }
    return 0;
}

#if defined(_WIN32)
// Whole binary files through the C library where there is no write(2).
static int file_write_whole(const char* path, const void* data, size_t n)
{
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    int ok = fwrite(data, 1, n, f) == n;
    if (fclose(f) != 0) ok = 0;
    return ok ? 0 : -1;
}
#else
// Whole binary files with plain system calls: no stream, no allocation.
static int file_write_whole(const char* path, const void* data, size_t n)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    const uint8_t* p = (const uint8_t*)data;
    int ok = 1;
    while (n) {
        ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            ok = 0;
            break;
        }
        p += k;
        n -= (size_t)k;
    }
    if (close(fd) != 0) ok = 0;
    return ok ? 0 : -1;
}
#endif

static void put16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

int bmp_portable_only = 0;

// Four pixels (blue, green, red and alpha from the low byte up) as twelve
// bytes blue, green, red.
static inline void bgr4(uint8_t* out, const uint32_t* p)
{
    put32(out, (p[0] & 0xFFFFFF) | p[1] << 24);
    put32(out + 4, (p[1] >> 8 & 0xFFFF) | p[2] << 16);
    put32(out + 8, (p[2] >> 16 & 0xFF) | p[3] << 8);
}

static void bmp_rows(uint8_t* out, const uint32_t* argb)
{
    for (int y = PICTURE_H - 1; y >= 0; y--) {
        const uint32_t* p = argb + y * PICTURE_W;
        for (int x = 0; x < PICTURE_W; x += 4, p += 4, out += 12) bgr4(out, p);
    }
}

#if BMP_SSSE3
// One byte shuffle drops the alpha of four pixels; each 16-byte store
// spills 4 bytes that the next store (or the spare tail of the buffer)
// takes.
__attribute__((target("ssse3"))) static void bmp_rows_ssse3(uint8_t* out, const uint32_t* argb)
{
    const __m128i drop_alpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    for (int y = PICTURE_H - 1; y >= 0; y--) {
        const uint32_t* p = argb + y * PICTURE_W;
        for (int x = 0; x < PICTURE_W; x += 4, p += 4, out += 12)
            _mm_storeu_si128((__m128i*)out,
                             _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)p), drop_alpha));
    }
}
#endif

// The file is built whole in one buffer and handed over in one write: a
// screenshot of every frame must cost little beside the frame itself.
int bmp_write(const char* path, const uint32_t* argb)
{
    static uint8_t file[BMP_FILE_SIZE + 16];
    if (file[0] != 'B') {
        uint8_t* h = file;
        h[0] = 'B';
        h[1] = 'M';
        put32(h + 2, BMP_FILE_SIZE);
        put32(h + 10, 54);
        put32(h + 14, 40);
        put32(h + 18, PICTURE_W);
        put32(h + 22, PICTURE_H);
        put16(h + 26, 1);
        put16(h + 28, 24);
        put32(h + 34, PICTURE_W * PICTURE_H * 3);
    }
#if BMP_SSSE3
    static const int ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3 && !bmp_portable_only) bmp_rows_ssse3(file + 54, argb);
    else bmp_rows(file + 54, argb);
#else
    bmp_rows(file + 54, argb);
#endif
    return file_write_whole(path, file, BMP_FILE_SIZE);
}

static int wav_header(FILE* f, uint32_t samples)
{
    uint8_t h[44];
    uint32_t data = 4 * samples;
    memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, 55555);
    put32(h + 28, 55555 * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    return fwrite(h, 1, sizeof h, f) == sizeof h ? 0 : -1;
}

int wav_create(wav_file* w, const char* path)
{
    memset(w, 0, sizeof *w);
    if (path_format(w->path, sizeof w->path, "%s", path) != 0) return -1;
    w->f = fopen(path, "wb");
    if (!w->f) return -1;
    // About a second of sound per system call.
    setvbuf(w->f, NULL, _IOFBF, 1 << 18);
    wav_header(w->f, 0);
    return 0;
}

void wav_append(wav_file* w, const int16_t* frames, uint32_t n)
{
    if (!w->f || n == 0) return;
    uint8_t buf[4096 * 4];
    while (n) {
        uint32_t k = n < 4096 ? n : 4096;
        for (uint32_t i = 0; i < 2 * k; i++) put16(buf + 2 * i, (uint16_t)frames[i]);
        fwrite(buf, 4, k, w->f);
        w->samples += k;
        frames += 2 * k;
        n -= k;
    }
}

int wav_finish(wav_file* w)
{
    if (!w->f) return 0;
    int ok = fseek(w->f, 0, SEEK_SET) == 0 && wav_header(w->f, w->samples) == 0 &&
             fseek(w->f, 0, SEEK_END) == 0;
    if (ferror(w->f)) ok = 0;
    if (fclose(w->f) != 0) ok = 0;
    w->f = NULL;
    if (!ok) {
        fprintf(stderr, "Could not write %s\n", w->path);
        return -1;
    }
    return 0;
}

void close_checked(FILE* f, const char* path)
{
    if (!f) return;
    int bad = ferror(f);
    if (fclose(f) != 0 || bad) fprintf(stderr, "Could not write %s\n", path);
}

uint32_t fnv1a32(uint32_t h, const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x01000193u;
    return h;
}

uint32_t palette_digest(const uint16_t* bank)
{
    uint8_t be[8192];
    for (int i = 0; i < 4096; i++) {
        be[2 * i] = (uint8_t)(bank[i] >> 8);
        be[2 * i + 1] = (uint8_t)bank[i];
    }
    return fnv1a32(FNV_START, be, sizeof be);
}

uint64_t picture_digest(const uint32_t* argb)
{
    uint64_t h = 0;
    for (int i = 0; i < PICTURE_W * PICTURE_H; i += 2)
        h = h * 31 + ((uint64_t)argb[i + 1] << 32 | argb[i]);
    return h;
}

static int compare_u64(const void* a, const void* b)
{
    uint64_t x = *(const uint64_t*)a, y = *(const uint64_t*)b;
    return x < y ? -1 : x > y;
}

int number_list_read(number_list* l, const char* text, int base)
{
    l->items = NULL;
    l->count = 0;
    if (!text || !*text) return 0;
    uint64_t cap = 1;
    for (const char* p = text; *p; p++) cap += *p == ',';
    l->items = (uint64_t*)malloc(cap * sizeof(uint64_t));
    if (!l->items) return -1;
    const char* p = text;
    while (*p && l->count < cap) {
        char* end;
        unsigned long long v = strtoull(p, &end, base);
        if (end == p) break;
        l->items[l->count++] = v;
        if (*end != ',') break;
        p = end + 1;
    }
    qsort(l->items, l->count, sizeof(uint64_t), compare_u64);
    return 0;
}

int number_list_has(const number_list* l, uint64_t n)
{
    uint64_t lo = 0, hi = l->count;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (l->items[mid] < n) lo = mid + 1;
        else hi = mid;
    }
    return lo < l->count && l->items[lo] == n;
}

void number_list_free(number_list* l)
{
    free(l->items);
    l->items = NULL;
    l->count = 0;
}
