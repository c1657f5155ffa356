// Event translation and gamepads under SDL's dummy video driver: what the
// desktop and devices send arrives in SDL3's shape and meaning.
#include "platform/sdl.h"
#include "platform/testing.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// Holds one window and one renderer for the whole suite, made once before the first test and
// destroyed after the last. State left on them reaches later tests, so a test that changes it sets
// it back; only the event queue is emptied before each test.
class PlatformEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SDL reads this when the video part starts, so it must be set before SDL_Init.
        env_set("SDL_VIDEODRIVER", "dummy");
        // No window has focus under the dummy driver; let pad input through.
        env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
        ASSERT_TRUE(SDL_CreateWindowAndRenderer("test", 320, 224, SDL_WINDOW_RESIZABLE, &window, &renderer))
            << SDL_GetError();
        // Tests stamp this id on the events they push and expect it back in windowID.
        id = SDL_GetWindowID(window);
    }
    // Undoes the set-up in reverse: the renderer before the window it draws to, and SDL itself
    // last.
    static void TearDownTestSuite()
    {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // Events left over from window creation or an earlier test would otherwise be taken for this
    // test's own.
    void SetUp() override { drain(); }

    static void drain()
    {
        SDL_Event e;
        // The body is empty because each successful poll already removes an event.
        while (SDL_PollEvent(&e)) {
        }
    }
    // The next event of a type, skipping the others the driver sends.
    static bool next_of(Uint32 type, SDL_Event* e)
    {
        // Each poll uses one of the 100 tries, and an empty queue costs at least a millisecond, so
        // a missing event ends in false. Events of other types are thrown away, so callers must
        // ask in the order the events were sent.
        for (int i = 0; i < 100; i++) {
            if (SDL_PollEvent(e)) {
                if (e->type == type) return true;
            } else {
                SDL_Delay(1);
            }
        }
        return false;
    }

    static SDL_Window* window;
    static SDL_Renderer* renderer;
    static SDL_WindowID id;
};

// Static members need a definition outside the class; these stay null until SetUpTestSuite fills
// them.
SDL_Window* PlatformEvents::window = nullptr;
SDL_Renderer* PlatformEvents::renderer = nullptr;
SDL_WindowID PlatformEvents::id = 0;

// Pushes two presses and a release, then reads them in the same order; asking for the release
// first would discard both presses.
TEST_F(PlatformEvents, KeysArriveWithScancodeKeyStateAndRepeat)
{
    ASSERT_TRUE(platform_test_push_key(id, SDL_SCANCODE_RETURN, true, false, SDL_KMOD_LALT));
    ASSERT_TRUE(platform_test_push_key(id, SDL_SCANCODE_Z, true, true, 0));
    ASSERT_TRUE(platform_test_push_key(id, SDL_SCANCODE_ESCAPE, false, false, 0));
    SDL_Event e;
    ASSERT_TRUE(next_of(SDL_EVENT_KEY_DOWN, &e));
    EXPECT_EQ(e.key.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(e.key.key, SDLK_RETURN);
    EXPECT_TRUE(e.key.down);
    EXPECT_FALSE(e.key.repeat);
    // KMOD_ALT covers both Alt keys, so the left one alone gives a non-zero result.
    EXPECT_TRUE(e.key.mod & SDL_KMOD_ALT);
    EXPECT_EQ(e.key.windowID, id);
    ASSERT_TRUE(next_of(SDL_EVENT_KEY_DOWN, &e));
    // SDL's scancodes follow the USB keyboard usage table, where Z is 29.
    EXPECT_EQ(e.key.scancode, 29);
    // Without Shift the key code is the lower-case letter.
    EXPECT_EQ(e.key.key, Uint32('z'));
    EXPECT_TRUE(e.key.repeat);
    ASSERT_TRUE(next_of(SDL_EVENT_KEY_UP, &e));
    EXPECT_EQ(e.key.key, SDLK_ESCAPE);
    EXPECT_FALSE(e.key.down);
}

TEST_F(PlatformEvents, KeyNamesAndTheKeyboardState)
{
    EXPECT_STREQ(SDL_GetScancodeName(SDL_SCANCODE_RETURN), "Return");
    EXPECT_EQ(SDL_GetScancodeFromName("Left Shift"), SDL_SCANCODE_LSHIFT);
    // An unknown name and an empty one both give UNKNOWN, so a caller has a single value to check.
    EXPECT_EQ(SDL_GetScancodeFromName("no such key"), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(SDL_GetScancodeFromName(""), SDL_SCANCODE_UNKNOWN);
    int n = 0;
    // The array belongs to SDL and is indexed by scancode; n receives its length, the upper limit
    // for an index.
    const bool* keys = SDL_GetKeyboardState(&n);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(n, SDL_SCANCODE_COUNT);
    EXPECT_FALSE(keys[SDL_SCANCODE_A]);
}

// SDL3 starts with text input off; it is on only between start and stop.
TEST_F(PlatformEvents, TextInputIsOffUntilStartedAndTextIsKept)
{
    // The state is kept per window, and this window is shared, so the test ends with text input
    // off again.
    EXPECT_FALSE(platform_test_text_input_active(window));
    ASSERT_TRUE(SDL_StartTextInput(window));
    EXPECT_TRUE(platform_test_text_input_active(window));
    ASSERT_TRUE(SDL_StopTextInput(window));
    EXPECT_FALSE(platform_test_text_input_active(window));

    // The literal is split because a hex escape takes as many hex digits as follow, and "a" is
    // one. The two bytes are the UTF-8 form of one letter, n with a tilde.
    ASSERT_TRUE(platform_test_push_text(id, "\xc3\xb1" "a"));
    ASSERT_TRUE(platform_test_push_text(id, "b"));
    SDL_Event first, second;
    ASSERT_TRUE(next_of(SDL_EVENT_TEXT_INPUT, &first));
    // An event carries only a pointer to its text. Both are fetched before either is compared, so
    // the first text has to survive the second poll.
    ASSERT_TRUE(next_of(SDL_EVENT_TEXT_INPUT, &second));
    EXPECT_STREQ(first.text.text, "\xc3\xb1" "a") << "still readable after the next poll";
    EXPECT_STREQ(second.text.text, "b");
}

TEST_F(PlatformEvents, MouseMotionButtonsAndWheel)
{
    ASSERT_TRUE(platform_test_push_mouse_motion(id, 100, 50, 3, -2));
    ASSERT_TRUE(platform_test_push_mouse_button(id, SDL_BUTTON_RIGHT, true, 101, 51));
    // A fraction of a notch must come through unrounded. The last two values are the pointer's
    // position, which a wheel event carries too.
    ASSERT_TRUE(platform_test_push_mouse_wheel(id, 0.0f, -1.5f, 7, 8));
    SDL_Event e;
    ASSERT_TRUE(next_of(SDL_EVENT_MOUSE_MOTION, &e));
    // Exact comparison is fine for these floats, since each value used here can be represented
    // exactly.
    EXPECT_EQ(e.motion.x, 100.0f);
    EXPECT_EQ(e.motion.y, 50.0f);
    EXPECT_EQ(e.motion.xrel, 3.0f);
    EXPECT_EQ(e.motion.yrel, -2.0f);
    ASSERT_TRUE(next_of(SDL_EVENT_MOUSE_BUTTON_DOWN, &e));
    EXPECT_EQ(e.button.button, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(e.button.down);
    EXPECT_EQ(e.button.x, 101.0f);
    ASSERT_TRUE(next_of(SDL_EVENT_MOUSE_WHEEL, &e));
    EXPECT_EQ(e.wheel.y, -1.5f);
    EXPECT_EQ(e.wheel.mouse_x, 7.0f);

    // At scale 2 the renderer's coordinates are half the window's.
    ASSERT_TRUE(SDL_SetRenderScale(renderer, 2.0f, 2.0f));
    // Copying a real event keeps its window id, which stands at the same place in wheel and motion
    // events; only the type and position are replaced.
    SDL_Event moved = e;
    moved.type = SDL_EVENT_MOUSE_MOTION;
    moved.motion.x = 100.0f;
    moved.motion.y = 60.0f;
    ASSERT_TRUE(SDL_ConvertEventToRenderCoordinates(renderer, &moved));
    // 100 / 2 = 50 and 60 / 2 = 30.
    EXPECT_EQ(moved.motion.x, 50.0f);
    EXPECT_EQ(moved.motion.y, 30.0f);
    // The renderer is shared by the suite, so the scale goes back to 1 for the tests that follow.
    ASSERT_TRUE(SDL_SetRenderScale(renderer, 1.0f, 1.0f));
}

// SDL owns a dropped path: the receiver frees nothing, and the sanitizer
// build's leak check watches that nothing is left behind.
TEST_F(PlatformEvents, DroppedFileArrivesAndNothingLeaks)
{
    // Each round uses a different path with a space in it, so text left from an earlier drop would
    // show as a mismatch.
    for (int i = 0; i < 6; i++) {
        std::string path = "/home/player/games/korvan " + std::to_string(i) + ".zip";
        ASSERT_TRUE(platform_test_push_drop_file(id, path.c_str()));
        SDL_Event e;
        ASSERT_TRUE(next_of(SDL_EVENT_DROP_FILE, &e));
        // Building a std::string from a null pointer is undefined, so this has to stop the test.
        ASSERT_NE(e.drop.data, nullptr);
        EXPECT_EQ(std::string(e.drop.data), path);
        EXPECT_EQ(e.drop.windowID, id);
    }
}

// Checks the three window events in the order they were pushed, since next_of drops what it passes
// over, and then a quit event sent through SDL's own queue.
TEST_F(PlatformEvents, FocusDisplayAndQuit)
{
    ASSERT_TRUE(platform_test_push_window(id, SDL_EVENT_WINDOW_FOCUS_LOST, 0, 0));
    ASSERT_TRUE(platform_test_push_window(id, SDL_EVENT_WINDOW_FOCUS_GAINED, 0, 0));
    ASSERT_TRUE(platform_test_push_window(id, SDL_EVENT_WINDOW_DISPLAY_CHANGED, 0, 0));
    SDL_Event e;
    ASSERT_TRUE(next_of(SDL_EVENT_WINDOW_FOCUS_LOST, &e));
    EXPECT_EQ(e.window.windowID, id);
    ASSERT_TRUE(next_of(SDL_EVENT_WINDOW_FOCUS_GAINED, &e));
    ASSERT_TRUE(next_of(SDL_EVENT_WINDOW_DISPLAY_CHANGED, &e));

    SDL_Event quit;
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    ASSERT_TRUE(next_of(SDL_EVENT_QUIT, &e));
}

// Goes into fullscreen and back on the shared window, expecting one event for each change and the
// flag set in between.
TEST_F(PlatformEvents, FullscreenChangesSendEvents)
{
    SDL_Event e;
    ASSERT_TRUE(SDL_SetWindowFullscreen(window, true)) << SDL_GetError();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    ASSERT_TRUE(next_of(SDL_EVENT_WINDOW_ENTER_FULLSCREEN, &e));
    EXPECT_EQ(e.window.windowID, id);
    ASSERT_TRUE(SDL_SetWindowFullscreen(window, false));
    ASSERT_TRUE(next_of(SDL_EVENT_WINDOW_LEAVE_FULLSCREEN, &e));
    // Passes only when next_of runs out of tries, so it takes about a tenth of a second or more.
    EXPECT_FALSE(next_of(SDL_EVENT_WINDOW_ENTER_FULLSCREEN, &e)) << "one event per change";
}

// Pushed events (the window self-test's) come back as they went in.
TEST_F(PlatformEvents, PushedEventsRoundTrip)
{
    // The braces zero the whole event, so fields not set here, such as repeat, have a known value
    // to compare later.
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.windowID = id;
    key.key.scancode = SDL_SCANCODE_Z;
    key.key.key = 'z';
    key.key.down = true;
    ASSERT_TRUE(SDL_PushEvent(&key));
    SDL_Event click{};
    click.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    click.button.windowID = id;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.down = true;
    click.button.x = 12;
    click.button.y = 34;
    ASSERT_TRUE(SDL_PushEvent(&click));
    SDL_Event axis{};
    axis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    // This test attaches no pad with that id; the queue must carry the number as plain data.
    axis.gaxis.which = 77;
    axis.gaxis.axis = SDL_GAMEPAD_AXIS_LEFTY;
    axis.gaxis.value = -30000;
    ASSERT_TRUE(SDL_PushEvent(&axis));

    SDL_Event e;
    // The events are read in the order they were pushed, because each search discards the other
    // types on its way.
    ASSERT_TRUE(next_of(SDL_EVENT_KEY_DOWN, &e));
    EXPECT_EQ(e.key.scancode, SDL_SCANCODE_Z);
    EXPECT_TRUE(e.key.down);
    EXPECT_FALSE(e.key.repeat);
    ASSERT_TRUE(next_of(SDL_EVENT_MOUSE_BUTTON_DOWN, &e));
    EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(e.button.x, 12.0f);
    EXPECT_EQ(e.button.y, 34.0f);
    ASSERT_TRUE(next_of(SDL_EVENT_GAMEPAD_AXIS_MOTION, &e));
    EXPECT_EQ(e.gaxis.which, 77u);
    EXPECT_EQ(e.gaxis.axis, SDL_GAMEPAD_AXIS_LEFTY);
    EXPECT_EQ(e.gaxis.value, -30000);
}

// A virtual pad: arrival names the instance id, it opens by that id, shows
// its GUID and name, and reports input and removal.
TEST_F(PlatformEvents, VirtualGamepadArrivesIsOpenedAndLeaves)
{
    // A first pad, gone again, makes the next instance id differ from its index.
    SDL_JoystickID first = platform_test_attach_virtual_gamepad("Warm-up Pad", 0x1111, 0x2222);
    // 0 is never a valid instance id; here it means that attaching failed.
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(platform_test_detach_virtual_gamepad(first));
    // Drops the warm-up pad's arrival and removal, or the wait for GAMEPAD_ADDED below would find
    // the wrong pad.
    drain();

    SDL_JoystickID pad = platform_test_attach_virtual_gamepad("Korvan Test Pad", 0x045e, 0x02ea);
    ASSERT_NE(pad, 0u);
    SDL_Event e;
    ASSERT_TRUE(next_of(SDL_EVENT_GAMEPAD_ADDED, &e));
    ASSERT_EQ(e.gdevice.which, pad);

    int count = 0;
    // SDL allocates the list and ends it with a 0 that count leaves out; hence ids[1] may be read
    // for one pad, and the caller frees it.
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], pad);
    EXPECT_EQ(ids[1], 0u);
    SDL_free(ids);
    EXPECT_TRUE(SDL_IsGamepad(pad));

    // A GUID is 16 bytes, written as 32 hex digits plus the closing null, so 40 characters are
    // enough.
    char guid[40];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(pad), guid, sizeof guid);
    std::string text(guid);
    ASSERT_EQ(text.size(), 32u);

    SDL_Gamepad* gp = SDL_OpenGamepad(pad);
    ASSERT_NE(gp, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_GetGamepadID(gp), pad);
    // Looking up by id must give the handle that is already open, not another one.
    EXPECT_EQ(SDL_GetGamepadFromID(pad), gp);
    EXPECT_STREQ(SDL_GetGamepadName(gp), "Korvan Test Pad");
    EXPECT_NE(SDL_GetGamepadType(gp), SDL_GAMEPAD_TYPE_UNKNOWN);

    ASSERT_TRUE(platform_test_set_virtual_button(pad, SDL_GAMEPAD_BUTTON_START, true));
    ASSERT_TRUE(platform_test_set_virtual_axis(pad, SDL_GAMEPAD_AXIS_LEFTX, -20000));
    // Type 0 marks an event that has not been seen yet.
    SDL_Event button{}, axis{};
    // next_of would throw away one of the two events if it came before the other, so this loop
    // keeps both and accepts either order.
    for (int i = 0; i < 100 && (!button.type || !axis.type); i++) {
        if (!SDL_PollEvent(&e)) {
            SDL_Delay(1);
            continue;
        }
        if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) button = e;
        // Other axes may report as well; only the one moved above counts.
        if (e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION && e.gaxis.axis == SDL_GAMEPAD_AXIS_LEFTX) axis = e;
    }
    ASSERT_EQ(button.type, SDL_EVENT_GAMEPAD_BUTTON_DOWN);
    EXPECT_EQ(button.gbutton.which, pad);
    EXPECT_EQ(button.gbutton.button, SDL_GAMEPAD_BUTTON_START);
    EXPECT_TRUE(button.gbutton.down);
    ASSERT_EQ(axis.type, SDL_EVENT_GAMEPAD_AXIS_MOTION);
    EXPECT_EQ(axis.gaxis.which, pad);
    EXPECT_EQ(axis.gaxis.axis, SDL_GAMEPAD_AXIS_LEFTX);
    EXPECT_EQ(axis.gaxis.value, -20000);
    // The same input must also show when the pad is asked directly, without going through events.
    EXPECT_TRUE(SDL_GetGamepadButton(gp, SDL_GAMEPAD_BUTTON_START));
    EXPECT_FALSE(SDL_GetGamepadButton(gp, SDL_GAMEPAD_BUTTON_MISC3));
    EXPECT_EQ(SDL_GetGamepadAxis(gp, SDL_GAMEPAD_AXIS_LEFTX), -20000);

    // The pad goes away while it is still open: the removal is reported, the handle still has to
    // be closed, and the id can't be opened again.
    ASSERT_TRUE(platform_test_detach_virtual_gamepad(pad));
    ASSERT_TRUE(next_of(SDL_EVENT_GAMEPAD_REMOVED, &e));
    EXPECT_EQ(e.gdevice.which, pad);
    SDL_CloseGamepad(gp);
    EXPECT_EQ(SDL_OpenGamepad(pad), nullptr);
}

}  // namespace
