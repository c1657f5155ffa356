// The control panel of the keyboard and gamepad tabs: a keyboard or a
// gamepad (or an arcade stick) with the edited player's bindings coloured
// and labelled, a legend and the selected control's binding; and the
// buttons' names in the way the player's kind of pad prints them.
#include <stdio.h>
#include <string.h>

#include "frontend/frontend.h"
#include "menu/menu_clock.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/ui_text.h"

// Turns the stored bindings in cfg into a picture, afresh on each call, with no state kept between
// frames. draw_controls_panel is the way in: it resolves the menu item to a control, splits the
// panel into heading, diagram and footer, and hands the diagram's area to keyboard or gamepad.
// Both look up what each key or input does for bind_player and colour it: amber for an action,
// cyan for a shortcut, a blinking pale tone for the selected control. Names take a separate path,
// from pad_type through pad_family to pad_label_for, so the same input number reads differently
// per kind of pad.
constexpr uint32_t CYAN = 0x6FC3D3, GREY = 0x8A9298, KEY_FACE = 0x101315, BODY = 0x4A545B, BODY_INNER = 0x272E33,
                   RING_INNER = 0x343C42, BALL = 0xC0392B, BALL_LIGHT = 0xE8786C;

// A keyboard without a number pad, 18.25 x 6.25 key units from the top
// left of Esc; "^0".."^3" are arrows right, up, down, left.
const keyboard_key KEYS[KEY_COUNT] = {
    {41, 0, 0, 1, "Esc"},
    {58, 2, 0, 1, "F1"}, {59, 3, 0, 1, "F2"}, {60, 4, 0, 1, "F3"}, {61, 5, 0, 1, "F4"},
    {62, 6.5f, 0, 1, "F5"}, {63, 7.5f, 0, 1, "F6"}, {64, 8.5f, 0, 1, "F7"}, {65, 9.5f, 0, 1, "F8"},
    {66, 11, 0, 1, "F9"}, {67, 12, 0, 1, "F10"}, {68, 13, 0, 1, "F11"}, {69, 14, 0, 1, "F12"},
    {70, 15.25f, 0, 1, "PrtSc"}, {71, 16.25f, 0, 1, "ScrLk"}, {72, 17.25f, 0, 1, "Pause"},

    {53, 0, 1.25f, 1, "`"},
    {30, 1, 1.25f, 1, "1"}, {31, 2, 1.25f, 1, "2"}, {32, 3, 1.25f, 1, "3"}, {33, 4, 1.25f, 1, "4"},
    {34, 5, 1.25f, 1, "5"}, {35, 6, 1.25f, 1, "6"}, {36, 7, 1.25f, 1, "7"}, {37, 8, 1.25f, 1, "8"},
    {38, 9, 1.25f, 1, "9"}, {39, 10, 1.25f, 1, "0"}, {45, 11, 1.25f, 1, "-"}, {46, 12, 1.25f, 1, "="},
    {42, 13, 1.25f, 2, "Bksp"}, {73, 15.25f, 1.25f, 1, "Ins"}, {74, 16.25f, 1.25f, 1, "Home"},
    {75, 17.25f, 1.25f, 1, "PgUp"},

    {43, 0, 2.25f, 1.5f, "Tab"},
    {20, 1.5f, 2.25f, 1, "Q"}, {26, 2.5f, 2.25f, 1, "W"}, {8, 3.5f, 2.25f, 1, "E"}, {21, 4.5f, 2.25f, 1, "R"},
    {23, 5.5f, 2.25f, 1, "T"}, {28, 6.5f, 2.25f, 1, "Y"}, {24, 7.5f, 2.25f, 1, "U"}, {12, 8.5f, 2.25f, 1, "I"},
    {18, 9.5f, 2.25f, 1, "O"}, {19, 10.5f, 2.25f, 1, "P"}, {47, 11.5f, 2.25f, 1, "["}, {48, 12.5f, 2.25f, 1, "]"},
    {49, 13.5f, 2.25f, 1.5f, "\\"}, {76, 15.25f, 2.25f, 1, "Del"}, {77, 16.25f, 2.25f, 1, "End"},
    {78, 17.25f, 2.25f, 1, "PgDn"},

    {57, 0, 3.25f, 1.75f, "Caps"},
    {4, 1.75f, 3.25f, 1, "A"}, {22, 2.75f, 3.25f, 1, "S"}, {7, 3.75f, 3.25f, 1, "D"}, {9, 4.75f, 3.25f, 1, "F"},
    {10, 5.75f, 3.25f, 1, "G"}, {11, 6.75f, 3.25f, 1, "H"}, {13, 7.75f, 3.25f, 1, "J"}, {14, 8.75f, 3.25f, 1, "K"},
    {15, 9.75f, 3.25f, 1, "L"}, {51, 10.75f, 3.25f, 1, ";"}, {52, 11.75f, 3.25f, 1, "'"},
    {40, 12.75f, 3.25f, 2.25f, "Enter"},

    {225, 0, 4.25f, 2.25f, "Shift"},
    {29, 2.25f, 4.25f, 1, "Z"}, {27, 3.25f, 4.25f, 1, "X"}, {6, 4.25f, 4.25f, 1, "C"}, {25, 5.25f, 4.25f, 1, "V"},
    {5, 6.25f, 4.25f, 1, "B"}, {17, 7.25f, 4.25f, 1, "N"}, {16, 8.25f, 4.25f, 1, "M"}, {54, 9.25f, 4.25f, 1, ","},
    {55, 10.25f, 4.25f, 1, "."}, {56, 11.25f, 4.25f, 1, "/"}, {229, 12.25f, 4.25f, 2.75f, "Shift"},
    {82, 16.25f, 4.25f, 1, "^1"},

    {224, 0, 5.25f, 1.25f, "Ctrl"}, {227, 1.25f, 5.25f, 1.25f, "Win"}, {226, 2.5f, 5.25f, 1.25f, "Alt"},
    {44, 3.75f, 5.25f, 6.25f, ""}, {230, 10, 5.25f, 1.25f, "Alt"}, {231, 11.25f, 5.25f, 1.25f, "Win"},
    {101, 12.5f, 5.25f, 1.25f, "Menu"}, {228, 13.75f, 5.25f, 1.25f, "Ctrl"},
    {80, 15.25f, 5.25f, 1, "^3"}, {81, 16.25f, 5.25f, 1, "^2"}, {79, 17.25f, 5.25f, 1, "^0"},
};

// A gamepad seen from the front in a 200 x 130 drawing, its triggers and
// shoulders above it; parts at x 100 and beyond are labelled on the right.
const pad_part PAD_PARTS[PAD_PART_COUNT] = {
    {26, 38, 6}, {27, 162, 6}, {9, 40, 20}, {10, 160, 20}, {7, 52, 58}, {11, 76, 82}, {13, 66, 92},
    {14, 86, 92}, {12, 76, 102}, {4, 86, 54}, {5, 100, 40}, {15, 100, 62}, {6, 114, 54}, {3, 148, 46},
    {2, 136, 58}, {1, 160, 58}, {0, 148, 70}, {8, 124, 92}, {28, 52, 44}, {29, 52, 72}, {30, 38, 58},
    {31, 66, 58}, {32, 124, 78}, {33, 124, 106}, {34, 110, 92}, {35, 138, 92},
};

// An arcade stick and eight buttons; the lever's directions stand where
// the D-pad's do.
const pad_part ARCADE_PARTS[ARCADE_PART_COUNT] = {
    {11, 46, 48}, {12, 46, 100}, {13, 20, 74}, {14, 72, 74}, {28, 46, 48}, {29, 46, 100}, {30, 20, 74},
    {31, 72, 74}, {2, 106, 60}, {3, 130, 54}, {10, 154, 54}, {9, 178, 58}, {0, 102, 88}, {1, 126, 82},
    {27, 150, 82}, {26, 174, 86}, {5, 118, 24}, {4, 138, 24}, {6, 158, 24}, {15, 178, 24},
};

// --- Button names ---

int pad_type(void)
{
    // A fixed style names one representative model, whatever is plugged in; only the automatic
    // style looks at the real gamepad. The mask keeps the index within two players.
    switch (cfg.style[bind_player & 1]) {
    case PAD_STYLE_PLAYSTATION: return SDL_GAMEPAD_TYPE_PS4;
    case PAD_STYLE_NINTENDO: return SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO;
    case PAD_STYLE_AUTO: {
        SDL_Gamepad* pad = fe_gamepad(bind_player);
        return pad ? SDL_GetGamepadType(pad) : SDL_GAMEPAD_TYPE_XBOXONE;
    }
    default: return SDL_GAMEPAD_TYPE_XBOXONE;   // Xbox and the arcade stick
    }
}

// Relies on SDL numbering the models of a maker consecutively: PS3, PS4, PS5, then the Switch Pro
// through the Joy-Con pair. Types outside both ranges, unknown pads included, count as Xbox.
int pad_family(int type)
{
    if (type >= SDL_GAMEPAD_TYPE_PS3 && type <= SDL_GAMEPAD_TYPE_PS5) return PAD_FAMILY_PLAYSTATION;
    if (type >= SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO && type <= SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR)
        return PAD_FAMILY_NINTENDO;
    return PAD_FAMILY_XBOX;
}

// Names that are the same in every family, or one per family (Xbox-like,
// PlayStation, Nintendo); PlayStation's back and start differ per model.
static const char* const FAMILY_NAMES[][3] = {
    {"Back", "Share", "-"},   {"Guide", "PS", "Home"}, {"Start", "Options", "+"}, {"LS", "L3", "LS"},
    {"RS", "R3", "RS"},       {"LB", "L1", "L"},       {"RB", "R1", "R"},
};
// In the order of inputs 11 to 14, so the index is input - 11. The entries stay English here and
// are translated when looked up, which lets a language change take effect at once.
static const char* const DPAD_NAMES[4] = {"D-pad up", "D-pad down", "D-pad left", "D-pad right"};
// Inputs 28 to 35: four directions of the left stick, then the same four of the right.
static const char* const STICK_NAMES[8] = {"Left stick up",  "Left stick down",  "Left stick left",
                                           "Left stick right", "Right stick up", "Right stick down",
                                           "Right stick left", "Right stick right"};
// Inputs 16 to 19.
static const char* const PADDLE_NAMES[4] = {"P1", "P2", "P3", "P4"};

// Buttons 0 to 3 are positions, not letters, so SDL is asked what the given model prints there:
// button 0, the bottom one, is A on an Xbox pad, B on a Switch Pro and Cross on a PS4. Only the
// shapes' names are translated.
static const char* face_name(int type, int button)
{
    switch (SDL_GetGamepadButtonLabelForType(SDL_GamepadType(type), SDL_GamepadButton(button))) {
    case SDL_GAMEPAD_BUTTON_LABEL_A: return "A";
    case SDL_GAMEPAD_BUTTON_LABEL_B: return "B";
    case SDL_GAMEPAD_BUTTON_LABEL_X: return "X";
    case SDL_GAMEPAD_BUTTON_LABEL_Y: return "Y";
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS: return tr("Cross");
    case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE: return tr("Circle");
    case SDL_GAMEPAD_BUTTON_LABEL_SQUARE: return tr("Square");
    case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE: return tr("Triangle");
    default: return "?";
    }
}

// Works up through the input numbers with early returns, so each test relies on the ones before it
// having taken the lower numbers. Moving a test breaks the index arithmetic of those after it.
const char* pad_label_for(int type, int input)
{
    int f = pad_family(type);
    if (input < 0) return NULL;
    if (input <= 3) return face_name(type, input);
    // Inputs 4 to 10 are rows 0 to 6 of FAMILY_NAMES, and the family id is the column, so the
    // enum's order must match the table's. Input 9 on a PS4 pad gives row 5, column 1: "L1".
    if (input <= 10) {
        // The table holds the PS4's wording; the PS3 and PS5 exceptions have to be caught before
        // it is read.
        if (f == PAD_FAMILY_PLAYSTATION && type == SDL_GAMEPAD_TYPE_PS3) {
            if (input == 4) return "Select";
            if (input == 6) return "Start";
        }
        if (f == PAD_FAMILY_PLAYSTATION && type == SDL_GAMEPAD_TYPE_PS5 && input == 4) return "Create";
        return FAMILY_NAMES[input - 4][f];
    }
    if (input <= 14) return tr(DPAD_NAMES[input - 11]);
    if (input == 15) return f == PAD_FAMILY_PLAYSTATION ? "Mute" : f == PAD_FAMILY_NINTENDO ? "Capture" : "Share";
    if (input <= 19) return PADDLE_NAMES[input - 16];
    if (input == 20) return "Touchpad";
    if (input == 26) return f == PAD_FAMILY_PLAYSTATION ? "L2" : f == PAD_FAMILY_NINTENDO ? "ZL" : "LT";
    if (input == 27) return f == PAD_FAMILY_PLAYSTATION ? "R2" : f == PAD_FAMILY_NINTENDO ? "ZR" : "RT";
    if (input >= 28 && input <= 35) return tr(STICK_NAMES[input - 28]);
    return pad_input_name(input);   // misc2-misc6, and NULL past the last
}

const char* pad_label(int input) { return pad_label_for(pad_type(), input); }

// An input bound twice counts as the action: the actions are searched first.
int pad_use(int input, const char** name)
{
    // Unbound entries hold -1 too, so without this test asking about -1 could match the first
    // action left unbound.
    if (input == -1) return 0;
    // The actions are those of the edited player, while the shortcuts further down are one set
    // shared by both players. The name is written only when something matches; on 0 the caller's
    // pointer stays unset and must not be read.
    for (int i = 0; i < ACT_COUNT; i++)
        if (cfg.pad[bind_player & 1][i] == input) {
            *name = tr(ACTION_LABEL[i]);
            return 1;
        }
    for (int j = 0; j < HK_COUNT; j++)
        if (cfg.hotkey_pad[j] == input) {
            *name = tr(HOTKEY_LABEL[j]);
            return 2;
        }
    return 0;
}

// --- Drawing ---


static bool blink_on(void) { return (menu_clock() / 1000000 / 450) % 2 == 1; }

// The selected control: an action (0..10) or a shortcut (0..11), or none.
struct control {
    // -1 means not selected. Code that reads both tests action first and falls back to shortcut.
    int action = -1, shortcut = -1;
    bool any() const { return action >= 0 || shortcut >= 0; }
};

static control control_of(int item)
{
    // An item outside both ranges, such as another row of the page, leaves both at -1, and nothing
    // is highlighted.
    control c;
    if (item_in(item, ITEM_ACTION_FIRST, ITEM_ACTION_LAST)) c.action = item - ITEM_ACTION_FIRST;
    if (item_in(item, ITEM_HOTKEY_FIRST, ITEM_HOTKEY_LAST)) c.shortcut = item - ITEM_HOTKEY_FIRST;
    return c;
}

// Fits the 18.25 key units to the width iw and centres the 6.25 units of height in ah. At iw = 730
// a unit is 40 and the gap 3.2, so a one-unit key is drawn 36.8 wide.
static void keyboard(float ox0, float dy, float iw, float ah, control sel)
{
    int p = bind_player & 1;
    float u = iw / 18.25f;
    float g = u * 0.08f > 1.5f ? u * 0.08f : 1.5f;
    float ox = ox0, oy = dy + (ah - 6.25f * u) / 2;
    // The selected control's scancode; 0 stands for no key.
    int sc = sel.action >= 0 ? cfg.keys[p][sel.action] : sel.shortcut >= 0 ? cfg.hotkey_keys[sel.shortcut] : 0;
    // The clock's nanoseconds become milliseconds and then steps of 450, with odd steps on: 500 ms
    // is step 1, on; 1000 ms is step 2, off. It is read once so that the whole drawing blinks
    // together.
    bool on = blink_on();
    for (const keyboard_key& k : KEYS) {
        float x = ox + k.x * u, y = oy + k.y * u, kw = k.w * u - g, kh = u - g;
        // 0 is the player's own action, 1 a shortcut, 2 the other player's action, 3 a free key.
        // Each search runs only while the rule is still 3, so the order of the three loops is the
        // order of precedence for a key bound more than once.
        int rule = 3;
        for (int i = 0; i < ACT_COUNT && rule == 3; i++)
            if (cfg.keys[p][i] == k.scancode) rule = 0;
        for (int j = 0; j < HK_COUNT && rule == 3; j++)
            if (cfg.hotkey_keys[j] == k.scancode) rule = 1;
        for (int i = 0; i < ACT_COUNT && rule == 3; i++)
            if (cfg.keys[1 - p][i] == k.scancode) rule = 2;
        uint32_t cap = MENU_INK, high = MENU_AMBER;
        switch (rule) {
        case 0: menu_fill(x, y, kw, kh, MENU_AMBER); break;
        case 1: menu_fill(x, y, kw, kh, CYAN); cap = MENU_INK; high = CYAN; break;
        // The other player's keys get the same amber at a low alpha, so the cap needs the light
        // text colour to be readable.
        case 2: menu_fill(x, y, kw, kh, MENU_AMBER, 90); cap = MENU_TEXT; break;
        default:
            menu_fill(x, y, kw, kh, KEY_FACE);
            menu_outline(x, y, kw, kh, 1, MENU_LINE);
            cap = GREY;
            break;
        }
        // The frame lies 2 units outside the key and alternates between the text colour and the
        // key's own colour, so the selection stays visible in both phases.
        if (sc != 0 && k.scancode == sc) menu_outline(x - 2, y - 2, kw + 4, kh + 4, 2, on ? MENU_TEXT : high);
        float cx = x + kw / 2, cy = y + kh / 2;
        // A key without cap text is done once its face and frame are drawn.
        if (!k.cap_text[0]) continue;
        // The digit after the caret is the direction menu_arrow takes, so "^3" draws a left arrow.
        if (k.cap_text[0] == '^') {
            menu_arrow(cx, cy, 0.34f * u, k.cap_text[1] - '0', cap);
            continue;
        }
        float f = strlen(k.cap_text) >= 3 ? 0.3f * u : 0.4f * u;
        float w = menu_text_width(UI_FONT_SEMIBOLD, f, 0, k.cap_text);
        // Width grows in proportion to size, so scaling by room over width makes the cap just fit,
        // with 2 units free on each side.
        if (w > kw - 4) f = f * (kw - 4) / w;
        menu_text(UI_FONT_SEMIBOLD, f, 0, cx, cy, cap, k.cap_text, TEXT_CENTRE);
    }
}

static void rect(float ox, float oy, float s, float x, float y, float w, float h, uint32_t c, int alpha = 255)
{
    menu_fill(ox + x * s, oy + y * s, w * s, h * s, c, alpha);
}

// Coordinates are in the 200 x 130 drawing that the part tables use, so the shapes and the tables
// have to be changed together.
static void body(float ox, float oy, float s, bool arcade)
{
    auto dot = [&](float x, float y, float r, uint32_t c) { menu_disc(ox + x * s, oy + y * s, r * s, c); };
    if (arcade) {
        rect(ox, oy, s, 0, 10, 200, 112, BODY);
        rect(ox, oy, s, 2, 12, 196, 108, BODY_INNER);
        // Separates the small buttons at y 24 from the main ones; part draws the line between the
        // two kinds at the same 36.
        rect(ox, oy, s, 2, 36, 196, 1.5f, BODY);
        // The lever stands at (46, 74), midway between its four directions in ARCADE_PARTS.
        dot(46, 74, 15, BODY);
        menu_line(ox + 46 * s, oy + 74 * s, ox + 46 * s, oy + 64 * s, 4 * s, GREY, 255);
        dot(46, 62, 10, BALL);
        dot(43, 59, 3, BALL_LIGHT);
        return;
    }
    // The five outer shapes come first and their smaller copies after, so the inner colour covers
    // the seams where the outer ones overlap and only a rim along the silhouette remains.
    dot(52, 84, 40, BODY);
    dot(148, 84, 40, BODY);
    dot(52, 52, 24, BODY);
    dot(148, 52, 24, BODY);
    rect(ox, oy, s, 46, 28, 108, 68, BODY);
    dot(52, 84, 38, BODY_INNER);
    dot(148, 84, 38, BODY_INNER);
    dot(52, 52, 22, BODY_INNER);
    dot(148, 52, 22, BODY_INNER);
    rect(ox, oy, s, 47, 30, 106, 64, BODY_INNER);
}

// Up, down, left, right as arrow directions.
static const int DIRECTION[4] = {1, 2, 3, 0};

// gc is the glyph's colour and dc that of the disc beneath it. Shapes are drawn from lines and
// discs, while buttons marked with letters fall through to text.
static void face_glyph(int type, int button, float x, float y, float e, uint32_t gc, uint32_t dc)
{
    // Strokes are 0.16 of the size but at least 1.2 units, so that they don't vanish in a small
    // drawing.
    float h = e / 2, lw = 0.16f * e > 1.2f ? 0.16f * e : 1.2f;
    switch (SDL_GetGamepadButtonLabelForType(SDL_GamepadType(type), SDL_GamepadButton(button))) {
    case SDL_GAMEPAD_BUTTON_LABEL_CROSS:
        menu_line(x - h, y - h, x + h, y + h, lw, gc, 255);
        menu_line(x - h, y + h, x + h, y - h, lw, gc, 255);
        break;
    case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE:
        menu_disc(x, y, 1.1f * h, gc);
        // A second disc in the button's own colour hollows out the first and leaves a ring lw
        // wide; dc must therefore equal what lies underneath.
        menu_disc(x, y, 1.1f * h - lw, dc);
        break;
    case SDL_GAMEPAD_BUTTON_LABEL_SQUARE: menu_outline(x - h, y - h, 2 * h, 2 * h, lw, gc); break;
    case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE:
        menu_line(x, y - h, x + h, y + 0.8f * h, lw, gc, 255);
        menu_line(x + h, y + 0.8f * h, x - h, y + 0.8f * h, lw, gc, 255);
        menu_line(x - h, y + 0.8f * h, x, y - h, lw, gc, 255);
        break;
    default: menu_text(UI_FONT_BOLD, 1.1f * e, 0, x, y, gc, pad_label_for(type, button), TEXT_CENTRE); break;
    }
}

// Draws one input by its number: the number picks the shape, the table entry gives the place. c is
// the colour of its use, replaced by the text colour while the selected control blinks on.
static void part(const pad_part& pp, float ox, float oy, float s, bool arcade, int sel, int type, bool on)
{
    const char* name;
    int use = pad_use(pp.part, &name);
    bool is_sel = pp.part == sel && sel >= 0;
    bool lit = use != 0 || is_sel;
    uint32_t c = use == 2 ? CYAN : use == 1 ? MENU_AMBER : GREY;
    if (is_sel && on) c = MENU_TEXT;
    float x = ox + pp.x * s, y = oy + pp.y * s;
    int q = pp.part;
    if (arcade) {
        // The D-pad's and the left stick's directions share places on the lever, so an unlit one
        // draws nothing. Both ranges run up, down, left, right: input 30 gives index 2, which
        // DIRECTION turns into 3, left.
        if ((q >= 11 && q <= 14) || (q >= 28 && q <= 31)) {
            if (lit) menu_arrow(x, y, 9 * s, DIRECTION[q >= 28 ? q - 28 : q - 11], c);
        } else if (pp.y < 36) {
            menu_disc(x, y, 4.5f * s, lit ? c : BODY);
        } else {
            menu_disc(x, y, 10.5f * s, lit ? c : BODY);
            // When lit, both discs have the same colour and the button looks solid; otherwise the
            // smaller one leaves a 2-unit ring.
            menu_disc(x, y, 8.5f * s, lit ? c : RING_INNER);
            menu_text(UI_FONT_BOLD, 7 * s, 0, x, y, lit ? MENU_INK : GREY, pad_label_for(type, q), TEXT_CENTRE);
        }
        return;
    }
    float e = 7 * s;
    if (q >= 28 && q <= 35) {
        // The remainder folds the right stick onto the left one's directions: input 34 gives 6 % 4
        // = 2, left.
        if (lit) menu_arrow(x, y, e, DIRECTION[(q - 28) % 4], c);
    } else if (q == 26 || q == 27) {
        // An unbound trigger or shoulder is the same grey bar at a weaker alpha rather than
        // another shape.
        menu_fill(x - 14 * s, y - 5 * s, 28 * s, 10 * s, c, lit ? 255 : 120);
        menu_text(UI_FONT_BOLD, e, 0, x, y, lit ? MENU_INK : KEY_FACE, pad_label_for(type, q), TEXT_CENTRE);
    } else if (q == 9 || q == 10) {
        menu_fill(x - 16 * s, y - 4 * s, 32 * s, 8 * s, c, lit ? 255 : 120);
        menu_text(UI_FONT_BOLD, 6 * s, 0, x, y, lit ? MENU_INK : KEY_FACE, pad_label_for(type, q), TEXT_CENTRE);
    } else if (q == 7 || q == 8) {
        menu_disc(x, y, 12 * s, lit ? c : BODY);
        // The centre is covered again, so the stick's press shows as a ring and stays apart from
        // the arrows around it.
        menu_disc(x, y, 8 * s, BODY_INNER);
    } else if (q >= 11 && q <= 14) {
        menu_fill(x - 5 * s, y - 5 * s, 10 * s, 10 * s, lit ? c : BODY);
        // The direction comes from the place around the D-pad's centre at (76, 92), not from the
        // input number. Moving the D-pad in PAD_PARTS means changing these limits as well.
        int d = pp.y < 92 ? 1 : pp.y > 92 ? 2 : pp.x <= 76 ? 3 : 0;
        menu_arrow(x, y, 6 * s, d, lit ? MENU_INK : GREY);
    } else if (q == 4 || q == 5 || q == 6 || q == 15) {
        menu_disc(x, y, (q == 5 ? 6 : 4) * s, lit ? c : BODY);
    } else if (q <= 3) {
        uint32_t dc = lit ? c : BODY;
        menu_disc(x, y, e, dc);
        uint32_t gc = use != 0 || (is_sel && on) ? MENU_INK : GREY;
        face_glyph(type, q, x, y, e, gc, dc);
    }
}

// Leaves a label column of a quarter of the width, at most 130, on each side and takes the smaller
// of the two scales that fit. With iw = 640 and ah = 330 the columns are 130, s1 is 2, s2 is 2.2,
// and the drawing gets scale 2.
static void gamepad(float x0, float dy, float iw, float ah, control sel_control)
{
    int p = bind_player & 1;
    float side = iw / 4 < 130 ? iw / 4 : 130;
    float s1 = (iw - 2 * side) / 190, s2 = ah / 150, s = s1 < s2 ? s1 : s2;
    float ox = x0 + side + (iw - 2 * side - 200 * s) / 2, oy = dy + (ah - 130 * s) / 2;
    // -1 when nothing is selected or the selected control is unbound; it matches no entry of the
    // part tables.
    int sel = sel_control.action >= 0 ? cfg.pad[p][sel_control.action]
            : sel_control.shortcut >= 0 ? cfg.hotkey_pad[sel_control.shortcut] : -1;
    bool arcade = cfg.style[p] == PAD_STYLE_ARCADE;
    const pad_part* table = arcade ? ARCADE_PARTS : PAD_PARTS;
    // The order array below is sized by PAD_PART_COUNT, the larger of the two counts, and so
    // serves both tables.
    int n = arcade ? ARCADE_PART_COUNT : PAD_PART_COUNT;
    int type = pad_type();
    bool on = blink_on();
    body(ox, oy, s, arcade);

    // The labels, in y order (stable), each column spread over its height.
    int order[PAD_PART_COUNT], n_left = 0, n_right = 0;
    // The columns' totals must be known before the first label is placed. The side is chosen by
    // the same x of 100 as in the label loop, and the two tests have to agree.
    for (int i = 0; i < n; i++) {
        const char* name;
        order[i] = i;
        if (pad_use(table[i].part, &name)) (table[i].x < 100 ? n_left : n_right)++;
    }
    // An insertion sort of indices, since the tables are constant. The strict comparison keeps
    // parts of equal height in table order, so labels don't swap places between frames.
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && table[order[j - 1]].y > table[order[j]].y; j--) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    int most = n_left > n_right ? n_left : n_right;
    // The columns are a little taller than the drawing, or 24 units per label if that is more, but
    // no taller than the area. At scale 2 that is 280; 13 labels raise it to 312.
    float lh = 130 * s + 20 > 24.0f * (float)most ? 130 * s + 20 : 24.0f * (float)most;
    if (lh > ah) lh = ah;
    float top = dy + (ah - lh) / 2;
    float xr = x0 + iw - side + 8, xl = x0 + side - 8;
    int k_left = 0, k_right = 0;
    for (int i = 0; i < n; i++) {
        const pad_part& pp = table[order[i]];
        const char* name;
        int use = pad_use(pp.part, &name);
        if (!use) continue;
        bool right = pp.x >= 100;
        int count = right ? n_right : n_left, k = right ? k_right++ : k_left++;
        // Each label sits in the middle of an equal slot: 4 labels over 280 units have a step of
        // 70 and stand at 35, 105, 175 and 245 from the top. A lone label is centred.
        float step = count < 2 ? lh : lh / (float)count;
        float ly = top + step * (float)k + step / 2;
        uint32_t c = use == 2 ? CYAN : MENU_AMBER;
        if (pp.part == sel && on) c = MENU_TEXT;
        menu_line(ox + pp.x * s, oy + pp.y * s, right ? xr - 4 : xl + 4, ly, 1.2f, c, 200);
        float f = 13, w = menu_text_width(UI_FONT_SEMIBOLD, 13, 0, name);
        // A name wider than its column is set smaller in proportion rather than cut off.
        if (w > side - 14) f = 13 * (side - 14) / w;
        menu_text(UI_FONT_SEMIBOLD, f, 0, right ? xr : xl, ly, c, name, right ? TEXT_LEFT : TEXT_RIGHT);
    }
    // The parts come last so that they cover the ends of the label lines, which start at the
    // parts' centres.
    for (int i = 0; i < n; i++) part(table[i], ox, oy, s, arcade, sel, type, on);
}

void draw_controls_panel(float px, float y0, float pw, float ph, int item)
{
    // With no page open this is NULL, and the panel falls back to the keyboard.
    const menu_page* page = m.depth >= 0 ? m.stack[m.depth] : NULL;
    bool pad_page = page == &P_GAMEPAD;
    int p = bind_player & 1;
    control sel = control_of(item);

    menu_fill(px, y0, pw, ph, MENU_PANEL, 235);
    menu_outline(px, y0, pw, ph, 1, MENU_LINE);
    char player[48], head[96];
    // The translated text serves as the format, so every translation must keep exactly one %d.
    snprintf(player, sizeof player, tr("Player %d"), p + 1);
    snprintf(head, sizeof head, "%s  ·  %s", tr(pad_page ? "GAMEPAD" : "KEYBOARD"), player);
    menu_text(UI_FONT_DISPLAY, 18, 1, px + 18, y0 + 26, MENU_AMBER, menu_upper(head));
    menu_fill(px, y0 + 50, pw, 1, MENU_LINE);

    // The footer needs 92 units with a selected control, for legend and binding box, and 40 for
    // the legend alone. In a panel 480 high the diagram gets 480 - 64 - 92 - 8 = 316, or 368
    // without a selection.
    float fh = sel.any() ? 92 : 40;
    float iw = pw - 36, dy = y0 + 64, ah = ph - 64 - fh - 8;
    if (pad_page) {
        // The notice is only an addition: the diagram is still drawn, so bindings can be read
        // without a gamepad.
        if (!fe_gamepad(p))
            menu_text(UI_FONT_SEMIBOLD, 12, 1, px + pw / 2, dy + 4, MENU_MUTED, menu_upper(tr("No gamepad connected")), TEXT_CENTRE);
        gamepad(px + 18, dy, iw, ah, sel);
    } else {
        keyboard(px + 18, dy, iw, ah, sel);
    }

    float ly = y0 + ph - fh + 12;
    menu_fill(px + 18, ly - 6, 12, 12, MENU_AMBER);
    // menu_text returns the width it drew, and the next swatch is placed from it, because
    // translated words differ in length.
    float a1 = menu_text(UI_FONT_SEMIBOLD, 13, 0.5f, px + 36, ly, MENU_MUTED, player);
    float x2 = px + 36 + a1 + 22;
    menu_fill(x2, ly - 6, 12, 12, CYAN);
    float a2 = menu_text(UI_FONT_SEMIBOLD, 13, 0.5f, x2 + 18, ly, MENU_MUTED, tr("Shortcut"));
    // The other player's bindings are marked only on the keyboard drawing, so the gamepad page has
    // no use for this entry.
    if (!pad_page) {
        float x3 = x2 + 18 + a2 + 22;
        menu_fill(x3, ly - 6, 12, 12, MENU_AMBER, 90);
        menu_text(UI_FONT_SEMIBOLD, 13, 0.5f, x3 + 18, ly, MENU_MUTED, tr("Other player"));
    }

    // From here on one of the two indices is valid, which the lookups below rely on when they take
    // the shortcut because action is -1.
    if (!sel.any()) return;
    float by = ly + 34;
    menu_fill(px + 18, by - 20, iw, 40, MENU_INK);
    menu_outline(px + 18, by - 20, iw, 40, 1, MENU_LINE);
    // The text lives in one of menu_upper's four rotating buffers and must be drawn before four
    // further calls reuse it.
    const char* name = menu_upper(label(item));
    float f = 18, w = menu_text_width(UI_FONT_DISPLAY, 18, 1, name);
    // The control's name may take 55 % of the box; the rest is left for the binding at the right
    // edge.
    if (w > 0.55f * iw) f = 18 * 0.55f * iw / w;
    menu_text(UI_FONT_DISPLAY, f, 1, px + 32, by, MENU_AMBER, name);
    const char* bound = NULL;
    if (pad_page) {
        bound = pad_label(sel.action >= 0 ? cfg.pad[p][sel.action] : cfg.hotkey_pad[sel.shortcut]);
    } else {
        int sc = sel.action >= 0 ? cfg.keys[p][sel.action] : cfg.hotkey_keys[sel.shortcut];
        // SDL returns an empty string for a scancode without a name, hence the test for an empty
        // text as well as for NULL below; both cases end in the grey dash.
        if (sc) bound = SDL_GetScancodeName(SDL_Scancode(sc));
    }
    if (bound && bound[0])
        menu_text(UI_FONT_BOLD, 17, 0.5f, px + 18 + iw - 14, by, MENU_TEXT, bound, TEXT_RIGHT);
    else
        menu_text(UI_FONT_BOLD, 17, 0.5f, px + 18 + iw - 14, by, GREY, "—", TEXT_RIGHT);
}
