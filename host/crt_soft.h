// The game picture and the CRT look composed in our own code, for SDL's
// software renderer. There every stretched or blended full-size draw is a
// slow pass over the pixels; here one pass reads the machine's picture
// through tables made once per size and look, applies the look and writes a
// streaming texture, which is copied to the window once. Large outputs are
// split between a few threads. The pixels are those that the texture draws
// (the picture step's and crt_draw's) give on that renderer.
//
//   soft_look look = {SOFT_SHARP, sharp_scale(rect), cfg.crt, cfg.crt_curve};
//   if (!crt_soft_draw(renderer, vx.frame_argb, &rect, &look)) ... the texture draws ...
//   crt_soft_destroy();   // at shutdown, before the renderer goes
#pragma once

#include "platform/sdl.h"

#include <stdint.h>

enum soft_scaling { SOFT_SHARP, SOFT_SMOOTH, SOFT_PIXEL };

struct soft_look {
    int scaling;     // a soft_scaling; the CRT look always enlarges sharply
    int big_scale;   // SOFT_SHARP: the whole-number enlargement (1-24) before the last, linear step
    int style;       // CRT style 1-3 (crt.h), 0 without the CRT look
    int curved;      // the CRT look's curved glass
};

// What one draw changed in the renderer's pixels. `kept` is the caller's:
// the output still holds what the last draw put there (nothing drawn over
// it since, the same place and size); then only the rows whose picture
// changed are composed and copied. Rows whose picture did not change are
// kept in the draw's own texture either way.
enum : int { SOFT_SPANS = 16 };
struct soft_damage {
    bool kept;                    // in
    SDL_Rect covered;             // out: every pixel of it drawn opaque
    int n_spans;                  // out: the rows copied this draw (all of covered when not kept)
    SDL_Rect spans[SOFT_SPANS];
};

// The renderer this path is for: SDL's software renderer.
bool crt_soft_renderer(SDL_Renderer* renderer);
// Draws the 320x224 picture (ARGB, 1280 bytes a row) into rect with the
// look. 1: drawn; 0: nothing drawn (a size or a texture this path cannot
// have), the texture draws are left to do it.
// Outside the curved glass the rect is painted black.
int crt_soft_draw(SDL_Renderer* renderer, const uint32_t* picture, const SDL_FRect* rect, const soft_look* look,
                  soft_damage* damage = nullptr);
// Releases the tables, the texture and the threads.
void crt_soft_destroy(void);

// How often the tables were made, so tests can see what is rebuilt.
struct crt_soft_builds { int axes, shade, glass, output; long rows_composed; };
crt_soft_builds crt_soft_build_counts(void);
// The worker threads in use besides the caller's (0 for small outputs).
int crt_soft_threads(void);
