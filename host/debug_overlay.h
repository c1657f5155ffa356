// The developer's panel over the game, in SDL's debug text: frame rate, the
// game's logic rate, the 68000's load, frames lost to slowdown over ten
// seconds, a load graph, the layer toggles, the ROM set and the execution
// mode; and three views: sprite boxes, the palette and 256 bytes of RAM.
//
// It works with the machine through vx_dbg: switching it on sets the idle
// program-counter window of the profile, and the scheduler then counts the
// lines of each frame that began inside it (lines the game spent idle).
//
//   debug_enable(cfg.debug)               // at start-up
//   debug_key(&e.key)                      // each key press in the game
//   debug_frame()                          // after each emulated frame
//   debug_draw(render, rect, W, H, turbo)  // each presented picture
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/sdl.h"

enum : int { DEBUG_RING = 600 };

struct debug_overlay {
    int32_t enabled;
    int32_t boxes, palette, memory;
    int32_t ram_page;               // multiple of 256, 0 to 0xFF00
    uint8_t load[DEBUG_RING];       // 68000 load per frame, percent
    uint8_t logic[DEBUG_RING];      // the game's frames per logic cycle
    uint32_t samples;               // since last switched on; sample k at k mod 600
    uint64_t fps_time;
    uint32_t fps_frames;
    double fps;
    SDL_Texture* palette_texture;
};

extern debug_overlay d;

void debug_enable(int on);
int debug_enabled(void);
// 0 not handled, 1 handled, 2 step one frame.
int debug_key(const SDL_KeyboardEvent* e);
void debug_frame(void);
void debug_draw(SDL_Renderer* r, SDL_FRect rect, int w, int h, int turbo);
// Releases the palette texture.
void debug_destroy(void);

// The figures, as drawn.
int debug_load_of(uint32_t lines_idle);          // 100 - lines*100/264, at least 0
int debug_logic_latest(void);                     // latest logic sample; -1 without samples
void debug_cpu_figures(int* mean, int* peak);     // over the newest min(samples, 30)
double debug_lost_percent(void);                  // over the newest min(samples, 600)
int debug_render_scale(int w, int h);             // max(1, min(w/640, h/480))
// Text row i (0-10) of the panel into out: its y and colour. The copy's
// description takes rows 7-9, a line of at most DEBUG_COLUMNS characters
// each, broken at spaces (the rows it does not need are empty); the 68000's
// mode follows its last line.
enum : int { DEBUG_TEXT_ROWS = 11, DEBUG_COLUMNS = 50 };
struct debug_text_row {
    int y;
    uint8_t rgb[3];
};
debug_text_row debug_text(int i, int turbo, char* out, size_t size);
// The RGB colour of sprite box i.
uint32_t debug_box_colour(int i);
