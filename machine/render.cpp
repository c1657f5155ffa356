// The line renderer: backdrop, up to 96 sprites, then the fix layer.
#include "gamedata/rom_set.h"
#include "machine/video.h"
#include "machine/vx.h"

#include <string.h>

// Horizontal shrink masks: entry h has h + 1 columns set, bit 15 = column 0.
static const uint16_t ZOOM_X[16] = {
    0x0080, 0x0880, 0x0888, 0x2888, 0x288A, 0x2A8A, 0x2AAA, 0xAAAA,
    0xAAEA, 0xBAEA, 0xBAEB, 0xBBEB, 0xBBEF, 0xFBEF, 0xFBFF, 0xFFFF,
};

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

// One tile row as 16 nibbles: column c sits at nibble (c XOR 7).
static inline uint64_t tile_row(uint32_t tile, int row)
{
    uint64_t w;
    memcpy(&w, vx_roms.tiles + (size_t)tile * 128 + row * 8, 8);
    return w;
}

static inline unsigned column_colour(uint64_t row, int column)
{
    return (unsigned)(row >> (4 * (column ^ 7))) & 15;
}

static void grow_box(uint32_t n, int x, int h, int y)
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

static void draw_list(uint32_t* row, const uint32_t* pal, int line, const uint16_t list[], int last)
{
    if (last < 0 || !vx_roms.zoom || !vx_roms.tiles) return;
    const uint16_t* vram = vx.vram;
    int x = 0, y = 0, height = 0, v = 0, h = 0;
    for (int i = 0; i <= last; i++) {
        uint32_t n = list[i] & 0x1FF;
        uint16_t yw = vram[YPOS + n];
        uint16_t sw = vram[SHRINK + n];
        if (yw & 0x40) {
            x = (x + h + 1) & 0x1FF;
            h = (sw >> 8) & 15;
        } else {
            y = 0x200 - (yw >> 7);
            height = yw & 0x3F;
            v = sw & 0xFF;
            h = (sw >> 8) & 15;
            x = vram[XPOS + n] >> 7;
        }
        if (x >= 320 && x <= 496) continue;
        int d = (line - y) & 0x1FF;
        if (height < 32 && d >= height * 16) continue;
        int r = d & 0xFF;
        bool flip = (d >> 8) & 1;
        if (flip) r = 255 - r;
        if (height >= 33) {
            r %= 2 * v + 2;
            if (r > v) {
                r = 2 * v + 1 - r;
                flip = !flip;
            }
        }
        uint8_t z = vx_roms.zoom[v * 256 + r];
        int t = z >> 4;
        const uint16_t* entry = vram + n * 64 + (flip ? 31 - t : t) * 2;
        uint16_t attr = entry[1];
        uint32_t tile = entry[0] | (uint32_t)(attr & 0xF0) << 12;
        if (!vx.anim_disable) {
            if (attr & 8)
                tile = (tile & ~7u) + (vx.anim_counter & 7);
            else if (attr & 4)
                tile = (tile & ~3u) + (vx.anim_counter & 3);
        }
        tile &= 0x7FFFF;
        if (tile >= vx_roms.tile_count) continue;
        if (vx_dbg.enabled) grow_box(n, x, h, line - 16);

        int trow = z & 15;
        if (flip) trow = 15 - trow;
        if (attr & 2) trow = 15 - trow;
        uint64_t bits = tile_row(tile, trow);
        if (!bits) continue;
        const uint32_t* colours = pal + (attr >> 8) * 16;
        int mirror = (attr & 1) ? 15 : 0;

        if (h == 15 && x <= 304) {
            uint32_t* out = row + x;
            // Branch-free: transparent pixels are random in real tiles.
            for (int j = 0; j < 16; j++) {
                unsigned c = column_colour(bits, j ^ mirror);
                uint32_t under = out[j];
                out[j] = c ? colours[c] : under;
            }
            continue;
        }
        uint16_t mask = ZOOM_X[h];
        int px = x;
        for (int j = 0; j < 16; j++) {
            if (!(mask & (0x8000 >> j))) continue;
            unsigned c = column_colour(bits, j ^ mirror);
            unsigned pos = px & 0x1FF;
            if (c && pos < 320) row[pos] = colours[c];
            px++;
        }
    }
}

// Sprites visible on a line, in number order, chains carried through.
static int collect(uint16_t* list, int line, int first, int last, int limit)
{
    const uint16_t* vram = vx.vram;
    int count = 0, y = 0, height = 0;
    for (int n = 0; n < VX_SPRITES && count < limit; n++) {
        uint16_t yw = vram[YPOS + n];
        if (!(yw & 0x40)) {
            y = 0x200 - (yw >> 7);
            height = yw & 0x3F;
        }
        if (n < first || n > last || height == 0) continue;
        if (height >= 32 || ((line - y) & 0x1FF) < height * 16) list[count++] = (uint16_t)n;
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

static void draw_fix(uint32_t* row, const uint32_t* pal, int s)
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
        uint32_t* out = row + 8 * c;
        for (int x = 0; x < 8; x++) {
            unsigned k = (bits >> (4 * x)) & 15;
            uint32_t under = out[x];
            out[x] = k ? colours[k] : under;
        }
    }
}

void vx_video_line_start(int line)
{
    uint16_t* vram = vx.vram;
    if (line >= 17 && line <= 240) {
        int s = line - 1;
        uint32_t* row = vx.frame_argb + (s - 16) * VX_WIDTH;
        const uint32_t* pal = palette_in_use();
        uint32_t backdrop = pal[4095];
        for (int i = 0; i < VX_WIDTH; i++) row[i] = backdrop;
        if (!(vx_dbg.layers & 1)) {
            const uint16_t* list = vram + ((s & 1) ? LIST_ODD : LIST_EVEN);
            int k = LIST_MAX;
            while (k > 0 && list[k] == 0) k--;
            draw_list(row, pal, s, list, k);
        }
        if (!(vx_dbg.layers & 2)) draw_fix(row, pal, s);
    }
    uint16_t* list = vram + ((line & 1) ? LIST_ODD : LIST_EVEN);
    int count = collect(list, line, 0, VX_SPRITES - 1, LIST_MAX);
    for (int i = count; i < (int)LIST_WORDS; i++) list[i] = 0;
}

void vx_video_capture_sprites(uint32_t* dst, int first, int last)
{
    uint16_t list[VX_SPRITES];
    const uint32_t* pal = palette_in_use();
    for (int y = 0; y < VX_HEIGHT; y++) {
        uint32_t* row = dst + y * VX_WIDTH;
        int count = collect(list, y + 16, first, last, VX_SPRITES);
        memset(row, 0, VX_WIDTH * sizeof *row);
        draw_list(row, pal, y + 16, list, count - 1);
    }
}
