/*
 * Puts a text hook in front of the draw layer's recording sink, then answers queries on what was
 * recorded. start() must run before any drawing, because the hook reaches its record through the
 * shared current pointer and its original operation through recording_ops.
 */
#include "menu_draw_record.h"

menu_record* menu_record::current;
static const draw_sink_ops* recording_ops;

static float whole_text(draw_sink* s, int font, float px, float spacing, float x, float y, uint32_t colour,
                        const char* utf8, int align)
{
    menu_record::current->texts.push_back({utf8, font, px, spacing, x, y, colour, align});
    return recording_ops->text(s, font, px, spacing, x, y, colour, utf8, align);
}

void menu_record::start(void)
{
    current = this;
    sink = draw_sink_recording(&rec);
    recording_ops = sink.ops;
    // The operations are copied so that one can be replaced. The sink then points into this
    // object, so a menu_record must not be copied or moved.
    ops = *sink.ops;
    ops.text = whole_text;
    sink.ops = &ops;
    texts.clear();
    R = sink;
}

const int* menu_record::indices(int i) const
{
    // Indices lie in one array in call order: after geometry calls of 6 and 3 indices, the next
    // one starts at 9.
    int at = 0;
    for (int k = 0; k < i; k++)
        if (rec.ops[k].kind == DRAW_GEOMETRY) at += rec.ops[k].indices;
    return rec.index + at;
}

std::vector<int> menu_record::of_kind(draw_op_kind kind) const
{
    std::vector<int> out;
    for (int i = 0; i < rec.n_ops; i++)
        if (rec.ops[i].kind == kind) out.push_back(i);
    return out;
}

const drawn_text* menu_record::text(const std::string& t) const
{
    for (const drawn_text& d : texts)
        if (d.text == t) return &d;
    return nullptr;
}

int menu_record::fill_at(float x, float y, float w, float h) const
{
    for (int i = 0; i < rec.n_ops; i++) {
        const draw_op& o = rec.ops[i];
        if (o.kind == DRAW_FILL && near(o.rect.x, x) && near(o.rect.y, y) && near(o.rect.w, w) && near(o.rect.h, h))
            return i;
    }
    return -1;
}
