// PNG files through libpng (SDL 3.2 has none).
#include "platform/sdl.h"

#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// The header already read into img: the pixels, as ARGB8888.
static SDL_Surface* finish_read(png_image& img, const char* name)
{
    img.format = PNG_FORMAT_BGRA;  // little-endian ARGB8888
    SDL_Surface* s = SDL_CreateSurface(int(img.width), int(img.height), SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&img);
        return nullptr;
    }
    if (!png_image_finish_read(&img, nullptr, s->pixels, s->pitch, nullptr)) {
        SDL_SetError("Couldn't decode PNG %s: %s", name, img.message);
        png_image_free(&img);
        SDL_DestroySurface(s);
        return nullptr;
    }
    return s;
}

static uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The bytes of image data the rows take, filter bytes included; 0 for a
// header libpng rejects anyway.
static uint64_t image_bytes(const uint8_t* ihdr)
{
    uint64_t w = be32(ihdr), h = be32(ihdr + 4);
    int depth = ihdr[8], colour = ihdr[9], interlaced = ihdr[12];
    static const int CHANNELS[7] = {1, 0, 3, 1, 2, 0, 4};
    if (colour > 6 || !CHANNELS[colour] || depth > 16) return 0;
    uint64_t bits = uint64_t(CHANNELS[colour]) * uint64_t(depth);
    auto rows = [&](uint64_t pw, uint64_t ph) { return pw && ph ? ph * (1 + (pw * bits + 7) / 8) : 0; };
    if (!interlaced) return rows(w, h);
    // Adam7: each pass's first column and row, and its steps.
    static const int X0[7] = {0, 4, 0, 2, 0, 1, 0}, DX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int Y0[7] = {0, 0, 4, 0, 2, 0, 1}, DY[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t n = 0;
    for (int i = 0; i < 7; i++) n += rows((w + DX[i] - 1 - X0[i]) / DX[i], (h + DY[i] - 1 - Y0[i]) / DY[i]);
    return n;
}

// libpng inflates the image data to the end of its stream, even past the
// rows: a few megabytes of it can unpack to gigabytes. So the stream is
// first inflated here, only as far as the rows need; one that does not end
// by then is refused. What else is wrong is left for libpng to report.
static bool image_data_ends(const uint8_t* p, size_t n)
{
    if (n < 33 || be32(p + 8) != 13 || memcmp(p + 12, "IHDR", 4) != 0) return true;
    uint64_t need = image_bytes(p + 16);
    if (!need) return true;
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return true;
    static Bytef sink[1 << 16];
    uint64_t out = 0;
    bool ended = false, runs_on = false;
    for (size_t at = 8; !ended && !runs_on && at + 12 <= n;) {
        uint64_t len = be32(p + at);
        if (len > n - at - 12) break;
        if (memcmp(p + at + 4, "IDAT", 4) == 0) {
            z.next_in = const_cast<Bytef*>(p + at + 8);
            z.avail_in = uInt(len);
            while (z.avail_in && !ended && !runs_on) {
                uint64_t room = need + 1 - out;
                z.next_out = sink;
                z.avail_out = uInt(room < sizeof sink ? room : sizeof sink);
                int r = inflate(&z, Z_NO_FLUSH);
                out += (room < sizeof sink ? room : sizeof sink) - z.avail_out;
                if (r == Z_STREAM_END) ended = true;
                else if (out > need) runs_on = true;
                else if (r != Z_OK) break;
            }
            if (z.avail_in) break;   // damaged: libpng says so
        } else if (memcmp(p + at + 4, "IEND", 4) == 0) {
            break;
        }
        at += size_t(len) + 12;
    }
    inflateEnd(&z);
    return !runs_on;
}

SDL_Surface* platform_load_png_io(SDL_IOStream* src, bool closeio)
{
    if (!src) return SDL_SetError("Parameter 'src' is invalid") ? nullptr : nullptr;
    size_t n = 0;
    void* data = SDL_LoadFile_IO(src, &n, closeio);
    if (!data) return nullptr;
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    SDL_Surface* s = nullptr;
    if (!image_data_ends(static_cast<const uint8_t*>(data), n))
        SDL_SetError("Couldn't read PNG stream: its image data runs on past its rows");
    else if (png_image_begin_read_from_memory(&img, data, n)) s = finish_read(img, "stream");
    else SDL_SetError("Couldn't read PNG stream: %s", img.message);
    SDL_free(data);
    return s;
}

SDL_Surface* platform_load_png(const char* file)
{
    if (!file) return SDL_SetError("Parameter 'file' is invalid") ? nullptr : nullptr;
    SDL_IOStream* io = SDL_IOFromFile(file, "rb");
    if (!io) {
        SDL_SetError("Couldn't read PNG %s: %s", file, SDL_GetError());
        return nullptr;
    }
    return platform_load_png_io(io, true);
}

// Encodes the surface into memory: a buffer of the largest size the picture
// can need, malloc'd into *png.
static bool encode_png(SDL_Surface* surface, void** png, size_t* size)
{
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(surface->w);
    img.height = png_uint_32(surface->h);
    const void* pixels = surface->pixels;
    png_int_32 stride = surface->pitch;
    Uint8* rgb = nullptr;
    SDL_Surface* argb = nullptr;
    if (surface->format == SDL_PIXELFORMAT_XRGB8888) {
        // Drop the unused byte: three bytes a pixel, B G R in memory.
        const size_t row = size_t(surface->w) * 3;
        rgb = static_cast<Uint8*>(malloc(row * size_t(surface->h) + 1));
        if (!rgb) return SDL_OutOfMemory();
        for (int y = 0; y < surface->h; y++) {
            const Uint8* in = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            Uint8* out = rgb + row * size_t(y);
            for (int x = 0; x < surface->w; x++) memcpy(out + x * 3, in + x * 4, 3);
        }
        img.format = PNG_FORMAT_BGR;
        pixels = rgb;
        stride = png_int_32(row);
    } else {
        argb = surface->format == SDL_PIXELFORMAT_ARGB8888 ? surface
                                                          : SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ARGB8888);
        if (!argb) return false;
        img.format = PNG_FORMAT_BGRA;
        pixels = argb->pixels;
        stride = argb->pitch;
    }
    png_alloc_size_t room = PNG_IMAGE_PNG_SIZE_MAX(img);
    *png = malloc(room);
    bool done = *png && png_image_write_to_memory(&img, *png, &room, 0, pixels, stride, nullptr) != 0;
    *size = done ? size_t(room) : 0;
    if (!done) {
        free(*png);
        *png = nullptr;
        SDL_SetError("Couldn't write PNG: %s", img.message);
    }
    free(rgb);
    if (argb && argb != surface) SDL_DestroySurface(argb);
    return done;
}

bool platform_save_png_io(SDL_Surface* surface, SDL_IOStream* dst, bool closeio)
{
    bool ok = false;
    void* png = nullptr;
    size_t size = 0;
    if (!surface) SDL_SetError("Parameter 'surface' is invalid");
    else if (!dst) SDL_SetError("Parameter 'dst' is invalid");
    else if (encode_png(surface, &png, &size)) {
        ok = SDL_WriteIO(dst, png, size) == size && SDL_FlushIO(dst);
        if (!ok) SDL_SetError("Couldn't write PNG stream");
    }
    free(png);
    if (closeio && dst && !SDL_CloseIO(dst)) ok = false;
    return ok;
}

bool platform_save_png(SDL_Surface* surface, const char* file)
{
    if (!surface) return SDL_SetError("Parameter 'surface' is invalid");
    if (!file) return SDL_SetError("Parameter 'file' is invalid");
    SDL_IOStream* io = SDL_IOFromFile(file, "wb");
    return io && platform_save_png_io(surface, io, true);
}
