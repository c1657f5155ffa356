// The menu's drawing on its busiest pages: the keyboard tab with its
// diagram, the start page with its side card, and the gamepad tab's full
// scrolling list. Each is drawn through the recording sink, in English and
// in Spanish (every text then looked up in the translation table), and
// through SDL's software renderer at 1920 x 1080; then the start page is
// opened once at 3840 x 2160 on fresh fonts, so that every text atlas is
// built from nothing. Last, one lookup of tr in Spanish, over every key of
// the table and a few texts it does not hold.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "platform/fill.h"
#include "platform/sdl.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"

static draw_recording rec;

static double now_us(void) { return (double)SDL_GetTicksNS() / 1000.0; }

// The process's own processor time: on a shared machine the wall clock
// also counts the time other programs had the cores.
static double cpu_us(void)
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static void open(const menu_page* page, int item)
{
    m.depth = 0;
    m.stack[0] = page;
    m.cursor[0] = 0;
    m.scroll[0] = 0;
    int rows[MENU_ROWS], n = page_ops(page, rows);
    for (int i = 0; i < n; i++)
        if (rows[i] == item) m.cursor[0] = i;
}

struct bench_page {
    const char* name;
    const menu_page* page;
    int item;
};

static const bench_page PAGES[3] = {
    {"keyboard diagram", &P_KEYBOARD, (int)ITEM_ACTION_FIRST + ACT_RIGHT},
    {"start page", &P_START, ITEM_PLAY},
    {"full list", &P_GAMEPAD, (int)ITEM_HOTKEY_FIRST + HK_QUICK_SAVE},
};

int main(int argc, char** argv)
{
    long rounds = argc > 1 ? atol(argv[1]) : 2000;
    if (rounds < 1) rounds = 1;
    config_defaults(&cfg);
    lang_set(LANG_EN);
    m.capture = -1;

    double sink_total[2] = {0, 0};
    for (int language = LANG_EN; language <= LANG_ES; language++) {
        lang_set((uint32_t)language);
        for (const bench_page& p : PAGES) {
            open(p.page, p.item);
            draw_sink s = draw_sink_recording(&rec);
            menu_draw_sink(s, 1920, 1080);   // warm
            double t0 = now_us();
            for (long i = 0; i < rounds; i++) {
                s = draw_sink_recording(&rec);
                menu_draw_sink(s, 1920, 1080);
            }
            double us = (now_us() - t0) / (double)rounds;
            printf("  %-16s sink %s %.1f us (%d calls, %d past the recording)\n", p.name,
                   language == LANG_ES ? "es" : "en", us, rec.n_ops, rec.dropped);
            sink_total[language] += us;
        }
    }
    lang_set(LANG_EN);

    SDL_Surface* surface = SDL_CreateSurface(1920, 1080, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r || ui_font_init(r) != 0) {
        fprintf(stderr, "bench_menu: no software renderer\n");
        return 1;
    }
    // The menus' fills take the window's way on this surface too: blended in place.
    printf("  fills %s\n", platform_fill_in_place(r) ? "blended in place, as in the window" : "left to SDL");
    long soft_rounds = rounds / 20 > 10 ? rounds / 20 : 10;
    double soft_total = 0;
    for (const bench_page& p : PAGES) {
        open(p.page, p.item);
        // The game picture once; each page is then drawn over the last, as
        // much work as over a fresh picture.
        SDL_SetRenderDrawColor(r, 20, 90, 140, 255);
        SDL_RenderClear(r);
        menu_draw(r, 1920, 1080);   // the atlases of this size, once
        double t0 = now_us(), c0 = cpu_us();
        for (long i = 0; i < soft_rounds; i++) {
            menu_draw(r, 1920, 1080);
            SDL_RenderPresent(r);
        }
        double us = (now_us() - t0) / (double)soft_rounds, cpu = (cpu_us() - c0) / (double)soft_rounds;
        printf("  %-16s software %.0f us (%.0f us of processor time)\n", p.name, us, cpu);
        soft_total += cpu;
    }
    ui_font_destroy();
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(surface);

    SDL_Surface* big = SDL_CreateSurface(3840, 2160, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* rb = big ? SDL_CreateSoftwareRenderer(big) : nullptr;
    if (!rb) return 1;
    double t0 = now_us(), c0 = cpu_us();
    ui_font_init(rb);
    open(&P_START, 0);
    menu_draw(rb, 3840, 2160);
    SDL_RenderPresent(rb);
    double first_ms = (now_us() - t0) / 1000.0, first_cpu_ms = (cpu_us() - c0) / 1000.0;
    printf("  first open built %d text atlases:", ui_text_cache_count());
    for (int i = 0, font, px, w, h; ui_text_cache_entry(i, &font, &px, &w, &h) == 0; i++)
        printf(" %d/%dpx/%dx%d", font, px, w, h);
    printf("\n  first open took %.0f ms of processor time\n", first_cpu_ms);
    ui_font_destroy();
    SDL_DestroyRenderer(rb);
    SDL_DestroySurface(big);

    double load[3] = {0, 0, 0};
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        fclose(f);
    }
    printf("  machine load %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    // Copies of the keys, so that no lookup meets its own pointer, and texts
    // no row holds.
    std::vector<std::string> keys = {"?", "Normal", "no such text", ""};
    for (int i = 0; i < TR_ROWS; i++)
        if (TABLE[i].en) keys.push_back(TABLE[i].en);
    std::vector<const char*> texts;
    for (const std::string& k : keys) texts.push_back(k.c_str());
    lang_set(LANG_ES);
    size_t sum = 0;
    long tr_rounds = rounds;
    double t1 = cpu_us();
    for (long i = 0; i < tr_rounds; i++)
        for (const char* t : texts) sum += (size_t)tr(t)[0];
    double tr_ns = (cpu_us() - t1) * 1000.0 / ((double)tr_rounds * (double)texts.size());
    lang_set(LANG_EN);
    printf("  tr looked up %zu texts %ld times (%zu)\n", texts.size(), tr_rounds, sum);
    printf("menu sink: %.0f us/page\n", sink_total[LANG_EN] / 3);
    printf("menu sink es: %.0f us/page\n", sink_total[LANG_ES] / 3);
    printf("tr es: %.0f ns/lookup\n", tr_ns);
    // Processor time: on a shared machine the wall clock counts other programs too.
    printf("menu software: %.0f us/page\n", soft_total / 3);
    printf("menu first open: %.0f ms (%.0f ms on the wall clock)\n", first_cpu_ms, first_ms);
    return 0;
}
