// The control panel and the buttons' names: the pad family per SDL3 type,
// pad_label per family, pad_use with actions before shortcuts, the
// keyboard's keys and colours, the gamepad's leader labels sorted by y,
// the face glyphs, the legend and the binding box, through the recording
// sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menu/menu_clock.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "platform/testing.h"
#include "services/lang.h"
#include "services/ui_text.h"
#include "menu_draw_record.h"
#include "menu_model_fixture.h"
#include "tests/support/test_env.h"

namespace {

// The naming and lookup functions are called directly, and the control panel is drawn on its own
// into a recording whose fills, lines and texts are then searched by place, font or wording. The
// tests steer it through shared state: the style, the bindings, the edited player, the language
// and the model's clock. These have to be set before panel(), which begins a new recording.
// Expected positions are worked out again in each test from the panel's measures. In the drawings
// amber stands for a player's actions and this cyan for the shortcuts.
constexpr uint32_t CYAN = 0x6FC3D3;

struct MenuControls : MenuModel {
    menu_record r;
    void SetUp() override
    {
        MenuModel::SetUp();
        // panel() calls draw_controls_panel directly and passes no canvas size, so the canvas is
        // fixed here. At K = 1 one unit is one pixel and the expected sizes need no scaling.
        VW = 960;
        VH = 720;
        K = 1;
    }
    // The panel of a 960 x 720 controls tab: x 500, 396 wide, 440 high from 186.
    void panel(const menu_page* page, int item)
    {
        // The panel function receives no page, so the page at the bottom of the stack is what
        // makes it draw the keyboard or the gamepad. An item of -1 means that no control is
        // selected.
        m.depth = 0;
        m.stack[0] = page;
        r.start();
        draw_controls_panel(500, 186, 396, 440, item);
        ASSERT_EQ(r.rec.dropped, 0);
    }
    // Blink on: the 450 ms period's count is odd.
    void blink(bool on) { model_now = (on ? 451 : 900) * 1000000ull + 450000000000ull * 2; }
};

uint32_t ink(uint32_t rgb) { return menu_text_colour(rgb); }

// Needs no fixture, since the family depends on the type alone. Types without names of their own,
// from unknown to GameCube and Steam, fall back to the Xbox family. The last two are compiled only
// where the SDL headers declare them.
TEST(PadNames, FamilyPerSdl3Type)
{
    struct Row { int type; int family; const char* what; };
    const Row rows[] = {
        {SDL_GAMEPAD_TYPE_UNKNOWN, PAD_FAMILY_XBOX, "unknown"},
        {SDL_GAMEPAD_TYPE_STANDARD, PAD_FAMILY_XBOX, "standard"},
        {SDL_GAMEPAD_TYPE_XBOX360, PAD_FAMILY_XBOX, "Xbox 360"},
        {SDL_GAMEPAD_TYPE_XBOXONE, PAD_FAMILY_XBOX, "Xbox One"},
        {SDL_GAMEPAD_TYPE_PS3, PAD_FAMILY_PLAYSTATION, "PS3"},
        {SDL_GAMEPAD_TYPE_PS4, PAD_FAMILY_PLAYSTATION, "PS4"},
        {SDL_GAMEPAD_TYPE_PS5, PAD_FAMILY_PLAYSTATION, "PS5"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, PAD_FAMILY_NINTENDO, "Switch Pro"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT, PAD_FAMILY_NINTENDO, "left Joy-Con"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT, PAD_FAMILY_NINTENDO, "right Joy-Con"},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, PAD_FAMILY_NINTENDO, "Joy-Con pair"},
#if SDL_VERSION_ATLEAST(3, 4, 0)
        {SDL_GAMEPAD_TYPE_GAMECUBE, PAD_FAMILY_XBOX, "GameCube"},
        {SDL_GAMEPAD_TYPE_STEAM, PAD_FAMILY_XBOX, "Steam"},
#endif
    };
    for (const Row& r : rows) EXPECT_EQ(pad_family(r.type), r.family) << r.what;
}

// With no gamepad the automatic style gives the Xbox One type, as the arcade style does.
TEST_F(MenuControls, StyleGivesTheType)
{
    struct Row { int style; int type; };
    const Row rows[] = {
        {PAD_STYLE_AUTO, SDL_GAMEPAD_TYPE_XBOXONE},   // no gamepad
        {PAD_STYLE_XBOX, SDL_GAMEPAD_TYPE_XBOXONE},
        {PAD_STYLE_PLAYSTATION, SDL_GAMEPAD_TYPE_PS4},
        {PAD_STYLE_NINTENDO, SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO},
        {PAD_STYLE_ARCADE, SDL_GAMEPAD_TYPE_XBOXONE},
    };
    for (int player : {0, 1})
        for (const Row& row : rows) {
            bind_player = player;
            cfg.style[player] = row.style;
            // The other player gets a different style on purpose: if pad_type() read the wrong
            // player, most rows would come out as PS4.
            cfg.style[1 - player] = PAD_STYLE_PLAYSTATION;
            EXPECT_EQ(pad_type(), row.type) << player << " " << row.style;
        }
}

// The automatic style asks SDL for the type of the player's gamepad.
TEST_F(MenuControls, AutomaticStyleFollowsTheConnectedPad)
{
    // Set before SDL starts so that the dummy video driver is the one in force and a run needs no
    // display.
    env_set("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_JoystickID id = platform_test_attach_virtual_gamepad("Menu Pad", 0x054c, 0x09cc);
    ASSERT_NE(id, 0u);
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_TRUE(pad);
    // Hands the opened pad to the menu as player 1's gamepad; without it the automatic style would
    // fall back to Xbox One.
    fe_answers.gamepad[0] = pad;
    cfg.style[0] = PAD_STYLE_AUTO;
    // The expected type is asked of SDL and not written down, so the test holds whatever type SDL
    // gives the virtual pad.
    EXPECT_EQ(pad_type(), (int)SDL_GetGamepadType(pad));
    EXPECT_STREQ(pad_label(5), pad_label_for(SDL_GetGamepadType(pad), 5));
    cfg.style[0] = PAD_STYLE_NINTENDO;
    EXPECT_EQ(pad_type(), SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO) << "a chosen style wins over the pad";
    // The pointer is withdrawn before the pad is closed, because closing frees it and a later
    // pad_type() would read freed memory. The device is detached after that, and SDL is shut down
    // last.
    fe_answers.gamepad[0] = nullptr;
    SDL_CloseGamepad(pad);
    platform_test_detach_virtual_gamepad(id);
    SDL_Quit();
}

// Three PlayStation columns are needed because names differ within the family: input 4 is Select,
// Share or Create. A label therefore depends on the type and not just the family. Nintendo's A/B
// and X/Y trade places, as inputs are numbered by position.
TEST_F(MenuControls, ButtonNamesPerFamily)
{
    struct Row { int input; const char *xbox, *ps3, *ps4, *ps5, *nintendo; };
    const Row rows[] = {
        {0, "A", "Cross", "Cross", "Cross", "B"},
        {1, "B", "Circle", "Circle", "Circle", "A"},
        {2, "X", "Square", "Square", "Square", "Y"},
        {3, "Y", "Triangle", "Triangle", "Triangle", "X"},
        {4, "Back", "Select", "Share", "Create", "-"},
        {5, "Guide", "PS", "PS", "PS", "Home"},
        {6, "Start", "Start", "Options", "Options", "+"},
        {7, "LS", "L3", "L3", "L3", "LS"},
        {8, "RS", "R3", "R3", "R3", "RS"},
        {9, "LB", "L1", "L1", "L1", "L"},
        {10, "RB", "R1", "R1", "R1", "R"},
        {11, "D-pad up", "D-pad up", "D-pad up", "D-pad up", "D-pad up"},
        {14, "D-pad right", "D-pad right", "D-pad right", "D-pad right", "D-pad right"},
        {15, "Share", "Mute", "Mute", "Mute", "Capture"},
        {16, "P1", "P1", "P1", "P1", "P1"},
        {19, "P4", "P4", "P4", "P4", "P4"},
        {20, "Touchpad", "Touchpad", "Touchpad", "Touchpad", "Touchpad"},
        {21, "misc2", "misc2", "misc2", "misc2", "misc2"},
        {25, "misc6", "misc6", "misc6", "misc6", "misc6"},
        {26, "LT", "L2", "L2", "L2", "ZL"},
        {27, "RT", "R2", "R2", "R2", "ZR"},
        {28, "Left stick up", "Left stick up", "Left stick up", "Left stick up", "Left stick up"},
        {35, "Right stick right", "Right stick right", "Right stick right", "Right stick right", "Right stick right"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_XBOXONE, row.input), row.xbox) << row.input;
        EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_PS3, row.input), row.ps3) << row.input;
        EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_PS4, row.input), row.ps4) << row.input;
        EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_PS5, row.input), row.ps5) << row.input;
        EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, row.input), row.nintendo) << row.input;
    }
#if SDL_VERSION_ATLEAST(3, 4, 0)
    EXPECT_STREQ(pad_label_for(SDL_GAMEPAD_TYPE_GAMECUBE, 1), "X") << "GameCube: A X B Y by position";
#endif
    // Through the edited player's style.
    cfg.style[0] = PAD_STYLE_XBOX;
    EXPECT_STREQ(pad_label(4), "Back");
    cfg.style[0] = PAD_STYLE_PLAYSTATION;
    EXPECT_STREQ(pad_label(4), "Share");
    cfg.style[0] = PAD_STYLE_NINTENDO;
    EXPECT_STREQ(pad_label(4), "-");
    EXPECT_EQ(pad_label(-1), nullptr);
    // EXPECT_EQ on two char pointers compares addresses, so for 40 pad_label must hand back
    // exactly what pad_input_name returns. Input 35 is the last one named in the table above, and
    // 36 has no label.
    EXPECT_EQ(pad_label(40), pad_input_name(40));
    EXPECT_EQ(pad_label(36), nullptr);
    // Shape, D-pad and stick names are translated; the others stand as they are.
    lang_set(LANG_ES);
    cfg.style[0] = PAD_STYLE_PLAYSTATION;
    EXPECT_STREQ(pad_label(0), "Cruz");
    EXPECT_STREQ(pad_label(2), tr("Square"));
    EXPECT_STREQ(pad_label(11), tr("D-pad up"));
    // Guards the line before it: if the Spanish text were missing and tr() gave back the English,
    // the two would still be equal.
    EXPECT_STRNE(pad_label(11), "D-pad up");
    EXPECT_STREQ(pad_label(29), tr("Left stick down"));
    EXPECT_STREQ(pad_label(6), "Options");
}

// The result is 1 for an action, 2 for a shortcut and 0 for neither. The input -1 stands for an
// unbound control and must not match rows that have no binding.
TEST_F(MenuControls, PadUseActionsWinOverShortcuts)
{
    struct Row { int input; int use; const char* name; };
    const Row rows[] = {
        {0, 1, "B (jump)"},  {2, 1, "A (fire)"},      {4, 1, "Coin"},       {10, 1, "Autofire"},
        {5, 2, "Menu"},      {27, 2, "Fast forward"}, {15, 2, "Screenshot"}, {7, 0, "untouched"},
        {26, 0, "untouched"}, {-1, 0, "untouched"},
    };
    for (const Row& row : rows) {
        // Set afresh for each row, which shows that pad_use leaves the name alone when it returns
        // 0.
        const char* name = "untouched";
        EXPECT_EQ(pad_use(row.input, &name), row.use) << row.input;
        EXPECT_STREQ(name, row.name) << row.input;
    }
    // Bound twice: the action is searched first.
    cfg.hotkey_pad[HK_PAUSE] = 0;
    const char* name = nullptr;
    EXPECT_EQ(pad_use(0, &name), 1);
    EXPECT_STREQ(name, "B (jump)");
    // Only the edited player's actions count; the shortcuts are shared.
    cfg.pad[1][ACT_D] = 7;
    // Input 7 is now player 2's D. Player 1 is being edited, so it still counts as unused until
    // bind_player changes.
    EXPECT_EQ(pad_use(7, &name), 0);
    bind_player = 1;
    EXPECT_EQ(pad_use(7, &name), 1);
    EXPECT_STREQ(name, "D");
    lang_set(LANG_ES);
    EXPECT_EQ(pad_use(27, &name), 2);
    EXPECT_STREQ(name, tr("Fast forward"));
    EXPECT_STRNE(name, "Fast forward");
}

// The key table is 18.25 units wide and 6.25 high. Fitted to the panel's inner width of 396 - 36 =
// 360, one unit is 19.726, and the drawing is centred in the 328 left between heading and legend:
// its top is at 250 + (328 - 123.3) / 2 = 352.4.
TEST_F(MenuControls, KeyboardTableAndGeometry)
{
    int n = 0;
    float widest = 0;
    for (const keyboard_key& k : KEYS) {
        n++;
        widest = std::max(widest, k.x + k.w);
    }
    EXPECT_EQ(n, 87);
    EXPECT_FLOAT_EQ(widest, 18.25f);
    EXPECT_FLOAT_EQ(KEYS[86].y + 1, 6.25f);

    panel(&P_KEYBOARD, -1);
    // iw = 360: u = 19.726, gap 1.578; a one-unit key is about 18.15 square.
    float u = 360 / 18.25f, g = 0.08f * u, ah = 440 - 64 - 40 - 8, oy = 186 + 64 + (ah - 6.25f * u) / 2;
    // Esc is at the table's origin, so it sits at the inner left edge, 500 + 18. A key is drawn
    // one gap smaller than its cell: 19.726 - 1.578 = 18.148.
    int esc = r.fill_at(518, oy, u - g, u - g);
    ASSERT_GE(esc, 0);
    EXPECT_NEAR(r.op(esc).rect.w, 18.148f, 1e-2);
    EXPECT_EQ(r.op(esc).colour.r, 0x6F) << "Esc is the Menu shortcut: cyan";
    int space = r.fill_at(518 + 3.75f * u, oy + 5.25f * u, 6.25f * u - g, u - g);
    ASSERT_GE(space, 0);
    // The space bar is in the bottom row, and its lower edge marks the end of the drawing: 123.3
    // less the one gap that follows a key, so 121.7.
    EXPECT_NEAR(r.op(space).rect.y + r.op(space).rect.h - oy, 6.25f * u - g, 1e-3) << "the drawing is 123.3 high";
    EXPECT_NEAR(6.25f * u, 123.3f, 0.05);
}

TEST_F(MenuControls, KeyColoursByRuleAndTheSelectedKeyBlinks)
{
    panel(&P_KEYBOARD, -1);
    float u = 360 / 18.25f, g = 0.08f * u, ah = 440 - 64 - 40 - 8, oy = 186 + 64 + (ah - 6.25f * u) / 2;
    // Full amber is a key of the edited player, amber at alpha 90 one of the other player, cyan a
    // shortcut, and the dark fill with a grey cap a key that nobody uses.
    struct Case { const char* cap; uint32_t fill; int alpha; uint32_t cap_colour; };
    const Case cases[] = {
        {"Z", MENU_AMBER, 255, MENU_INK},   {"X", MENU_AMBER, 255, MENU_INK}, {"1", MENU_AMBER, 255, MENU_INK},
        {"5", MENU_AMBER, 255, MENU_INK},   {"B", MENU_AMBER, 255, MENU_INK}, {"P", CYAN, 255, MENU_INK},
        {"F5", CYAN, 255, MENU_INK},         {"Tab", CYAN, 255, MENU_INK},    {"F12", CYAN, 255, MENU_INK},
        {"I", MENU_AMBER, 90, MENU_TEXT},    {"A", MENU_AMBER, 90, MENU_TEXT}, {"2", MENU_AMBER, 90, MENU_TEXT},
        {"G", MENU_AMBER, 90, MENU_TEXT},    {"Q", 0x101315, 255, 0x8A9298},   {"Enter", 0x101315, 255, 0x8A9298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        const keyboard_key* k = nullptr;
        for (const keyboard_key& key : KEYS)
            if (std::string(key.cap_text) == c.cap) k = &key;
        ASSERT_TRUE(k);
        int i = r.fill_at(518 + k->x * u, oy + k->y * u, k->w * u - g, u - g);
        ASSERT_GE(i, 0);
        const SDL_Color& col = r.op(i).colour;
        EXPECT_EQ((uint32_t)col.r << 16 | (uint32_t)col.g << 8 | col.b, c.fill);
        EXPECT_EQ(col.a, c.alpha);
        bool cap = false;
        // The cap is matched by its centre within the key as well as by its text. Caps of three
        // letters or more are set smaller: 0.3 x 19.726 = 5.9 for "Tab" against 7.9 for "Z".
        for (const drawn_text& t : r.texts)
            if (t.text == c.cap && near(t.x, 518 + k->x * u + (k->w * u - g) / 2)) {
                cap = true;
                EXPECT_EQ(t.colour, ink(c.cap_colour));
                EXPECT_EQ(t.font, UI_FONT_SEMIBOLD);
                EXPECT_NEAR(t.px, (strlen(c.cap) >= 3 ? 0.3f : 0.4f) * u, 1e-3) << "every cap fits";
            }
        EXPECT_TRUE(cap);
    }
    // The Up row selected: the Up arrow's frame 2 units out, text colour while
    // the blink is on, amber while it is off.
    const keyboard_key* up_key = nullptr;
    for (const keyboard_key& key : KEYS)
        if (key.scancode == 82) up_key = &key;
    ASSERT_TRUE(up_key);
    // A selected control makes room for the binding box: fh 92.
    float ah_sel = 440 - 64 - 92 - 8, oy_sel = 186 + 64 + (ah_sel - 6.25f * u) / 2;
    // The taller box takes 92 in place of 40, so the space shrinks by 52 and the centred keyboard
    // moves up by half of that, 26 units.
    float x = 518 + up_key->x * u, y = oy_sel + up_key->y * u;
    for (bool on : {true, false}) {
        // The offset of 900 s is 2000 whole periods of 450 ms. Adding 451 ms reaches period 2001,
        // which is odd and therefore on, and adding 900 ms reaches 2002, which is off.
        blink(on);
        panel(&P_KEYBOARD, ITEM_ACTION_FIRST);
        int i = r.fill_at(x - 2, y - 2, u - g + 4, 2);
        ASSERT_GE(i, 0) << on;
        // The red byte is enough to tell the two colours apart, 0xEC for the text colour and 0xF2
        // for amber.
        EXPECT_EQ(r.op(i).colour.r, on ? 0xEC : 0xF2) << on;
        // The lookup is case-sensitive: "UP" is the control's name in capitals and "Up" the name
        // of the key bound to it.
        ASSERT_TRUE(r.text("UP"));
        EXPECT_TRUE(r.text("Up")) << "SDL's name of the bound key";
        EXPECT_EQ(r.text("Up")->align, TEXT_RIGHT);
        EXPECT_FLOAT_EQ(r.text("Up")->x, 518 + 360 - 14);
    }
    EXPECT_FALSE(r.text("Other player") == nullptr) << "the keyboard's legend";
    // Scancode 0 means unbound, for which the box shows a grey dash in place of a key name.
    cfg.keys[0][ACT_UP] = 0;
    panel(&P_KEYBOARD, ITEM_ACTION_FIRST);
    ASSERT_TRUE(r.text("—"));
    EXPECT_EQ(r.text("—")->colour, ink(0x8A9298));
}

// On the gamepad tab with the default bindings, the labels of each column
// read top to bottom in the parts' y order, ties in table order.
TEST_F(MenuControls, LeaderLabelsSortedByY)
{
    cfg.style[0] = PAD_STYLE_XBOX;
    panel(&P_GAMEPAD, -1);
    std::vector<const drawn_text*> left, right;
    // Leader labels have no mark of their own, so font, size and letter spacing separate them from
    // the panel's other texts. The alignment then gives the column, since labels on the left end
    // at their leader and those on the right begin there.
    for (const drawn_text& t : r.texts)
        if (t.font == UI_FONT_SEMIBOLD && t.px <= 13 && t.spacing == 0) {
            if (t.align == TEXT_RIGHT) left.push_back(&t);
            else if (t.align == TEXT_LEFT) right.push_back(&t);
        }
    // Takes the list by value, so sorting it for the comparison leaves left and right in recorded
    // order.
    auto names = [](std::vector<const drawn_text*> v) {
        std::sort(v.begin(), v.end(), [](const drawn_text* a, const drawn_text* b) { return a->y < b->y; });
        std::vector<std::string> out;
        for (const drawn_text* t : v) out.push_back(t->text);
        return out;
    };
    EXPECT_EQ(names(left), (std::vector<std::string>{"Coin", "Up", "Left", "Right", "Down"}));
    EXPECT_EQ(names(right), (std::vector<std::string>{"Fast forward", "Autofire", "Menu", "D", "Start", "A (fire)",
                                                        "C (grenade)", "Screenshot", "B (jump)"}));
    // Columns: side = min(130, 90) = 90; text ends at 518 + 82 and starts at 518 + 360 - 82.
    for (const drawn_text* t : left) EXPECT_FLOAT_EQ(t->x, 518 + 90 - 8);
    for (const drawn_text* t : right) {
        EXPECT_FLOAT_EQ(t->x, 518 + 360 - 90 + 8);
        bool shortcut = t->text == "Fast forward" || t->text == "Menu" || t->text == "Screenshot";
        EXPECT_EQ(t->colour, ink(shortcut ? CYAN : MENU_AMBER)) << t->text;
    }
    // Nine labels spread over lh: the steps are equal and the first is half a step down.
    std::vector<float> ys;
    for (const drawn_text* t : right) ys.push_back(t->y);
    std::sort(ys.begin(), ys.end());
    float step = ys[1] - ys[0];
    for (size_t i = 2; i < ys.size(); i++) EXPECT_NEAR(ys[i] - ys[i - 1], step, 1e-3);
    float ah = 440 - 64 - 40 - 8;
    // Here s = min(180 / 190, 328 / 150) = 0.947, limited by the width between the two label
    // columns. The drawing would need 130 * 0.947 + 20 = 143, but nine labels at 24 each need 216,
    // so lh is 216, the step 24 and the first label stands at 250 + 56 + 12 = 318.
    float s = std::min((360 - 180) / 190.0f, ah / 150);
    float lh = std::min(ah, std::max(130 * s + 20, 24.0f * 9));
    EXPECT_NEAR(step, lh / 9, 1e-3);
    EXPECT_NEAR(ys[0], 186 + 64 + (ah - lh) / 2 + step / 2, 1e-3);
    // No gamepad: the notice above the drawing.
    ASSERT_TRUE(r.text("NO GAMEPAD CONNECTED"));
    EXPECT_FLOAT_EQ(r.text("NO GAMEPAD CONNECTED")->x, 500 + 198);
    EXPECT_TRUE(r.text("GAMEPAD  ·  PLAYER 1"));
    EXPECT_FALSE(r.text("Other player")) << "the gamepad's legend has two entries";
    // The heading and the labels follow the language.
    lang_set(LANG_ES);
    bind_player = 1;
    panel(&P_GAMEPAD, -1);
    char player[48], head[96];
    // Builds the heading from the same translated pieces, then puts it in capitals. The check that
    // it differs from the English keeps a missing translation from passing unnoticed.
    snprintf(player, sizeof player, tr("Player %d"), 2);
    snprintf(head, sizeof head, "%s  ·  %s", tr("GAMEPAD"), player);
    EXPECT_STRNE(head, "GAMEPAD  ·  Player 2");
    EXPECT_TRUE(r.text(menu_upper(head)));
    EXPECT_TRUE(r.text(tr("Fast forward")));
}

// Face buttons draw what SDL's label for the family's type says.
TEST_F(MenuControls, FaceGlyphsFollowTheFamily)
{
    // A geometry operation with four vertices is taken as one straight stroke. That also counts
    // strokes outside the face buttons, so only the difference between two styles has a meaning.
    auto count_lines_and_letters = [&](int* lines, int* letters) {
        *lines = 0;
        *letters = 0;
        for (int i : r.of_kind(DRAW_GEOMETRY))
            if (r.op(i).vertices == 4) (*lines)++;
        for (const drawn_text& t : r.texts)
            if (t.font == UI_FONT_BOLD && (t.text == "A" || t.text == "B" || t.text == "X" || t.text == "Y"))
                (*letters)++;
    };
    int lines, letters;
    cfg.style[0] = PAD_STYLE_XBOX;
    panel(&P_GAMEPAD, -1);
    count_lines_and_letters(&lines, &letters);
    // Kept as the base: the bindings stay the same between styles, so the other strokes cancel out
    // and the difference is what the PlayStation shapes add.
    int xbox_lines = lines;
    EXPECT_EQ(letters, 4);
    cfg.style[0] = PAD_STYLE_NINTENDO;
    panel(&P_GAMEPAD, -1);
    count_lines_and_letters(&lines, &letters);
    EXPECT_EQ(letters, 4);
    cfg.style[0] = PAD_STYLE_PLAYSTATION;
    panel(&P_GAMEPAD, -1);
    count_lines_and_letters(&lines, &letters);
    EXPECT_EQ(letters, 0);
    EXPECT_EQ(lines - xbox_lines, 2 + 3) << "the cross's two strokes and the triangle's three";
    // Arcade style: the stick's body and the buttons' names on them.
    cfg.style[0] = PAD_STYLE_ARCADE;
    // A control is selected here so that the binding box appears. The arcade style goes by the
    // Xbox One names, so player 1's A, bound to input 2, reads "X".
    panel(&P_GAMEPAD, ITEM_ACTION_FIRST + 4);
    EXPECT_TRUE(r.text("A (FIRE)")) << "the binding box names the control";
    EXPECT_TRUE(r.text("X")) << "player 1's A is the west button";
    EXPECT_TRUE(r.text("LT")) << "arcade buttons carry their names";
}

}   // namespace
