// libFuzzer target for the PNG loader: the input is loaded as a picture
// file; a picture that loads is saved and loaded again and must come back
// pixel for pixel. Pictures of more than 4 million pixels are left out, as
// the program checks a picture's size before it decodes one.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/sdl.h"
#include "tools/fuzz_common.h"

static uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

static bool same(const SDL_Surface* a, const SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h || a->format != b->format) return false;
    for (int y = 0; y < a->h; y++)
        if (memcmp((const uint8_t*)a->pixels + (size_t)y * a->pitch, (const uint8_t*)b->pixels + (size_t)y * b->pitch,
                   (size_t)a->w * 4) != 0)
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 24 && memcmp(data + 12, "IHDR", 4) == 0 &&
        (uint64_t)be32(data + 16) * be32(data + 20) > (4u << 20))
        return 0;
    const std::string in = fuzz_dir() + "/in.png", out = fuzz_dir() + "/out.png";
    if (!fuzz_write(in, data, size)) return 0;
    SDL_Surface* s = platform_load_png(in.c_str());
    if (!s) return 0;
    if (!platform_save_png(s, out.c_str())) abort();
    SDL_Surface* t = platform_load_png(out.c_str());
    if (!t || !same(s, t)) {
        fprintf(stderr, "a picture changed on a round trip\n");
        abort();
    }
    SDL_DestroySurface(t);
    SDL_DestroySurface(s);
    return 0;
}
