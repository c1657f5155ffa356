/*
 * Serves the CPU's reads and writes of the video registers, converts palette words to display
 * colours and steps the auto-animation counter, all on the shared record vx. VRAM reads come from
 * a latch refilled when the address is set or advanced, so a read moves nothing. A palette write
 * stores the raw word and its normal and shadowed ARGB values. vx_video_init must run first,
 * because it builds the level table those conversions use.
 */
#include "machine/video.h"

#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/vx.h"

#include <string.h>

void (*vx_on_vblank_ack)(void);
uint8_t vx_level[32][4];

// Resistor weights of the colour DAC, by level bit: normal, with the dark
// bit, shadowed, shadowed with the dark bit.
static const double WEIGHTS[4][5] = {
    {7.798672592135616, 13.824919571647138, 30.41482302112592, 64.71238937235331, 138.24919544273797},
    {7.68686266130631, 13.626711058241233, 29.978764292156193, 63.78460484312224, 136.26711031260342},
    {4.344280136891657, 7.701223865943128, 16.94269248474365, 36.04828186332771, 77.01223850694706},
    {4.309362772846391, 7.639324902513568, 16.80651476536203, 35.75854203500974, 76.39324887387703},
};

static void build_levels(void)
{
    for (int level = 0; level < 32; level++)
        for (int variant = 0; variant < 4; variant++) {
            double sum = 0.0;
            for (int bit = 0; bit < 5; bit++)
                if (level & (1 << bit)) sum += WEIGHTS[variant][bit];
            // Rounds to nearest. All five bits give 255 with the normal weights and 142 with the
            // shadowed ones, so the byte never overflows.
            vx_level[level][variant] = (uint8_t)(sum + 0.5);
        }
}

void vx_palette_write(uint32_t index, uint16_t value)
{
    index &= 8191;
    vx.palette[index] = value;
    // A colour's lowest level bit sits apart from its nibble, in bits 12 to 14. 0x7FFF gives level
    // 31 three times: 0xFFFFFFFF normal, 0xFF8E8E8E shadowed.
    int r = ((value >> 8) & 15) * 2 + ((value >> 14) & 1);
    int g = ((value >> 4) & 15) * 2 + ((value >> 13) & 1);
    int b = (value & 15) * 2 + ((value >> 12) & 1);
    int d = value >> 15;
    vx.argb[index] = 0xFF000000u | vx_level[r][d] << 16 | vx_level[g][d] << 8 | vx_level[b][d];
    vx.argb_shadow[index] = 0xFF000000u | vx_level[r][2 + d] << 16 | vx_level[g][2 + d] << 8 | vx_level[b][2 + d];
}

uint16_t vx_video_read(uint32_t reg)
{
    switch (reg & 3) {
    case 0:
    case 1:
        return vx.vram_latch;
    case 2:
        return vx.vram_mod;
    default: {
        int64_t line = (vx_cpu.cycles - vx.frame_base - 6) / VX_LINE_CYCLES;
        int64_t l = line < 263 ? line : 263;
        int64_t count = line < 256 ? l + 0x100 : l + 0x1F8;
        return (uint16_t)(count << 7 | (vx.anim_counter & 7));
    }
    }
}

void vx_video_write(uint32_t reg, uint16_t value)
{
    switch (reg & 7) {
    case 0:
        vx.vram_addr = (value & 0x8000) ? (value & 0x87FF) : value;
        vx.vram_latch = vx.vram[vx.vram_addr];
        break;
    case 1: {
        uint16_t a = vx.vram_addr;
        vx.vram[a] = value;
        // Bit 15 survives the step, so the address stays in its half: with modulo 1, 0x7FFF wraps
        // to 0 and 0x87FF to 0x8000.
        uint16_t next = (uint16_t)((a & 0x8000) | ((a + vx.vram_mod) & 0x7FFF));
        if (a & 0x8000) next &= 0x87FF;
        vx.vram_addr = next;
        vx.vram_latch = vx.vram[next];
        break;
    }
    case 2:
        vx.vram_mod = value;
        break;
    case 3:
        vx.anim_speed = (uint8_t)(value >> 8);
        vx.anim_disable = (value >> 3) & 1;
        vx.timer_ctrl = value & 0xF0;
        break;
    case 4:
        vx.timer_reload = (uint32_t)value << 16 | (vx.timer_reload & 0xFFFF);
        break;
    case 5:
        vx.timer_reload = (vx.timer_reload & 0xFFFF0000u) | value;
        // Only the low half starts the countdown, so the high half must be written before it. A
        // reload of 99 sets timer_at 200 cycles ahead.
        if (vx.timer_ctrl & 0x20) {
            vx.timer_at = vx_cpu.cycles + (int64_t)vx.timer_reload * 2 + 2;
            vx_schedule_at(vx.timer_at);
        }
        break;
    case 6:
        if (value & 1) vx.irq_reset = 0;
        if (value & 2) vx.irq_timer = 0;
        if (value & 4) {
            vx.irq_vblank = 0;
            if (vx_on_vblank_ack) vx_on_vblank_ack();
        }
        vx_irq_update();
        break;
    default:
        break;
    }
}

void vx_video_anim_tick(void)
{
    if (vx.anim_timer != 0) {
        vx.anim_timer--;
    } else {
        // Speed 3 steps the counter on every fourth tick. A new speed waits until the running
        // countdown ends.
        vx.anim_counter++;
        vx.anim_timer = vx.anim_speed;
    }
}

void vx_video_init(void)
{
    static bool built;
    if (!built) {
        build_levels();
        built = true;
    }
    memset(vx.vram, 0, sizeof vx.vram);
    memset(vx.palette, 0, sizeof vx.palette);
    for (int i = 0; i < 8192; i++) {
        vx.argb[i] = 0xFF000000u;
        vx.argb_shadow[i] = 0xFF000000u;
    }
    vx.vram_addr = vx.vram_latch = vx.vram_mod = 0;
    vx.anim_speed = vx.anim_disable = vx.anim_counter = vx.anim_timer = 0;
    vx.timer_ctrl = 0;
    vx.timer_reload = 0;
    vx.timer_at = -1;
}
