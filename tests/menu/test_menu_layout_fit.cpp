// Every page of the menu, with the cursor on each of its rows, in English and
// Spanish, at 960 x 720 and 1920 x 1080: no text is wider than the shape it
// stands on. The frames go through the recording sink with the committed
// fonts' real widths; a text's box is the smallest shape drawn before it
// that holds the point the text is placed at (its left end, centre or right
// end), and the whole canvas when none does. Rules, outlines and leader
// lines hold no text.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "extras/progress.h"
#include "extras/records.h"
#include "menu/menu_draw.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "menu_model_fixture.h"
#include "tests/support/files.h"

namespace {

struct placed_text {
    std::string text;
    float x0, x1, y;   // canvas units
    float ax;          // the point it is placed at
};

struct fit_recording {
    static fit_recording* current;
    draw_recording rec;
    draw_sink_ops ops;
    draw_sink sink;
    const draw_sink_ops* base = nullptr;
    SDL_Renderer* renderer = nullptr;   // the fonts' widths at the frame's scale
    std::vector<placed_text> texts;

    static float width(draw_sink*, int font, float px, float spacing, const char* s)
    {
        return ui_text_width(font, px, spacing, s);
    }
    static float text(draw_sink* sk, int font, float px, float spacing, float x, float y, uint32_t colour,
                      const char* s, int align)
    {
        fit_recording* f = current;
        f->base->text(sk, font, px, spacing, x, y, colour, s, align);
        float w = ui_text_width(font, px, spacing, s);
        float x0 = align == TEXT_RIGHT ? x - w : align == TEXT_CENTRE ? x - w / 2 : x;
        f->texts.push_back({s, x0, x0 + w, y, x});
        return w;
    }
    static void scale(draw_sink* sk, float sx, float sy)
    {
        current->base->scale(sk, sx, sy);
        SDL_SetRenderScale(current->renderer, sx, sy);
    }
    void start()
    {
        current = this;
        sink = draw_sink_recording(&rec);
        base = sink.ops;
        ops = *base;
        ops.text = text;
        ops.text_width = width;
        ops.scale = scale;
        sink.ops = &ops;
        texts.clear();
    }
};
fit_recording* fit_recording::current;

struct box {
    float x, y, w, h;
    bool holds(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The texts of the recorded frame that pass their boxes, one line each.
std::vector<std::string> overflows(const fit_recording& f)
{
    std::vector<std::string> out;
    std::vector<box> shapes;
    size_t t = 0;
    int at = 0;   // the index lists, in order
    for (int i = 0; i < f.rec.n_ops; i++) {
        const draw_op& o = f.rec.ops[i];
        if (o.kind == DRAW_FILL || o.kind == DRAW_TEXTURE) {
            if (o.rect.w > 0 && o.rect.h > 0) shapes.push_back({o.rect.x, o.rect.y, o.rect.w, o.rect.h});
        } else if (o.kind == DRAW_GEOMETRY) {
            const SDL_Vertex* v = f.rec.vertices + o.first_vertex;
            float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
            for (int k = 1; k < o.vertices; k++) {
                x0 = fminf(x0, v[k].position.x);
                x1 = fmaxf(x1, v[k].position.x);
                y0 = fminf(y0, v[k].position.y);
                y1 = fmaxf(y1, v[k].position.y);
            }
            // A shape that fills little of its bounds (a leader line) is no box.
            const int* ix = f.rec.index + at;
            at += o.indices;
            float area = 0;
            for (int k = 0; k + 2 < o.indices; k += 3) {
                const SDL_FPoint &a = v[ix[k]].position, &b = v[ix[k + 1]].position, &c = v[ix[k + 2]].position;
                area += fabsf((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            }
            if (area >= 0.45f * (x1 - x0) * (y1 - y0)) shapes.push_back({x0, y0, x1 - x0, y1 - y0});
        } else if (o.kind == DRAW_TEXT && t < f.texts.size()) {
            const placed_text& p = f.texts[t++];
            if (p.x1 - p.x0 <= 0) continue;
            box in = {0, 0, VW, VH};
            // Rules, outlines and leader lines are no boxes.
            for (const box& b : shapes)
                if (b.w >= 4 && b.h >= 4 && b.holds(p.ax, p.y) && b.w * b.h < in.w * in.h) in = b;
            const float slack = 0.5f;
            if (p.x0 < in.x - slack || p.x1 > in.x + in.w + slack) {
                char line[256];
                snprintf(line, sizeof line, "\"%s\" spans %.1f..%.1f in the box %.1f..%.1f (y %.1f)", p.text.c_str(),
                         p.x0, p.x1, in.x, in.x + in.w, p.y);
                out.push_back(line);
            }
        }
    }
    return out;
}

struct LayoutFit : MenuModel {
    fit_recording* f = new fit_recording;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    void SetUp() override
    {
        MenuModel::SetUp();
        std::string dir = fresh_dir("layout_fit") + "/";
        write_file(dir + "progress.ini", "unlocked=3\nboss_rush=1\n");
        progress_reset();
        progress_load((dir + "progress.ini").c_str());
        write_file(dir + "records.ini", "mission2=5000,1234\narcade=4200,3\nrush=98765,7\n");
        records_reset();
        records_load((dir + "records.ini").c_str());
        test_profile.mission_count = 8;
        fe_answers.resume_available = 1;
        fe_answers.has_info = 1;
        fe_answers.info = {4, 123456, 1700000000ll * 1000000000ll};
        fe_answers.mission = 3;
        fe_answers.score = 987650;
        fe_answers.arcade_score = 4200;
        fe_answers.rush_defeated = 5;
        fe_answers.rush_total = 7;
        fe_answers.rush_cleared = 1;
        surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(surface);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(ui_font_init(renderer), 0);
        f->renderer = renderer;
    }
    void TearDown() override
    {
        ui_font_destroy();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
        delete f;
        progress_reset();
        records_reset();
        lang_set(LANG_EN);
        cfg.language = LANG_EN;
        MenuModel::TearDown();
    }
};

TEST_F(LayoutFit, EveryTextOfEveryPageStaysInsideItsBox)
{
    const menu_page* pages[] = {&P_START,  &P_PAUSE, &P_RESULTS, &P_RUSH_RESULTS, &P_MODES,    &P_MISSIONS,
                                &P_SAVES,  &P_EXTRAS, &P_RECORDS, &P_CHEATS,      &P_DEBUG,    &P_VIDEO,
                                &P_AUDIO,  &P_GAME,   &P_KEYBOARD, &P_GAMEPAD,    &P_SYSTEM};
    int frames = 0;
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (int size : {0, 1}) {
        int w = size ? 1920 : 960, h = size ? 1080 : 720;
        for (int language : {LANG_EN, LANG_ES}) {
            lang_set((uint32_t)language);
            cfg.language = language;
            for (const menu_page* page : pages) {
                int n = (int)rows_of(page).size();
                for (int c = 0; c < (n ? n : 1); c++) {
                    m.depth = 0;
                    m.stack[0] = page;
                    m.cursor[0] = c;
                    m.scroll[0] = 0;
                    m.capture = -1;
                    f->start();
                    menu_draw_sink(f->sink, w, h);
                    ASSERT_EQ(f->rec.dropped, 0);
                    frames++;
                    for (const std::string& o : overflows(*f)) {
                        std::string where = std::to_string(w) + (language ? " es " : " en ") + menu_upper(tr(page->title)) +
                                            " cursor " + std::to_string(c) + ": ";
                        // Each fault once, at the first cursor that shows it.
                        std::string text = o.substr(0, o.find(" spans "));
                        if (seen.insert(where.substr(0, where.find(" cursor ")) + text).second) found.push_back(where + o);
                    }
                }
            }
        }
    }
    EXPECT_GT(frames, 300);
    for (const std::string& s : found) ADD_FAILURE() << s;
}

}   // namespace
