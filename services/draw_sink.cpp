/*
 * Carries drawing calls to one of two back ends through a table of function pointers: one passes
 * them to an SDL renderer, the other stores them as draw_op entries. The inline wrappers in the
 * header call through the sink's ops, and the functions here cast self back to the renderer or the
 * recording where they need it. The recording side takes its entries from next_op, which counts a
 * call as dropped once they run out. A sink holds only pointers, so the renderer or the recording
 * must outlive it.
 */
#include "services/draw_sink.h"

#include <string.h>

#include "platform/fill.h"
#include "services/ui_text.h"

static SDL_Renderer* ren(draw_sink* s) { return (SDL_Renderer*)s->self; }

static void sdl_blend(draw_sink* s, SDL_BlendMode m) { SDL_SetRenderDrawBlendMode(ren(s), m); }

static void sdl_fill(draw_sink* s, SDL_FRect r, SDL_Color c)
{
    SDL_SetRenderDrawColor(ren(s), c.r, c.g, c.b, c.a);
    platform_fill_rect(ren(s), &r);
}

static void sdl_geometry(draw_sink* s, const SDL_Vertex* v, int nv, const int* i, int ni)
{
    SDL_RenderGeometry(ren(s), NULL, v, nv, i, ni);
}

static int sdl_get_clip(draw_sink* s, SDL_Rect* r)
{
    // *r is left untouched when no clip is set, so the caller must look at the result before using
    // it.
    if (!SDL_RenderClipEnabled(ren(s))) return 0;
    SDL_GetRenderClipRect(ren(s), r);
    return 1;
}

static void sdl_set_clip(draw_sink* s, const SDL_Rect* r) { SDL_SetRenderClipRect(ren(s), r); }

static float sdl_text(draw_sink* s, int font, float px, float spacing, float x, float y,
                      uint32_t colour, const char* utf8, int align)
{
    if (align == TEXT_CENTRE) return ui_text_centered(ren(s), font, px, spacing, x, y, colour, utf8);
    if (align == TEXT_RIGHT) return ui_text_right(ren(s), font, px, spacing, x, y, colour, utf8);
    // Any align value other than the two tested above draws from the left end.
    return ui_text(ren(s), font, px, spacing, x, y, colour, utf8);
}

static float sdl_text_width(draw_sink*, int font, float px, float spacing, const char* utf8)
{
    return ui_text_width(font, px, spacing, utf8);
}

static void sdl_scale(draw_sink* s, float sx, float sy) { SDL_SetRenderScale(ren(s), sx, sy); }

static void sdl_texture(draw_sink* s, SDL_Texture* t, const SDL_FRect* src, SDL_FRect dst, uint8_t alpha)
{
    // The alpha stays on the texture after the draw, so it is set each time, 255 included;
    // otherwise a faded draw would fade the next one too.
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_RenderTexture(ren(s), t, src, &dst);
}

// The initialisers go by position and must keep the order of the fields in draw_sink_ops.
static const draw_sink_ops RENDERER_OPS = {sdl_blend, sdl_fill, sdl_geometry, sdl_get_clip, sdl_set_clip,
                                           sdl_text, sdl_text_width, sdl_scale, sdl_texture};

draw_sink draw_sink_sdl(SDL_Renderer* renderer) { return {&RENDERER_OPS, renderer}; }

static draw_recording* rec(draw_sink* s) { return (draw_recording*)s->self; }

static draw_op* next_op(draw_sink* s, draw_op_kind kind)
{
    draw_recording* r = rec(s);
    if (r->n_ops == DRAW_RECORD_OPS) {
        r->dropped++;
        return NULL;
    }
    draw_op* op = &r->ops[r->n_ops++];
    // A slot may still hold an entry of an earlier recording, since draw_sink_recording resets the
    // counts and not the arrays.
    memset(op, 0, sizeof *op);
    op->kind = kind;
    return op;
}

static void rec_blend(draw_sink* s, SDL_BlendMode m)
{
    if (draw_op* op = next_op(s, DRAW_BLEND)) op->blend = m;
}

static void rec_fill(draw_sink* s, SDL_FRect r, SDL_Color c)
{
    if (draw_op* op = next_op(s, DRAW_FILL)) {
        op->rect = r;
        op->colour = c;
    }
}

static void rec_geometry(draw_sink* s, const SDL_Vertex* v, int nv, const int* i, int ni)
{
    draw_recording* r = rec(s);
    // Room in both arrays is checked before an entry is taken, so a call is kept whole or dropped
    // whole, and counted once. Lists that end exactly at the limit still fit: 4090 stored vertices
    // and 6 new ones make 4096.
    if (r->n_vertices + nv > DRAW_RECORD_VERTICES || r->n_index + ni > DRAW_RECORD_VERTICES * 2) {
        r->dropped++;
        return;
    }
    draw_op* op = next_op(s, DRAW_GEOMETRY);
    if (!op) return;
    // The indices are stored as passed, not shifted by first_vertex. The entry keeps no start for
    // them: it is the sum of the indices of the geometry entries before it.
    op->first_vertex = r->n_vertices;
    op->vertices = nv;
    op->indices = ni;
    memcpy(r->vertices + r->n_vertices, v, sizeof *v * (size_t)nv);
    memcpy(r->index + r->n_index, i, sizeof *i * (size_t)ni);
    r->n_vertices += nv;
    r->n_index += ni;
}

static int rec_get_clip(draw_sink* s, SDL_Rect* c)
{
    if (rec(s)->clip_on) *c = rec(s)->clip;
    return rec(s)->clip_on;
}

static void rec_set_clip(draw_sink* s, const SDL_Rect* c)
{
    draw_recording* r = rec(s);
    // The clip state changes even when no entry is left, so rec_get_clip still answers with the
    // latest rectangle.
    r->clip_on = c != NULL;
    r->clip = c ? *c : SDL_Rect{};
    if (draw_op* op = next_op(s, DRAW_CLIP)) {
        op->clip_on = r->clip_on;
        op->clip = r->clip;
    }
}

static float rec_text_width(draw_sink*, int, float px, float spacing, const char* utf8)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "Aé" has three
    // bytes but two code points, so px 20 and spacing 1 give 2 * (10 + 1) = 22.
    int n = 0;
    for (const char* c = utf8; c && *c; c++)
        if (((uint8_t)*c & 0xC0) != 0x80) n++;
    return (float)n * (px / 2 + spacing);
}

static float rec_text(draw_sink* s, int font, float px, float spacing, float x, float y,
                      uint32_t colour, const char* utf8, int align)
{
    if (draw_op* op = next_op(s, DRAW_TEXT)) {
        op->font = font;
        op->px = px;
        op->spacing = spacing;
        op->x = x;
        op->y = y;
        op->text_colour = colour;
        op->align = align;
        // Copies at most 47 bytes; the 48th stays 0 from next_op's memset, which ends a text that
        // was cut.
        strncpy(op->text, utf8, sizeof op->text - 1);
    }
    // The width is that of the whole text, even when the stored copy was cut or the entry dropped,
    // so layouts do not depend on the room left.
    return rec_text_width(s, font, px, spacing, utf8);
}

static void rec_scale(draw_sink* s, float sx, float sy)
{
    if (draw_op* op = next_op(s, DRAW_SCALE)) {
        op->sx = sx;
        op->sy = sy;
    }
}

static void rec_texture(draw_sink* s, SDL_Texture* t, const SDL_FRect* src, SDL_FRect dst, uint8_t alpha)
{
    if (draw_op* op = next_op(s, DRAW_TEXTURE)) {
        op->texture = t;
        op->has_src = src != NULL;
        op->src = src ? *src : SDL_FRect{};
        op->rect = dst;
        op->alpha = alpha;
    }
}

static const draw_sink_ops RECORDING_OPS = {rec_blend, rec_fill, rec_geometry, rec_get_clip, rec_set_clip,
                                            rec_text, rec_text_width, rec_scale, rec_texture};

draw_sink draw_sink_recording(draw_recording* r)
{
    r->n_ops = r->n_vertices = r->n_index = 0;
    r->clip_on = 0;
    r->clip = {};
    r->dropped = 0;
    return {&RECORDING_OPS, r};
}
