/*
 * Samples the emulated machine once per frame and draws the figures as a panel, with optional
 * sprite box, palette and memory views. debug_enable resets the shared state d and arms vx_dbg;
 * debug_frame then puts one load and one logic sample into a ring. debug_draw works its figures
 * out from the newest samples each time, so no running totals need upkeep. Keys only change view
 * flags, layer bits and the memory page, which later drawing picks up.
 */
#include "host/debug_overlay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "gamedata/rom_set.h"
#include "host/machine_start.h"
#include "machine/vx.h"
#include "platform/fill.h"

debug_overlay d;

static void empty_boxes(vx_box* boxes)
{
    for (int i = 0; i < VX_SPRITES; i++) boxes[i] = vx_box{1, 0, 1, 0};
}

void debug_enable(int on)
{
    d.enabled = on ? 1 : 0;
    vx_dbg.enabled = d.enabled;
    // The profile's window means something only in the program it was made for.
    int known = profile_supported();
    vx_dbg.pc_from = known ? game_profile.idle_pc_from : 0;
    vx_dbg.pc_to = known ? game_profile.idle_pc_to : 0;
    // debug_key ignores the layer keys while the panel is off, so a hidden layer would otherwise
    // stay hidden.
    if (!on) vx_dbg.layers = 0;
    empty_boxes(vx_dbg.boxes_last);
    empty_boxes(vx_dbg.boxes_now);
    // A zero count is enough to empty the ring: old bytes are not read until they are overwritten.
    d.samples = 0;
    const char* views = gd_getenv("QM_DEBUG_VIEWS");
    // Sets all three views at once by substring, so a view not named is turned off; without the
    // variable they keep their state.
    if (on && views) {
        d.boxes = strstr(views, "boxes") != nullptr;
        d.palette = strstr(views, "palette") != nullptr;
        d.memory = strstr(views, "memory") != nullptr;
    }
}

int debug_enabled(void)
{
    return d.enabled;
}

int debug_key(const SDL_KeyboardEvent* e)
{
    if (!d.enabled) return 0;
    int s = e->scancode;
    if (s == SDL_SCANCODE_F6) return 2;
    if ((e->mod & SDL_KMOD_CTRL) && s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_5) {
        switch (s - SDL_SCANCODE_1) {
        case 0: vx_dbg.layers ^= 1; break;
        case 1: vx_dbg.layers ^= 2; break;
        case 2: d.boxes = !d.boxes; break;
        case 3: d.palette = !d.palette; break;
        default: d.memory = !d.memory; break;
        }
        return 1;
    }
    if (d.memory) {
        // The mask keeps the page a multiple of 256 and wraps it at both ends: 0xFF00 + 256 gives
        // 0, and 0 - 256 gives 0xFF00.
        if (s == SDL_SCANCODE_HOME) d.ram_page = 0;
        else if (s == SDL_SCANCODE_PAGEDOWN) d.ram_page = (d.ram_page + 256) & 0xFF00;
        else if (s == SDL_SCANCODE_PAGEUP) d.ram_page = (d.ram_page - 256) & 0xFF00;
        else return 0;
        return 1;
    }
    return 0;
}

// The idle share is truncated first, so the load rounds up: 100 of 264 lines idle counts as 37
// percent and gives 63.
int debug_load_of(uint32_t lines_idle)
{
    int load = 100 - (int)(lines_idle * 100 / VX_FRAME_LINES);
    return load < 0 ? 0 : load;
}

void debug_frame(void)
{
    if (!d.enabled) return;
    uint32_t k = d.samples % DEBUG_RING;
    d.load[k] = (uint8_t)debug_load_of(vx_dbg.lines_last);
    // Without a supported profile 0 is stored, which slowed does not count and debug_text shows as
    // outside the game.
    d.logic[k] = profile_supported() ? vx.work_ram[game_profile.logic_frames_addr & 0xFFFF] : 0;
    d.samples++;
}

// Ring index of the j-th newest sample (j = 0 the latest).
static uint32_t newest(uint32_t j)
{
    // Needs j below both samples and the ring size. With 601 samples the latest is at index 0 and
    // the oldest kept, j = 599, at index 1.
    return (d.samples - 1 - j) % DEBUG_RING;
}

int debug_logic_latest(void)
{
    return d.samples ? d.logic[newest(0)] : -1;
}

void debug_cpu_figures(int* mean, int* peak)
{
    uint32_t n = d.samples < 30 ? d.samples : 30;
    int sum = 0, top = 0;
    for (uint32_t j = 0; j < n; j++) {
        int v = d.load[newest(j)];
        sum += v;
        if (v > top) top = v;
    }
    *mean = n ? sum / (int)n : 0;
    *peak = top;
}

// Two frames per cycle is the full pace, 3 to 8 are slowdown, and larger values count as outside
// the game. Text colour, graph and lost frames share this test.
static int slowed(int b)
{
    return b >= 3 && b <= 8;
}

double debug_lost_percent(void)
{
    uint32_t n = d.samples < (uint32_t)DEBUG_RING ? d.samples : (uint32_t)DEBUG_RING;
    if (!n) return 0.0;
    double lost = 0;
    for (uint32_t j = 0; j < n; j++) {
        int b = d.logic[newest(j)];
        // Each sample carries (b - 2) / b, so a whole cycle of b frames adds the b - 2 beyond two:
        // three samples of 3 add 1. With 300 of 600 samples at 3 and the rest at 2, the result is
        // 16.7.
        if (slowed(b)) lost += (double)(b - 2) / b;
    }
    return 100.0 * lost / n;
}

int debug_render_scale(int w, int h)
{
    int s = w / 640 < h / 480 ? w / 640 : h / 480;
    return s < 1 ? 1 : s;
}

uint32_t debug_box_colour(int i)
{
    static const int K[3] = {97, 57, 31};
    uint32_t rgb = 0;
    for (int c = 0; c < 3; c++) {
        int ki = K[c] * i;
        // Equals 80 + ki % 176, as each full 176 brings 80 more and the modulo removes the 256.
        // Channels thus stay within 80 to 255: for box 2, red has ki = 194 and gives 98.
        rgb = rgb << 8 | (uint32_t)((80 + ki + ki / 176 * 80) % 256);
    }
    return rgb;
}

// Line k of the copy's description in the panel's columns: the text up to
// the last of its parts (", ") that fits, else up to the last space that
// fits, the spaces at the break dropped; a word wider than the panel is cut
// at its edge. The last row takes what is left.
enum { COPY_FIRST = 7, COPY_ROWS = 3 };

// Breaks the text from its start on each call, so rows can be asked for in any order and
// copy_lines agrees with what is drawn. Returns the row's length, or 0 when the text ends before
// row k; a null out with size 0 only measures.
static int copy_line(int k, char* out, size_t size)
{
    const char* s = vx_roms.description;
    for (int line = 0;; line++) {
        size_t n = strlen(s), cut = n;
        if (n > DEBUG_COLUMNS) {
            size_t part = 0, space = 0;
            // Starting at index 50 lets a line of exactly 50 characters end at the space after it.
            // The search runs downwards, so the first match is the longest; a plain space is only
            // kept as a fallback.
            for (size_t i = DEBUG_COLUMNS; i > 0 && !part && line < COPY_ROWS - 1; i--) {
                if (s[i] == ' ' && s[i - 1] == ',') part = i;
                if (s[i] == ' ' && !space) space = i;
            }
            cut = part ? part : space ? space : (size_t)DEBUG_COLUMNS;
        }
        if (line == k) {
            snprintf(out, size, "%.*s", (int)cut, s);
            return (int)cut;
        }
        s += cut;
        while (*s == ' ') s++;
        if (!*s) {
            if (out && size) out[0] = 0;
            return 0;
        }
    }
}

// The rows of the description in use (at least the first).
static int copy_lines(void)
{
    int n = 1;
    while (n < COPY_ROWS && copy_line(n, nullptr, 0) > 0) n++;
    return n;
}

debug_text_row debug_text(int i, int turbo, char* out, size_t size)
{
    // The gap between 48 and 104 holds the load graph, whose frame spans 59 to 101.
    static const uint8_t Y[DEBUG_TEXT_ROWS] = {8, 18, 28, 38, 48, 104, 114, 124, 134, 144, 154};
    debug_text_row row = {Y[i], {220, 220, 220}};
    int b = debug_logic_latest();
    int mean, peak;
    switch (i) {
    case 0:
        snprintf(out, size, "DEBUG  F3 close  F6 step  P pause   v1.0.0");
        row = {8, {255, 210, 80}};
        break;
    case 1:
        snprintf(out, size, "FPS %5.1f  frame %llu  turbo x%d", d.fps, (unsigned long long)vx.frame, 1 << turbo);
        break;
    case 2:
        if (b >= 1 && b <= 8) snprintf(out, size, "Logic %4.1f Hz (%d frames per cycle)", 60.0 / b, b);
        else snprintf(out, size, "Logic  -   (outside the game)");
        row = slowed(b) ? debug_text_row{28, {255, 90, 90}} : debug_text_row{28, {120, 230, 120}};
        break;
    case 3:
        debug_cpu_figures(&mean, &peak);
        snprintf(out, size, "CPU 68000 mean %3d%% peak %3d%%", mean, peak);
        break;
    case 4: snprintf(out, size, "Lost frames (10 s): %4.1f%%", debug_lost_percent()); break;
    case 5:
        snprintf(out, size, "Ctrl+1 sprites %s  Ctrl+2 fix %s", (vx_dbg.layers & 1) ? "NO" : "yes",
                 (vx_dbg.layers & 2) ? "NO" : "yes");
        row.rgb[0] = row.rgb[1] = row.rgb[2] = 170;
        break;
    case 6:
        snprintf(out, size, "Ctrl+3 boxes %s  Ctrl+4 palette %s  Ctrl+5 RAM %s", d.boxes ? "yes" : "no",
                 d.palette ? "yes" : "no", d.memory ? "yes" : "no");
        row.rgb[0] = row.rgb[1] = row.rgb[2] = 170;
        break;
    case 7:
    case 8:
    case 9:
        copy_line(i - COPY_FIRST, out, size);
        row = {Y[i], {140, 180, 255}};
        break;
    default:
        snprintf(out, size, "68000: %s", machine_recompiled() ? "recompiled program" : "interpreter");
        // Sits under the description's last used row: one row gives Y[8] = 114, three give Y[10] =
        // 154.
        row = {Y[COPY_FIRST + copy_lines()], {140, 180, 255}};
        break;
    }
    return row;
}

static void fill(SDL_Renderer* r, float x, float y, float w, float h, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 a)
{
    SDL_FRect rect = {x, y, w, h};
    SDL_SetRenderDrawColor(r, cr, cg, cb, a);
    platform_fill_rect(r, &rect);
}

static void text(SDL_Renderer* r, float x, float y, Uint8 cr, Uint8 cg, Uint8 cb, const char* s)
{
    SDL_SetRenderDrawColor(r, cr, cg, cb, 255);
    SDL_RenderDebugText(r, x, y, s);
}

static void draw_boxes(SDL_Renderer* r, SDL_FRect R)
{
    for (int i = 0; i < VX_SPRITES; i++) {
        const vx_box& b = vx_dbg.boxes_last[i];
        if (b.x1 < b.x0 || b.y1 - b.y0 > 199) continue;
        // Box ends are inclusive, hence the + 1. With R 640 wide, x 10 to 25 starts 20 pixels in
        // and is 32 wide.
        SDL_FRect rect = {R.x + b.x0 * R.w / 320.0f, R.y + b.y0 * R.h / 224.0f,
                          (b.x1 - b.x0 + 1) * R.w / 320.0f, (b.y1 - b.y0 + 1) * R.h / 224.0f};
        uint32_t c = debug_box_colour(i);
        SDL_SetRenderDrawColor(r, (Uint8)(c >> 16), (Uint8)(c >> 8), (Uint8)c, 200);
        SDL_RenderRect(r, &rect);
    }
}

static void draw_graph(SDL_Renderer* r)
{
    SDL_FRect frame = {7, 59, 362, 42};
    SDL_SetRenderDrawColor(r, 60, 60, 60, 255);
    SDL_RenderRect(r, &frame);
    uint32_t n = d.samples < 240 ? d.samples : 240;
    for (uint32_t j = 0; j < n; j++) {
        // The oldest sample goes on the left; 240 bars of 1.5 fill the 360 units inside the frame.
        uint32_t k = newest(n - 1 - j);
        float h = d.load[k] * 40.0f / 100.0f;
        if (slowed(d.logic[k])) fill(r, 8 + 1.5f * j, 100 - h, 1.5f, h, 230, 70, 70, 255);
        else fill(r, 8 + 1.5f * j, 100 - h, 1.5f, h, 80, 200, 90, 255);
    }
}

static void draw_palette(SDL_Renderer* r, int w, int s)
{
    float x = (float)(w / s - 200);
    if (!d.palette_texture) {
        d.palette_texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 64, 64);
        if (d.palette_texture) SDL_SetTextureScaleMode(d.palette_texture, SDL_SCALEMODE_NEAREST);
    }
    // A bank of 4096 colours fills the 64 x 64 texture; the pitch of 256 below is 64 pixels of 4
    // bytes.
    const uint32_t* colours = (vx.shadow ? vx.argb_shadow : vx.argb) + (vx.palette_bank & 1) * 4096;
    if (d.palette_texture) SDL_UpdateTexture(d.palette_texture, nullptr, colours, 256);
    fill(r, x - 4, 8, 200, 210, 0, 0, 0, 180);
    text(r, x, 11, 255, 210, 80, "Palette (256 x 16)");
    SDL_FRect dst = {x, 22, 192, 192};
    if (d.palette_texture) SDL_RenderTexture(r, d.palette_texture, nullptr, &dst);
}

static void draw_memory(SDL_Renderer* r, int h, int s)
{
    float y = (float)(h / s - 188);
    char line[128];
    fill(r, 4, y - 4, 472, 186, 0, 0, 0, 180);
    snprintf(line, sizeof line, "RAM %06X  (PgUp/PgDn/Home)", 0x100000 + d.ram_page);
    text(r, 8, y, 255, 210, 80, line);
    for (int k = 0; k < 16; k++) {
        int at = d.ram_page + 16 * k;
        int n = snprintf(line, sizeof line, "%06X ", 0x100000 + at);
        for (int b = 0; b < 16; b++)
            n += snprintf(line + n, sizeof line - (size_t)n, b == 8 ? "  %02X" : " %02X",
                          vx.work_ram[(at + b) & 0xFFFF]);
        text(r, 8, y + (k + 2) * 10, 220, 220, 220, line);
    }
}

void debug_draw(SDL_Renderer* r, SDL_FRect R, int w, int h, int turbo)
{
    // Counted even with the panel off, so the rate is current when it opens. Dividing by the time
    // really elapsed allows for a late update: 61 pictures in 1.02 s give 59.8.
    uint64_t now = SDL_GetTicksNS();
    d.fps_frames++;
    if (now - d.fps_time >= 1000000000ull) {
        d.fps = d.fps_frames * 1e9 / (double)(now - d.fps_time);
        d.fps_time = now;
        d.fps_frames = 0;
    }
    if (!d.enabled) return;

    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // Drawn before the scale is set because R is in output pixels; what follows is laid out in
    // scaled units, so the views divide w and h by s.
    if (d.boxes) draw_boxes(r, R);
    int s = debug_render_scale(w, h);
    SDL_SetRenderScale(r, (float)s, (float)s);
    fill(r, 4, 4, 408, 168, 0, 0, 0, 180);

    for (int i = 0; i < DEBUG_TEXT_ROWS; i++) {
        char line[160];
        debug_text_row row = debug_text(i, turbo, line, sizeof line);
        text(r, 8, (float)row.y, row.rgb[0], row.rgb[1], row.rgb[2], line);
    }
    draw_graph(r);
    if (d.palette) draw_palette(r, w, s);
    if (d.memory) draw_memory(r, h, s);
    SDL_SetRenderScale(r, 1, 1);
}

void debug_destroy(void)
{
    // Must run while the renderer still exists, since SDL frees a renderer's textures with it.
    // Clearing the pointer lets draw_palette create a new one.
    if (d.palette_texture) SDL_DestroyTexture(d.palette_texture);
    d.palette_texture = nullptr;
}
