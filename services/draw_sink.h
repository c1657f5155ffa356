// One draw sink: what the extras and the menus draw goes through it, so a
// test can record every call instead of reading pixels. The SDL sink draws
// on a renderer; the recording sink keeps the calls in fixed arrays.
//
//   draw_sink s = draw_sink_sdl(renderer);
//   draw_fill(&s, {10, 10, 40, 20}, {255, 0, 0, 128});
//
//   draw_recording rec; draw_sink t = draw_sink_recording(&rec);
//   ... draw through &t ... rec.ops[0].kind == DRAW_FILL
#pragma once
#include <stdint.h>

#include "platform/sdl.h"

struct draw_sink;

struct draw_sink_ops {
    void (*blend)(draw_sink*, SDL_BlendMode mode);
    void (*fill)(draw_sink*, SDL_FRect rect, SDL_Color colour);
    // Coloured triangles, no texture.
    void (*geometry)(draw_sink*, const SDL_Vertex* v, int nv, const int* index, int ni);
    // The clip rectangle in force: 1 with *r filled, 0 when none.
    int (*get_clip)(draw_sink*, SDL_Rect* r);
    void (*set_clip)(draw_sink*, const SDL_Rect* r);   // NULL: none
    // UI text (services/ui_text.h: font, em size, spacing, colour 0xAABBGGRR),
    // x its left end, centre or right end as `align` says; y the middle of
    // the capitals. Returns the advance.
    float (*text)(draw_sink*, int font, float px, float spacing, float x, float y, uint32_t colour,
                  const char* utf8, int align);
    // The advance the text would have. The recording's is a fixed rule so
    // that tests can foresee layouts: code points x (px / 2 + spacing).
    float (*text_width)(draw_sink*, int font, float px, float spacing, const char* utf8);
    // The renderer's scale: what later calls' units are multiplied by.
    void (*scale)(draw_sink*, float sx, float sy);
    // A texture into dst (src NULL: the whole texture), with an alpha.
    void (*texture)(draw_sink*, SDL_Texture* t, const SDL_FRect* src, SDL_FRect dst, uint8_t alpha);
};

enum text_align : int { TEXT_LEFT = -1, TEXT_CENTRE = 0, TEXT_RIGHT = 1 };

struct draw_sink {
    const draw_sink_ops* ops;
    void* self;          // the renderer or the recording
};

draw_sink draw_sink_sdl(SDL_Renderer* renderer);

enum draw_op_kind { DRAW_BLEND, DRAW_FILL, DRAW_GEOMETRY, DRAW_CLIP, DRAW_TEXT, DRAW_SCALE, DRAW_TEXTURE };

struct draw_op {
    draw_op_kind kind;
    SDL_FRect rect;           // fill
    SDL_Color colour;         // fill
    SDL_BlendMode blend;      // blend
    int first_vertex, vertices, indices;   // geometry: vertices in the recording's array
    int clip_on;              // clip: 0 = none
    SDL_Rect clip;
    int font;                 // text
    float px, spacing, x, y;
    uint32_t text_colour;
    int align;
    char text[48];            // cut to fit
    float sx, sy;             // scale
    SDL_Texture* texture;     // texture, into rect
    int has_src;
    SDL_FRect src;
    uint8_t alpha;
};

// Room for the busiest menu page (the keyboard diagram).
enum { DRAW_RECORD_OPS = 2048, DRAW_RECORD_VERTICES = 4096 };

struct draw_recording {
    draw_op ops[DRAW_RECORD_OPS];
    int n_ops;
    SDL_Vertex vertices[DRAW_RECORD_VERTICES];
    int n_vertices;
    int index[DRAW_RECORD_VERTICES * 2];   // the index lists, in order
    int n_index;
    int clip_on;              // the clip rectangle as the sink holds it
    SDL_Rect clip;
    int dropped;              // calls past the arrays' ends
};

// Starts the recording empty, with no clip rectangle.
draw_sink draw_sink_recording(draw_recording* rec);

static inline void draw_blend(draw_sink* s, SDL_BlendMode m) { s->ops->blend(s, m); }
static inline void draw_fill(draw_sink* s, SDL_FRect r, SDL_Color c) { s->ops->fill(s, r, c); }
static inline void draw_geometry(draw_sink* s, const SDL_Vertex* v, int nv, const int* i, int ni)
{
    s->ops->geometry(s, v, nv, i, ni);
}
static inline int draw_get_clip(draw_sink* s, SDL_Rect* r) { return s->ops->get_clip(s, r); }
static inline void draw_set_clip(draw_sink* s, const SDL_Rect* r) { s->ops->set_clip(s, r); }
static inline float draw_text(draw_sink* s, int font, float px, float spacing, float x, float y,
                              uint32_t colour, const char* utf8, int align = TEXT_LEFT)
{
    return s->ops->text(s, font, px, spacing, x, y, colour, utf8, align);
}
static inline float draw_text_centered(draw_sink* s, int font, float px, float spacing, float x,
                                       float y, uint32_t colour, const char* utf8)
{
    return s->ops->text(s, font, px, spacing, x, y, colour, utf8, TEXT_CENTRE);
}
static inline float draw_text_width(draw_sink* s, int font, float px, float spacing, const char* utf8)
{
    return s->ops->text_width(s, font, px, spacing, utf8);
}
static inline void draw_scale(draw_sink* s, float sx, float sy) { s->ops->scale(s, sx, sy); }
static inline void draw_texture(draw_sink* s, SDL_Texture* t, const SDL_FRect* src, SDL_FRect dst,
                                uint8_t alpha = 255)
{
    s->ops->texture(s, t, src, dst, alpha);
}
