// Gamepad input names, as SDL names the buttons and the trigger axes.
#include <string.h>

#include "platform/sdl.h"
#include "services/config.h"
#include "services/config_file.h"

const char* pad_input_name(pad_input input)
{
    if (input < 0 || input >= PAD_INPUT_COUNT) return nullptr;
    if (input < PAD_BUTTON_COUNT) return SDL_GetGamepadStringForButton((SDL_GamepadButton)input);
    if (input == PAD_LEFT_TRIGGER) return SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
    if (input == PAD_RIGHT_TRIGGER) return SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
    // The checks above leave only 28 to 35, so the index stays within the eight words: 28 gives
    // entry 0 and 35 gives entry 7.
    return STICK_NAME[input - PAD_STICK_FIRST];
}

pad_input pad_input_from_name(const char* name)
{
    // lookup reads the text at once, so a null name has to leave first.
    if (!name || !*name) return PAD_NONE;
    int stick = lookup(STICK_NAME, nullptr, 8, name, -1);
    if (stick >= 0) return PAD_STICK_FIRST + stick;
    SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(name);
    if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER) return PAD_LEFT_TRIGGER;
    if (axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) return PAD_RIGHT_TRIGGER;
    // SDL answers an unknown name with -1, and a button number from 26 up would collide with the
    // triggers, so both end as unbound.
    int b = (int)SDL_GetGamepadButtonFromString(name);
    return b >= 0 && b < PAD_BUTTON_COUNT ? b : PAD_NONE;
}
