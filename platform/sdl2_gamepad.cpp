// Gamepads in SDL3's shape: instance ids everywhere (SDL2 opens by device
// index), SDL3's types, button names and face labels.
#include "platform/sdl2_internal.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace kp3 {

namespace {

::SDL_GameController* gc(SDL_Gamepad* g) { return reinterpret_cast<::SDL_GameController*>(g); }

// Positions in SDL2's device list shift as pads come and go, so the index is searched for on each
// call and must not be kept. The answer is -1 when no attached device has the id.
int device_index(SDL_JoystickID id)
{
    int n = ::SDL_NumJoysticks();
    for (int i = 0; i < n; i++)
        if (id_of(::SDL_JoystickGetDeviceInstanceID(i)) == id) return i;
    return -1;
}

// SDL3's names, by SDL3's button and axis numbers.
const char* const BUTTON_NAMES[SDL_GAMEPAD_BUTTON_COUNT] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
    "misc2", "misc3", "misc4", "misc5", "misc6"};

// The position in this table is the axis number, for lookups in both directions, so the order must
// follow SDL_GamepadAxis.
const char* const AXIS_NAMES[SDL_GAMEPAD_AXIS_COUNT] = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                         "righttrigger"};

}  // namespace

// As SDL3, the list ends with a 0 and is freed with SDL_free.
SDL_JoystickID* SDL_GetGamepads(int* count)
{
    int n = ::SDL_NumJoysticks();
    if (n < 0) n = 0;
    // Sized for every joystick, an upper bound for the gamepads, plus the closing 0. With three
    // joysticks of which two are gamepads there are four places: two ids, then the 0, and count is
    // 2.
    SDL_JoystickID* ids = static_cast<SDL_JoystickID*>(::SDL_malloc(sizeof(SDL_JoystickID) * size_t(n + 1)));
    if (!ids) {
        if (count) *count = 0;
        ::SDL_OutOfMemory();
        return nullptr;
    }
    int k = 0;
    for (int i = 0; i < n; i++)
        if (::SDL_IsGameController(i)) ids[k++] = id_of(::SDL_JoystickGetDeviceInstanceID(i));
    ids[k] = 0;
    if (count) *count = k;
    return ids;
}

bool SDL_IsGamepad(SDL_JoystickID instance_id)
{
    int i = device_index(instance_id);
    return i >= 0 && ::SDL_IsGameController(i);
}

SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID instance_id)
{
    int i = device_index(instance_id);
    // Both arms are null; the conditional only lets the error be set and the function return in
    // one statement.
    if (i < 0) return ::SDL_SetError("There is no gamepad with instance ID %u", instance_id) ? nullptr : nullptr;
    // SDL2 counts the opens of a device and hands back the same controller, so each successful
    // open needs its own SDL_CloseGamepad.
    return reinterpret_cast<SDL_Gamepad*>(::SDL_GameControllerOpen(i));
}

void SDL_CloseGamepad(SDL_Gamepad* gamepad)
{
    if (gamepad) ::SDL_GameControllerClose(gc(gamepad));
}

// Finds only a gamepad that is already open and does not open it, so the result adds no close to
// make.
SDL_Gamepad* SDL_GetGamepadFromID(SDL_JoystickID instance_id)
{
    return reinterpret_cast<SDL_Gamepad*>(::SDL_GameControllerFromInstanceID(sdl2_id(instance_id)));
}

SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad)
{
    // Real ids start at 1, so 0 can stand for "no gamepad".
    if (!gamepad) return 0;
    return id_of(::SDL_JoystickInstanceID(::SDL_GameControllerGetJoystick(gc(gamepad))));
}

SDL_GUID SDL_GetGamepadGUIDForID(SDL_JoystickID instance_id)
{
    SDL_GUID out;
    memset(&out, 0, sizeof out);
    int i = device_index(instance_id);
    // An id that is not attached gives a GUID of zeros, and no error is set here.
    if (i < 0) return out;
    ::SDL_JoystickGUID g = ::SDL_JoystickGetDeviceGUID(i);
    memcpy(out.data, g.data, sizeof out.data);
    return out;
}

// The two GUID structs are different types with the same 16 bytes, so the bytes are copied across.
// The full text needs room for 33 characters, 32 hex digits and the terminator.
void SDL_GUIDToString(SDL_GUID guid, char* pszGUID, int cbGUID)
{
    ::SDL_GUID g;
    memcpy(g.data, guid.data, sizeof g.data);
    ::SDL_GUIDToString(g, pszGUID, cbGUID);
}

const char* SDL_GetGamepadName(SDL_Gamepad* gamepad)
{
    return gamepad ? ::SDL_GameControllerName(gc(gamepad)) : nullptr;
}

// SDL2 numbers the types otherwise and has kinds SDL3 folds into
// "standard" (virtual, Luna, Stadia, Shield); SDL3 also calls a gamepad of
// no known make "standard", where SDL2 says "unknown".
SDL_GamepadType gamepad_type_of_sdl2(int type)
{
    switch (type) {
    case ::SDL_CONTROLLER_TYPE_XBOX360: return SDL_GAMEPAD_TYPE_XBOX360;
    case ::SDL_CONTROLLER_TYPE_XBOXONE: return SDL_GAMEPAD_TYPE_XBOXONE;
    case ::SDL_CONTROLLER_TYPE_PS3: return SDL_GAMEPAD_TYPE_PS3;
    case ::SDL_CONTROLLER_TYPE_PS4: return SDL_GAMEPAD_TYPE_PS4;
    case ::SDL_CONTROLLER_TYPE_PS5: return SDL_GAMEPAD_TYPE_PS5;
    case ::SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: return SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO;
    case ::SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: return SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT;
    case ::SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: return SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT;
    case ::SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR;
    // SDL2's "unknown" lands here as well, so SDL_GetGamepadType answers SDL_GAMEPAD_TYPE_UNKNOWN
    // only for a null gamepad.
    default: return SDL_GAMEPAD_TYPE_STANDARD;
    }
}

SDL_GamepadType SDL_GetGamepadType(SDL_Gamepad* gamepad)
{
    if (!gamepad) return SDL_GAMEPAD_TYPE_UNKNOWN;
    return gamepad_type_of_sdl2(::SDL_GameControllerGetType(gc(gamepad)));
}

// SDL2's buttons are numbered as SDL3's up to the touchpad; it has no misc2-6.
bool SDL_GetGamepadButton(SDL_Gamepad* gamepad, SDL_GamepadButton button)
{
    // The upper bound is SDL2's count, not SDL3's, so a button SDL2 does not have reads as not
    // pressed.
    if (!gamepad || button < 0 || int(button) >= int(::SDL_CONTROLLER_BUTTON_MAX)) return false;
    return ::SDL_GameControllerGetButton(gc(gamepad), ::SDL_GameControllerButton(button)) != 0;
}

// Both versions number the axes in the same order, so a cast is enough. A null gamepad or a bad
// axis gives 0, the same value as a stick at rest.
Sint16 SDL_GetGamepadAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis)
{
    if (!gamepad || axis < 0 || axis >= SDL_GAMEPAD_AXIS_COUNT) return 0;
    return ::SDL_GameControllerGetAxis(gc(gamepad), ::SDL_GameControllerAxis(axis));
}

bool SDL_RumbleGamepad(SDL_Gamepad* gamepad, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
                       Uint32 duration_ms)
{
    if (!gamepad) return ::SDL_SetError("Parameter 'gamepad' is invalid") == 0;
    // SDL2 answers 0 for success and -1 when the pad cannot rumble.
    return ::SDL_GameControllerRumble(gc(gamepad), low_frequency_rumble, high_frequency_rumble, duration_ms) == 0;
}

const char* SDL_GetGamepadStringForButton(SDL_GamepadButton button)
{
    // The range check also catches SDL_GAMEPAD_BUTTON_INVALID, which is negative. The names are
    // constants and must not be freed.
    return button >= 0 && button < SDL_GAMEPAD_BUTTON_COUNT ? BUTTON_NAMES[button] : nullptr;
}

const char* SDL_GetGamepadStringForAxis(SDL_GamepadAxis axis)
{
    return axis >= 0 && axis < SDL_GAMEPAD_AXIS_COUNT ? AXIS_NAMES[axis] : nullptr;
}

// Compares without regard to case and returns the position in BUTTON_NAMES: "LeftShoulder" gives
// 9.
SDL_GamepadButton SDL_GetGamepadButtonFromString(const char* str)
{
    if (!str || !*str) return SDL_GAMEPAD_BUTTON_INVALID;
    for (int i = 0; i < SDL_GAMEPAD_BUTTON_COUNT; i++)
        if (strcasecmp(str, BUTTON_NAMES[i]) == 0) return SDL_GamepadButton(i);
    return SDL_GAMEPAD_BUTTON_INVALID;
}

// SDL3 also reads "+leftx" and "-leftx" as the axis.
SDL_GamepadAxis SDL_GetGamepadAxisFromString(const char* str)
{
    if (!str || !*str) return SDL_GAMEPAD_AXIS_INVALID;
    // The sign is skipped and not reported, so "-righty" gives axis 3 just as "righty" does. A
    // lone "+" leaves an empty text, which matches no name.
    if (*str == '+' || *str == '-') str++;
    for (int i = 0; i < SDL_GAMEPAD_AXIS_COUNT; i++)
        if (strcasecmp(str, AXIS_NAMES[i]) == 0) return SDL_GamepadAxis(i);
    return SDL_GAMEPAD_AXIS_INVALID;
}

// What the four face buttons are printed with on each family of pads, by
// position (SDL2's own labels are switched off at SDL_Init): Xbox A B X Y,
// PlayStation cross circle square triangle, Nintendo B A Y X, GameCube
// A X B Y, as SDL3's header names them for south, east, west and north.
SDL_GamepadButtonLabel SDL_GetGamepadButtonLabelForType(SDL_GamepadType type, SDL_GamepadButton button)
{
    // The tables are indexed by the button number itself: south 0, east 1, west 2, north 3. East
    // on a Switch Pro pad is NINTENDO[1], the A label.
    static const SDL_GamepadButtonLabel ABXY[4] = {SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_B,
                                                   SDL_GAMEPAD_BUTTON_LABEL_X, SDL_GAMEPAD_BUTTON_LABEL_Y};
    static const SDL_GamepadButtonLabel SONY[4] = {SDL_GAMEPAD_BUTTON_LABEL_CROSS, SDL_GAMEPAD_BUTTON_LABEL_CIRCLE,
                                                   SDL_GAMEPAD_BUTTON_LABEL_SQUARE, SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE};
    static const SDL_GamepadButtonLabel NINTENDO[4] = {SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_A,
                                                       SDL_GAMEPAD_BUTTON_LABEL_Y, SDL_GAMEPAD_BUTTON_LABEL_X};
    static const SDL_GamepadButtonLabel GAMECUBE[4] = {SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_X,
                                                       SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_Y};
    // Must come before the lookups, as each table has only four entries.
    if (button < SDL_GAMEPAD_BUTTON_SOUTH || button > SDL_GAMEPAD_BUTTON_NORTH) return SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN;
    switch (type) {
    case SDL_GAMEPAD_TYPE_PS3:
    case SDL_GAMEPAD_TYPE_PS4:
    case SDL_GAMEPAD_TYPE_PS5:
        return SONY[button];
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return NINTENDO[button];
    // gamepad_type_of_sdl2 never yields this type, so the row is reached only when a caller passes
    // the type itself.
    case SDL_GAMEPAD_TYPE_GAMECUBE:
        return GAMECUBE[button];
    default:
        // Types without a case of their own, standard and unknown among them, get the Xbox
        // letters.
        return ABXY[button];
    }
}

SDL_GamepadButtonLabel SDL_GetGamepadButtonLabel(SDL_Gamepad* gamepad, SDL_GamepadButton button)
{
    // Without this check a null gamepad would come back as type unknown and be given the Xbox
    // letters.
    if (!gamepad) return SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN;
    return SDL_GetGamepadButtonLabelForType(SDL_GetGamepadType(gamepad), button);
}

}  // namespace kp3
