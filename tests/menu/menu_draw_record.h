// The menus' drawing recorded: the recording sink of the draw layer, with
// every text also kept whole (the recording cuts its copy at 47 bytes), and
// helpers to find the calls a test looks for.
#pragma once
#include <math.h>

#include <string>
#include <vector>

#include "menu/menu_draw.h"
#include "services/draw_sink.h"

struct drawn_text {
    std::string text;
    int font;
    float px, spacing, x, y;
    uint32_t colour;
    int align;
};

struct menu_record {
    static menu_record* current;
    draw_recording rec;
    std::vector<drawn_text> texts;
    draw_sink_ops ops;
    draw_sink sink;

    menu_record() { start(); }
    // Empties the recording and makes its sink the menus' R.
    void start(void);

    const draw_op& op(int i) const { return rec.ops[i]; }
    const SDL_Vertex* vertices(int i) const { return rec.vertices + rec.ops[i].first_vertex; }
    const int* indices(int i) const;
    std::vector<int> of_kind(draw_op_kind kind) const;
    // The first text drawn that equals t, or NULL.
    const drawn_text* text(const std::string& t) const;
    // The first fill with exactly this rectangle, or -1.
    int fill_at(float x, float y, float w, float h) const;
};

inline bool near(float a, float b) { return fabsf(a - b) < 1e-3f; }
