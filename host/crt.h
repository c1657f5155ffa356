// The CRT filter: draws the game picture like a picture tube (gaps between
// the game's lines, a phosphor mask, glow, a dark border, optionally curved
// glass) with render targets and blend modes only, no shaders. On SDL's
// software renderer the picture step composes the same pixels in code of
// its own instead (crt_soft.h), from the tables below.
//
//   crt_draw(renderer, picture, &game_rect, cfg.crt, cfg.crt_curve);  // each frame, crt on
//   crt_destroy();                                                    // at shutdown
//
// The picture texture's blend mode, colour modulation and scale mode are the
// same afterwards; the render target is restored before the final draw.
#pragma once

#include "platform/sdl.h"

#include <stdint.h>

// One look (style 1 arcade grille, 2 TV slot mask, 3 soft); row 0 unused.
struct crt_style {
    float line_depth;      // darkness of the gaps between game lines at full strength
    float line_sigma;      // Gaussian width of a line's bright part, in game lines
    float sharp_glow;      // the picture added back on top
    float blur_glow;       // the blurred picture added on top
    float vignette_alpha;  // opacity of the dark border
    float curvature;       // corners pulled in, as a fraction of the half size
};

enum { CRT_MESH_VERTICES = 25 * 33, CRT_MESH_INDICES = 24 * 32 * 6 };

void crt_draw(SDL_Renderer* renderer, SDL_Texture* picture, const SDL_FRect* dst, int style, int curved);
void crt_destroy(void);
void add_texture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* dst, float amount);

// The pure parts, for the tests.
const crt_style* crt_style_of(int style);                         // NULL outside 1..3
uint8_t crt_scanline_grey(const crt_style* s, int row, float pitch);
bool crt_mask_shown(int style, float pitch);                      // grille or slot mask drawn
uint8_t crt_vignette_alpha(int column, int row);                  // of the 64×64 border
uint8_t crt_level(float amount);                                  // additive draw level
void crt_mesh(const SDL_FRect* dst, float curvature, SDL_Vertex* v, int* idx);
uint32_t crt_mask_texel(int style, int x, int y);                 // ARGB; white without a mask
// The static layers as w × h textures (ARGB texels into px). The shade, for
// multiply blending: colour = lines × mask, alpha = 255 − sharp glow. The
// border's greys, for modulate blending after the glows are added.
void crt_shade(const crt_style* s, int style, int w, int h, float pitch, uint32_t* px);
void crt_dim(const crt_style* s, int w, int h, uint32_t* px);

// How often each texture was made, so tests can see what is rebuilt.
struct crt_builds { int shade, screen, targets; };
crt_builds crt_build_counts(void);
