// For the module's own tests on SDL2: what a user or a device would do,
// injected below the SDL3 shape (raw SDL2 events, SDL2's virtual joystick),
// so the tests see exactly what the host sees. Not for the program itself.
#pragma once

#include "platform/sdl3_api.h"

namespace kp3 {

// Raw SDL2 events, as the desktop would send them.
bool kp3test_push_key(SDL_WindowID window, SDL_Scancode scancode, bool down, bool repeat, SDL_Keymod mod);
bool kp3test_push_text(SDL_WindowID window, const char* text);
bool kp3test_push_mouse_motion(SDL_WindowID window, int x, int y, int dx, int dy);
bool kp3test_push_mouse_button(SDL_WindowID window, Uint8 button, bool down, int x, int y);
bool kp3test_push_mouse_wheel(SDL_WindowID window, float x, float y, int mouse_x, int mouse_y);
bool kp3test_push_drop_file(SDL_WindowID window, const char* path);  // SDL2 owns a copy, as from the desktop
bool kp3test_push_window(SDL_WindowID window, int sdl2_window_event, int data1, int data2);
enum { KP3TEST_FOCUS_GAINED = 12, KP3TEST_FOCUS_LOST = 13, KP3TEST_DISPLAY_CHANGED = 18 };

bool kp3test_text_input_active(void);

// SDL2's virtual joystick as a gamepad: returns its instance id, or 0.
SDL_JoystickID kp3test_attach_virtual_gamepad(const char* name, Uint16 vendor, Uint16 product);
// The same with a motor: SDL calls rumble with each effect's levels as it
// starts, and with 0, 0 when SDL itself ends it after its duration.
SDL_JoystickID kp3test_attach_virtual_gamepad_rumble(const char* name, Uint16 vendor, Uint16 product,
                                                     void (*rumble)(void* user, Uint16 low, Uint16 high),
                                                     void* user);
bool kp3test_detach_virtual_gamepad(SDL_JoystickID id);
bool kp3test_set_virtual_button(SDL_JoystickID id, int button, bool down);
bool kp3test_set_virtual_axis(SDL_JoystickID id, int axis, Sint16 value);

// SDL3's type for an SDL2 SDL_GameControllerType number, and SDL2's hint
// as the module left it (NULL when unset).
SDL_GamepadType kp3test_gamepad_type_of_sdl2(int sdl2_type);
const char* kp3test_sdl2_hint(const char* name);

// Pulls frames from a stream as its device would.
void kp3test_audio_pull(SDL_AudioStream* stream, Sint16* out, int frames);

}  // namespace kp3
