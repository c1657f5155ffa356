// The input module against doubles of the menus, the sound page and the
// front-end operations, with SDL's virtual joysticks as the gamepads.
#include "frontend/input.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/window_handles.h"
#include "host/debug_overlay.h"
#include "machine/vx.h"
#include "platform/testing.h"
#include "services/config.h"
#include "doubles.h"
#include "tests/support/test_env.h"

namespace {

// The held keys as passed to input_sample_with. key() sends only an event and leaves this array
// alone, so a test can check a latched press and a held key separately.
bool kb[SDL_SCANCODE_COUNT];
// input_event changes paused and step through pointers, so the tests own both variables and read
// the outcome here.
int paused;
uint8_t step;

// Polling lets SDL take in the new state of the virtual devices, and the events themselves are
// thrown away. The tests pass events to the module by hand, so none reaches it twice or at an
// unexpected moment.
void pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

// Sends a key press straight to input_event, with no release after it. Zeroing the whole event
// first keeps fields that are not set here from holding random values.
void key(int sc, bool repeat = false, SDL_Keymod mod = SDL_KMOD_NONE)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = SDL_Scancode(sc);
    e.key.repeat = repeat;
    e.key.down = true;
    e.key.mod = mod;
    input_event(&e, &paused, &step);
}

// Only the event is sent: the virtual device still reports the button as up. Tests that need a
// button held use set_button instead.
void button(SDL_JoystickID id, int b)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    e.gbutton.which = id;
    e.gbutton.button = (Uint8)b;
    e.gbutton.down = true;
    input_event(&e, &paused, &step);
}

// Like button(), this leaves the device's own axis at rest, so what follows comes from the event
// alone.
void axis(SDL_JoystickID id, int a, int value)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
    e.gaxis.which = id;
    e.gaxis.axis = (Uint8)a;
    e.gaxis.value = (Sint16)value;
    input_event(&e, &paused, &step);
}

// The position stays the same and only the relative movement varies, since that is what decides
// between jitter and a real movement.
void motion(float dx, float dy)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = 100;
    e.motion.y = 100;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    input_event(&e, &paused, &step);
}

// Works from the id alone, so it can be used before the pad is opened. SDL's text form of a GUID
// has 32 hex digits and a terminating zero, which fits in the 40 bytes.
std::string guid_of(SDL_JoystickID id)
{
    char g[40];
    SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), g, sizeof g);
    return g;
}

// 0 is never a valid joystick id in SDL, so it stands for an empty slot.
SDL_JoystickID id_in(int slot)
{
    return pads[slot] ? SDL_GetGamepadID(pads[slot]) : 0;
}

// SDL is started once for the whole suite, while settings, module state and doubles are fresh for
// each test. Several tests also call SetUp, or TearDown and SetUp, between their cases to get the
// same fresh start.
class Input : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both variables have to be set before SDL_Init. The dummy driver needs no display, and
        // background events let the joysticks work without a focused window.
        env_set("SDL_VIDEODRIVER", "dummy");
        env_set("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Restores defaults but does not close pads. A case that attached pads has to run TearDown
    // first, or they would still occupy the slots.
    void SetUp() override
    {
        config_defaults(&cfg);
        input_reset(0);
        doubles_reset();
        debug_enable(0);
        memset(kb, 0, sizeof kb);
        paused = 0;
        step = 0;
    }
    void TearDown() override
    {
        // The loop takes a reference to the slot so that it can be emptied. Pads are closed before
        // their virtual devices are detached, and the last pump discards the removal events before
        // the next test.
        for (SDL_Gamepad*& g : pads) {
            SDL_CloseGamepad(g);
            g = nullptr;
        }
        for (SDL_JoystickID id : attached) platform_test_detach_virtual_gamepad(id);
        attached.clear();
        pump();
    }
    // The arrival event is thrown away by pump, so the pad is present but not opened. The test
    // decides when, and in which order, to call pad_arrival.
    SDL_JoystickID attach(const char* name, Uint16 vendor, Uint16 product)
    {
        SDL_JoystickID id = platform_test_attach_virtual_gamepad(name, vendor, product);
        EXPECT_NE(id, 0u);
        attached.push_back(id);
        pump();
        return id;
    }
    void detach(SDL_JoystickID id)
    {
        platform_test_detach_virtual_gamepad(id);
        std::erase(attached, id);
    }
    // A pad set in player 1's slot, opened as the arrival opens it.
    SDL_JoystickID pad_in_slot1()
    {
        SDL_JoystickID id = attach("Pad One", 0x1234, 0x0001);
        pad_arrival(id);
        EXPECT_EQ(id_in(0), id);
        // The arrival leaves a notice of its own. Clearing it lets a test count notices from 0.
        dbl.notices.clear();
        return id;
    }
    // The pump is needed: SDL reports the new value only after it has updated the devices.
    void set_axis(SDL_JoystickID id, int a, int v)
    {
        platform_test_set_virtual_axis(id, a, (Sint16)v);
        pump();
    }
    // The device's trigger runs over the whole axis; the gamepad reads half of it from 0.
    void set_trigger(SDL_JoystickID id, int a, int v)
    {
        // Scales the wanted reading to the device's full range: 16001 becomes -764. The value must
        // not exceed 32766, because twice 32767 less 32766 no longer fits in 16 bits. The check
        // below reads slot 1, so the pad has to be the one opened there.
        set_axis(id, a, 2 * v - 32766);
        ASSERT_EQ(SDL_GetGamepadAxis(pads[0], SDL_GamepadAxis(a)), v);
    }
    void set_button(SDL_JoystickID id, int b, bool down)
    {
        platform_test_set_virtual_button(id, b, down);
        pump();
    }
    // Everything attached by the current test, so that TearDown can detach it even when a check
    // failed on the way.
    std::vector<SDL_JoystickID> attached;
};

// ---- Latching ------------------------------------------------------------------

TEST_F(Input, APressBetweenTwoFramesReachesExactlyOneFrame)
{
    struct row {
        const char* what;
        int menu_during, capturing, editing, repeat;
        uint8_t expect;
    } rows[] = {
        {"plain press", 0, 0, 0, 0, 0x10},
        {"pressed while a menu is open, sampled after it closes", 1, 0, 0, 0, 0x10},
        {"a key repeat", 0, 0, 0, 1, 0x00},
        {"while a control is captured", 0, 1, 0, 0, 0x00},
        {"while a sound name is edited", 0, 0, 1, 0, 0x00},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Sets up again for each row, so a latch or a setting from the row before cannot carry
        // over.
        SetUp();
        dbl.menu_open = r.menu_during;
        dbl.capturing = r.capturing;
        dbl.editing = r.editing;
        key(SDL_SCANCODE_Z, r.repeat);   // player 1's A; down and up before the frame
        // Passes without a game frame keep the latch.
        for (int pass = 0; pass < 3; pass++) input_cursor(0);
        // Closes every page before the sample, so the sampling itself has no page state to react
        // to.
        dbl = double_state{};
        input_sample_with(kb);
        EXPECT_EQ(vx.p1_joy, r.expect);
        // The second sample shows that a latch serves one frame and is then cleared, even though
        // no release event was ever sent.
        input_sample_with(kb);
        EXPECT_EQ(vx.p1_joy, 0) << "cleared once sampled";
    }
}

// A press that a page used is not the game's: the menus' navigation (on a
// gamepad their confirm and back are game buttons) and a capture; one that
// navigates nothing waits for the game as in the game.
TEST_F(Input, APressAPageUsedIsNotLatched)
{
    SDL_JoystickID id = pad_in_slot1();
    enum { KEY, BUTTON, STICK };
    struct row {
        const char* what;
        int menu, sound, capture;
        int kind, code;
        uint8_t joy;   // player 1's byte at the next frame
    } rows[] = {
        {"Down in the game", 0, 0, 0, KEY, SDL_SCANCODE_DOWN, 0x02},
        {"Down moves the menu's cursor", 1, 0, 0, KEY, SDL_SCANCODE_DOWN, 0x00},
        {"Down on the sound page", 0, 1, 0, KEY, SDL_SCANCODE_DOWN, 0x00},
        {"Z navigates nothing in the menu", 1, 0, 0, KEY, SDL_SCANCODE_Z, 0x10},
        {"south (B) in the game", 0, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_SOUTH, 0x20},
        {"south accepts in the menu", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_SOUTH, 0x00},
        {"east goes back in the menu", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_EAST, 0x00},
        {"north clears in the menu", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_NORTH, 0x00},
        {"the shoulder turns the menu's tab", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, 0x00},
        {"the D-pad moves the menu's cursor", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_DPAD_UP, 0x00},
        {"south on the sound page", 0, 1, 0, BUTTON, SDL_GAMEPAD_BUTTON_SOUTH, 0x00},
        {"west (A) navigates nothing in the menu", 1, 0, 0, BUTTON, SDL_GAMEPAD_BUTTON_WEST, 0x10},
        {"south captured as a binding", 1, 0, 1, BUTTON, SDL_GAMEPAD_BUTTON_SOUTH, 0x00},
        {"the stick down in the game", 0, 0, 0, STICK, SDL_GAMEPAD_AXIS_LEFTY, 0x02},
        {"the stick down in the menu", 1, 0, 0, STICK, SDL_GAMEPAD_AXIS_LEFTY, 0x00},
    };
    cfg.pad[0][ACT_DOWN] = 29;   // the left stick down, also bound
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears the call log and flags, and input_reset then brings the module back to its start,
        // so every row sees its press as the first one. The pad stays open in slot 1 throughout.
        doubles_reset();
        input_reset(0);
        dbl.menu_open = r.menu;
        dbl.sounds_open = r.sound;
        dbl.capturing = r.capture;
        if (r.kind == KEY) key(r.code);
        else if (r.kind == BUTTON) button(id, r.code);
        else {
            axis(id, r.code, 20000);
            // The stick is back in the centre before the sample, so a down bit in the result comes
            // from the latched crossing and not from a stick still held.
            axis(id, r.code, 0);
        }
        dbl = double_state{};
        input_sample_with(kb);
        EXPECT_EQ(vx.p1_joy, r.joy);
    }
}

// One press has to be looked up in every binding of both players, not just up to the first match.
// Player 1 gets A and B, 0x10 + 0x20 = 0x30, and player 2 gets right in the joystick byte and
// start in the system byte.
TEST_F(Input, OneKeyLatchesEveryActionBoundToIt)
{
    cfg.keys[0][ACT_A] = SDL_SCANCODE_X;         // X is also player 1's B by default
    cfg.keys[1][ACT_START] = SDL_SCANCODE_X;
    cfg.keys[1][ACT_RIGHT] = SDL_SCANCODE_X;
    key(SDL_SCANCODE_X);
    input_sample_with(kb);
    EXPECT_EQ(vx.p1_joy, 0x30);
    EXPECT_EQ(vx.p2_joy, 0x08);
    EXPECT_EQ(vx.p2_sys, 0x01);
}

// Up with down, or left with right, must give neither, wherever the two come from. Cancelling
// within each source alone would let a key's up and the D-pad's down both through. Up and right do
// not oppose each other and give 0x01 + 0x08 = 0x09.
TEST_F(Input, OppositeDirectionsCancelAfterAllSourcesAreCombined)
{
    SDL_JoystickID id = pad_in_slot1();
    struct row {
        const char* what;
        int key_up, key_left, latch_down, dpad_down, stick_x;
        uint8_t expect;
    } rows[] = {
        {"key up and D-pad down", 1, 0, 0, 1, 0, 0x00},
        {"key left and stick right", 0, 1, 0, 0, 20000, 0x00},
        {"latched down and key up", 1, 0, 1, 0, 0, 0x00},
        {"key up and stick right", 1, 0, 0, 0, 20000, 0x09},
        {"stick left alone", 0, 0, 0, 0, -20000, 0x04},
        {"stick within the threshold", 0, 0, 0, 0, 16000, 0x00},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        memset(kb, 0, sizeof kb);
        kb[SDL_SCANCODE_UP] = r.key_up;
        kb[SDL_SCANCODE_LEFT] = r.key_left;
        // Sets the latch directly and never clears it here: the sample uses it up, so the next row
        // starts without it.
        if (r.latch_down) latched[0][ACT_DOWN] = 1;
        // The button and the axis are written in every row, also when they are 0, because the
        // virtual pad keeps its state from the row before.
        set_button(id, SDL_GAMEPAD_BUTTON_DPAD_DOWN, r.dpad_down);
        set_axis(id, SDL_GAMEPAD_AXIS_LEFTX, r.stick_x);
        input_sample_with(kb);
        EXPECT_EQ(vx.p1_joy, r.expect);
    }
}

// The pattern starts with its "on" half in the very frame the button goes down, so a short tap is
// not lost in an "off" half. The halves last 3, 4 or 6 frames for the settings 0, 1 and 2.
TEST_F(Input, AutofirePeriodsStartOnWhenTheButtonGoesDown)
{
    struct row {
        int rate, mode;
        const char* pattern;   // fire bit per frame while held
    } rows[] = {
        {0, AUTOFIRE_FIRE, "111000111000"},
        {1, AUTOFIRE_FIRE, "1111000011110000"},
        {2, AUTOFIRE_FIRE, "111111000000111111000000"},
        {0, AUTOFIRE_BUTTON, "111000111000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.pattern);
        SetUp();
        cfg.autofire_per_second = r.rate;
        cfg.autofire1 = r.mode;
        // In fire mode autofire works on the A key itself, so Z is held. In button mode it has its
        // own key, B, and still drives the A bit.
        kb[r.mode == AUTOFIRE_FIRE ? SDL_SCANCODE_Z : SDL_SCANCODE_B] = true;
        std::string got;
        // The length of the pattern sets the number of frames. Each one covers two full periods,
        // so the repeat is checked as well as the start.
        for (size_t f = 0; f < strlen(r.pattern); f++) {
            input_sample_with(kb);
            got += (vx.p1_joy & 0x10) ? '1' : '0';
        }
        EXPECT_EQ(got, r.pattern);
        // Released, the phase restarts: the next hold begins "on".
        memset(kb, 0, sizeof kb);
        // One sample with nothing held is enough to put the phase back to 0.
        input_sample_with(kb);
        EXPECT_EQ(auto_phase[0], 0u);
    }
    // Autofire on its own button, with A also held: A wins the off frames.
    SetUp();
    kb[SDL_SCANCODE_B] = kb[SDL_SCANCODE_Z] = true;
    for (int f = 0; f < 6; f++) {
        input_sample_with(kb);
        // Z holds the same bit in every frame, so the bit must not drop in the frames where
        // autofire alone would clear it.
        EXPECT_EQ(vx.p1_joy & 0x10, 0x10);
    }
}

// The level for releasing lies nearer the centre than the level for pressing. At -10000 the stick
// still counts as pressed, so going back to -20000 adds nothing. At -5000 it is released, and the
// next -20000 is a second press. Without that gap, a stick trembling at the threshold would press
// again and again.
TEST_F(Input, AStickPressesOncePerCrossingWithHysteresis)
{
    SDL_JoystickID id = pad_in_slot1();
    cfg.pad[0][ACT_UP] = 28;   // left stick up
    // The pause shortcut serves as a counter, since each toggle leaves one notice. The same stick
    // code is also bound to up, so one crossing has to serve both.
    cfg.hotkey_pad[HK_PAUSE] = 28;
    struct {
        int value;
        int presses;   // pauses toggled so far
    } seq[] = {{-20000, 1}, {-10000, 1}, {-20000, 1}, {-5000, 1}, {-20000, 2}};
    for (auto& s : seq) {
        SCOPED_TRACE(s.value);
        axis(id, SDL_GAMEPAD_AXIS_LEFTY, s.value);
        EXPECT_EQ((int)dbl.notices.size(), s.presses);
    }
    // The latch is a flag and not a count: two presses before a sample still leave it at 1.
    EXPECT_EQ(latched[0][ACT_UP], 1);
    // A trigger presses as its input but navigates nothing.
    dbl = double_state{};
    dbl.menu_open = 1;
    axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 30000);
    EXPECT_EQ(calls_text(), "");
    dbl.menu_open = 0;
    // Lets the trigger go first. Otherwise the next value would not be a new crossing and would
    // press nothing.
    axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0);
    // Fast forward is on the right trigger by default, so it is unbound before the trigger is
    // given to the screenshot.
    cfg.hotkey_pad[HK_FAST_FORWARD] = PAD_NONE;
    cfg.hotkey_pad[HK_SCREENSHOT] = 27;
    // 16001 is the first value over the threshold of 16000.
    axis(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16001);
    EXPECT_EQ(calls_text(), "screenshot");
}

// Slots run from 1 to 9 with no slot 0, so 9 goes on to 1 and 1 goes back to 9. Each change also
// announces the new slot.
TEST_F(Input, ChangeSlotWrapsBothWays)
{
    struct {
        int from, step, to;
    } rows[] = {{9, 1, 1}, {1, -1, 9}, {4, 1, 5}, {5, -1, 4}};
    for (auto& r : rows) {
        cfg.slot = r.from;
        change_slot(r.step);
        EXPECT_EQ(cfg.slot, r.to);
        EXPECT_EQ(dbl.notices.back(), "Slot " + std::to_string(r.to));
    }
}

// ---- Gamepads arriving and leaving -----------------------------------------------

TEST_F(Input, ArrivalFillsTheSlotsByRememberedDeviceAndModel)
{
    // Both slots free, nothing remembered: connection order.
    {
        SDL_JoystickID a = attach("Pad A", 0x1111, 0x0001);
        SDL_JoystickID b = attach("Pad B", 0x2222, 0x0002);
        SDL_JoystickID c = attach("Pad C", 0x3333, 0x0003);
        pad_arrival(a);
        pad_arrival(b);
        pad_arrival(c);   // both taken: not opened
        pad_arrival(a);   // already open: ignored
        EXPECT_EQ(id_in(0), a);
        EXPECT_EQ(id_in(1), b);
        // Two notices for four arrivals: neither the third pad nor the repeated one announces
        // anything.
        EXPECT_EQ(dbl.notices, (std::vector<std::string>{"Gamepad 1: Pad A", "Gamepad 2: Pad B"}));
        TearDown();
        SetUp();
    }
    // Player 2's remembered pad arrives first; the next unknown pad takes slot 1.
    {
        SDL_JoystickID b = attach("Pad B", 0x2222, 0x0002);
        SDL_JoystickID c = attach("Pad C", 0x3333, 0x0003);
        // The remembered device is stored as the GUID text, index 1 being player 2. It has to be
        // written before the arrival that is meant to find it.
        snprintf(cfg.device[1], sizeof cfg.device[1], "%s", guid_of(b).c_str());
        pad_arrival(b);
        pad_arrival(c);
        EXPECT_EQ(id_in(1), b);
        EXPECT_EQ(id_in(0), c);
        TearDown();
        SetUp();
    }
    // Two of one model: the second goes on to the next free slot.
    {
        SDL_JoystickID a1 = attach("Twin", 0x4444, 0x0004);
        SDL_JoystickID a2 = attach("Twin", 0x4444, 0x0004);
        // SDL builds the GUID from the model and not from the single device, so twins cannot be
        // told apart by it. The test relies on that, and this check stops it if the two ever
        // differ.
        ASSERT_EQ(guid_of(a1), guid_of(a2));
        snprintf(cfg.device[0], sizeof cfg.device[0], "%s", guid_of(a1).c_str());
        pad_arrival(a1);
        pad_arrival(a2);
        EXPECT_EQ(id_in(0), a1);
        // Slot 1 remembers this GUID too, but it already holds the first twin. The second must not
        // push it out.
        EXPECT_EQ(id_in(1), a2);
        TearDown();
        SetUp();
    }
    // Player 1's remembered model displaces another model, which moves to slot 2.
    {
        SDL_JoystickID other = attach("Other", 0x5555, 0x0005);
        SDL_JoystickID mine = attach("Mine", 0x6666, 0x0006);
        snprintf(cfg.device[0], sizeof cfg.device[0], "%s", guid_of(mine).c_str());
        // Nothing matches this pad yet, so it takes slot 1 as the first free one, although that
        // slot remembers a different model.
        pad_arrival(other);
        EXPECT_EQ(id_in(0), other);
        pad_arrival(mine);
        EXPECT_EQ(id_in(0), mine);
        // The displaced pad is moved and stays open, so its player can go on playing in the other
        // slot.
        EXPECT_EQ(id_in(1), other);
    }
}

// Follows two pads from arrival through play to removal. Only the second has a stored profile, so
// its slot must take over that profile's bindings and style while the first stays on profile 0.
TEST_F(Input, ArrivalLoadsTheProfileOfTheGuidAndRemovalAnnouncesTheSlot)
{
    SDL_JoystickID a = attach("Pad A", 0x1111, 0x0001);
    SDL_JoystickID b = attach("Pad B", 0x2222, 0x0002);
    // The profile is found by its GUID. Its place in the array, 3, has nothing to do with the slot
    // the pad ends up in.
    snprintf(cfg.profiles[3].device, sizeof cfg.profiles[3].device, "%s", guid_of(b).c_str());
    cfg.profiles[3].bind[ACT_A] = SDL_GAMEPAD_BUTTON_NORTH;
    cfg.profiles[3].bind[ACT_D] = PAD_NONE;
    cfg.profiles[3].style = PAD_STYLE_NINTENDO;
    pad_arrival(a);
    pad_arrival(b);
    EXPECT_EQ(cfg.profile_of[0], 0);
    EXPECT_EQ(cfg.profile_of[1], 3);
    EXPECT_EQ(cfg.pad[1][ACT_A], SDL_GAMEPAD_BUTTON_NORTH);
    EXPECT_EQ(cfg.style[1], PAD_STYLE_NINTENDO);

    // Player 2's pad drives player 2 with the profile's binding.
    set_button(b, SDL_GAMEPAD_BUTTON_NORTH, true);
    // The button is held on the device itself here, so this sample checks the live reading of
    // player 2's pad without any event.
    input_sample_with(kb);
    EXPECT_EQ(vx.p2_joy, 0x10);
    EXPECT_EQ(vx.p1_joy, 0x00);
    // Released before the next part, so the bit found there can come only from the latched event.
    set_button(b, SDL_GAMEPAD_BUTTON_NORTH, false);
    // A press between frames is latched for the player whose pad it is.
    button(b, SDL_GAMEPAD_BUTTON_NORTH);
    button(a, SDL_GAMEPAD_BUTTON_NORTH);   // player 1's north is D
    input_sample_with(kb);
    EXPECT_EQ(vx.p2_joy, 0x10);
    // The same physical button means A (0x10) for player 2 and D (0x80) for player 1, because each
    // press is looked up in the bindings of the pad it came from.
    EXPECT_EQ(vx.p1_joy, 0x80);

    pad_removal(a);
    EXPECT_EQ(dbl.notices.back(), "Gamepad 1 disconnected");
    // The slot is left empty. Moving player 2's pad up would hand it to the other player in the
    // middle of a game.
    EXPECT_EQ(pads[0], nullptr);
    EXPECT_EQ(id_in(1), b) << "the other slot does not move";
}

TEST_F(Input, AScanOpensPadsWhoseArrivalWasMissed)
{
    SDL_JoystickID a = attach("Early Pad", 0x7777, 0x0007);
    pump();   // its arrival event is gone, as when the finder took it
    EXPECT_EQ(pads[0], nullptr);
    // The scan looks at the devices present now, so it does not depend on the event that was lost.
    // It can be called repeatedly without opening a pad twice.
    input_pads_scan();
    EXPECT_EQ(id_in(0), a);
    input_pads_scan();
    EXPECT_EQ(id_in(1), 0u) << "an open pad is not opened twice";
    // SDL may have no name for a pad. The null then becomes "?" and can go into a notice.
    EXPECT_STREQ(pad_display_name(nullptr), "?");
    EXPECT_STREQ(pad_display_name("Early Pad"), "Early Pad");
}

// ---- Shortcuts and navigation ------------------------------------------------------

TEST_F(Input, KeysGoToTheCaptureTheEditorTheSoundPageTheMenuOrTheGame)
{
    struct row {
        const char* what;
        int menu, sound, capture, edit;
        int sc;
        SDL_Keymod mod;
        bool repeat;
        const char* calls;
    } rows[] = {
        {"quick save in the game", 0, 0, 0, 0, SDL_SCANCODE_F5, 0, false, "fe_state_save"},
        {"quick load in the game", 0, 0, 0, 0, SDL_SCANCODE_F9, 0, false, "fe_state_load"},
        {"developer menu in the game", 0, 0, 0, 0, SDL_SCANCODE_F4, 0, false, "fe_dev_menu"},
        {"menu key opens the pause menu", 0, 0, 0, 0, SDL_SCANCODE_ESCAPE, 0, false, "menu_pause"},
        {"a repeat does nothing in the game", 0, 0, 0, 0, SDL_SCANCODE_F5, 0, true, ""},
        {"the menu takes Escape as back", 1, 0, 0, 0, SDL_SCANCODE_ESCAPE, 0, false, "menu_navigate(5)"},
        {"the menu repeats navigation", 1, 0, 0, 0, SDL_SCANCODE_DOWN, 0, true, "menu_navigate(1)"},
        {"shortcuts are off behind a menu", 1, 0, 0, 0, SDL_SCANCODE_F5, 0, false, ""},
        {"the menu has no rename", 1, 0, 0, 0, SDL_SCANCODE_R, 0, false, ""},
        {"screenshot inside a menu", 1, 0, 0, 0, SDL_SCANCODE_F12, 0, false, "screenshot"},
        {"screenshot on the sound page", 0, 1, 0, 0, SDL_SCANCODE_F12, 0, false, "screenshot"},
        {"the sound page renames", 0, 1, 0, 0, SDL_SCANCODE_F2, 0, false, "sounds_navigate(7)"},
        {"the sound page rumbles", 0, 1, 0, 0, SDL_SCANCODE_V, 0, false, "sounds_navigate(8)"},
        {"the sound page tabs", 0, 1, 0, 0, SDL_SCANCODE_PAGEDOWN, 0, false, "sounds_navigate(10)"},
        {"the sound page over its menu takes the keys", 1, 1, 0, 0, SDL_SCANCODE_V, 0, false, "sounds_navigate(8)"},
        {"the capture takes F12", 1, 0, 1, 0, SDL_SCANCODE_F12, 0, false, "menu_capture_key(69)"},
        {"the capture ignores repeats", 1, 0, 1, 0, SDL_SCANCODE_F12, 0, true, ""},
        {"the rename takes F12, repeats too", 0, 1, 0, 1, SDL_SCANCODE_F12, 0, true, "sounds_edit_key(69)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Has to come before the flags are set, since it clears them together with the log.
        doubles_reset();
        dbl.menu_open = r.menu;
        dbl.sounds_open = r.sound;
        dbl.capturing = r.capture;
        dbl.editing = r.edit;
        key(r.sc, r.repeat, r.mod);
        EXPECT_EQ(calls_text(), r.calls);
    }
}

// A capture must receive Return like any other key, whatever modifier is held, so nothing toggles
// there and the log shows scancode 40.
TEST_F(Input, AltReturnTogglesFullScreenEverywhereButTheCapture)
{
    struct {
        int menu, capture;
        int toggled;
    } rows[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 0}};
    for (auto& r : rows) {
        // Every row starts in a window, because the toggle works from the current setting.
        cfg.fullscreen = 0;
        doubles_reset();
        dbl.menu_open = r.menu;
        dbl.capturing = r.capture;
        key(SDL_SCANCODE_RETURN, false, SDL_KMOD_RALT);
        EXPECT_EQ(cfg.fullscreen, r.toggled);
        // Checked before F11 is sent, as that key adds a call of its own to the log.
        EXPECT_EQ(calls_text(), r.capture ? "menu_capture_key(40)" : "fe_fullscreen(1)");
        key(SDL_SCANCODE_F11);
        EXPECT_EQ(cfg.fullscreen, 0) << "F11 flips it back (or the capture takes it)";
    }
}

// Single-stepping belongs to the debug overlay. F6 does nothing until F3 has switched the overlay
// on, and then it both pauses and asks for one step, so the game stops again after that frame. F3
// also writes the setting, so cfg.debug follows the overlay.
TEST_F(Input, PauseStepAndTheDebugPanelFromKeys)
{
    key(SDL_SCANCODE_P);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(dbl.notices.back(), "Paused");
    key(SDL_SCANCODE_P);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(dbl.notices.back(), "Resume");

    key(SDL_SCANCODE_F6);
    EXPECT_EQ(step, 0) << "no step while the overlay is off";
    key(SDL_SCANCODE_F3);
    EXPECT_EQ(debug_enabled(), 1);
    EXPECT_EQ(cfg.debug, 1);
    key(SDL_SCANCODE_F6);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(step, 1);
    // A plain 1 is not the overlay's: it goes on (here to a shortcut bound to it).
    cfg.hotkey_keys[HK_SLOT_NEXT] = SDL_SCANCODE_1;
    key(SDL_SCANCODE_1);
    // The slot starts at 1 by default, so moving on gives slot 2. The shortcut runs although the
    // overlay is on.
    EXPECT_EQ(dbl.notices.back(), "Slot 2");
    key(SDL_SCANCODE_F3);
    EXPECT_EQ(cfg.debug, 0);
}

// Presses go straight to on_pad, while the held button is set on the virtual device, because a
// chord is recognised by asking the pad what else is down. Start and back work in either order: in
// the game they open the pause menu, and in a menu they go back.
TEST_F(Input, GamepadPressesNavigateChordAndRunShortcuts)
{
    SDL_JoystickID id = pad_in_slot1();
    struct row {
        const char* what;
        int menu, sound, capture;
        // The button that makes the press into a chord. It is held on the device without being
        // sent as a press, so it adds no call to the log.
        int hold;   // button held on the pad, -1 none
        int code;
        const char* calls;
    } rows[] = {
        {"guide opens the pause menu", 0, 0, 0, -1, SDL_GAMEPAD_BUTTON_GUIDE, "menu_pause"},
        {"back with start held opens the pause menu", 0, 0, 0, SDL_GAMEPAD_BUTTON_START, SDL_GAMEPAD_BUTTON_BACK,
         "menu_pause"},
        {"start with back held goes back in a menu", 1, 0, 0, SDL_GAMEPAD_BUTTON_BACK, SDL_GAMEPAD_BUTTON_START,
         "menu_navigate(5)"},
        {"south accepts in a menu", 1, 0, 0, -1, SDL_GAMEPAD_BUTTON_SOUTH, "menu_navigate(4)"},
        {"west is no menu code", 1, 0, 0, -1, SDL_GAMEPAD_BUTTON_WEST, ""},
        {"west rumbles on the sound page", 0, 1, 0, -1, SDL_GAMEPAD_BUTTON_WEST, "sounds_navigate(8)"},
        {"the sound page over its menu takes the buttons", 1, 1, 0, -1, SDL_GAMEPAD_BUTTON_WEST, "sounds_navigate(8)"},
        {"the chord does nothing on the sound page", 0, 1, 0, SDL_GAMEPAD_BUTTON_START, SDL_GAMEPAD_BUTTON_BACK, ""},
        {"left stick down navigates", 1, 0, 0, -1, 29, "menu_navigate(1)"},
        {"right stick navigates nothing", 1, 0, 0, -1, 33, ""},
        {"misc1 takes a screenshot in a menu", 1, 0, 0, -1, SDL_GAMEPAD_BUTTON_MISC1, "screenshot"},
        {"the capture takes the button", 1, 0, 1, -1, SDL_GAMEPAD_BUTTON_MISC1, "menu_capture_button(15)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        doubles_reset();
        dbl.menu_open = r.menu;
        dbl.sounds_open = r.sound;
        dbl.capturing = r.capture;
        if (r.hold >= 0) set_button(id, r.hold, true);
        on_pad(id, r.code, &paused);
        EXPECT_EQ(calls_text(), r.calls);
        // Without the release, the next row's press could still count as a chord.
        if (r.hold >= 0) set_button(id, r.hold, false);
    }
}

// Unlike a press, a held shortcut is read live from the key array and the pad at every call, so it
// ends as soon as the control is let go.
TEST_F(Input, HeldShortcutsFromKeysButtonsTriggersAndSticks)
{
    SDL_JoystickID id = pad_in_slot1();
    EXPECT_EQ(hk_held_with(HK_FAST_FORWARD, kb), 0);
    kb[SDL_SCANCODE_TAB] = true;
    EXPECT_EQ(hk_held_with(HK_FAST_FORWARD, kb), 1);
    kb[SDL_SCANCODE_TAB] = false;
    // The threshold is the same as for a press: 16001 is held and 16000 is not.
    set_trigger(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16001);
    EXPECT_EQ(hk_held_with(HK_FAST_FORWARD, kb), 1);
    set_trigger(id, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16000);
    EXPECT_EQ(hk_held_with(HK_FAST_FORWARD, kb), 0);
    cfg.hotkey_pad[HK_SERVICE] = 34;   // right stick left
    set_axis(id, SDL_GAMEPAD_AXIS_RIGHTX, -20000);
    EXPECT_EQ(hk_held_with(HK_SERVICE, kb), 1);
    // The same axis pushed the other way must not count. The code stands for one direction of the
    // stick, so the sign matters as well as the size.
    set_axis(id, SDL_GAMEPAD_AXIS_RIGHTX, 20000);
    EXPECT_EQ(hk_held_with(HK_SERVICE, kb), 0);
    // 0 means no key is bound, yet it is also a valid index into the array. The entry is set to
    // pressed to show that it is not looked up.
    cfg.hotkey_keys[HK_SERVICE] = 0;
    kb[0] = true;
    EXPECT_EQ(hk_held_with(HK_SERVICE, kb), 0) << "an unbound key never matches";
}

TEST_F(Input, TheMouseGoesToTheSoundPageOrTheMenu)
{
    // SDL_Event is a union, so only the part that belongs to the event's type may be filled in.
    // Writing the others as well would overwrite the same bytes.
    auto event = [](Uint32 type, int button_or_wheel) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = type;
        if (type == SDL_EVENT_MOUSE_WHEEL) e.wheel.y = (float)button_or_wheel;
        if (type == SDL_EVENT_MOUSE_BUTTON_DOWN || type == SDL_EVENT_MOUSE_BUTTON_UP) {
            e.button.button = (Uint8)button_or_wheel;
            e.button.x = 12;
            e.button.y = 34;
        }
        if (type == SDL_EVENT_MOUSE_MOTION) {
            e.motion.x = 12;
            e.motion.y = 34;
            // A relative movement of 10 is large enough to count as a real one and not as jitter.
            e.motion.xrel = 10;
        }
        input_event(&e, &paused, &step);
    };
    // The sound page comes before the menu, as it does for keys. There the wheel turns into one
    // navigation step for each event, so -2 still gives a single step down, while the menu
    // receives the amount itself. During a capture a click is dropped.
    struct row {
        const char* what;
        int menu, sound, capture;
        Uint32 type;
        int arg;
        const char* calls;
    } rows[] = {
        {"wheel up on the sound page", 0, 1, 0, SDL_EVENT_MOUSE_WHEEL, 1, "sounds_navigate(0)"},
        {"wheel down on the sound page", 0, 1, 0, SDL_EVENT_MOUSE_WHEEL, -2, "sounds_navigate(1)"},
        {"right button on the sound page", 0, 1, 0, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT, "sounds_navigate(5)"},
        {"the sound page over its menu takes the wheel", 1, 1, 0, SDL_EVENT_MOUSE_WHEEL, -2, "sounds_navigate(1)"},
        {"wheel in a menu", 1, 0, 0, SDL_EVENT_MOUSE_WHEEL, -1, "menu_mouse_wheel(-1)"},
        {"motion in a menu", 1, 0, 0, SDL_EVENT_MOUSE_MOTION, 0, "menu_mouse_move(12034)"},
        {"left button in a menu", 1, 0, 0, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, "menu_mouse_click(12034)"},
        {"right button in a menu", 1, 0, 0, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT, "menu_navigate(5)"},
        {"a release does nothing", 1, 0, 0, SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_LEFT, ""},
        {"nothing while a control is captured", 1, 0, 1, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, ""},
        {"nothing in the game", 0, 0, 0, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, ""},
    };
    for (const row& r : rows) {
        doubles_reset();
        dbl.menu_open = r.menu;
        dbl.sounds_open = r.sound;
        dbl.capturing = r.capture;
        event(r.type, r.arg);
        EXPECT_EQ(calls_text(), r.calls) << r.what;
    }
}

// A window resized under a still pointer sends a motion to where the pointer
// already was: the menu's cursor stays on the row the keys chose.
TEST_F(Input, OnlyAPointerSeenSomewhereNewMovesTheMenuCursor)
{
    input_reset(0);
    dbl.menu_open = 1;
    auto at = [&](float x, float y) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.x = x;
        e.motion.y = y;
        // The relative movement is the same in every event, so only a change of position can
        // explain the different results.
        e.motion.xrel = 5;
        // Clears the log for each event but leaves the input module alone, so the last pointer
        // position is remembered from one call to the next.
        doubles_reset();
        dbl.menu_open = 1;
        input_event(&e, &paused, &step);
        return calls_text();
    };
    EXPECT_EQ(at(40, 50), "menu_mouse_move(40050)") << "the first position seen";
    EXPECT_EQ(at(40, 50), "") << "the same place again";
    EXPECT_EQ(at(41, 50), "menu_mouse_move(41050)");
    EXPECT_EQ(at(41, 51), "menu_mouse_move(41051)");
    EXPECT_EQ(at(41, 51), "");
    // The reset forgets the position, so the same place counts as new once more.
    input_reset(0);
    EXPECT_EQ(at(41, 51), "menu_mouse_move(41051)") << "a new loop has seen no pointer yet";
}

// Walks through one session with made-up times. The cursor needs a recent mouse movement or an
// open menu, and a press on the gamepad overrides both until the mouse really moves.
TEST_F(Input, TheCursorHidesForTheGamepadAndAfterTwoIdleSeconds)
{
    SDL_JoystickID id = pad_in_slot1();
    // One second in nanoseconds, the unit of the times passed to input_reset and input_cursor.
    const uint64_t s = 1000000000ull;
    input_reset(10 * s);
    input_cursor(10 * s);
    EXPECT_EQ(cursor_shown, 1);
    // The reset at 10 s counts as the last mouse movement, so this call is 1 ns over two seconds.
    input_cursor(12 * s + 1);
    EXPECT_EQ(cursor_shown, 0) << "idle for 2 s";
    dbl.menu_open = 1;
    // The mouse has been idle for ten seconds by now, so the cursor is shown only because of the
    // open menu.
    input_cursor(20 * s);
    EXPECT_EQ(cursor_shown, 1) << "a menu shows it";

    on_pad(id, SDL_GAMEPAD_BUTTON_SOUTH, &paused);
    input_cursor(20 * s);
    EXPECT_EQ(cursor_shown, 0) << "the gamepad hides it, even in a menu";
    // A nudge of 2 and 1 is what a bumped table produces, and it must not end the gamepad mode.
    // The 10 sent afterwards does.
    motion(2, 1);
    input_cursor(20 * s);
    EXPECT_EQ(cursor_shown, 0) << "jitter keeps it hidden";
    motion(10, 0);
    EXPECT_EQ(pad_mode, 0);
    dbl.menu_open = 0;
    // The time of the movement is read back from the module, because the test does not choose it.
    // The menu is closed first, so only the movement can keep the cursor visible.
    input_cursor(last_mouse_ns + 1);
    EXPECT_EQ(cursor_shown, 1) << "a real movement shows it";
    // Exactly two seconds already hide the cursor.
    input_cursor(last_mouse_ns + 2 * s);
    EXPECT_EQ(cursor_shown, 0);

    // With the setting off, the same button press must not switch to gamepad mode at all.
    cfg.gamepad_hides_cursor = 0;
    on_pad(id, SDL_GAMEPAD_BUTTON_SOUTH, &paused);
    EXPECT_EQ(pad_mode, 0);
}

}  // namespace
