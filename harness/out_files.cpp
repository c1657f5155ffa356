#include "harness/out_files.h"

#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gamedata/file_io.h"

#if defined(__linux__)
#include <sched.h>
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

static std::atomic<int> failures;

void output_failed(const char* path)
{
    fprintf(stderr, "Could not write %s\n", path);
    failures++;
}

void output_failed_in(const char* folder, const char* name)
{
    fprintf(stderr, "Could not write %s/%s\n", folder, name);
    failures++;
}

int output_failures(void)
{
    return failures;
}

int output_write(const char* path, const void* data, size_t n)
{
    if (host_write_file_replace(path, data, n) == 0) return 0;
    output_failed(path);
    return -1;
}

enum { MAX_STREAMS = 16 };
static host_atomic_file streams[MAX_STREAMS];

static FILE* stream_open(const char* path, const char* mode)
{
    for (host_atomic_file& a : streams)
        if (!a.f) return host_output_open(&a, path, mode) == 0 ? a.f : NULL;
    return NULL;
}

static host_atomic_file* stream_of(FILE* f)
{
    for (host_atomic_file& a : streams)
        if (f && a.f == f) return &a;
    return NULL;
}

static int commit(host_atomic_file* a)
{
    char path[OUT_PATH_SIZE];
    snprintf(path, sizeof path, "%s", a->path);
    if (host_atomic_commit(a, 0) == 0) return 0;
    output_failed(path);
    return -1;
}

FILE* out_stream_open(const char* path, const char* mode)
{
    FILE* f = stream_open(path, mode);
    if (!f) output_failed(path);
    return f;
}

int out_stream_close(FILE* f)
{
    host_atomic_file* a = stream_of(f);
    return a ? commit(a) : 0;
}

void out_stream_discard(FILE* f)
{
    host_atomic_file* a = stream_of(f);
    if (a) host_atomic_discard(a);
}

void out_streams_close(void)
{
    for (host_atomic_file& a : streams)
        if (a.f) commit(&a);
}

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

// A file buffer whose pixel rows start 64-byte aligned (the header is 54
// bytes), so the rows can be streamed out in whole aligned stores.
struct bmp_buffer {
    alignas(64) uint8_t raw[10 + BMP_FILE_SIZE + 6];
    uint8_t* file() { return raw + 10; }
};

#if BMP_SSSE3
// One byte shuffle drops the alpha of four pixels; sixteen pixels make three
// aligned 16-byte stores. The stores bypass the cache: the file is read next
// by the kernel, and the frame's own data stays cached.
__attribute__((target("ssse3"))) static void bmp_rows_ssse3(uint8_t* out, const uint32_t* argb)
{
    const __m128i drop_alpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m128i* o = (__m128i*)out;
    for (int y = PICTURE_H - 1; y >= 0; y--) {
        const __m128i* p = (const __m128i*)(argb + y * PICTURE_W);
        for (int x = 0; x < PICTURE_W; x += 16, p += 4, o += 3) {
            __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(p), drop_alpha);
            __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), drop_alpha);
            __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), drop_alpha);
            __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), drop_alpha);
            _mm_stream_si128(o, _mm_or_si128(a, _mm_slli_si128(b, 12)));
            _mm_stream_si128(o + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
            _mm_stream_si128(o + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
        }
    }
    _mm_sfence();   // streamed stores are ordered before the file is handed on
}
#endif

static uint8_t* bmp_fill(bmp_buffer* buf, const uint32_t* argb)
{
    uint8_t* file = buf->file();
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
    return file;
}

// The file is built whole in one buffer and handed over in one write.
int bmp_write(const char* path, const uint32_t* argb)
{
    static bmp_buffer buf;
    return host_write_file_replace(path, bmp_fill(&buf, argb), BMP_FILE_SIZE);
}

// The screenshot writer. Creating a 215 KB file costs the kernel about a
// tenth of a frame, so with a screenshot of every frame the files are made by
// a thread of their own while the next frames run. The frame side only
// converts the picture into a free slot; it waits when every slot is taken.
namespace {

enum { WRITER_SLOTS = 4 };

struct bmp_slot {
    bmp_buffer buf;
    char path[OUT_PATH_SIZE];
};

struct bmp_writer {
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
    bmp_slot slots[WRITER_SLOTS];
    uint64_t handed, written;   // slots counted since the start: [written, handed) wait
    bool running, stopping;
    bool direct;   // no thread: each file is written at once
};

bmp_writer writer;

void writer_loop()
{
    std::unique_lock<std::mutex> l(writer.lock);
    for (;;) {
        writer.changed.wait(l, [] { return writer.written != writer.handed || writer.stopping; });
        if (writer.written == writer.handed) return;
        bmp_slot* s = &writer.slots[writer.written % WRITER_SLOTS];
        l.unlock();
        if (host_write_file_replace(s->path, s->buf.file(), BMP_FILE_SIZE) != 0)
            output_failed(s->path);
        l.lock();
        writer.written++;
        writer.changed.notify_all();
    }
}

// The thread only pays when it has a processor of its own.
bool one_processor()
{
#if defined(__linux__)
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1;
#else
    return std::thread::hardware_concurrency() == 1;
#endif
}

bool writer_start()
{
    if (writer.running) return true;
    if (writer.direct) return false;
    if (one_processor()) {
        writer.direct = true;
        return false;
    }
    writer.stopping = false;
    try {
        writer.thread = std::thread(writer_loop);
    } catch (...) {
        writer.direct = true;
        return false;
    }
    static bool at_exit;
    if (!at_exit) at_exit = atexit(bmp_writer_finish) == 0;
    writer.running = true;
    return true;
}

}  // namespace

void bmp_writer_put(const char* path, const uint32_t* argb)
{
    if (!writer_start()) {
        if (bmp_write(path, argb) != 0) output_failed(path);
        return;
    }
    std::unique_lock<std::mutex> l(writer.lock);
    writer.changed.wait(l, [] { return writer.handed - writer.written < WRITER_SLOTS; });
    // The slot is the frame side's until it is handed over.
    bmp_slot* s = &writer.slots[writer.handed % WRITER_SLOTS];
    l.unlock();
    if (path_format(s->path, sizeof s->path, "%s", path) != 0) {
        output_failed(path);
        return;
    }
    bmp_fill(&s->buf, argb);
    l.lock();
    writer.handed++;
    l.unlock();
    writer.changed.notify_all();
}

void bmp_writer_finish(void)
{
    if (!writer.running) return;
    {
        std::lock_guard<std::mutex> l(writer.lock);
        writer.stopping = true;
    }
    writer.changed.notify_all();
    writer.thread.join();
    writer.running = false;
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

FILE* wav_create(const char* path)
{
    FILE* f = stream_open(path, "wb");
    if (!f) return NULL;
    // About a second of sound per system call.
    setvbuf(f, NULL, _IOFBF, 1 << 18);
    wav_header(f, 0);
    return f;
}

void wav_append(FILE* f, const int16_t* frames, uint32_t n)
{
    if (!f || n == 0) return;
    uint8_t buf[4096 * 4];
    while (n) {
        uint32_t k = n < 4096 ? n : 4096;
        for (uint32_t i = 0; i < 2 * k; i++) put16(buf + 2 * i, (uint16_t)frames[i]);
        fwrite(buf, 4, k, f);   // a short write shows in the stream's error flag
        frames += 2 * k;
        n -= k;
    }
}

int wav_finish(FILE* f, uint32_t samples, const char* path)
{
    if (!f) return 0;
    if (gd_seek(f, 0, SEEK_SET) == 0 && wav_header(f, samples) == 0 && gd_seek(f, 0, SEEK_END) == 0)
        return out_stream_close(f);
    out_stream_discard(f);
    output_failed(path);
    return -1;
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
