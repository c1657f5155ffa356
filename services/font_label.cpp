/*
 * Measures and draws upper-case semibold labels; both paths share the same capitals, em size and
 * letter spacing, so a width measured for centring matches the text drawn.
 */
#include "services/font_label.h"

#include <math.h>

enum { LABEL_BUF = 512 };
static const uint32_t SHADOW = 0xAA000000;

// Null text gives an empty string; longer text is cut to size - 1 bytes.
char* font_upper(const char* text, char* buf, uint64_t size)
{
    if (size == 0) return buf;
    uint64_t n = 0;
    if (text && size >= 2) {
        unsigned char prev = 0;
        for (; text[n] && n < size - 1; n++) {
            unsigned char b = (unsigned char)text[n];
            // In UTF-8 the accented small letters C3 A0 to C3 BE have their capitals 0x20 lower:
            // é, C3 A9, becomes C3 89. C3 B7 is the division sign and stays.
            unsigned char out = b;
            if (b >= 'a' && b <= 'z') out = (unsigned char)(b - 32);
            else if (n > 0 && prev == 0xC3 && b >= 0xA0 && b <= 0xBE && b != 0xB7) out = (unsigned char)(b - 0x20);
            buf[n] = (char)out;
            prev = b;
        }
    }
    buf[n] = 0;
    return buf;
}

// The em size at which the font's capitals are 7 x size tall.
static float label_px(float size)
{
    return 7.0f * size / ui_cap_height(UI_FONT_SEMIBOLD, 1.0f);
}

float font_width(const char* text, float size)
{
    char up[LABEL_BUF];
    font_upper(text, up, sizeof up);
    return ui_text_width(UI_FONT_SEMIBOLD, label_px(size), 0.5f * size, up);
}

float font_text(SDL_Renderer* renderer, float x, float y, float size, int ink, const char* text)
{
    char up[LABEL_BUF];
    font_upper(text, up, sizeof up);
    float px = label_px(size), spacing = 0.5f * size;
    // Drawn first, so that the label covers its shadow.
    ui_text(renderer, UI_FONT_SEMIBOLD, px, spacing, x + 0.6f * size, y + 4.6f * size, SHADOW, up);
    // The mask keeps the index within 0 to 3: ink 5 picks INKS[1].
    return ui_text(renderer, UI_FONT_SEMIBOLD, px, spacing, x, y + 4.0f * size, INKS[ink & 3], up);
}

float font_centered(SDL_Renderer* renderer, float cx, float y, float size, int ink, const char* text)
{
    float x = roundf(cx - font_width(text, size) / 2.0f);
    return font_text(renderer, x, y, size, ink, text);
}

float font_factor(int w, int h)
{
    // The tighter side decides: 960 x 450 gives min(2, 1.5) = 1.5.
    float f = fminf((float)w / 480.0f, (float)h / 300.0f);
    return f > 0.5f ? f : 0.5f;
}
