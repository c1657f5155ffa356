#include "gamedata/file_io.h"

#include <stdlib.h>
#include <string.h>

#ifdef __linux__
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

// The calls that differ by system are in file_io_posix.cpp and
// file_io_windows.cpp.

int64_t gd_file_length(FILE* f)
{
    if (gd_seek(f, 0, SEEK_END) != 0) return -1;
    int64_t len = gd_tell(f);
    if (len < 0 || len > 0x7FFFFFFF) return -1;
    return len;
}

int gd_read_at(FILE* f, int64_t pos, void* buf, uint32_t len)
{
    if (pos < 0 || pos > 0x7FFFFFFF) return -1;
    if (gd_seek(f, pos, SEEK_SET) != 0) return -1;
    if (len && fread(buf, 1, len, f) != len) return -1;
    return 0;
}

#ifdef __linux__
// Whether this process gets transparent huge pages, always or on advice.
static bool large_pages()
{
    static int known = -1;
    if (known < 0) {
        known = 0;
        FILE* f = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0
                      ? fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")
                      : NULL;
        char line[128];
        if (f && fgets(line, sizeof line, f)) known = strstr(line, "[never]") == NULL;
        if (f) fclose(f);
    }
    return known;
}
#endif

void* gd_alloc(size_t n)
{
#ifdef __linux__
    const size_t LARGE = (size_t)2 << 20;
    if (n >= LARGE && n <= ((size_t)1 << 40)) {
        if (large_pages()) {
            // glibc maps a request of 32 MiB or more on its own (below that
            // its heap may serve it, on pages already split small). Asking
            // smaller blocks for that alignment makes them such requests
            // too; the padding is address space only.
            const size_t OWN_MAPPING = (size_t)32 << 20;
            size_t whole = (n + LARGE - 1) & ~(LARGE - 1);
            void* p = NULL;
            if (posix_memalign(&p, whole < OWN_MAPPING ? OWN_MAPPING : LARGE, whole) == 0) {
                madvise(p, whole, MADV_HUGEPAGE);  // only advice: failure changes nothing
                return p;
            }
        }
#ifdef MADV_POPULATE_WRITE
        // Without huge pages the heap hands a freed block's pages to the
        // next one already mapped; what is still unmapped is mapped in one
        // call, far cheaper than a fault for each page. Every caller writes
        // its whole block, so nothing is mapped in vain.
        uint8_t* p = (uint8_t*)malloc(n);
        uintptr_t from = ((uintptr_t)p + 4095) & ~(uintptr_t)4095;
        uintptr_t to = ((uintptr_t)p + n) & ~(uintptr_t)4095;
        if (p && to > from) madvise((void*)from, to - from, MADV_POPULATE_WRITE);
        return p;
#endif
    }
#endif
    return malloc(n ? n : 1);
}
