/*
 * Turns the sound commands of the running game into gamepad vibration. on_command takes the
 * command bytes one at a time, follows the driver's mode and leaves at most one effect pending in
 * rumble_v; rumble_frame then takes that effect and sends it to the pads through rumble_sink.
 * rumble_init must come first: it installs the hook and keeps the caller's pad array by pointer,
 * so that array has to outlive its use here.
 */
#include "menu/rumble.h"

#include "machine/sound.h"
#include "menu/menu_clock.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"

static uint64_t sdl_now(void) { return SDL_GetTicksNS(); }
uint64_t (*menu_clock)(void) = sdl_now;

static bool sdl_rumble(SDL_Gamepad* pad, uint16_t low, uint16_t high, uint32_t ms)
{
    return SDL_RumbleGamepad(pad, low, high, ms);
}
bool (*rumble_sink)(SDL_Gamepad*, uint16_t, uint16_t, uint32_t) = sdl_rumble;

rumble_state rumble_v = {NULL, 0, 70, 0xFF, 0, {0, 0, 0}, 0, 0};

const rumble_effect LEVEL[4] = {{0, 0, 0}, {8192, 16384, 45}, {36864, 28672, 150}, {57344, 38912, 320}};

void rumble_init(SDL_Gamepad** gamepads, int count)
{
    rumble_v.gamepads = gamepads;
    rumble_v.gamepad_count = count;
    vx_on_sound_command = on_command;
}

void rumble_strength(int percent) { rumble_v.strength = percent; }

static void recent_push(uint8_t mode, uint8_t command)
{
    sound_page_state& m = sound_page;
    int at = 0;
    while (at < m.recent_count && !(m.recent[at].mode == mode && m.recent[at].command == command)) at++;
    // A pair not yet listed takes a new last place, or the oldest entry's once the list is full.
    // The shift below then moves it to the front, so a repeated sound appears once.
    if (at == m.recent_count) {
        if (m.recent_count < SOUND_RECENT) m.recent_count++;
        at = m.recent_count - 1;
    }
    for (int i = at; i > 0; i--) m.recent[i] = m.recent[i - 1];
    m.recent[0] = {mode, command};
}

static const rumble_effect* auto_effect(uint8_t command)
{
    const game_profile_desc* p = profile_current();
    if (!p->rumble_table) return NULL;
    for (int i = 0; i < p->rumble_count; i++)
        if (p->rumble_table[i].command == command) return &p->rumble_table[i].effect;
    return NULL;
}

void on_command(uint8_t command)
{
    const sound_mode* modes;
    sound_modes(&modes);
    const uint8_t* stop;
    sound_stop(&stop, SOUND_STOP_MAX);
    if (sound_mode_row(command) >= 0) {
        rumble_v.driver_mode = command;
        return;
    }
    if (command == stop[0]) {
        rumble_v.driver_mode = 0xFF;
        return;
    }
    const game_profile_desc* p = profile_current();
    // When the profile has its own mode table, a command below 0x20 that is neither a mode nor the
    // first stop byte ends the current mode; otherwise it is ignored and the mode stays.
    if (p->sound_mode_count && command < 0x20) {
        rumble_v.driver_mode = 0xFF;
        return;
    }
    if (command < 0x20 || sound_page.open || rumble_v.driver_mode == 0xFF) return;
    recent_push(rumble_v.driver_mode, command);

    int r = sound_mode_row(rumble_v.driver_mode);
    if (r < 0) return;
    int tab = modes[r].tab;
    if (tab == 0) return;
    int level = sound_user.rumble[r][command];
    const rumble_effect* e = NULL;
    if (level == SOUND_LEVEL_AUTO) {
        if (tab == 1) e = auto_effect(command);
    } else if (level >= 1 && level <= 3) {
        e = &LEVEL[level];
    }
    if (!e) return;
    // Strength is judged by low alone, and on a tie the effect picked first stays.
    if (rumble_v.has_pending && rumble_v.pending.low >= e->low) return;
    rumble_v.pending = *e;
    rumble_v.has_pending = 1;
}

void rumble_frame(void)
{
    if (!rumble_v.has_pending) return;
    rumble_effect e = rumble_v.pending;
    // Cleared before the checks below, so an effect they turn down is dropped and does not play
    // late.
    rumble_v.has_pending = 0;
    if (rumble_v.strength <= 0 || sound_page.open) return;
    uint64_t now = menu_clock();
    if (now < rumble_v.busy_until && rumble_v.running_low > e.low) return;
    uint32_t s = (uint32_t)rumble_v.strength;
    for (int i = 0; i < rumble_v.gamepad_count; i++)
        if (rumble_v.gamepads && rumble_v.gamepads[i])
            rumble_sink(rumble_v.gamepads[i], (uint16_t)(e.low * s / 100), (uint16_t)(e.high * s / 100), e.ms);
    rumble_v.busy_until = now + (uint64_t)e.ms * 1000000;
    // Kept unscaled, like the e.low it is compared with, so a change of strength does not upset
    // the comparison.
    rumble_v.running_low = e.low;
}
