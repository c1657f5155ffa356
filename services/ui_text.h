// UI text: the four embedded TrueType fonts, rasterised per physical pixel
// size into cached atlases and drawn with the renderer's texture copies.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/sdl.h"

enum ui_font : int {
    UI_FONT_DISPLAY,    // Black Ops One
    UI_FONT_REGULAR,    // Chakra Petch Regular
    UI_FONT_SEMIBOLD,   // Chakra Petch SemiBold
    UI_FONT_BOLD,       // Chakra Petch Bold
    UI_FONT_COUNT
};

// Colours are 0xAABBGGRR (red in the lowest byte). The label inks:
// normal text, amber accent, locked or inactive, green (done).
extern const uint32_t INKS[4];

// The font files, compiled in.
extern const unsigned char font_black_ops_one[];
extern const size_t font_black_ops_one_size;
extern const unsigned char font_chakra_regular[];
extern const size_t font_chakra_regular_size;
extern const unsigned char font_chakra_semibold[];
extern const size_t font_chakra_semibold_size;
extern const unsigned char font_chakra_bold[];
extern const size_t font_chakra_bold_size;

// 0, or -1 when a font cannot be parsed. Call once the renderer exists.
int ui_font_init(SDL_Renderer* renderer);
// Destroys every atlas; call before the renderer goes.
void ui_font_destroy(void);
// px times the font's cap height (0.7 of px before the fonts are ready).
float ui_cap_height(int font, float px);

// px is the em size in logical pixels, spacing extra logical pixels between
// glyphs, x the pen start, y the vertical middle of the capitals. Each returns
// the advance in logical pixels (0 when nothing can be drawn).
float ui_text(SDL_Renderer* renderer, int font, float px, float spacing, float x, float y,
              uint32_t colour, const char* utf8);
float ui_text_centered(SDL_Renderer* renderer, int font, float px, float spacing, float x, float y,
                       uint32_t colour, const char* utf8);
float ui_text_right(SDL_Renderer* renderer, int font, float px, float spacing, float x, float y,
                    uint32_t colour, const char* utf8);
// The width ui_text would return, at the scale of the renderer last used.
float ui_text_width(int font, float px, float spacing, const char* utf8);

// The window program's names for init and destroy.
int font_create(SDL_Renderer* renderer);
void font_destroy(void);

// For tests and diagnostics: the number of cached atlases, and the font,
// physical size and texture size of entry i (0, or -1 past the end).
int ui_text_cache_count(void);
int ui_text_cache_entry(int i, int* font, int* px, int* w, int* h);
