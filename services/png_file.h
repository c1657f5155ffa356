// A player's picture: read as any of the player's files are (services/file_read.h)
// and decoded only when its header gives a size the caller accepts, so a
// small file cannot ask for gigabytes of pixels.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include "gamedata/file_io.h"
#include "platform/sdl.h"
#include "services/file_read.h"
#include "services/file_write.h"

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
        if (fits) s = platform_load_png_io(SDL_IOFromConstMem(data, n), true);
        else *sized = PNG_SIZE_OTHER;
    }
    free(data);
    return s;
}

// The encoder writes into the temporary file already created, through its
// stream; the file is never opened again by its name.
inline size_t host_png_put(void* userdata, const void* ptr, size_t size, SDL_IOStatus* status)
{
    size_t n = fwrite(ptr, 1, size, static_cast<FILE*>(userdata));
    if (n < size) *status = SDL_IO_STATUS_ERROR;
    return n;
}

inline Sint64 host_png_seek(void* userdata, Sint64 offset, SDL_IOWhence whence)
{
    FILE* f = static_cast<FILE*>(userdata);
    int from = whence == SDL_IO_SEEK_SET ? SEEK_SET : whence == SDL_IO_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (gd_seek(f, offset, from) != 0) return -1;
    return (Sint64)gd_tell(f);
}

inline bool host_png_keep(void*) { return true; }   // the writer closes the file

// Encodes s into a's stream; 0, or -1 (a discarded, nothing put in place).
inline int host_png_into(SDL_Surface* s, host_atomic_file* a)
{
    SDL_IOStreamInterface io;
    SDL_INIT_INTERFACE(&io);
    io.write = host_png_put;
    io.seek = host_png_seek;
    io.close = host_png_keep;
    SDL_IOStream* stream = SDL_OpenIO(&io, a->f);
    if (!stream || !platform_save_png_io(s, stream, true)) {
        host_atomic_discard(a);
        return -1;
    }
    return 0;
}

// Writes s as a PNG through a temporary file, put in place only once whole.
// 0, or -1.
inline int host_save_png(SDL_Surface* s, const char* path)
{
    host_atomic_file a;
    if (host_atomic_open(&a, path, "wb") != 0 || host_png_into(s, &a) != 0) return -1;
    return host_atomic_commit(&a, 1) == 0 ? 0 : -1;
}

// The same for check data (the self-test's and the finder's captures), by
// host_output_open's rules: a device or a FIFO is written in place, a FIFO
// nobody reads fails at once, and a failed write removes nothing but the
// temporary file. 0, or -1.
inline int host_output_png(SDL_Surface* s, const char* path)
{
    host_atomic_file a;
    if (host_output_open(&a, path, "wb") != 0 || host_png_into(s, &a) != 0) return -1;
    return host_atomic_commit(&a, 0) == 0 ? 0 : -1;
}
