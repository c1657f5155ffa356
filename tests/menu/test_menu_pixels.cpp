// The menu pages as real pixels of SDL's software renderer with the
// committed fonts, in English and Spanish: probes at interior points, the
// signs beyond ASCII drawn from the fonts, and a few pictures compared with
// references kept beside this test. Each picture is also left in the build
// folder's window-captures/ for a person to open.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "menu/menu_item.h"
#include "services/ui_text.h"
#include "tests/support/window_capture.h"
#include "menu_frame_fixture.h"

namespace {

uint32_t pixel(SDL_Surface* s, int x, int y)
{
    return *(const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch + x * 4) & 0xFFFFFFu;
}

struct MenuPixels : FrameFixture {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    void canvas(int w, int h)
    {
        surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(surface);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(ui_font_init(renderer), 0);
    }
    // A backdrop like a game picture (a blue-green gradient), then the menu.
    void draw(int w, int h)
    {
        canvas(w, h);
        for (int y = 0; y < h; y += 8) {
            SDL_SetRenderDrawColor(renderer, 20, (Uint8)(60 + y * 120 / h), 140, 255);
            SDL_FRect band = {0, (float)y, (float)w, 8};
            SDL_RenderFillRect(renderer, &band);
        }
        menu_draw(renderer, w, h);
        SDL_RenderPresent(renderer);
    }
    void TearDown() override
    {
        ui_font_destroy();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
        FrameFixture::TearDown();
    }
    // A canvas point's pixel.
    uint32_t at(float x, float y) { return pixel(surface, (int)(x * K), (int)(y * K)); }
    void save(const char* name) { EXPECT_TRUE(platform_save_png(surface, (captures_dir() + name).c_str())); }

    // Compares with the committed reference: at most 0.5 % of the pixels
    // differ by more than 40 in a channel. KP_MENU_REFERENCE_WRITE=1 writes it.
    void compare(const char* name)
    {
        std::string ref = std::string(KP_MENU_REFERENCE_DIR) + "/" + name;
        const char* write = getenv("KP_MENU_REFERENCE_WRITE");
        if (write && *write == '1') {
            ASSERT_TRUE(platform_save_png(surface, ref.c_str()));
            return;
        }
        SDL_Surface* want = platform_load_png(ref.c_str());
        ASSERT_TRUE(want) << ref;
        SDL_Surface* w = SDL_ConvertSurface(want, SDL_PIXELFORMAT_ARGB8888);
        SDL_DestroySurface(want);
        ASSERT_TRUE(w);
        ASSERT_EQ(w->w, surface->w);
        ASSERT_EQ(w->h, surface->h);
        long differ = 0;
        for (int y = 0; y < w->h; y++)
            for (int x = 0; x < w->w; x++) {
                uint32_t a = pixel(surface, x, y), b = pixel(w, x, y);
                for (int s = 0; s < 24; s += 8)
                    if (abs((int)(a >> s & 0xFF) - (int)(b >> s & 0xFF)) > 40) {
                        differ++;
                        break;
                    }
            }
        SDL_DestroySurface(w);
        EXPECT_LE(differ, (long)surface->w * surface->h / 200) << name << ": " << differ << " pixels differ";
    }
};

bool near_rgb(uint32_t got, uint32_t want, int tolerance = 3)
{
    for (int s = 0; s < 24; s += 8)
        if (abs((int)(got >> s & 0xFF) - (int)(want >> s & 0xFF)) > tolerance) return false;
    return true;
}

#define EXPECT_RGB(got, want, what) EXPECT_TRUE(near_rgb(got, want)) << what << std::hex << ": 0x" << (got)

TEST_F(MenuPixels, StartPageAtTwoSizes)
{
    struct {
        int w, h;
        const char* name;
    } sizes[] = {{960, 720, "menu_start_960x720_en.png"}, {1920, 1080, "menu_start_1920x1080_en.png"}};
    for (auto& sz : sizes) {
        open(&P_START);
        draw(sz.w, sz.h);
        save(sz.name);
        EXPECT_RGB(at(70, 236 + 40), MENU_AMBER, "the selected row's band");
        EXPECT_RGB(at(90, 236 + 25), MENU_INK, "its pointer");
        EXPECT_RGB(at(VW - 70, 236 + 45), 0x161A1D, "inside the help panel");
        EXPECT_RGB(at(VW / 2, VH - 4), MENU_FOOTER, "the footer band");
        EXPECT_RGB(at(VW / 2, VH - 55.5f), MENU_AMBER, "the footer's amber edge");
        EXPECT_RGB(at(2, 3), MENU_INK, "the hazard band's background");
        // The dimmed game: ink at 150 over the backdrop, right of the rows.
        uint32_t dim = at(VW - 40, 120);
        EXPECT_LT(dim >> 8 & 0xFF, 100u) << "darkened";
        EXPECT_GT(dim >> 8 & 0xFF, 30u) << "but at 150, not opaque";
        // Text lies where the recording says it is: "PLAY" in ink on the band.
        int dark = 0;
        for (float x = 110; x < 160; x += 0.5f)
            for (float y = 236 + 18; y < 236 + 32; y += 0.5f) dark += near_rgb(at(x, y), MENU_INK, 60);
        EXPECT_GT(dark, 20) << "the label's ink";
        if (sz.w == 960) compare("menu_start_960x720_en.png");
        ui_font_destroy();
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
}

TEST_F(MenuPixels, SpanishPagesAtFullHd)
{
    cfg.language = LANG_ES;
    lang_set(LANG_ES);
    open(&P_KEYBOARD);
    int rows[MENU_ROWS], n = page_ops(&P_KEYBOARD, rows);
    for (int i = 0; i < n; i++)
        if (rows[i] == ITEM_ACTION_FIRST + 1) m.cursor[0] = i;
    cfg.keys[0][2] = 0;   // a dash on the row below
    m.capture = ITEM_ACTION_FIRST + 1;
    frame_now_ns = 500ull * 1000000;
    draw(1920, 1080);
    save("menu_keyboard_1920x1080_es.png");
    compare("menu_keyboard_1920x1080_es.png");

    ui_font_destroy();
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    m.capture = -1;
    fe_answers.mission = 2;
    fe_answers.score = 4500;
    frame_profile.score_bcd = 0x100;
    open(&P_PAUSE);
    draw(1920, 1080);
    save("menu_pause_1920x1080_es.png");
    compare("menu_pause_1920x1080_es.png");
    EXPECT_RGB(at(0.4f * VW - 1, 300), MENU_AMBER, "the side panel's edge");
    EXPECT_RGB(at(200, 600), 0x0A0C0D, "the side panel, opaque enough");

    ui_font_destroy();
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    open(&P_VIDEO);
    draw(960, 720);
    save("menu_video_960x720_es.png");
    compare("menu_video_960x720_es.png");
    EXPECT_RGB(at(70, 186 + 24), MENU_AMBER, "the selected row");

    // The resume card of Continue (the date is local time: no reference).
    ui_font_destroy();
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    fe_answers.resume_available = 1;
    fe_answers.has_info = 1;
    fe_answers.info = {5, 98765, 1700000000ll * 1000000000ll};
    open(&P_START);
    draw(960, 720);
    save("menu_resume_960x720_es.png");
    EXPECT_RGB(at(VW - 70, 236 + 100), 0x161A1D, "inside the resume card");
    EXPECT_RGB(at(VW - 70, 236 + 50), MENU_LINE, "its separator");
}

// Each sign beyond ASCII comes from the fonts: it differs from the '?' of a
// missing glyph and from its ASCII stand-in, in every font the menus use.
TEST_F(MenuPixels, SignsAreDrawnNeverTheFallback)
{
    canvas(200, 120);
    auto shape = [&](int font, const char* s) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        ui_text(renderer, font, 64, 0, 20, 60, 0xFFFFFFFF, s);
        SDL_RenderPresent(renderer);
        std::string bits;
        for (int y = 0; y < 120; y++)
            for (int x = 0; x < 200; x++) bits += (pixel(surface, x, y) & 0xFF) > 128 ? '#' : '.';
        return bits;
    };
    struct {
        const char* sign;
        const char* stand_in;
    } signs[] = {{"ñ", "n"}, {"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}, {"Ó", "O"},
                 {"·", "."}, {"›", ">"}, {"‹", "<"}, {"…", "."}, {"—", "-"}};
    for (int font : {UI_FONT_DISPLAY, UI_FONT_REGULAR, UI_FONT_SEMIBOLD, UI_FONT_BOLD}) {
        std::string missing = shape(font, "?");
        for (auto& s : signs) {
            std::string got = shape(font, s.sign);
            EXPECT_NE(got.find('#'), std::string::npos) << s.sign << " in font " << font;
            EXPECT_NE(got, missing) << s.sign << " in font " << font;
            EXPECT_NE(got, shape(font, s.stand_in)) << s.sign << " in font " << font;
        }
    }
}

}   // namespace
