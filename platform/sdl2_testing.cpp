// Test injection below the SDL3 shape (see sdl2_testing.h).
#include "platform/sdl2_testing.h"

#include "platform/sdl2_internal.h"

#include <string.h>

namespace kp3 {

namespace {

// Builds raw SDL2 events and virtual joysticks, so that what the module receives comes through
// SDL2's own queue and device list. Each event function clears an event, fills in its fields and
// hands it to push, which stamps it and reports whether SDL2 queued it. Gamepads go through
// attach, which returns ids in the SDL3 numbering; the button, axis and detach functions turn
// those ids back into SDL2's joystick or device index. A gamepad with a motor borrows a slot of
// the static motors table, through which SDL2's rumble callback reaches the test's function.
bool push(::SDL_Event& e)
{
    e.common.timestamp = ::SDL_GetTicks();
    return ::SDL_PushEvent(&e) == 1;
}

::SDL_Joystick* joystick_of(SDL_JoystickID id)
{
    ::SDL_Joystick* j = ::SDL_JoystickFromInstanceID(sdl2_id(id));
    return j;
}

}  // namespace

bool kp3test_push_key(SDL_WindowID window, SDL_Scancode scancode, bool down, bool repeat, SDL_Keymod mod)
{
    ::SDL_Event e;
    // Zeroes the whole union first, so that fields not set below, such as padding and reserved
    // bytes, hold no stack garbage when SDL2 copies the event.
    memset(&e, 0, sizeof e);
    e.type = down ? ::SDL_KEYDOWN : ::SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = ::SDL_Scancode(scancode);
    // The key code comes from SDL2's current keyboard layout, so one scancode can give different
    // symbols on different layouts.
    e.key.keysym.sym = ::SDL_GetKeyFromScancode(::SDL_Scancode(scancode));
    e.key.keysym.mod = mod;
    return push(e);
}

// The text is copied into the event's fixed array by strlcpy, so a longer string is cut to fit and
// still ends in a zero byte.
bool kp3test_push_text(SDL_WindowID window, const char* text)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = ::SDL_TEXTINPUT;
    e.text.windowID = window;
    ::SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return push(e);
}

bool kp3test_push_mouse_motion(SDL_WindowID window, int x, int y, int dx, int dy)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = ::SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return push(e);
}

bool kp3test_push_mouse_button(SDL_WindowID window, Uint8 button, bool down, int x, int y)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? ::SDL_MOUSEBUTTONDOWN : ::SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool kp3test_push_mouse_wheel(SDL_WindowID window, float x, float y, int mouse_x, int mouse_y)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = ::SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    // SDL2 carries whole notches and precise values side by side. The cast truncates toward zero:
    // 0.5 gives x 0 with preciseX 0.5, and -1.5 gives -1.
    e.wheel.x = int(x);
    e.wheel.y = int(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.mouseX = mouse_x;
    e.wheel.mouseY = mouse_y;
    return push(e);
}

bool kp3test_push_drop_file(SDL_WindowID window, const char* path)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = ::SDL_DROPFILE;
    e.drop.windowID = window;
    // The event needs its own SDL-allocated copy, because whoever takes a drop event from the
    // queue frees the string with SDL_free. If the push fails nobody will take it, so it is freed
    // here.
    e.drop.file = ::SDL_strdup(path);
    if (push(e)) return true;
    ::SDL_free(e.drop.file);
    return false;
}

bool kp3test_push_window(SDL_WindowID window, int sdl2_window_event, int data1, int data2)
{
    ::SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = ::SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = Uint8(sdl2_window_event);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return push(e);
}

// The header spells these numbers out without including SDL.h; the build stops here if they differ
// from SDL2's own values.
static_assert(int(KP3TEST_FOCUS_GAINED) == int(::SDL_WINDOWEVENT_FOCUS_GAINED), "SDL2 window event");
static_assert(int(KP3TEST_FOCUS_LOST) == int(::SDL_WINDOWEVENT_FOCUS_LOST), "SDL2 window event");
static_assert(int(KP3TEST_DISPLAY_CHANGED) == int(::SDL_WINDOWEVENT_DISPLAY_CHANGED), "SDL2 window event");

bool kp3test_text_input_active(void) { return ::SDL_IsTextInputActive() != 0; }

// The test's callback and its argument, kept together because SDL2 passes a single userdata
// pointer.
struct virtual_motor {
    void (*rumble)(void*, Uint16, Uint16);
    void* user;
};
// Static storage, because SDL2 keeps a pointer to the slot for as long as the device exists. Slots
// are handed out in order and n_motors counts those taken.
static virtual_motor motors[8];
static int n_motors;

static int SDLCALL motor_rumble(void* userdata, Uint16 low, Uint16 high)
{
    const virtual_motor* m = static_cast<const virtual_motor*>(userdata);
    m->rumble(m->user, low, high);
    return 0;
}

// Attaches a gamepad with SDL2's full set of controller axes and buttons, and with a rumble
// callback when motor is not null. Callbacks left null by the memset are simply not offered by the
// device.
static SDL_JoystickID attach(const char* name, Uint16 vendor, Uint16 product, virtual_motor* motor)
{
    ::SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = ::SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = ::SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = ::SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    if (motor) {
        desc.userdata = motor;
        desc.Rumble = motor_rumble;
    }
    int index = ::SDL_JoystickAttachVirtualEx(&desc);
    // 0 is free to mean failure, since id_of turns SDL2's first instance id, 0, into 1.
    if (index < 0) return 0;
    return id_of(::SDL_JoystickGetDeviceInstanceID(index));
}

SDL_JoystickID kp3test_attach_virtual_gamepad(const char* name, Uint16 vendor, Uint16 product)
{
    return attach(name, vendor, product, nullptr);
}

SDL_JoystickID kp3test_attach_virtual_gamepad_rumble(const char* name, Uint16 vendor, Uint16 product,
                                                     void (*rumble)(void* user, Uint16 low, Uint16 high),
                                                     void* user)
{
    // With all eight slots taken the call returns 0 before anything is attached.
    if (!rumble || n_motors == 8) return 0;
    virtual_motor* m = &motors[n_motors++];
    *m = {rumble, user};
    return attach(name, vendor, product, m);
}

bool kp3test_detach_virtual_gamepad(SDL_JoystickID id)
{
    // SDL2 detaches by device index, not by instance id, so the index is looked up afresh. Indices
    // shift when a device goes, so the loop ends at the first match. An unknown id returns false.
    int n = ::SDL_NumJoysticks();
    for (int i = 0; i < n; i++)
        if (id_of(::SDL_JoystickGetDeviceInstanceID(i)) == id) return ::SDL_JoystickDetachVirtual(i) == 0;
    return false;
}

// The joystick must be open (the gamepad opened) for its values to be set.
bool kp3test_set_virtual_button(SDL_JoystickID id, int button, bool down)
{
    ::SDL_Joystick* j = joystick_of(id);
    // A null joystick gives false without calling SDL2. A value set here shows up at SDL2's next
    // joystick update, not at once.
    return j && ::SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool kp3test_set_virtual_axis(SDL_JoystickID id, int axis, Sint16 value)
{
    ::SDL_Joystick* j = joystick_of(id);
    return j && ::SDL_JoystickSetVirtualAxis(j, axis, value) == 0;
}

SDL_GamepadType kp3test_gamepad_type_of_sdl2(int sdl2_type) { return gamepad_type_of_sdl2(sdl2_type); }

const char* kp3test_sdl2_hint(const char* name) { return ::SDL_GetHint(name); }

}  // namespace kp3
