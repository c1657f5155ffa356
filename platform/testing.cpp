// Test injection through SDL3's own calls (see testing.h).
#include "platform/testing.h"

#include <string.h>

namespace {

// The push functions all end here. SDL copies the event into its queue, so the caller's local may
// go out of scope, but a pointer inside it is copied only as a pointer. False means SDL did not
// queue it, for instance because an event filter dropped it.
bool push(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicksNS();
    return SDL_PushEvent(&e);
}

// A pushed event's text must outlive the event; the queue never holds this
// many at once in a test, and no test drops a longer path.
const char* keep(const char* s)
{
    static char ring[32][16384];
    static int next;
    // Slots are reused in turn: call 33 overwrites the text of call 1. SDL_strlcpy cuts at 16383
    // bytes and still ends the text with a null.
    char* slot = ring[next++ % 32];
    SDL_strlcpy(slot, s, sizeof ring[0]);
    return slot;
}

}  // namespace

bool platform_test_push_key(SDL_WindowID window, SDL_Scancode scancode, bool down, bool repeat, SDL_Keymod mod)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.windowID = window;
    e.key.scancode = scancode;
    // The keycode comes from the current layout without modifiers, so mod reaches the event but
    // does not alter key: on a US layout, A with Shift still gives 'a'.
    e.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
    e.key.mod = mod;
    e.key.down = down;
    e.key.repeat = repeat;
    return push(e);
}

bool platform_test_push_text(SDL_WindowID window, const char* text)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.windowID = window;
    e.text.text = keep(text);
    return push(e);
}

bool platform_test_push_mouse_motion(SDL_WindowID window, float x, float y, float dx, float dy)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return push(e);
}

bool platform_test_push_mouse_button(SDL_WindowID window, Uint8 button, bool down, float x, float y)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.down = down;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool platform_test_push_mouse_wheel(SDL_WindowID window, float x, float y, float mouse_x, float mouse_y)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.windowID = window;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.mouse_x = mouse_x;
    e.wheel.mouse_y = mouse_y;
    return push(e);
}

bool platform_test_push_drop_file(SDL_WindowID window, const char* path)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_DROP_FILE;
    e.drop.windowID = window;
    e.drop.data = keep(path);
    return push(e);
}

// type must be one of the window event types, because only the window member of the event union is
// filled; what data1 and data2 mean depends on it.
bool platform_test_push_window(SDL_WindowID window, SDL_EventType type, Sint32 data1, Sint32 data2)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = type;
    e.window.windowID = window;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return push(e);
}

bool platform_test_text_input_active(SDL_Window* window) { return SDL_TextInputActive(window); }

namespace {

struct virtual_motor {
    void (*rumble)(void*, Uint16, Uint16);
    void* user;
};
// SDL is given the address of an entry as userdata, so entries live in a fixed array and do not
// move while a joystick uses them.
virtual_motor motors[8];
int n_motors;

bool SDLCALL motor_rumble(void* userdata, Uint16 low, Uint16 high)
{
    const virtual_motor* m = static_cast<const virtual_motor*>(userdata);
    m->rumble(m->user, low, high);
    return true;
}

SDL_JoystickID attach(const char* name, Uint16 vendor, Uint16 product, virtual_motor* motor)
{
    SDL_VirtualJoystickDesc desc;
    // Clears desc and records its size, so it must come before the fields are set. Without a
    // motor, Rumble stays null.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    if (motor) {
        desc.userdata = motor;
        desc.Rumble = motor_rumble;
    }
    return SDL_AttachVirtualJoystick(&desc);
}

}  // namespace

SDL_JoystickID platform_test_attach_virtual_gamepad(const char* name, Uint16 vendor, Uint16 product)
{
    return attach(name, vendor, product, nullptr);
}

SDL_JoystickID platform_test_attach_virtual_gamepad_rumble(const char* name, Uint16 vendor, Uint16 product,
                                                           void (*rumble)(void* user, Uint16 low, Uint16 high),
                                                           void* user)
{
    // Entries are handed out once and not taken back on detach; after eight, a call gives 0, the
    // same value as a failed attach.
    if (!rumble || n_motors == 8) return 0;
    virtual_motor* m = &motors[n_motors++];
    *m = {rumble, user};
    return attach(name, vendor, product, m);
}

bool platform_test_detach_virtual_gamepad(SDL_JoystickID id) { return SDL_DetachVirtualJoystick(id); }

// The joystick must be open (the gamepad opened) for its values to be set.
bool platform_test_set_virtual_button(SDL_JoystickID id, int button, bool down)
{
    // Null for an id that is not open, which makes the result false. The new value shows once SDL
    // next updates its joysticks, as when events are pumped.
    SDL_Joystick* j = SDL_GetJoystickFromID(id);
    return j && SDL_SetJoystickVirtualButton(j, button, down);
}

bool platform_test_set_virtual_axis(SDL_JoystickID id, int axis, Sint16 value)
{
    SDL_Joystick* j = SDL_GetJoystickFromID(id);
    return j && SDL_SetJoystickVirtualAxis(j, axis, value);
}

void platform_test_audio_pull(SDL_AudioStream* stream, Sint16* out, int frames)
{
    // A frame is two 16-bit samples, 4 bytes, so 256 frames ask for 1024 bytes. The stream's
    // output format must therefore be 16-bit stereo.
    int want = frames * 2 * int(sizeof(Sint16)), got = 0;
    while (got < want) {
        int n = SDL_GetAudioStreamData(stream, reinterpret_cast<Uint8*>(out) + got, want - got);
        if (n <= 0) break;
        got += n;
    }
    // An empty stream (0) or an error (negative) ends the loop early; the rest of out becomes
    // silence.
    if (got < want) memset(reinterpret_cast<Uint8*>(out) + got, 0, size_t(want - got));
}
