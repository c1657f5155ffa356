/*
 * Draws UTF-8 text from glyph atlases that are built on demand. A drawing or measuring call reads
 * the renderer's scale, finds or packs the atlas for that font and whole pixel size, then walks
 * the text one code point at a time, mapping each to a packed glyph. Positions are worked out in
 * physical pixels and the advance is handed back in logical ones. The parsed fonts, the atlas
 * cache and the last used renderer are shared by all calls without a lock, and nothing is drawn
 * until ui_font_init has succeeded.
 */
#include "services/ui_text.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#define STBTT_STATIC
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

const uint32_t INKS[4] = {0xFFD8E6EC, 0xFF00A9F2, 0xFF98928A, 0xFF6BCB9C};

enum {
    CACHE_MAX = 40,
    // 95 ASCII characters, 96 from U+00A0 to U+00FF and the 10 signs of EXTRA, packed in that
    // order; pack_atlas and glyph() both rely on it.
    GLYPHS = 201,
    REPLACEMENT = 31,   // '?'
    EXTRA_FIRST = 0x2013,
    EXTRA_LAST = 0x203A,
};

static const unsigned char* const DATA[UI_FONT_COUNT] = {
    font_black_ops_one, font_chakra_regular, font_chakra_semibold, font_chakra_bold,
};

// Typographic signs the menus use beyond Latin-1, packed after it.
static const uint32_t EXTRA[10] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2039, 0x203A,
};
// By code point - U+2013: the packed index of each sign, and of its ASCII
// stand-in for a font that lacks it; 31 ('?') for everything else.
static const uint8_t EXTRA_INDEX[40] = {
    191, 192, 31, 31, 31, 193, 194, 31, 31, 195, 196, 31, 31, 31, 31, 197, 31, 31, 31, 198,
    31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 199, 200,
};
static const uint8_t EXTRA_FALLBACK[40] = {
    '-' - 32, '-' - 32, 31, 31, 31, '\'' - 32, '\'' - 32, 31, 31, '"' - 32, '"' - 32, 31, 31, 31,
    31, '-' - 32, 31, 31, 31, '.' - 32, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31,
    31, 31, 31, 31, '<' - 32, '>' - 32,
};

// One font at one size, owned by the cache. The texture is white with the glyph coverage as alpha,
// so one atlas serves text of any colour.
struct glyph_atlas {
    int font;
    // Physical pixels, after the render scale, kept within 4 to 400.
    int px;
    SDL_Texture* texture;
    int width, height;
    stbtt_packedchar glyphs[GLYPHS];
};

static SDL_Renderer* renderer;
static stbtt_fontinfo info[UI_FONT_COUNT];
// Height of the capital H as a fraction of the em; ui_text centres text on it.
static float cap[UI_FONT_COUNT];
static uint8_t ready;
static int n_cache;
static glyph_atlas* cache[CACHE_MAX];

int ui_font_init(SDL_Renderer* r)
{
    renderer = r;
    for (int f = 0; f < UI_FONT_COUNT; f++) {
        int offset = stbtt_GetFontOffsetForIndex(DATA[f], 0);
        if (offset < 0 || !stbtt_InitFont(&info[f], DATA[f], offset)) return -1;
        // Bytes 18 and 19 of the TrueType head table are the units per em, high byte first.
        const unsigned char* head = info[f].data + info[f].head;
        int units_per_em = head[18] << 8 | head[19];
        int x0, y0, x1, y1;
        int h = stbtt_FindGlyphIndex(&info[f], 'H');
        // y1 is the top of the H above the baseline: 1400 units in an em of 2000 give 0.7, also
        // the value used when the H cannot be measured.
        if (units_per_em > 0 && h && stbtt_GetGlyphBox(&info[f], h, &x0, &y0, &x1, &y1))
            cap[f] = (float)y1 / (float)units_per_em;
        else
            cap[f] = 0.7f;
    }
    // Set only once every font has parsed, so a failed first init leaves drawing and measuring at
    // 0.
    ready = 1;
    return 0;
}

// Frees every atlas, so a glyph_atlas pointer must not be kept across a call to atlas(), which may
// flush.
static void flush_cache(void)
{
    for (int i = 0; i < n_cache; i++) {
        if (cache[i]->texture) SDL_DestroyTexture(cache[i]->texture);
        free(cache[i]);
        cache[i] = nullptr;
    }
    n_cache = 0;
}

void ui_font_destroy(void)
{
    flush_cache();
    ready = 0;
}

int font_create(SDL_Renderer* r)
{
    return ui_font_init(r);
}

void font_destroy(void)
{
    ui_font_destroy();
}

float ui_cap_height(int font, float px)
{
    if (!ready || font < 0 || font >= UI_FONT_COUNT) return px * 0.7f;
    return px * cap[font];
}

// Only the horizontal scale is used, for both directions. A failed query or a scale that is not
// positive counts as 1.
static float render_scale(SDL_Renderer* r)
{
    float sx = 1.0f, sy = 1.0f;
    if (!r || !SDL_GetRenderScale(r, &sx, &sy) || !(sx > 0.0f)) return 1.0f;
    return sx;
}

// The coverage as white of that alpha, a few rows at a time: the texture is
// never held twice in memory.
static SDL_Texture* upload_atlas(const unsigned char* coverage, int w, int h)
{
    enum { ROWS = 16 };
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    uint32_t* rows = (uint32_t*)malloc((size_t)w * ROWS * 4);
    bool ok = t && rows;
    for (int y = 0; y < h && ok; y += ROWS) {
        // The last band may be shorter: a height of 40 goes up as 16, 16 and 8 rows.
        int n = h - y < ROWS ? h - y : ROWS;
        const unsigned char* c = coverage + (size_t)y * w;
        // Uncovered pixels are transparent white, not black, so linear filtering does not darken
        // the glyph edges.
        for (size_t i = 0; i < (size_t)w * n; i++) rows[i] = (uint32_t)c[i] << 24 | 0xFFFFFFu;
        SDL_Rect band = {0, y, w, n};
        ok = SDL_UpdateTexture(t, &band, rows, w * 4);
    }
    free(rows);
    if (ok) return t;
    if (t) SDL_DestroyTexture(t);
    return nullptr;
}

// Tries each texture width until all 201 glyphs fit in a square of it; the
// texture is then only as tall as the glyphs reach.
static bool pack_atlas(glyph_atlas* a)
{
    int extra[10];
    for (int i = 0; i < 10; i++) extra[i] = (int)EXTRA[i];
    for (int side = 256; side <= 4096; side *= 2) {
        stbtt_pack_context pc;
        // No pixel buffer exists yet, as the height is still unknown. One pixel of padding keeps
        // neighbouring glyphs from bleeding into each other.
        if (!stbtt_PackBegin(&pc, nullptr, side, side, side, 1, nullptr)) return false;
        stbtt_PackSetOversampling(&pc, 1, 1);
        // A character the font lacks still gets an entry with the font's missing-glyph shape;
        // glyph() steers text beyond ASCII away from those.
        stbtt_PackSetSkipMissingCodepoints(&pc, 0);
        stbtt_pack_range ranges[3];
        memset(ranges, 0, sizeof ranges);
        // STBTT_POINT_SIZE makes the size mean the em, not the height from ascent to descent.
        for (auto& range : ranges) range.font_size = STBTT_POINT_SIZE((float)a->px);
        ranges[0].first_unicode_codepoint_in_range = 0x20;
        ranges[0].num_chars = 95;
        ranges[0].chardata_for_range = a->glyphs;
        ranges[1].first_unicode_codepoint_in_range = 0xA0;
        ranges[1].num_chars = 96;
        ranges[1].chardata_for_range = a->glyphs + 95;
        ranges[2].array_of_unicode_codepoints = extra;
        ranges[2].num_chars = 10;
        ranges[2].chardata_for_range = a->glyphs + 191;
        // Place every rectangle first and rasterise only once all 201 fit, so
        // a side too small costs no memory and no rendering.
        stbrp_rect rects[GLYPHS];
        int n = stbtt_PackFontRangesGatherRects(&pc, &info[a->font], ranges, 3, rects);
        stbtt_PackFontRangesPackRects(&pc, rects, n);
        int packed = n == GLYPHS, height = 1;
        for (int i = 0; i < n && packed; i++) {
            packed = rects[i].was_packed;
            if (packed && rects[i].y + rects[i].h > height) height = rects[i].y + rects[i].h;
        }
        if (!packed) {
            stbtt_PackEnd(&pc);
            continue;
        }
        // Zeroed here because packing began without a buffer to clear; the gaps between glyphs
        // must stay transparent.
        unsigned char* coverage = (unsigned char*)calloc((size_t)side * height, 1);
        pc.pixels = coverage;
        packed = coverage && stbtt_PackFontRangesRenderIntoRects(&pc, &info[a->font], ranges, 3, rects);
        stbtt_PackEnd(&pc);
        SDL_Texture* t = packed ? upload_atlas(coverage, side, height) : nullptr;
        free(coverage);
        // Placement had already succeeded, so a larger side is not tried. The atlas has no texture
        // yet and the caller frees only the struct.
        if (!t) return false;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_SCALEMODE_LINEAR);
        a->texture = t;
        a->width = side;
        a->height = height;
        return true;
    }
    return false;
}

static glyph_atlas* atlas(int font, float px, float scale)
{
    float v = roundf(px * scale);
    // Written as a negated test so that NaN also ends at 4. 16 logical pixels at scale 1.5 give an
    // atlas of 24.
    int size = !(v >= 5.0f) ? 4 : v > 400.0f ? 400 : (int)v;
    for (int i = 0; i < n_cache; i++)
        if (cache[i]->font == font && cache[i]->px == size) return cache[i];
    // Flushed whole: sizes change together when the window or its scale does.
    if (n_cache == CACHE_MAX) flush_cache();
    glyph_atlas* a = (glyph_atlas*)calloc(1, sizeof *a);
    if (!a) return nullptr;
    a->font = font;
    a->px = size;
    if (!pack_atlas(a)) {
        free(a);
        return nullptr;
    }
    cache[n_cache++] = a;
    return a;
}

// Index into glyph_atlas::glyphs. 'A' (65) gives 33 and U+00E9 (233) gives 168. U+2026 gives 198
// if the font has it, else 14, a single full stop.
static int glyph(int font, uint32_t c)
{
    if (c < 128) return c >= 32 && c <= 126 ? (int)c - 32 : REPLACEMENT;
    bool in_extra = c >= EXTRA_FIRST && c <= EXTRA_LAST;
    if (stbtt_FindGlyphIndex(&info[font], (int)c)) {
        if (c >= 160 && c <= 255) return (int)c - 65;
        return in_extra ? (int)EXTRA_INDEX[c - EXTRA_FIRST] : (int)REPLACEMENT;
    }
    return in_extra ? (int)EXTRA_FALLBACK[c - EXTRA_FIRST] : (int)REPLACEMENT;
}

// One code point from a UTF-8 text; a malformed sequence yields its lead byte
// as Latin-1 and goes on at the next byte.
static uint32_t next_code_point(const unsigned char** text)
{
    const unsigned char* p = *text;
    uint32_t lead = *p, c;
    int more;
    if (lead >= 0xF0) more = 3, c = lead & 7;
    else if (lead >= 0xE0) more = 2, c = lead & 15;
    else if (lead >= 0xC0) more = 1, c = lead & 31;
    else {
        *text = p + 1;
        // Plain ASCII, or a stray continuation byte returned as it is.
        return lead;
    }
    for (int i = 1; i <= more; i++) {
        // The terminating zero fails this test too, so a sequence cut off by the end of the text
        // is never read past it.
        if ((p[i] & 0xC0) != 0x80) {
            *text = p + 1;
            return lead;
        }
        // Each further byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233,
        // U+00E9.
        c = c << 6 | (p[i] & 63);
    }
    *text = p + 1 + more;
    return c;
}

// Advance of the text in physical pixels, summed as ui_text moves its pen.
static float advance_of(const glyph_atlas* a, float spacing_px, const char* utf8)
{
    float adv = 0.0f;
    const unsigned char* p = (const unsigned char*)utf8;
    while (*p) {
        adv += a->glyphs[glyph(a->font, next_code_point(&p))].xadvance;
        // Spacing goes between glyphs, not after the last one.
        if (*p) adv += spacing_px;
    }
    return adv;
}

float ui_text(SDL_Renderer* r, int font, float px, float spacing, float x, float y, uint32_t colour,
              const char* utf8)
{
    if (!utf8 || !ready || font < 0 || font >= UI_FONT_COUNT) return 0.0f;
    // Must come before atlas(), since a new atlas creates its texture on this renderer.
    renderer = r;
    float s = render_scale(r);
    glyph_atlas* a = atlas(font, px, s);
    if (!a) return 0.0f;
    // Set on each call because texts of different colours share the atlas. Red is the lowest byte:
    // 0xFF00A9F2 gives 242, 169, 0.
    SDL_SetTextureColorMod(a->texture, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
    SDL_SetTextureAlphaMod(a->texture, colour >> 24 & 0xFF);
    // Pen and baseline on whole physical pixels, so glyphs copy 1:1 from the atlas.
    float pen = roundf(x * s);
    // Half a cap height below y puts the middle of the capitals on y: px 20, cap 0.7, y 100 and
    // scale 1 give 107.
    float baseline = roundf((px * cap[font] * 0.5f + y) * s);
    float adv = 0.0f;
    const unsigned char* p = (const unsigned char*)utf8;
    while (*p) {
        const stbtt_packedchar& g = a->glyphs[glyph(font, next_code_point(&p))];
        // Only the drawn position is rounded; adv keeps its fraction, so rounding errors do not
        // add up along the line.
        float left = floorf(pen + adv + g.xoff + 0.5f);
        float right = left + g.xoff2 - g.xoff;
        adv += g.xadvance;
        // A glyph without pixels, such as the space, only moves the pen.
        if (right > left) {
            float top = floorf(baseline + g.yoff + 0.5f);
            float bottom = top + g.yoff2 - g.yoff;
            SDL_FRect src = {(float)g.x0, (float)g.y0, (float)(g.x1 - g.x0), (float)(g.y1 - g.y0)};
            // Back to logical units, which the renderer multiplies by the same scale.
            SDL_FRect dst = {left / s, top / s, (right - left) / s, (bottom - top) / s};
            SDL_RenderTexture(r, a->texture, &src, &dst);
        }
        if (*p) adv += spacing * s;
    }
    return adv / s;
}

// May build an atlas as ui_text does, so the first measurement at a new size costs a full packing.
float ui_text_width(int font, float px, float spacing, const char* utf8)
{
    if (!utf8 || !ready || font < 0 || font >= UI_FONT_COUNT) return 0.0f;
    float s = render_scale(renderer);
    glyph_atlas* a = atlas(font, px, s);
    if (!a) return 0.0f;
    return advance_of(a, spacing * s, utf8) / s;
}

float ui_text_centered(SDL_Renderer* r, int font, float px, float spacing, float x, float y,
                       uint32_t colour, const char* utf8)
{
    // Set before measuring, so that the width is taken at the scale of the renderer that draws. A
    // width of 100 at x 160 starts the pen at 110.
    renderer = r;
    float w = ui_text_width(font, px, spacing, utf8);
    return ui_text(r, font, px, spacing, x - w / 2.0f, y, colour, utf8);
}

float ui_text_right(SDL_Renderer* r, int font, float px, float spacing, float x, float y,
                    uint32_t colour, const char* utf8)
{
    renderer = r;
    float w = ui_text_width(font, px, spacing, utf8);
    return ui_text(r, font, px, spacing, x - w, y, colour, utf8);
}

int ui_text_cache_count(void)
{
    return n_cache;
}

// Each output pointer may be null when that value is not wanted. Indices hold only until the cache
// is flushed.
int ui_text_cache_entry(int i, int* font, int* px, int* w, int* h)
{
    if (i < 0 || i >= n_cache) return -1;
    if (font) *font = cache[i]->font;
    if (px) *px = cache[i]->px;
    if (w) *w = cache[i]->width;
    if (h) *h = cache[i]->height;
    return 0;
}
