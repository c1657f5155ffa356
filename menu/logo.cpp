#include "menu/logo.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/game_profile.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/video.h"
#include "machine/vx.h"
#include "services/file_write.h"
#include "services/png_file.h"

static SDL_Texture* tex;

enum { W = 320, H = 224, SETTLE = 29 };

static uint32_t sprite_tile(uint32_t sprite)
{
    uint32_t at = (64 * sprite) % VX_VRAM_WORDS;
    return vx.vram[at] | (uint32_t)((vx.vram[(at + 1) % VX_VRAM_WORDS] >> 4) & 0xF) << 16;
}

static bool any(const uint32_t* p)
{
    for (int i = 0; i < W * H; i++)
        if (p[i]) return true;
    return false;
}

// Runs the game from power-on until the title has shown for 30 frames with
// both captures drawn; 1 when found.
static int search(const game_profile_desc* p, uint32_t* a, uint32_t* b)
{
    int countdown = -1;
    for (uint32_t f = 0; f < p->logo_max_frames; f++) {
        vx_run_frame();
        if (countdown < 0) {
            if (sprite_tile(p->logo_sprite) == p->logo_tile) countdown = SETTLE;
        } else if (countdown > 0) {
            countdown--;
        } else {
            vx_video_capture_sprites(a, (int)p->logo_sprite_first, (int)p->logo_sprite_last);
            vx_video_capture_sprites(b, (int)p->logo_sprite, (int)p->logo_sprite);
            if (any(a) && any(b)) return 1;
            countdown = -1;
        }
    }
    return 0;
}

// The marker's pixels over the main range's, opaque, cropped to what is drawn.
static SDL_Surface* crop(uint32_t* a, const uint32_t* b)
{
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int i = y * W + x;
            uint32_t v = b[i] ? b[i] : a[i];
            a[i] = v ? v | 0xFF000000u : 0;
            if (!v) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
        }
    if (x1 < 0) return NULL;
    SDL_Surface* s = SDL_CreateSurface(x1 - x0 + 1, y1 - y0 + 1, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return NULL;
    for (int y = y0; y <= y1; y++)
        memcpy((uint8_t*)s->pixels + (size_t)(y - y0) * s->pitch, a + y * W + x0,
               (size_t)(x1 - x0 + 1) * 4);
    return s;
}

SDL_Surface* logo_capture(void)
{
    // The game is read through the profile: only for the copy it knows.
    if (!profile_supported()) return NULL;
    const game_profile_desc* p = profile_current();
    uint64_t size = 0;
    uint8_t* snapshot = vx_state_save(&size);
    // Without a way back, power-on would wipe the backup RAM just loaded.
    if (!snapshot) return NULL;
    // Silent, at the board's own speed and unseen by rumble; the other hooks
    // and the traces see the run.
    uint32_t audio = vx_audio_enabled;
    int turbo = cpu_turbo;
    void (*sound_command)(uint8_t) = vx_on_sound_command;
    vx_audio_enabled = 0;
    cpu_turbo = 0;
    vx_on_sound_command = NULL;
    vx_power_on();

    static uint32_t a[W * H], b[W * H];
    SDL_Surface* s = search(p, a, b) ? crop(a, b) : NULL;

    cpu_turbo = turbo;
    vx_audio_enabled = audio;
    vx_on_sound_command = sound_command;
    vx_state_load(snapshot, size);
    free(snapshot);
    return s;
}

int logo_prepare(SDL_Renderer* renderer, const char* path)
{
    int sized = PNG_SIZE_TAKEN;
    SDL_Surface* s = host_load_png(path, W, H, false, &sized);
    if (sized == PNG_SIZE_OTHER) host_read_refuse(path, "a picture larger than 320x224");
    if (sized == PNG_SIZE_LONGER) host_read_refuse(path, "longer than 8 MiB");
    if (!s) {
        s = logo_capture();
        if (!s) return -1;
        // The player's own file, unreadable or too large, stays as it is.
        if (!host_path_protected(path)) host_save_png(s, path);
    }
    tex = SDL_CreateTextureFromSurface(renderer, s);
    SDL_DestroySurface(s);
    if (!tex) return -1;
    SDL_SetTextureScaleMode(tex, PLATFORM_SCALEMODE_PIXELART);
    return 0;
}

SDL_Texture* logo_texture(void) { return tex; }

void logo_destroy(void)
{
    if (tex) SDL_DestroyTexture(tex);
    tex = NULL;
}
