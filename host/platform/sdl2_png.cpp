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
        // The header read left decoder state in img. It has to be released here because
        // png_image_finish_read, which otherwise releases it, is not reached.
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

// Either memory to read, or the caller's own functions.
struct SDL_IOStream {
    // Borrowed, not copied: the bytes must stay in place until the last read, and closing the
    // stream does not free them.
    const void* mem;
    size_t size;
    SDL_IOStreamInterface iface;
    void* userdata;
    // Tells the two kinds apart: left false by calloc for memory, true when iface and userdata are
    // in use.
    bool own;
};

SDL_IOStream* SDL_IOFromConstMem(const void* mem, size_t size)
{
    // SDL2's SDL_SetError returns an int, so the conditional, null in both arms, records the
    // message and returns a null pointer in one statement.
    if (!mem) return ::SDL_SetError("Parameter 'mem' is invalid") ? nullptr : nullptr;
    SDL_IOStream* io = static_cast<SDL_IOStream*>(calloc(1, sizeof(SDL_IOStream)));
    if (!io) return ::SDL_OutOfMemory() ? nullptr : nullptr;
    io->mem = mem;
    io->size = size;
    return io;
}

SDL_IOStream* SDL_OpenIO(const SDL_IOStreamInterface* iface, void* userdata)
{
    if (!iface) return ::SDL_SetError("Parameter 'iface' is invalid") ? nullptr : nullptr;
    // version carries the size of the caller's structure. A smaller one is refused, since the copy
    // below would read past its end.
    if (iface->version < sizeof *iface) return ::SDL_SetError("Invalid interface, should be initialized with SDL_INIT_INTERFACE()") ? nullptr : nullptr;
    SDL_IOStream* io = static_cast<SDL_IOStream*>(calloc(1, sizeof(SDL_IOStream)));
    if (!io) return ::SDL_OutOfMemory() ? nullptr : nullptr;
    // The function table is copied, so the caller's structure may go away; what userdata points to
    // must last until the close.
    io->iface = *iface;
    io->userdata = userdata;
    io->own = true;
    return io;
}

bool SDL_CloseIO(SDL_IOStream* context)
{
    if (!context) return ::SDL_SetError("Parameter 'context' is invalid") == 0;
    // A memory stream, or one without a close function, closes successfully. The stream is freed
    // even when the caller's close reports failure, so it must not be closed again.
    bool ok = !context->own || !context->iface.close || context->iface.close(context->userdata);
    free(context);
    return ok;
}

SDL_Surface* SDL_LoadPNG_IO(SDL_IOStream* src, bool closeio)
{
    if (!src) return ::SDL_SetError("Parameter 'src' is invalid") ? nullptr : nullptr;
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    SDL_Surface* s = nullptr;
    if (src->own) ::SDL_SetError("Only memory streams are read here");
    else if (png_image_begin_read_from_memory(&img, src->mem, src->size)) s = finish_read(img, "stream");
    else ::SDL_SetError("Couldn't read PNG stream: %s", img.message);
    // Closing happens after a failed decode too, so a caller passing true never has to clean up.
    // The surface has its own pixels and does not need the source any longer.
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

// Encodes the surface into memory (a buffer of the largest size the picture
// can need, malloc'd into *png) or, with a file name, into that file.
static bool encode_png(SDL_Surface* surface, const char* file, void** png, size_t* size)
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
        // The extra byte keeps the request above zero for an empty surface, where malloc might
        // return null and look like a lack of memory. A 320x224 picture asks for 960 * 224 + 1 =
        // 215041 bytes.
        rgb = static_cast<Uint8*>(malloc(row * size_t(surface->h) + 1));
        if (!rgb) return ::SDL_OutOfMemory() == 0;
        for (int y = 0; y < surface->h; y++) {
            const Uint8* in = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            Uint8* out = rgb + row * size_t(y);
            // Rows are found through pitch because the source may pad them; the packed copy has no
            // padding, so its stride is exactly row.
            for (int x = 0; x < surface->w; x++) memcpy(out + x * 3, in + x * 4, 3);
        }
        img.format = PNG_FORMAT_BGR;
        pixels = rgb;
        stride = png_int_32(row);
    } else {
        // An ARGB8888 surface is used in place and stays the caller's; any other format gets a
        // converted copy that is destroyed below.
        argb = surface->format == SDL_PIXELFORMAT_ARGB8888 ? surface
                                                          : SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ARGB8888);
        if (!argb) return false;
        img.format = PNG_FORMAT_BGRA;
        pixels = argb->pixels;
        stride = argb->pitch;
    }
    bool done = false;
    if (file) {
        // png and size are not touched on this path, which is why SDL_SavePNG may pass null for
        // both.
        done = png_image_write_to_file(&img, file, 0, pixels, stride, nullptr) != 0;
    } else {
        // room goes in as the upper bound for the encoded picture and comes back as the bytes
        // really written, so one encoding pass is enough.
        png_alloc_size_t room = PNG_IMAGE_PNG_SIZE_MAX(img);
        *png = malloc(room);
        if (*png) done = png_image_write_to_memory(&img, *png, &room, 0, pixels, stride, nullptr) != 0;
        *size = done ? size_t(room) : 0;
        if (!done) {
            // A failed encoding hands back null and size 0, so the caller can free the pointer
            // without checking the result.
            free(*png);
            *png = nullptr;
        }
    }
    free(rgb);
    if (argb && argb != surface) SDL_DestroySurface(argb);
    if (!done) ::SDL_SetError("Couldn't write PNG %s: %s", file ? file : "stream", img.message);
    return done;
}

// The picture is encoded completely before the first write, so an encoding failure sends nothing
// to the stream.
bool SDL_SavePNG_IO(SDL_Surface* surface, SDL_IOStream* dst, bool closeio)
{
    bool ok = false;
    void* png = nullptr;
    size_t size = 0;
    if (!surface) ::SDL_SetError("Parameter 'surface' is invalid");
    else if (!dst) ::SDL_SetError("Parameter 'dst' is invalid");
    else if (!dst->own || !dst->iface.write) ::SDL_SetError("The stream cannot be written");
    else if (encode_png(surface, nullptr, &png, &size)) {
        SDL_IOStatus status = SDL_IO_STATUS_READY;
        size_t at = 0;
        // The stream may take fewer bytes than offered: of 1000 bytes it may accept 600, and the
        // next call offers the remaining 400. A write of 0 ends the loop, which would otherwise
        // spin forever.
        while (at < size) {
            size_t n = dst->iface.write(dst->userdata, static_cast<const Uint8*>(png) + at, size - at, &status);
            if (n == 0) break;
            at += n;
        }
        ok = at == size && (!dst->iface.flush || dst->iface.flush(dst->userdata, &status));
        if (!ok) ::SDL_SetError("Couldn't write PNG stream");
    }
    free(png);
    // The close runs on the error paths too, and its failure turns a finished save into a failed
    // one.
    if (closeio && dst && !SDL_CloseIO(dst)) ok = false;
    return ok;
}

bool SDL_SavePNG(SDL_Surface* surface, const char* file)
{
    if (!surface) return ::SDL_SetError("Parameter 'surface' is invalid") == 0;
    if (!file) return ::SDL_SetError("Parameter 'file' is invalid") == 0;
    return encode_png(surface, file, nullptr, nullptr);
}

}  // namespace kp3
