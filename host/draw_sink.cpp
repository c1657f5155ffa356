/*
 * Provides two interchangeable sets of drawing operations behind one draw_sink: one passes each
 * call to an SDL renderer, the other stores it in a fixed-size draw_recording. The sink's self
 * pointer holds the target, and each set casts it back to its own type, so operations and target
 * must be paired as the two constructor functions do. The target is borrowed and must outlive the
 * sink.
 */
#include "host/draw_sink.h"

#include <string.h>

#include "host/ui_text.h"

static SDL_Renderer* ren(draw_sink* s) { return (SDL_Renderer*)s->self; }

static void sdl_blend(draw_sink* s, SDL_BlendMode m) { SDL_SetRenderDrawBlendMode(ren(s), m); }

static void sdl_fill(draw_sink* s, SDL_FRect r, SDL_Color c)
{
    SDL_SetRenderDrawColor(ren(s), c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(ren(s), &r);
}

static void sdl_geometry(draw_sink* s, const SDL_Vertex* v, int nv, const int* i, int ni)
{
    SDL_RenderGeometry(ren(s), NULL, v, nv, i, ni);
}

static int sdl_get_clip(draw_sink* s, SDL_Rect* r)
{
    // With clipping off, r is left unwritten; callers must go by the return value.
    if (!SDL_RenderClipEnabled(ren(s))) return 0;
    SDL_GetRenderClipRect(ren(s), r);
    return 1;
}

static void sdl_set_clip(draw_sink* s, const SDL_Rect* r) { SDL_SetRenderClipRect(ren(s), r); }

static float sdl_text(draw_sink* s, int font, float px, float spacing, float x, float y,
                      uint32_t colour, const char* utf8)
{
    return ui_text_centered(ren(s), font, px, spacing, x, y, colour, utf8);
}

static const draw_sink_ops RENDERER_OPS = {sdl_blend, sdl_fill, sdl_geometry, sdl_get_clip,
                                      sdl_set_clip, sdl_text};

draw_sink draw_sink_sdl(SDL_Renderer* renderer) { return {&RENDERER_OPS, renderer}; }

static draw_recording* rec(draw_sink* s) { return (draw_recording*)s->self; }

// Takes the next free record, or counts a drop and returns NULL when the list is full. Clearing
// the record leaves fields that its kind does not use at zero.
static draw_op* next_op(draw_sink* s, draw_op_kind kind)
{
    draw_recording* r = rec(s);
    if (r->n_ops == DRAW_RECORD_OPS) {
        r->dropped++;
        return NULL;
    }
    draw_op* op = &r->ops[r->n_ops++];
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
    // Room in both arrays is checked before a record is taken, so geometry is stored whole or not
    // at all and each refusal counts as one drop.
    if (r->n_vertices + nv > DRAW_RECORD_VERTICES || r->n_index + ni > DRAW_RECORD_VERTICES * 2) {
        r->dropped++;
        return;
    }
    draw_op* op = next_op(s, DRAW_GEOMETRY);
    if (!op) return;
    // Indices are copied unchanged, so they count from first_vertex. Their own start is not
    // stored: it is the sum of indices over the earlier geometry records.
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
    // The clip state is updated even if the record is dropped, so rec_get_clip still answers
    // correctly.
    r->clip_on = c != NULL;
    r->clip = c ? *c : SDL_Rect{};
    if (draw_op* op = next_op(s, DRAW_CLIP)) {
        op->clip_on = r->clip_on;
        op->clip = r->clip;
    }
}

static float rec_text(draw_sink* s, int font, float px, float spacing, float x, float y,
                      uint32_t colour, const char* utf8)
{
    if (draw_op* op = next_op(s, DRAW_TEXT)) {
        op->font = font;
        op->px = px;
        op->spacing = spacing;
        op->x = x;
        op->y = y;
        op->text_colour = colour;
        // Longer text is cut; the cleared record supplies the terminating zero.
        strncpy(op->text, utf8, sizeof op->text - 1);
    }
    return 0;
}

static const draw_sink_ops RECORDING_OPS = {rec_blend, rec_fill, rec_geometry, rec_get_clip,
                                            rec_set_clip, rec_text};

// Starts the recording over by resetting its counts; old array contents stay until overwritten, so
// read only up to the counts.
draw_sink draw_sink_recording(draw_recording* r)
{
    r->n_ops = r->n_vertices = r->n_index = 0;
    r->clip_on = 0;
    r->clip = {};
    r->dropped = 0;
    return {&RECORDING_OPS, r};
}
