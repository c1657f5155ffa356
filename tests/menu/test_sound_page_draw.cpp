// The sound page drawn with SDL's software renderer, as the window program
// will draw it over the game: two window sizes, playing and renaming, in
// English and Spanish. The pictures go to window-captures/ in the build
// folder for a person to look at.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "gamedata/game_profile.h"
#include "machine/hooks.h"
#include "machine/scheduler.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "tests/support/window_capture.h"
#include "standin.h"
#include "tests/support/files.h"

namespace {

uint32_t pixel(SDL_Surface* s, int x, int y)
{
    return *(const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch + x * 4);
}

struct PageDrawing : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(standin_load());
        menu_clock = standin_clock;
        for (int i = 0; i < 60; i++) vx_run_frame();
        sounds_forget();
        sounds_init(NULL, (fresh_dir("draw") + "/sounds.ini").c_str());
        rumble_init(NULL, 0);
        sound_page.tab = 0;
        memset(sound_page.cursor, 0, sizeof sound_page.cursor);
        sound_page.recent_count = 0;
    }
    void TearDown() override
    {
        sounds_close();
        vx_on_sound_command = NULL;
        sound_page.window = NULL;
        lang_set(0);
    }
};

// Draws the open page over a backdrop like the game's; the surface or NULL.
SDL_Surface* draw(int w, int h)
{
    SDL_Surface* s = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) return s;
    SDL_SetRenderDrawColor(r, 0, 0, 112, 255);
    SDL_RenderClear(r);
    EXPECT_EQ(ui_font_init(r), 0);
    sounds_draw(r, w, h);
    SDL_RenderPresent(r);
    ui_font_destroy();
    SDL_DestroyRenderer(r);
    return s;
}

TEST_F(PageDrawing, TwoSizesPlayingAndRenamingInBothLanguages)
{
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
    SDL_Window* window = NULL;
    SDL_Renderer* unused = NULL;
    ASSERT_TRUE(SDL_CreateWindowAndRenderer("page", 64, 64, 0, &window, &unused));
    sound_page.window = window;
    std::string dir = captures_dir();
    struct {
        int w, h;
    } sizes[] = {{960, 600}, {1280, 720}};
    for (int language = 0; language < 2; language++) {
        lang_set(language);
        for (const auto& size : sizes) {
            for (int renaming = 0; renaming < 2; renaming++) {
                sounds_show();
                ASSERT_TRUE(sounds_open());
                sounds_navigate(NAV_RIGHT);  // Effects, with the rumble column
                sound_user.rumble[1][0x24] = 3;
                sounds_navigate(NAV_DOWN);
                sounds_navigate(NAV_ACCEPT);  // Effect 22 plays
                standin_now += 65ull * 1000000000;
                if (renaming) {
                    sounds_navigate(NAV_DOWN);
                    sounds_navigate(NAV_RENAME);
                    standin_now += 60000000;
                    for (int i = 0; i < 4; i++) sounds_edit_key(SDL_SCANCODE_BACKSPACE);
                    sounds_text("Big boom");
                }
                SDL_Surface* s = draw(size.w, size.h);
                ASSERT_NE(s, nullptr);
                char name[128];
                snprintf(name, sizeof name, "/sound_page_%dx%d_%s_%s.png", size.w, size.h,
                         renaming ? "renaming" : "playing", language ? "es" : "en");
                EXPECT_TRUE(platform_save_png(s, (dir + name).c_str())) << name;
                // The page darkens the backdrop; the title is amber.
                float e = std::max(0.5f, std::min(size.w / 480.0f, size.h / 300.0f));
                uint32_t corner = pixel(s, size.w - 2, size.h - 2);
                EXPECT_LT(corner & 0xFF, 40u) << name;
                int amber = 0;
                for (int y = (int)(12 * e); y < (int)(36 * e); y++)
                    for (int x = 0; x < size.w; x++) {
                        uint32_t p = pixel(s, x, y);
                        amber += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 120 && (p & 0xFF) < 80;
                    }
                EXPECT_GT(amber, 100) << name;
                SDL_DestroySurface(s);
                if (renaming) sounds_edit_key(SDL_SCANCODE_ESCAPE);
                sounds_close();
                sound_page.tab = 0;
                memset(sound_page.cursor, 0, sizeof sound_page.cursor);
            }
        }
    }
    // The Recent tab of a game that played nothing, and an empty page.
    lang_set(1);
    sounds_show();
    sounds_navigate(NAV_LEFT);
    SDL_Surface* s = draw(960, 600);
    EXPECT_TRUE(platform_save_png(s, (dir + "/sound_page_960x600_recent_es.png").c_str()));
    SDL_DestroySurface(s);
    sounds_close();
    sound_page.window = NULL;
    SDL_DestroyRenderer(unused);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
