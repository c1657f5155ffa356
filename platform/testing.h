// For the tests: what a user or a device would do, through SDL's own queue
// and virtual joysticks, so the tests see exactly what the program sees.
// Not for the program itself.
#pragma once

#include "platform/sdl.h"

bool platform_test_push_key(SDL_WindowID window, SDL_Scancode scancode, bool down, bool repeat, SDL_Keymod mod);
bool platform_test_push_text(SDL_WindowID window, const char* text);
bool platform_test_push_mouse_motion(SDL_WindowID window, float x, float y, float dx, float dy);
bool platform_test_push_mouse_button(SDL_WindowID window, Uint8 button, bool down, float x, float y);
bool platform_test_push_mouse_wheel(SDL_WindowID window, float x, float y, float mouse_x, float mouse_y);
bool platform_test_push_drop_file(SDL_WindowID window, const char* path);
bool platform_test_push_window(SDL_WindowID window, SDL_EventType type, Sint32 data1, Sint32 data2);

bool platform_test_text_input_active(SDL_Window* window);

// A virtual joystick that SDL takes for a gamepad: its instance id, or 0.
SDL_JoystickID platform_test_attach_virtual_gamepad(const char* name, Uint16 vendor, Uint16 product);
// The same with a motor: SDL calls rumble with each effect's levels as it
// starts, and with 0, 0 when SDL itself ends it after its duration.
SDL_JoystickID platform_test_attach_virtual_gamepad_rumble(const char* name, Uint16 vendor, Uint16 product,
                                                           void (*rumble)(void* user, Uint16 low, Uint16 high),
                                                           void* user);
bool platform_test_detach_virtual_gamepad(SDL_JoystickID id);
bool platform_test_set_virtual_button(SDL_JoystickID id, int button, bool down);
bool platform_test_set_virtual_axis(SDL_JoystickID id, int axis, Sint16 value);

// Pulls frames from a stream as its device would.
void platform_test_audio_pull(SDL_AudioStream* stream, Sint16* out, int frames);
