// Rumble through SDL's own gamepad path, to a virtual gamepad's motor.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/profile_seam.h"
#include "machine/hooks.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "platform/testing.h"
#include "test_profile.h"

namespace {

struct motor_call {
    uint64_t at;  // ns
    uint16_t low, high;
};

void motor(void* user, Uint16 low, Uint16 high)
{
    static_cast<std::vector<motor_call>*>(user)->push_back({SDL_GetTicksNS(), low, high});
}

// Waits, pumping SDL's events (and with them its rumble timers), until the
// motor is told to stop; false after two seconds.
bool wait_for_stop(const std::vector<motor_call>& calls)
{
    uint64_t until = SDL_GetTicksNS() + 2000000000ull;
    SDL_Event e;
    while (SDL_GetTicksNS() < until) {
        while (SDL_PollEvent(&e)) {}
        if (!calls.empty() && calls.back().low == 0 && calls.back().high == 0) return true;
        SDL_Delay(2);
    }
    return false;
}

TEST(RumblePad, EachEffectReachesTheMotorWithItsLevelsForItsDuration)
{
    test_sound_profile own(true);
    profile_install(&own.p);
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    std::vector<motor_call> calls;
    SDL_JoystickID id = platform_test_attach_virtual_gamepad_rumble("Rumble Pad", 0x045e, 0x028e, motor, &calls);
    ASSERT_NE(id, 0u);
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_Gamepad* slots[2] = {NULL, pad};

    sounds_forget();
    sound_page.open = 0;
    rumble_v = {};
    rumble_v.driver_mode = 0xFF;
    rumble_init(slots, 2);
    rumble_strength(70);
    sound_user.rumble[1][0x21] = 3;
    sound_user.rumble[1][0x22] = 1;
    struct {
        uint8_t command;
        uint16_t low, high;
        uint64_t ms;
    } effects[] = {{0x21, 40140, 27238, 320}, {0x22, 5734, 11468, 45}};
    for (const auto& e : effects) {
        calls.clear();
        on_command(0x1A);
        on_command(e.command);
        uint64_t start = SDL_GetTicksNS();
        rumble_frame();
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0].low, e.low);
        EXPECT_EQ(calls[0].high, e.high);
        ASSERT_TRUE(wait_for_stop(calls)) << e.ms;
        // SDL ends it once the duration has passed on its own clock, which
        // counts whole milliseconds from a start of its own: never more than
        // two of ours early.
        EXPECT_GE(calls.back().at - start, (e.ms - 2) * 1000000) << e.ms;
        SDL_Delay(5);  // SDL counts whole milliseconds: past the driver's own end too
    }

    vx_on_sound_command = NULL;
    rumble_init(NULL, 0);
    SDL_CloseGamepad(pad);
    platform_test_detach_virtual_gamepad(id);
    SDL_Quit();
    profile_install(NULL);
    sounds_forget();
}

}  // namespace
