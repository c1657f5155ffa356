// The line renderer: backdrop, up to 96 sprites, then the fix layer.
//
// Pixels go straight into the output row. Where the CPU has AVX2 the line is
// drawn by the same code compiled for it, with pixel writers that look
// eight colours up at once; both paths give the same pixels.
#include "gamedata/rom_set.h"
#include "machine/video.h"
#include "machine/vx.h"

#include <string.h>

// Horizontal shrink masks: entry h has h + 1 columns set, bit 15 = column 0.
static constexpr uint16_t ZOOM_X[16] = {
    0x0080, 0x0880, 0x0888, 0x2888, 0x288A, 0x2A8A, 0x2AAA, 0xAAAA,
    0xAAEA, 0xBAEA, 0xBAEB, 0xBBEB, 0xBBEF, 0xFBEF, 0xFBFF, 0xFFFF,
};

// A sprite tile row read as one little-endian 64-bit word holds column c at
// nibble c XOR 7. SHRINK_SHIFT[mirror][h][k] is the bit position of the
// colour drawn k pixels right of the sprite's x: the k-th set bit of
// ZOOM_X[h] from bit 15 down is source column j, or 15 - j when mirrored.
struct shrink_shifts {
    uint8_t shift[2][16][16];
};

static constexpr shrink_shifts build_shrink_shifts(void)
{
    shrink_shifts t{};
    for (int mirror = 0; mirror < 2; mirror++)
        for (int h = 0; h < 16; h++) {
            int k = 0;
            for (int j = 0; j < 16; j++) {
                if (!(ZOOM_X[h] & (0x8000 >> j))) continue;
                int column = mirror ? 15 - j : j;
                t.shift[mirror][h][k++] = (uint8_t)(4 * (column ^ 7));
            }
        }
    return t;
}

static constexpr shrink_shifts SHRINK_SHIFT = build_shrink_shifts();

enum : uint32_t {
    SHRINK = 0x8000,
    YPOS = 0x8200,
    XPOS = 0x8400,
    LIST_EVEN = 0x8600,
    LIST_ODD = 0x8680,
    LIST_WORDS = 97,
    LIST_MAX = 96,
    FIX_MAP = 0x7000,
};

static inline const uint32_t* palette_in_use(void)
{
    return (vx.shadow ? vx.argb_shadow : vx.argb) + (vx.palette_bank & 1) * 4096;
}

// Pixel writers: colour index 0 keeps the pixel underneath. The plain ones
// select rather than branch, since transparent pixels fall at random in
// real tiles; the AVX2 ones look eight colours up at once.
static inline void put(uint32_t* out, unsigned c, const uint32_t* colours)
{
    uint32_t colour = colours[c];   // index 0 is read too: the select needs no branch
    uint32_t under = *out;
    *out = c ? colour : under;
}

struct pixels_plain {
    // A whole unshrunk sprite tile row at out[0..15]; separate loops per
    // mirroring so every shift is a constant.
    template <bool MIRROR>
    static inline void row16(uint32_t* out, uint64_t bits, const uint32_t* colours)
    {
#pragma GCC unroll 16
        for (int j = 0; j < 16; j++) {
            int column = MIRROR ? 15 - j : j;
            put(out + j, (unsigned)(bits >> (4 * (column ^ 7))) & 15, colours);
        }
    }
    // A fix tile row: pixel x is nibble x of the little-endian word.
    static inline void fix8(uint32_t* out, uint32_t bits, const uint32_t* colours)
    {
#pragma GCC unroll 8
        for (int x = 0; x < 8; x++) put(out + x, (bits >> (4 * x)) & 15, colours);
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_RENDER_AVX2 1
#define AVX2 __attribute__((target("avx2")))

struct pixels_avx2 {
    // Eight pixels whose indices are the nibbles of word at the lanes' shifts.
    AVX2 static inline void put8(uint32_t* out, uint32_t word, __m256i shifts, const uint32_t* colours)
    {
        __m256i idx = _mm256_and_si256(_mm256_srlv_epi32(_mm256_set1_epi32((int)word), shifts), _mm256_set1_epi32(15));
        // vpermd picks by the low three bits: entries 0-7, then 8-15.
        __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)colours), idx);
        __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(colours + 8)), idx);
        __m256i colour = _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(idx, _mm256_set1_epi32(7)));
        __m256i under = _mm256_loadu_si256((const __m256i*)out);
        __m256i clear = _mm256_cmpeq_epi32(idx, _mm256_setzero_si256());
        _mm256_storeu_si256((__m256i*)out, _mm256_blendv_epi8(colour, under, clear));
    }
    // Columns 0-7 are nibbles 7-0 of the low word, 8-15 those of the high word.
    template <bool MIRROR>
    AVX2 static inline void row16(uint32_t* out, uint64_t bits, const uint32_t* colours)
    {
        if (MIRROR) {
            __m256i up = _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
            put8(out, (uint32_t)(bits >> 32), up, colours);
            put8(out + 8, (uint32_t)bits, up, colours);
        } else {
            __m256i down = _mm256_setr_epi32(28, 24, 20, 16, 12, 8, 4, 0);
            put8(out, (uint32_t)bits, down, colours);
            put8(out + 8, (uint32_t)(bits >> 32), down, colours);
        }
    }
    AVX2 static inline void fix8(uint32_t* out, uint32_t bits, const uint32_t* colours)
    {
        put8(out, bits, _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28), colours);
    }
};

static bool cpu_has_avx2(void)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// The pixels k0 to k1 - 1 of a shrunk or clipped row; out points at pixel 0.
static inline void draw_shrunk(uint32_t* out, uint64_t bits, const uint32_t* colours, const uint8_t* shift,
                               int k0, int k1)
{
    for (int k = k0; k < k1; k++) put(out + k, (unsigned)(bits >> shift[k]) & 15, colours);
}

// Out of line: only the debug overlay needs it, and the sprite loop is
// tighter without it.
__attribute__((noinline)) static void grow_box(uint32_t n, int x, int h, int y)
{
    if (n >= VX_SPRITES) return;   // list entries reach 511; boxes stop at 380
    vx_box& b = vx_dbg.boxes_now[n];
    int sx = x < 497 ? x : x - 512;
    if (b.x1 < b.x0) {
        b.x0 = (int16_t)sx;
        b.x1 = (int16_t)(sx + h);
        b.y0 = b.y1 = (int16_t)y;
        return;
    }
    if (sx < b.x0) b.x0 = (int16_t)sx;
    if (sx + h > b.x1) b.x1 = (int16_t)(sx + h);
    if (y < b.y0) b.y0 = (int16_t)y;
    if (y > b.y1) b.y1 = (int16_t)y;
}

template <class P>
static inline void draw_list(uint32_t* row, const uint32_t* pal, int line, const uint16_t list[], int last)
{
    if (last < 0 || !vx_roms.zoom || !vx_roms.tiles) return;
    // Locals for what the pixel stores could otherwise be taken to change.
    const uint16_t* vram = vx.vram;
    const uint8_t* tiles = vx_roms.tiles;
    const uint32_t tile_count = vx_roms.tile_count;
    const bool boxes = vx_dbg.enabled;
    // Auto-animation by attribute bits 3-2: none, four frames (bit 2), eight
    // frames (bit 3, which wins): the tile bits kept, and the frame added.
    uint32_t keep[4] = {~0u, ~3u, ~7u, ~7u};
    uint32_t frame[4] = {0, vx.anim_counter & 3u, vx.anim_counter & 7u, vx.anim_counter & 7u};
    if (vx.anim_disable) keep[1] = keep[2] = keep[3] = ~0u, frame[1] = frame[2] = frame[3] = 0;

    // The running sprite: top (0x200 - top is its first line), height in
    // tiles, rows (lines it covers; 32 tiles and more cover every line),
    // vertical shrink v with its zoom column, x and horizontal shrink h.
    uint32_t top = 0, height = 0, rows = 0, v = 0, x = 0, h = 0;
    const uint8_t* zoom = vx_roms.zoom;
    for (int i = 0; i <= last; i++) {
        uint32_t n = list[i] & 0x1FF;
        uint32_t yw = vram[YPOS + n];
        uint32_t sw = vram[SHRINK + n];
        if (yw & 0x40) {
            x = (x + h + 1) & 0x1FF;
        } else {
            top = yw >> 7;
            height = yw & 0x3F;
            rows = (height < 32 ? height : 32) * 16;
            v = sw & 0xFF;
            zoom = vx_roms.zoom + v * 256;
            x = vram[XPOS + n] >> 7;
        }
        h = (sw >> 8) & 15;
        if (x - 320 <= 496 - 320) continue;   // off screen to the right
        uint32_t d = (line + top) & 0x1FF;      // line - first line, modulo 512
        if (d >= rows) continue;
        // The lower half of a sprite is the upper half mirrored.
        uint32_t flip = d >> 8;
        uint32_t r = (d & 0xFF) ^ (0xFF * flip);
        if (height >= 33) {   // the shrunk column repeats
            r %= 2 * v + 2;
            if (r > v) {
                r = 2 * v + 1 - r;
                flip ^= 1;
            }
        }
        uint32_t z = zoom[r];
        const uint16_t* entry = vram + n * 64 + ((z >> 4) ^ (31 * flip)) * 2;
        uint32_t attr = entry[1];
        uint32_t anim = (attr >> 2) & 3;
        uint32_t tile = ((((attr & 0xF0) << 12 | entry[0]) & keep[anim]) + frame[anim]) & 0x7FFFF;
        if (tile >= tile_count) continue;
        if (boxes) grow_box(n, (int)x, (int)h, line - 16);

        uint32_t trow = (z & 15) ^ (15 * ((flip ^ (attr >> 1)) & 1));
        uint64_t bits;
        memcpy(&bits, tiles + (size_t)tile * 128 + trow * 8, 8);
        if (!bits) continue;
        const uint32_t* colours = pal + (attr >> 8) * 16;
        uint32_t mirror = attr & 1;

        if (h == 15 && x <= 304) {
            if (mirror)
                P::template row16<true>(row + x, bits, colours);
            else
                P::template row16<false>(row + x, bits, colours);
            continue;
        }
        // Shrunk or clipped: left of 497 the columns run right from x up to
        // the screen's edge; from 497 on only those that wrap past 511.
        const uint8_t* shift = SHRINK_SHIFT.shift[mirror][h];
        if (x <= 496) {
            int k1 = 320 - (int)x < (int)h + 1 ? 320 - (int)x : (int)h + 1;
            draw_shrunk(row + x, bits, colours, shift, 0, k1);
        } else {
            draw_shrunk(row + x - 512, bits, colours, shift, 512 - (int)x, (int)h + 1);
        }
    }
}

// Sprites visible on a line, in number order, chains carried through (also
// through the sprites before first). The slot after the last listed one may
// be written over.
static int collect(uint16_t* list, int line, int first, int last, int limit)
{
    const uint16_t* vram = vx.vram;
    int count = 0;
    uint32_t top = 0, rows = 0;   // as in draw_list
    auto carry = [&](uint32_t yw) {
        if (!(yw & 0x40)) {
            top = yw >> 7;
            uint32_t height = yw & 0x3F;
            rows = (height < 32 ? height : 32) * 16;
        }
    };
    int n = 0;
    for (; n < first && n <= last; n++) carry(vram[YPOS + n]);
    for (; n <= last; n++) {
        carry(vram[YPOS + n]);
        list[count] = (uint16_t)n;
        count += ((line + top) & 0x1FF) < rows;
        if (count == limit) break;
    }
    return count;
}

// Which 4,096-tile bank of a big game fix image a row uses, from the
// bank markers the program leaves in VRAM.
static uint32_t fix_bank(int R)
{
    const uint16_t* vram = vx.vram;
    int y = 0, b = 0;
    for (int i = 0; i < 64; i++) {
        if (vram[0x7500 + 2 * i] == 0x0200 && (vram[0x7580 + 2 * i] >> 8) == 0xFF) {
            b = vram[0x7580 + 2 * i] & 3;
            if (y == R - 2) break;
            y++;
        }
        if (y >= R - 2) break;
        y++;
    }
    return (uint32_t)(3 - b) * 4096;
}

template <class P>
static inline void draw_fix(uint32_t* row, const uint32_t* pal, int s)
{
    const uint8_t* tiles;
    uint32_t count;
    if (vx.fix_source) {
        tiles = vx_roms.fix_game;
        count = vx_roms.fix_game_size / 32;
    } else {
        tiles = vx_roms.fix_bios;
        count = 4096;
    }
    if (!tiles || count == 0) return;   // a set without game fix tiles shows none
    int R = s / 8;
    uint32_t bank = 0;
    if (vx.fix_source && count > 4096 && vx_game->fix_bank_type == FIX_BANKS_PER_LINE) bank = fix_bank(R);
    const uint16_t* map = vx.vram + FIX_MAP + R;
    const uint8_t* line_base = tiles + (s & 7) * 4;
    for (int c = 0; c < 40; c++) {
        uint16_t e = map[32 * c];
        uint32_t tile = ((e & 0xFFFu) + bank) & (count - 1);
        if (tile >= count) continue;
        uint32_t bits;
        memcpy(&bits, line_base + (size_t)tile * 32, 4);
        if (!bits) continue;
        const uint32_t* colours = pal + (e >> 12) * 16;
        P::fix8(row + 8 * c, bits, colours);
    }
}

// Both layers of one screen line s into row.
template <class P>
static inline void draw_line(uint32_t* row, int s)
{
    const uint32_t* pal = palette_in_use();
    uint32_t backdrop = pal[4095];
    for (int i = 0; i < VX_WIDTH; i++) row[i] = backdrop;
    if (!(vx_dbg.layers & 1)) {
        const uint16_t* list = vx.vram + ((s & 1) ? LIST_ODD : LIST_EVEN);
        int k = LIST_MAX;
        while (k > 0 && list[k] == 0) k--;
        draw_list<P>(row, pal, s, list, k);
    }
    if (!(vx_dbg.layers & 2)) draw_fix<P>(row, pal, s);
}

static void draw_line_plain(uint32_t* row, int s) { draw_line<pixels_plain>(row, s); }

static void draw_list_plain(uint32_t* row, const uint32_t* pal, int line, const uint16_t list[], int last)
{
    draw_list<pixels_plain>(row, pal, line, list, last);
}

#ifdef VX_RENDER_AVX2
// The same code compiled for AVX2 as a whole, the pixel writers inlined.
AVX2 __attribute__((flatten)) static void draw_line_avx2(uint32_t* row, int s) { draw_line<pixels_avx2>(row, s); }
AVX2 __attribute__((flatten)) static void draw_list_avx2(uint32_t* row, const uint32_t* pal, int line,
                                                         const uint16_t list[], int last)
{
    draw_list<pixels_avx2>(row, pal, line, list, last);
}
static const bool avx2 = cpu_has_avx2();
#endif

void vx_video_line_start(int line)
{
    if (line >= 17 && line <= 240) {
        int s = line - 1;
        uint32_t* row = vx.frame_argb + (s - 16) * VX_WIDTH;
#ifdef VX_RENDER_AVX2
        if (avx2) {
            draw_line_avx2(row, s);
        } else
#endif
            draw_line_plain(row, s);
    }
    uint16_t* list = vx.vram + ((line & 1) ? LIST_ODD : LIST_EVEN);
    int count = collect(list, line, 0, VX_SPRITES - 1, LIST_MAX);   // writes at most word 95
    for (int i = count; i < (int)LIST_WORDS; i++) list[i] = 0;
}

void vx_video_capture_sprites(uint32_t* dst, int first, int last)
{
    uint16_t list[VX_SPRITES];
    const uint32_t* pal = palette_in_use();
    for (int y = 0; y < VX_HEIGHT; y++) {
        uint32_t* row = dst + y * VX_WIDTH;
        int count = collect(list, y + 16, first, last < VX_SPRITES ? last : VX_SPRITES - 1, VX_SPRITES);
        memset(row, 0, VX_WIDTH * sizeof *row);
#ifdef VX_RENDER_AVX2
        if (avx2) {
            draw_list_avx2(row, pal, y + 16, list, count - 1);
            continue;
        }
#endif
        draw_list_plain(row, pal, y + 16, list, count - 1);
    }
}
