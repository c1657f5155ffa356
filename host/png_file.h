// A player's picture: read as any of the player's files are (host/file_read.h)
// and decoded only when its header gives a size the caller accepts, so a
// small file cannot ask for gigabytes of pixels.
#pragma once
#include <stdlib.h>

#include "host/file_read.h"
#include "host/file_write.h"
#include "host/platform/sdl.h"

enum : int { PNG_FILE_MAX = 8 << 20 };   // far more than any 320x224 picture needs

// Why a picture was not taken, for the caller to say.
enum : int { PNG_SIZE_LONGER = -1, PNG_SIZE_OTHER = 0, PNG_SIZE_TAKEN = 1 };

// The picture at path when it is at most max_w x max_h (exactly that when
// exact); NULL otherwise. *sized is set to PNG_SIZE_OTHER when the file is a
// PNG of a size not accepted, to PNG_SIZE_LONGER when the file is longer
// than PNG_FILE_MAX, else to PNG_SIZE_TAKEN.
inline SDL_Surface* host_load_png(const char* path, uint32_t max_w, uint32_t max_h, bool exact, int* sized)
{
    *sized = PNG_SIZE_TAKEN;
    void* data = malloc(PNG_FILE_MAX);
    size_t n = 0;
    SDL_Surface* s = nullptr;
    uint32_t w = 0, h = 0;
    int r = data ? host_read_whole(path, data, PNG_FILE_MAX, &n) : HOST_READ_MISSING;
    if (r == HOST_READ_LONG) *sized = PNG_SIZE_LONGER;
    if (r == HOST_READ_OK && n > 0) {
        // Bytes that are no PNG fail in the decoder, as a damaged file does.
        bool png = host_png_size(data, n, &w, &h);
        bool fits = !png || (w <= max_w && h <= max_h && (!exact || (w == max_w && h == max_h)));
        if (fits) s = SDL_LoadPNG_IO(SDL_IOFromConstMem(data, n), true);
        else *sized = PNG_SIZE_OTHER;
    }
    free(data);
    return s;
}

// Writes s as a PNG through a temporary file, put in place only once whole
// (libpng writes the temporary file by its name). 0, or -1.
inline int host_save_png(SDL_Surface* s, const char* path)
{
    host_atomic_file a;
    if (host_atomic_open(&a, path, "wb") != 0) return -1;
    if (!SDL_SavePNG(s, a.tmp)) {
        host_atomic_discard(&a);
        return -1;
    }
    return host_atomic_commit(&a, 1) == 0 ? 0 : -1;
}
