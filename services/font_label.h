// Capital-letter labels in Chakra Petch SemiBold with a soft drop shadow,
// sized by one number: a label line is 8 x size high, its capitals 7 x size.
#pragma once
#include <stdint.h>

#include "services/ui_text.h"

// The upper-cased copy of text in buf: at most size - 1 bytes and a zero.
// ASCII letters and the Latin-1 letters à..þ (UTF-8) are raised; ÷ and ÿ stay.
char* font_upper(const char* text, char* buf, uint64_t size);
// Width of the label as font_text draws it, in logical pixels (no shadow).
float font_width(const char* text, float size);
// Draws the label with x its left end and y the top of its line; ink indexes INKS.
float font_text(SDL_Renderer* renderer, float x, float y, float size, int ink, const char* text);
float font_centered(SDL_Renderer* renderer, float cx, float y, float size, int ink, const char* text);
// Render scale of a 480 x 300 logical canvas in a window of w x h pixels.
float font_factor(int w, int h);
