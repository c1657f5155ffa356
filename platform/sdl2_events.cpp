// Events, keyboard, text input and the cursor in SDL3's shape.
//
// SDL2 differs here in ways the host must never see: gamepad arrival names a
// device index (SDL3: the instance id, and those start at 1), a dropped path must be freed by the
// receiver (SDL3 owns it), full-screen changes send no event, and display
// numbers are indices (SDL3: ids from 1).
#include "platform/sdl2_internal.h"

#include <string.h>

namespace kp3 {

namespace {

// One slot for each tracked window, free while w is null. The flag holds the state last seen, so a
// change shows up as a difference from SDL2's current window flags.
struct tracked_window {
    ::SDL_Window* w;
    bool fullscreen;
};
// Filled by window_track and emptied by window_untrack. check_fullscreen looks at these eight
// alone, so a window that found no free slot gets no full-screen events.
tracked_window g_windows[8];

// Events made here (full-screen changes) wait in a short queue.
SDL_Event g_pending[16];
// Entries 0 to g_pending_count - 1 are waiting, oldest first.
int g_pending_count = 0;

// SDL3 keeps the texts of events until later polls; so do these rings.
char g_drop_text[4][4096];
// Runs 0, 1, 2, 3, 0, so a path handed to the host is overwritten by the fourth later drop that
// carries text. A host that needs it longer must copy it.
int g_drop_next = 0;
char g_text[8][64];
int g_text_next = 0;

// When all 16 places are taken the new event is dropped and the older ones stay.
void pending_push(const SDL_Event& e)
{
    if (g_pending_count < int(sizeof g_pending / sizeof g_pending[0])) g_pending[g_pending_count++] = e;
}

// With a null e this only tells whether something waits and removes nothing. Otherwise the oldest
// event is copied out and the rest move down: with three waiting, entries 1 and 2 become 0 and 1
// and the count becomes 2.
bool pending_pop(SDL_Event* e)
{
    if (g_pending_count == 0) return false;
    if (e) {
        *e = g_pending[0];
        memmove(g_pending, g_pending + 1, sizeof(SDL_Event) * size_t(g_pending_count - 1));
        g_pending_count--;
    }
    return true;
}

// Compares each tracked window's flag with the one last seen and queues one event for a
// difference. Two flips between calls cancel out and leave no event.
void check_fullscreen()
{
    for (tracked_window& t : g_windows) {
        if (!t.w) continue;
        // SDL2's desktop full screen includes this bit too, so the test catches both of its
        // full-screen kinds.
        bool now = (::SDL_GetWindowFlags(t.w) & ::SDL_WINDOW_FULLSCREEN) != 0;
        if (now == t.fullscreen) continue;
        t.fullscreen = now;
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.window.type = now ? SDL_EVENT_WINDOW_ENTER_FULLSCREEN : SDL_EVENT_WINDOW_LEAVE_FULLSCREEN;
        e.window.timestamp = SDL_GetTicksNS();
        e.window.windowID = ::SDL_GetWindowID(t.w);
        pending_push(e);
    }
}

// The 8 must match the length of the ring passed in, which the parameter's type does not carry.
// Text is cut to 63 bytes and a terminator, null becomes an empty text, and a slot is used again
// by the eighth later call.
const char* keep_text(const char* s, char (*ring)[64], int& next)
{
    char* slot = ring[next];
    next = (next + 1) % 8;
    ::SDL_strlcpy(slot, s ? s : "", 64);
    return slot;
}

// SDL_EVENT_FIRST stands for "no counterpart", and translate drops such an event. A window event
// kind without a case here never reaches the host.
SDL_EventType window_type(Uint8 ev)
{
    switch (ev) {
    case ::SDL_WINDOWEVENT_SHOWN: return SDL_EVENT_WINDOW_SHOWN;
    case ::SDL_WINDOWEVENT_HIDDEN: return SDL_EVENT_WINDOW_HIDDEN;
    case ::SDL_WINDOWEVENT_EXPOSED: return SDL_EVENT_WINDOW_EXPOSED;
    case ::SDL_WINDOWEVENT_MOVED: return SDL_EVENT_WINDOW_MOVED;
    case ::SDL_WINDOWEVENT_RESIZED: return SDL_EVENT_WINDOW_RESIZED;
    case ::SDL_WINDOWEVENT_SIZE_CHANGED: return SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED;
    case ::SDL_WINDOWEVENT_MINIMIZED: return SDL_EVENT_WINDOW_MINIMIZED;
    case ::SDL_WINDOWEVENT_MAXIMIZED: return SDL_EVENT_WINDOW_MAXIMIZED;
    case ::SDL_WINDOWEVENT_RESTORED: return SDL_EVENT_WINDOW_RESTORED;
    case ::SDL_WINDOWEVENT_ENTER: return SDL_EVENT_WINDOW_MOUSE_ENTER;
    case ::SDL_WINDOWEVENT_LEAVE: return SDL_EVENT_WINDOW_MOUSE_LEAVE;
    case ::SDL_WINDOWEVENT_FOCUS_GAINED: return SDL_EVENT_WINDOW_FOCUS_GAINED;
    case ::SDL_WINDOWEVENT_FOCUS_LOST: return SDL_EVENT_WINDOW_FOCUS_LOST;
    case ::SDL_WINDOWEVENT_CLOSE: return SDL_EVENT_WINDOW_CLOSE_REQUESTED;
    case ::SDL_WINDOWEVENT_DISPLAY_CHANGED: return SDL_EVENT_WINDOW_DISPLAY_CHANGED;
    default: return SDL_EVENT_FIRST;
    }
}

// One SDL2 event as SDL3 would have delivered it; false for events SDL3's
// shape here has no place for (they are dropped).
bool translate(::SDL_Event& in, SDL_Event* out)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    // SDL3's event structs share their leading type and timestamp fields, so this one stamp serves
    // every case below. It is the time of translation on the SDL_GetTicksNS clock, not SDL2's own
    // millisecond stamp.
    e.common.timestamp = SDL_GetTicksNS();
    switch (in.type) {
    case ::SDL_QUIT:
        e.type = SDL_EVENT_QUIT;
        break;
    case ::SDL_WINDOWEVENT: {
        SDL_EventType t = window_type(in.window.event);
        if (t == SDL_EVENT_FIRST) return false;
        e.window.type = t;
        e.window.windowID = in.window.windowID;
        e.window.data1 = in.window.data1;
        e.window.data2 = in.window.data2;
        // SDL2 puts the display's index in data1, so index 0 goes out as id 1.
        if (t == SDL_EVENT_WINDOW_DISPLAY_CHANGED) e.window.data1 = in.window.data1 + 1;
        break;
    }
    case ::SDL_KEYDOWN:
    case ::SDL_KEYUP:
        e.key.type = in.type == ::SDL_KEYDOWN ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.windowID = in.key.windowID;
        e.key.scancode = SDL_Scancode(in.key.keysym.scancode);
        e.key.key = SDL_Keycode(in.key.keysym.sym);
        e.key.mod = SDL_Keymod(in.key.keysym.mod);
        e.key.down = in.key.state == SDL_PRESSED;
        e.key.repeat = in.key.repeat != 0;
        break;
    case ::SDL_TEXTINPUT:
        e.text.type = SDL_EVENT_TEXT_INPUT;
        e.text.windowID = in.text.windowID;
        // SDL2's text lies inside the event itself, a local of the polling function, while SDL3's
        // event holds a pointer. Without the copy that pointer would dangle once the poll
        // returned.
        e.text.text = keep_text(in.text.text, g_text, g_text_next);
        break;
    case ::SDL_MOUSEMOTION:
        e.motion.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = in.motion.windowID;
        e.motion.which = in.motion.which;
        e.motion.state = in.motion.state;
        e.motion.x = float(in.motion.x);
        e.motion.y = float(in.motion.y);
        e.motion.xrel = float(in.motion.xrel);
        e.motion.yrel = float(in.motion.yrel);
        break;
    case ::SDL_MOUSEBUTTONDOWN:
    case ::SDL_MOUSEBUTTONUP:
        e.button.type = in.type == ::SDL_MOUSEBUTTONDOWN ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.windowID = in.button.windowID;
        e.button.which = in.button.which;
        e.button.button = in.button.button;
        e.button.down = in.button.state == SDL_PRESSED;
        e.button.clicks = in.button.clicks;
        e.button.x = float(in.button.x);
        e.button.y = float(in.button.y);
        break;
    case ::SDL_MOUSEWHEEL:
        e.wheel.type = SDL_EVENT_MOUSE_WHEEL;
        e.wheel.windowID = in.wheel.windowID;
        e.wheel.which = in.wheel.which;
        e.wheel.x = in.wheel.preciseX;
        e.wheel.y = in.wheel.preciseY;
        e.wheel.direction = in.wheel.direction == ::SDL_MOUSEWHEEL_FLIPPED ? SDL_MOUSEWHEEL_FLIPPED
                                                                           : SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouse_x = float(in.wheel.mouseX);
        e.wheel.mouse_y = float(in.wheel.mouseY);
        e.wheel.integer_x = in.wheel.x;
        e.wheel.integer_y = in.wheel.y;
        break;
    case ::SDL_CONTROLLERDEVICEADDED:
        // SDL2 names the device index here; SDL3 the instance id.
        e.gdevice.type = SDL_EVENT_GAMEPAD_ADDED;
        // Indices shift as devices come and go, so this one is resolved now and not left for the
        // host to look up later.
        e.gdevice.which = id_of(::SDL_JoystickGetDeviceInstanceID(in.cdevice.which));
        break;
    case ::SDL_CONTROLLERDEVICEREMOVED:
        e.gdevice.type = SDL_EVENT_GAMEPAD_REMOVED;
        // SDL2 already gives the instance id here, as in the gamepad events below. Looking it up
        // as a device index could name another pad.
        e.gdevice.which = id_of(in.cdevice.which);
        break;
    case ::SDL_CONTROLLERDEVICEREMAPPED:
        e.gdevice.type = SDL_EVENT_GAMEPAD_REMAPPED;
        e.gdevice.which = id_of(in.cdevice.which);
        break;
    case ::SDL_CONTROLLERAXISMOTION:
        e.gaxis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
        e.gaxis.which = id_of(in.caxis.which);
        e.gaxis.axis = in.caxis.axis;
        e.gaxis.value = in.caxis.value;
        break;
    case ::SDL_CONTROLLERBUTTONDOWN:
    case ::SDL_CONTROLLERBUTTONUP:
        e.gbutton.type = in.type == ::SDL_CONTROLLERBUTTONDOWN ? SDL_EVENT_GAMEPAD_BUTTON_DOWN
                                                               : SDL_EVENT_GAMEPAD_BUTTON_UP;
        e.gbutton.which = id_of(in.cbutton.which);
        e.gbutton.button = in.cbutton.button;
        e.gbutton.down = in.cbutton.state == SDL_PRESSED;
        break;
    case ::SDL_DROPFILE:
    case ::SDL_DROPTEXT:
    case ::SDL_DROPBEGIN:
    case ::SDL_DROPCOMPLETE:
        e.drop.type = in.type == ::SDL_DROPFILE   ? SDL_EVENT_DROP_FILE
                      : in.type == ::SDL_DROPTEXT ? SDL_EVENT_DROP_TEXT
                      : in.type == ::SDL_DROPBEGIN ? SDL_EVENT_DROP_BEGIN
                                                   : SDL_EVENT_DROP_COMPLETE;
        e.drop.windowID = in.drop.windowID;
        // Begin and complete events bring no text, and their data stays null from the memset.
        if (in.drop.file) {
            // SDL2 hands the path over; SDL3 keeps it. Copy, then free SDL2's.
            char* slot = g_drop_text[g_drop_next];
            g_drop_next = (g_drop_next + 1) % 4;
            ::SDL_strlcpy(slot, in.drop.file, sizeof g_drop_text[0]);
            ::SDL_free(in.drop.file);
            in.drop.file = nullptr;
            e.drop.data = slot;
        }
        break;
    default:
        return false;
    }
    if (out) *out = e;
    return true;
}

}  // namespace

// SDL_Init calls this once video is up, so full-screen events left from an earlier session are not
// delivered. The tracked windows are left alone.
void events_init(void)
{
    g_pending_count = 0;
}

// Takes the first free slot and does nothing when all eight are in use. The current state is the
// starting point, so a window created full-screen raises no enter event.
void window_track(::SDL_Window* w)
{
    for (tracked_window& t : g_windows)
        if (!t.w) {
            t.w = w;
            t.fullscreen = (::SDL_GetWindowFlags(w) & ::SDL_WINDOW_FULLSCREEN) != 0;
            return;
        }
}

// Must run before the window is destroyed, or check_fullscreen would ask SDL2 for the flags of a
// dead window. An untracked window changes nothing.
void window_untrack(::SDL_Window* w)
{
    for (tracked_window& t : g_windows)
        if (t.w == w) t.w = nullptr;
}

// Full-screen events made here go out first, then SDL2's queue is read until an event translates.
// With a null event the call only reports whether something waits.
bool SDL_PollEvent(SDL_Event* event)
{
    check_fullscreen();
    if (event ? pending_pop(event) : g_pending_count > 0) return true;
    ::SDL_Event in;
    if (!event) return ::SDL_PollEvent(nullptr) != 0;
    while (::SDL_PollEvent(&in)) {
        if (translate(in, event)) return true;
        // Polling SDL2 also pumps the window system, which may have changed the full-screen state.
        // Checking again after a dropped event lets that change go out in this same call.
        check_fullscreen();
        if (pending_pop(event)) return true;
    }
    return false;
}

// A negative timeout waits without end, and zero polls once and returns. The wait runs in slices
// of at most a second, because a full-screen change without an SDL2 event of its own is noticed
// only when the loop comes round to SDL_PollEvent.
bool SDL_WaitEventTimeout(SDL_Event* event, Sint32 timeoutMS)
{
    const Uint64 start = SDL_GetTicks();
    for (;;) {
        if (SDL_PollEvent(event)) return true;
        // With a timeout of 2500 and 700 ms gone, 1800 are left and the next slice is 1000.
        Sint64 left = timeoutMS < 0 ? 1000 : Sint64(timeoutMS) - Sint64(SDL_GetTicks() - start);
        if (left <= 0) return false;
        ::SDL_Event in;
        if (::SDL_WaitEventTimeout(&in, int(left > 1000 ? 1000 : left))) {
            // The caller wants to know of an event without taking it, but SDL2 has already removed
            // it from the queue, so it is pushed back, now behind any others waiting.
            if (!event) {
                ::SDL_PushEvent(&in);
                return true;
            }
            // An event that translate drops does not end the wait; the loop goes on with the time
            // that is left.
            if (translate(in, event)) return true;
        }
    }
}

// The events a program pushes to itself: keys, mouse, gamepad input, quit.
bool SDL_PushEvent(SDL_Event* event)
{
    if (!event) return ::SDL_SetError("Parameter 'event' is invalid") == 0;
    ::SDL_Event out;
    memset(&out, 0, sizeof out);
    out.common.timestamp = ::SDL_GetTicks();
    switch (event->type) {
    case SDL_EVENT_QUIT:
        out.type = ::SDL_QUIT;
        break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
        out.type = event->type == SDL_EVENT_KEY_DOWN ? ::SDL_KEYDOWN : ::SDL_KEYUP;
        out.key.windowID = event->key.windowID;
        out.key.state = event->key.down ? SDL_PRESSED : SDL_RELEASED;
        out.key.repeat = event->key.repeat ? 1 : 0;
        out.key.keysym.scancode = ::SDL_Scancode(event->key.scancode);
        out.key.keysym.sym = ::SDL_Keycode(event->key.key);
        out.key.keysym.mod = event->key.mod;
        break;
    case SDL_EVENT_MOUSE_MOTION:
        out.type = ::SDL_MOUSEMOTION;
        out.motion.windowID = event->motion.windowID;
        out.motion.which = event->motion.which;
        out.motion.state = event->motion.state;
        // Fractions are cut towards zero: 10.9 becomes 10, and a relative move of -0.5 becomes 0.
        out.motion.x = int(event->motion.x);
        out.motion.y = int(event->motion.y);
        out.motion.xrel = int(event->motion.xrel);
        out.motion.yrel = int(event->motion.yrel);
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        out.type = event->type == SDL_EVENT_MOUSE_BUTTON_DOWN ? ::SDL_MOUSEBUTTONDOWN : ::SDL_MOUSEBUTTONUP;
        out.button.windowID = event->button.windowID;
        out.button.which = event->button.which;
        out.button.button = event->button.button;
        out.button.state = event->button.down ? SDL_PRESSED : SDL_RELEASED;
        // A click count left at zero is sent as a single click.
        out.button.clicks = event->button.clicks ? event->button.clicks : 1;
        out.button.x = int(event->button.x);
        out.button.y = int(event->button.y);
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        out.type = ::SDL_MOUSEWHEEL;
        out.wheel.windowID = event->wheel.windowID;
        out.wheel.which = event->wheel.which;
        // The precise fields keep the fraction that the whole-step fields lose: 0.5 gives preciseX
        // 0.5 and x 0. When the event comes back, translate reads both.
        out.wheel.preciseX = event->wheel.x;
        out.wheel.preciseY = event->wheel.y;
        out.wheel.x = int(event->wheel.x);
        out.wheel.y = int(event->wheel.y);
        out.wheel.mouseX = int(event->wheel.mouse_x);
        out.wheel.mouseY = int(event->wheel.mouse_y);
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION:
        out.type = ::SDL_CONTROLLERAXISMOTION;
        out.caxis.which = sdl2_id(event->gaxis.which);
        out.caxis.axis = event->gaxis.axis;
        out.caxis.value = event->gaxis.value;
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        out.type = event->type == SDL_EVENT_GAMEPAD_BUTTON_DOWN ? ::SDL_CONTROLLERBUTTONDOWN : ::SDL_CONTROLLERBUTTONUP;
        out.cbutton.which = sdl2_id(event->gbutton.which);
        out.cbutton.button = event->gbutton.button;
        out.cbutton.state = event->gbutton.down ? SDL_PRESSED : SDL_RELEASED;
        break;
    default:
        return ::SDL_SetError("This event type cannot be pushed here") == 0;
    }
    // SDL2 returns 1 when the event was queued, 0 when a filter refused it and a negative number
    // on error, so a filtered event is false here too.
    return ::SDL_PushEvent(&out) == 1;
}

const bool* SDL_GetKeyboardState(int* numkeys)
{
    // SDL2's Uint8 array holds only 0 and 1: the same bytes as SDL3's bools.
    static_assert(sizeof(bool) == sizeof(Uint8), "bool is one byte");
    // The array belongs to SDL2: the caller must not free it, and its contents change as events
    // are pumped.
    return reinterpret_cast<const bool*>(::SDL_GetKeyboardState(numkeys));
}

const char* SDL_GetScancodeName(SDL_Scancode scancode) { return ::SDL_GetScancodeName(::SDL_Scancode(scancode)); }

SDL_Scancode SDL_GetScancodeFromName(const char* name)
{
    if (!name || !*name) return SDL_SCANCODE_UNKNOWN;
    return SDL_Scancode(::SDL_GetScancodeFromName(name));
}

// SDL2 has one text input state for the whole program. The window is only checked for null, and
// stopping input for one window stops it for all.
bool SDL_StartTextInput(SDL_Window* window)
{
    if (!window) return ::SDL_SetError("Parameter 'window' is invalid") == 0;
    ::SDL_StartTextInput();
    return true;
}

bool SDL_StopTextInput(SDL_Window* window)
{
    if (!window) return ::SDL_SetError("Parameter 'window' is invalid") == 0;
    ::SDL_StopTextInput();
    return true;
}

// SDL2 sets and queries the cursor through one function that returns the state or a negative
// error, so both 0 and 1 mean success here. SDL_QUERY asks without changing anything.
bool SDL_ShowCursor(void) { return ::SDL_ShowCursor(SDL_ENABLE) >= 0; }
bool SDL_HideCursor(void) { return ::SDL_ShowCursor(SDL_DISABLE) >= 0; }
bool SDL_CursorVisible(void) { return ::SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

SDL_MouseButtonFlags SDL_GetGlobalMouseState(float* x, float* y)
{
    // SDL2 fills these locals, so the caller may pass null for either coordinate.
    int ix = 0, iy = 0;
    Uint32 buttons = ::SDL_GetGlobalMouseState(&ix, &iy);
    if (x) *x = float(ix);
    if (y) *y = float(iy);
    return buttons;
}

}  // namespace kp3
