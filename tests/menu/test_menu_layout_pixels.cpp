// The mode cards, the mission grid and the control panels as real pixels:
// SDL's software renderer at 960 x 720 and 1920 x 1080 with the committed
// fonts, in English and Spanish. The rectangles to probe come from a
// recording of the same frame, so each probe lies inside a shape whatever
// the canvas; the pictures go to window-captures/ in the build folder for a
// person to look at.
#include <gtest/gtest.h>
#include <math.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "extras/progress.h"
#include "extras/records.h"
#include "menu/menu_draw.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "tests/support/window_capture.h"
#include "menu_draw_record.h"
#include "menu_model_fixture.h"
#include "tests/support/files.h"

namespace {

constexpr uint32_t BACKGROUND = 0x285078;   // the game picture behind the menu

// src over dst at alpha a, per channel, as 0xRRGGBB.
uint32_t over(uint32_t dst, uint32_t src, int a)
{
    // Channels are blended one at a time, and the 127 rounds the division to the nearest. With d =
    // 40, s = 22 and a = 245 it gives (5390 + 400 + 127) / 255 = 23.
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        int d = (int)(dst >> shift & 0xFF), s = (int)(src >> shift & 0xFF);
        out |= (uint32_t)((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

bool close_to(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

struct probe {
    std::string what;
    float x, y;        // canvas units
    uint32_t rgb;
};

// Holds one frame in two forms: rec, the recorded drawing operations in canvas units, and surface,
// the rendered pixels. Tests find a shape in the first and read its colour from the second.
struct LayoutPixels : MenuModel {
    menu_record rec;
    std::string dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    float k = 1;

    void SetUp() override
    {
        MenuModel::SetUp();
        dir = fresh_dir("layout_pixels") + "/";
        // Three unlocked missions and no Boss Rush fix the counts the tests assert: three open and
        // five locked mission cells, and one locked mode card.
        write_file(dir + "progress.ini", "unlocked=3\nboss_rush=0\n");
        progress_reset();
        progress_load((dir + "progress.ini").c_str());
        write_file(dir + "records.ini", "mission2=5000,1234\narcade=4200,3\nrush=0,2\n");
        records_reset();
        records_load((dir + "records.ini").c_str());
        test_profile.mission_count = 8;
        arc_choice = 2;
    }
    void TearDown() override
    {
        close();
        progress_reset();
        records_reset();
        // The tests here end their loops in Spanish, so English is put back for whatever runs next
        // in the process.
        lang_set(LANG_EN);
        MenuModel::TearDown();
    }
    void close()
    {
        // The font goes while its renderer still exists, and the renderer goes before the surface
        // it draws into. Both pointers are then cleared, so close() can run from draw() and again
        // from TearDown() without destroying anything twice.
        if (renderer) {
            ui_font_destroy();
            SDL_DestroyRenderer(renderer);
        }
        if (surface) SDL_DestroySurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
    // Draws the page at the cursor into a w x h picture, and the same frame
    // into the recording.
    void draw(const menu_page* page, int cursor, int w, int h, const std::string& name)
    {
        close();
        m.depth = 0;
        m.stack[0] = page;
        m.cursor[0] = cursor;
        m.scroll[0] = 0;
        rec.start();
        menu_draw_sink(rec.sink, w, h);
        ASSERT_EQ(rec.rec.dropped, 0) << "the recording holds the whole frame";
        // 32 bits a pixel, which pixel() relies on when it steps 4 bytes across and reads a whole
        // uint32_t.
        surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(surface);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(ui_font_init(renderer), 0);
        // The picture starts as one known opaque colour because the menu's translucent layers
        // blend over it; DIM and the expected panel colours are worked out from the same value.
        SDL_SetRenderDrawColor(renderer, BACKGROUND >> 16, BACKGROUND >> 8 & 0xFF, BACKGROUND & 0xFF, 255);
        SDL_RenderClear(renderer);
        // Laying out a list page can write m.scroll, so it is put back to 0: the rendered pass
        // must start from the same state as the recorded one, or the probes could miss their
        // shapes.
        m.scroll[0] = 0;
        menu_draw(renderer, w, h);
        // SDL queues render commands; the present makes sure they have reached the surface before
        // the PNG is saved and pixels are read.
        SDL_RenderPresent(renderer);
        // Keeps the scale the menu used for this size, for pixel() and text_in(). At 1.5 the
        // canvas point (30, 620) is read from pixel (45, 930).
        k = K;
        ASSERT_TRUE(platform_save_png(surface, (captures_dir() + name + ".png").c_str()));
    }
    uint32_t pixel(float x, float y) const
    {
        // The surface must exist and the point must lie inside the picture: nothing is clamped.
        // Rows are pitch bytes apart, which may be more than 4 * width, and the mask drops the
        // alpha byte.
        int px = (int)floorf(x * k), py = (int)floorf(y * k);
        return *(const uint32_t*)((const uint8_t*)surface->pixels + py * surface->pitch + px * 4) & 0xFFFFFF;
    }
    void check(const std::vector<probe>& probes, int tolerance = 3) const
    {
        for (const probe& p : probes) {
            uint32_t got = pixel(p.x, p.y);
            EXPECT_TRUE(close_to(got, p.rgb, tolerance))
                << p.what << " at (" << p.x << ", " << p.y << "): got " << std::hex << got << " want " << p.rgb;
        }
    }
    // The recorded fills of a colour and alpha, in drawing order.
    std::vector<SDL_FRect> fills(uint32_t rgb, int alpha = 255) const
    {
        std::vector<SDL_FRect> out;
        for (int i : rec.of_kind(DRAW_FILL)) {
            const SDL_Color& c = rec.op(i).colour;
            // Colour and alpha must match exactly. The recording's order is kept, which is what
            // lets the tests index the result: bands[0] is Arcade's and bands[2] Boss Rush's.
            if (((uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b) == rgb && c.a == alpha) out.push_back(rec.op(i).rect);
        }
        return out;
    }
    // The recorded discs of a colour: centre and radius.
    std::vector<SDL_FRect> discs(uint32_t rgb) const
    {
        std::vector<SDL_FRect> out;
        for (int i : rec.of_kind(DRAW_GEOMETRY)) {
            // A disc is recognised by its 25 vertices, with the centre at v[0] and a rim point at
            // v[1]; their distance is the radius. The returned rect is not a box: x and y hold the
            // centre, w and h both hold the radius.
            if (rec.op(i).vertices != 25) continue;
            const SDL_Vertex* v = rec.vertices(i);
            uint32_t c = (uint32_t)lroundf(v[0].color.r * 255) << 16 | (uint32_t)lroundf(v[0].color.g * 255) << 8 |
                         (uint32_t)lroundf(v[0].color.b * 255);
            if (c != rgb) continue;
            float r = hypotf(v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y);
            out.push_back({v[0].position.x, v[0].position.y, r, r});
        }
        return out;
    }
    // The first point down the vertical from (x, y0) to (x, y1) that no recorded
    // menu_line (a 4-vertex quad) comes within 3 units of.
    float clear_y(float x, float y0, float y1) const
    {
        for (float y = y0; y < y1; y += 0.5f) {
            bool clear = true;
            for (int i : rec.of_kind(DRAW_GEOMETRY)) {
                if (rec.op(i).vertices != 4) continue;
                const SDL_Vertex* v = rec.vertices(i);
                // The ends of the line's axis are the midpoints of the quad's two end sides:
                // vertices 0 and 3, then 1 and 2.
                float ax = (v[0].position.x + v[3].position.x) / 2, ay = (v[0].position.y + v[3].position.y) / 2;
                float bx = (v[1].position.x + v[2].position.x) / 2, by = (v[1].position.y + v[2].position.y) / 2;
                float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                // t tells where the nearest point lies along the axis, 0 at one end and 1 at the
                // other, clamped so that a point past an end is measured to that end. A
                // zero-length line counts as a point, which avoids dividing by 0.
                float t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                if (hypotf(ax + t * dx - x, ay + t * dy - y) < 3) clear = false;
            }
            if (clear) return y;
        }
        return y1;
    }
    // Some pixel of the box is near the colour: text drawn in that colour.
    bool text_in(float x, float y, float w, float h, uint32_t rgb) const
    {
        // The step is half an output pixel, 0.5 units at scale 1 and a third at 1.5, so no pixel
        // inside the box is skipped. The tolerance of 24 accepts strokes softened by antialiasing.
        for (float yy = y; yy < y + h; yy += 0.5f / k)
            for (float xx = x; xx < x + w; xx += 0.5f / k)
                if (close_to(pixel(xx, yy), rgb, 24)) return true;
        return false;
    }
};

// The game picture with the menu's dimming layer over it. Expected colours of translucent panels
// start from this, not from BACKGROUND.
const uint32_t DIM = over(BACKGROUND, MENU_INK, 215);

TEST_F(LayoutPixels, ModeCards)
{
    for (int size : {0, 1}) {
        int w = size ? 1920 : 960, h = size ? 1080 : 720;
        for (int lang : {LANG_EN, LANG_ES}) {
            SCOPED_TRACE(std::to_string(w) + (lang ? " es" : " en"));
            lang_set(lang);
            cfg.language = lang;
            draw(&P_MODES, 0, w, h, std::string("cards_") + (lang ? "es_" : "en_") + std::to_string(w));
            auto bands = fills(0x101315);
            auto open = fills(0x161A1D, 245), dim = fills(0x121518, 245);
            ASSERT_EQ(bands.size(), 3u);
            ASSERT_EQ(open.size(), 2u);
            ASSERT_EQ(dim.size(), 1u);
            auto frame = fills(MENU_AMBER);
            ASSERT_FALSE(frame.empty());
            auto locks = fills(0x8A9298);
            ASSERT_EQ(locks.size(), 5u) << "the padlock's body and its shackle's four bars";
            // The body is filled before the shackle's bars, so it is the first of the five.
            const SDL_FRect& body = locks[0];
            std::vector<probe> probes = {
                {"Arcade's band", bands[0].x + 4, bands[0].y + 4, 0x101315},
                {"Boss Rush's band", bands[2].x + 4, bands[2].y + 4, 0x101315},
                {"an open card below its band", open[1].x + 6, 350, over(DIM, 0x161A1D, 245)},
                {"the locked card below its band", dim[0].x + 6, 350, over(DIM, 0x121518, 245)},
                {"the selected frame", frame[0].x + 10, frame[0].y + 1.5f, MENU_AMBER},
                {"the padlock's body", body.x + body.w / 2, body.y + body.h / 2, 0x8A9298},
                {"the dimmed game", 30, 620, DIM},
            };
            check(probes);
            // The Arcade card's up triangle, left of the real figure's width.
            float fw = ui_text_width(UI_FONT_DISPLAY, 58, 1, "3");
            float cw = bands[0].w, cx = bands[0].x + cw / 2;
            // Rebuilds the arrow's place: the card's centre, less half the figure's width (capped
            // at the card's width less 100), less 26. The width is measured because it depends on
            // the font.
            float a = cx - fminf(cw - 100, fw) / 2 - 26;
            check({{"the up arrow", a, 254, MENU_AMBER}}, 40);
            EXPECT_TRUE(text_in(bands[0].x + 20, 366, 120, 20, MENU_AMBER)) << "the selected title";
            EXPECT_TRUE(text_in(bands[2].x + cw / 2 - 60, 268, 120, 12, 0x8A9298)) << "the locked word";
        }
    }
}

TEST_F(LayoutPixels, MissionGrid)
{
    for (int size : {0, 1}) {
        int w = size ? 1920 : 960, h = size ? 1080 : 720;
        for (int lang : {LANG_EN, LANG_ES}) {
            SCOPED_TRACE(std::to_string(w) + (lang ? " es" : " en"));
            lang_set(lang);
            draw(&P_MISSIONS, 1, w, h, std::string("missions_") + (lang ? "es_" : "en_") + std::to_string(w));
            auto open = fills(0x161A1D, 245), dim = fills(0x121518, 245);
            ASSERT_EQ(open.size(), 3u);
            ASSERT_EQ(dim.size(), 5u);
            auto locks = fills(0x8A9298);
            // Five fills for each of five locked cells. locks[0] is the body of the first padlock
            // drawn, mission 4's.
            ASSERT_EQ(locks.size(), 25u) << "five padlocks";
            auto frame = fills(MENU_AMBER);
            ASSERT_FALSE(frame.empty());
            // dim holds missions 4 to 8, so dim[4] is mission 8. The selected panel has alpha 240
            // where the cells have 245.
            check({
                {"mission 1 below its band", open[0].x + 4, 326, over(DIM, 0x161A1D, 245)},
                {"mission 8 below its band", dim[4].x + 4, 326, over(DIM, 0x121518, 245)},
                {"mission 4's padlock", locks[0].x + locks[0].w / 2, locks[0].y + locks[0].h / 2, 0x8A9298},
                {"the selected frame (mission 2)", frame[0].x + 10, frame[0].y + 1.5f, MENU_AMBER},
                {"the selected panel", 70, 470, over(DIM, 0x161A1D, 240)},
            });
            EXPECT_TRUE(text_in(open[0].x + 16, 402, 60, 16, 0x9CCB6B)) << "mission 1 completed, green";
            EXPECT_TRUE(text_in(open[2].x + 16, 402, 60, 16, MENU_TEXT)) << "mission 3 available";
            EXPECT_TRUE(text_in(88, 510, 160, 24, MENU_AMBER)) << "the selected mission's name";
            EXPECT_TRUE(text_in(354, 512, 80, 20, MENU_TEXT)) << "its best score";
        }
    }
}

TEST_F(LayoutPixels, KeyboardAndGamepadPanels)
{
    for (int size : {0, 1}) {
        int w = size ? 1920 : 960, h = size ? 1080 : 720;
        for (int lang : {LANG_EN, LANG_ES}) {
            SCOPED_TRACE(std::to_string(w) + (lang ? " es" : " en"));
            lang_set(lang);
            // The cursor on the Up row (Player, Restore defaults, the header, Up).
            draw(&P_KEYBOARD, 3, w, h, std::string("keyboard_") + (lang ? "es_" : "en_") + std::to_string(w));
            // The other player's keys are drawn at alpha 90 on this panel, which is itself 235
            // over the dimmed game, so their expected colour is a blend on top of this one.
            uint32_t panel = over(DIM, MENU_PANEL, 235);
            auto cyan = fills(0x6FC3D3), amber90 = fills(MENU_AMBER, 90), face = fills(0x101315);
            // The legend comes after the keys in drawing order, so its swatch is the last cyan
            // fill, cyan.back() below.
            ASSERT_EQ(cyan.size(), 12u + 1) << "the shortcut keys and the legend swatch";
            ASSERT_EQ(amber90.size(), 11u + 1) << "the other player's keys and the swatch";
            ASSERT_FALSE(face.empty());
            check({
                {"Esc, a shortcut key", cyan[0].x + 2, cyan[0].y + 2, 0x6FC3D3},
                {"player 2's first key (2)", amber90[0].x + 2, amber90[0].y + 2, over(panel, MENU_AMBER, 90)},
                {"a free key's face", face[0].x + 2, face[0].y + 2, 0x101315},
                {"the legend's cyan swatch", cyan.back().x + 6, cyan.back().y + 6, 0x6FC3D3},
            });
            EXPECT_TRUE(text_in(cyan[0].x, cyan[0].y, cyan[0].w, cyan[0].h, MENU_INK)) << "Esc's dark cap";

            cfg.style[0] = PAD_STYLE_PLAYSTATION;
            draw(&P_GAMEPAD, 0, w, h, std::string("gamepad_") + (lang ? "es_" : "en_") + std::to_string(w));
            auto inner = discs(0x272E33), amber = discs(MENU_AMBER);
            ASSERT_GE(inner.size(), 4u);
            ASSERT_FALSE(amber.empty());
            // The right grip's inner disc, below the right stick; the lowest amber
            // face button (south) off its glyph.
            const SDL_FRect& grip = inner[1];
            SDL_FRect south = amber[0];
            for (const SDL_FRect& d : amber)
                if (d.y > south.y) south = d;
            // w is a radius here. The search runs from 0.3 to 0.9 of it below the grip's centre,
            // so even the point clear_y() falls back on stays inside the disc.
            check({
                {"the right grip, off the leader lines", grip.x, clear_y(grip.x, grip.y + 0.3f * grip.w, grip.y + 0.9f * grip.w),
                 0x272E33},
                {"the south button, below its glyph", south.x, south.y + 0.8f * south.w, MENU_AMBER},
            });
            cfg.style[0] = PAD_STYLE_AUTO;
        }
    }
}

}   // namespace
