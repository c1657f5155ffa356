// The CRT look of a picture of one colour, worked out layer by layer in the
// order the look is drawn, for the tests to hold the filter to: the picture
// times the lines, times the mask, plus the picture at the sharp glow's
// level, plus the blur (of a picture of one colour, that colour) at its
// level, each add saturating at 255, and last the dark border over it all.
#pragma once

#include "host/crt.h"

#include <algorithm>

// Channel 0 red, 1 green, 2 blue of the pixel (x, y) of a w × h look, where
// the border's alpha is `border` (of 255, before the style's level).
inline int crt_by_layers(int style, int value, int x, int y, int h, int channel, int border)
{
    const crt_style* s = crt_style_of(style);
    const float pitch = h / 224.0f;
    const int line = crt_scanline_grey(s, y, pitch);
    const uint32_t m = crt_mask_shown(style, pitch) ? crt_mask_texel(style, x, y) : 0xFFFFFFFFu;
    const int mask = int(m >> (16 - 8 * channel) & 0xFF);
    int v = value * line / 255 * mask / 255;
    v = std::min(255, v + value * crt_level(s->sharp_glow) / 255);
    v = std::min(255, v + value * crt_level(s->blur_glow) / 255);
    const int alpha = border * crt_level(s->vignette_alpha) / 255;
    return v * (255 - alpha) / 255;
}

// Whether (x, y) of a w × h look lies where the stretched 64 × 64 border
// is its corner texel alone (alpha crt_vignette_alpha(0, 0), the same in
// all four corners): within half a texel of the edges.
inline bool crt_in_corner(int x, int y, int w, int h)
{
    auto edge = [](int i, int n) { return (i + 0.5f) * 64.0f / n - 0.5f <= 0.0f || (i + 0.5f) * 64.0f / n - 0.5f >= 63.0f; };
    return edge(x, w) && edge(y, h);
}
