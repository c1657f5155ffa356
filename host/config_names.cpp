// Gamepad input names, as SDL names the buttons and the trigger axes.
#include <string.h>

#include "host/config.h"
#include "host/platform/sdl.h"

static int same_text_any_case(const char* a, const char* b)
{
    for (; *a && *b; a++, b++) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return 0;
    }
    // Both texts must end together: "a" against "ab" leaves the loop at 0 against 'b' and does not
    // match.
    return *a == *b;
}

const char* pad_input_name(pad_input input)
{
    if (input < 0 || input >= PAD_INPUT_COUNT) return nullptr;
    if (input < PAD_BUTTON_COUNT) return SDL_GetGamepadStringForButton((SDL_GamepadButton)input);
    if (input == PAD_LEFT_TRIGGER) return SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
    if (input == PAD_RIGHT_TRIGGER) return SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
    // What is left is a stick direction, so the buttons and both triggers must be ruled out first.
    return STICK_NAME[input - PAD_STICK_FIRST];
}

pad_input pad_input_from_name(const char* name)
{
    if (!name || !*name) return PAD_NONE;
    // The stick names are this program's own, so they are tried before SDL is asked.
    for (int i = 0; i < 8; i++)
        if (same_text_any_case(STICK_NAME[i], name)) return PAD_STICK_FIRST + i;
    SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(name);
    if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER) return PAD_LEFT_TRIGGER;
    if (axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) return PAD_RIGHT_TRIGGER;
    int b = (int)SDL_GetGamepadButtonFromString(name);
    // SDL gives -1 for a name it does not know, and may know buttons past PAD_BUTTON_COUNT; both
    // become PAD_NONE.
    return b >= 0 && b < PAD_BUTTON_COUNT ? b : PAD_NONE;
}
