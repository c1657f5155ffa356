// PNG files through libpng (SDL2 has none). Pictures load as ARGB8888;
// surfaces with alpha save as RGBA, XRGB8888 saves as RGB.
#include "host/platform/sdl2_internal.h"

#include <png.h>
#include <stdlib.h>
#include <string.h>

namespace kp3 {

// The header already read into img: the pixels, as ARGB8888.
static SDL_Surface* finish_read(png_image& img, const char* name)
{
    img.format = PNG_FORMAT_BGRA;  // little-endian ARGB8888
    ::SDL_Surface* s =
        ::SDL_CreateRGBSurfaceWithFormat(0, int(img.width), int(img.height), 32, ::SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        png_image_free(&img);
        return nullptr;
    }
    if (!png_image_finish_read(&img, nullptr, s->pixels, s->pitch, nullptr)) {
        ::SDL_SetError("Couldn't decode PNG %s: %s", name, img.message);
        png_image_free(&img);
        ::SDL_FreeSurface(s);
        return nullptr;
    }
    return surface_wrap(s);
}

struct SDL_IOStream {
    const void* mem;
    size_t size;
};

SDL_IOStream* SDL_IOFromConstMem(const void* mem, size_t size)
{
    if (!mem) return ::SDL_SetError("Parameter 'mem' is invalid") ? nullptr : nullptr;
    SDL_IOStream* io = static_cast<SDL_IOStream*>(malloc(sizeof(SDL_IOStream)));
    if (!io) return ::SDL_OutOfMemory() ? nullptr : nullptr;
    *io = {mem, size};
    return io;
}

bool SDL_CloseIO(SDL_IOStream* context)
{
    free(context);
    return true;
}

SDL_Surface* SDL_LoadPNG_IO(SDL_IOStream* src, bool closeio)
{
    if (!src) return ::SDL_SetError("Parameter 'src' is invalid") ? nullptr : nullptr;
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    SDL_Surface* s = nullptr;
    if (png_image_begin_read_from_memory(&img, src->mem, src->size)) s = finish_read(img, "stream");
    else ::SDL_SetError("Couldn't read PNG stream: %s", img.message);
    if (closeio) SDL_CloseIO(src);
    return s;
}

SDL_Surface* SDL_LoadPNG(const char* file)
{
    if (!file) return ::SDL_SetError("Parameter 'file' is invalid") ? nullptr : nullptr;
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file)) {
        ::SDL_SetError("Couldn't read PNG %s: %s", file, img.message);
        return nullptr;
    }
    return finish_read(img, file);
}

bool SDL_SavePNG(SDL_Surface* surface, const char* file)
{
    if (!surface) return ::SDL_SetError("Parameter 'surface' is invalid") == 0;
    if (!file) return ::SDL_SetError("Parameter 'file' is invalid") == 0;
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(surface->w);
    img.height = png_uint_32(surface->h);
    bool done = false;
    if (surface->format == SDL_PIXELFORMAT_XRGB8888) {
        // Drop the unused byte: three bytes a pixel, B G R in memory.
        const size_t row = size_t(surface->w) * 3;
        Uint8* rgb = static_cast<Uint8*>(malloc(row * size_t(surface->h) + 1));
        if (!rgb) return ::SDL_OutOfMemory() == 0;
        for (int y = 0; y < surface->h; y++) {
            const Uint8* in = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            Uint8* out = rgb + row * size_t(y);
            for (int x = 0; x < surface->w; x++) memcpy(out + x * 3, in + x * 4, 3);
        }
        img.format = PNG_FORMAT_BGR;
        done = png_image_write_to_file(&img, file, 0, rgb, png_int_32(row), nullptr) != 0;
        free(rgb);
    } else {
        SDL_Surface* argb = surface->format == SDL_PIXELFORMAT_ARGB8888
                                ? surface
                                : SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ARGB8888);
        if (!argb) return false;
        img.format = PNG_FORMAT_BGRA;
        done = png_image_write_to_file(&img, file, 0, argb->pixels, argb->pitch, nullptr) != 0;
        if (argb != surface) SDL_DestroySurface(argb);
    }
    if (!done) ::SDL_SetError("Couldn't write PNG %s: %s", file, img.message);
    return done;
}

}  // namespace kp3
