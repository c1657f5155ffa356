// Drawing the menus: a virtual canvas of at least 960 x 720 units over the
// game picture, the page in its layout, the footer with its key hints, and
// the rectangles the mouse can hit. Everything draws through the sink `R`,
// SDL's in the window and a recording one in tests.
//
//   menu_draw(renderer, w, h);     // once per presented frame
//   draw_recording rec; menu_draw_sink(draw_sink_recording(&rec), 960, 720);
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "menu/menu.h"
#include "platform/sdl.h"
#include "services/draw_sink.h"

// The palette, 0xRRGGBB.
constexpr uint32_t MENU_INK = 0x0E1012;
constexpr uint32_t MENU_FOOTER = 0x0A0C0D;
constexpr uint32_t MENU_PANEL = 0x161A1D;
constexpr uint32_t MENU_LINE = 0x2E353C;
constexpr uint32_t MENU_AMBER = 0xF2A900;
constexpr uint32_t MENU_TEXT = 0xECE6D8;
constexpr uint32_t MENU_MUTED = 0x9AA3A8;
constexpr uint32_t MENU_HELP = 0xC9C3B6;

enum hit_kind : int {
    HIT_ROW = 0,     // index = visible row; a click selects and accepts
    HIT_ARROW = 1,   // index = visible row, arg = -1 / +1
    HIT_TAB = 2,     // index = settings tab 0..5
    HIT_HINT = 3,    // index = the menu_input code to send
};

struct menu_hit {
    float x, y, w, h;   // canvas units
    int kind;
    int index;
    int arg;
};

enum { MENU_HITS = 96 };

// The last drawn frame: its hits, scale, canvas and sink.
extern menu_hit hits[MENU_HITS];
extern int n_hits;
extern float K;
extern float VW, VH;
extern draw_sink R;

// Appends a hit; dropped silently when the list is full.
void hit_add(float x, float y, float w, float h, int kind, int index, int arg);
// The topmost hit containing the canvas point (bounds inclusive), or NULL.
const menu_hit* hit_find(float x, float y);
// font_upper into one of four rotating 256-byte buffers.
const char* menu_upper(const char* text);

// The frame: nothing when the menu is closed or w or h is not above 0.
void menu_draw(SDL_Renderer* renderer, int w, int h);
void menu_draw_sink(draw_sink sink, int w, int h);
float keycap(float x, float cy, const char* cap);

// One key hint of the footer: the caps shown with and without gamepad
// hints, the English text, the menu_input a click sends.
struct footer_hint {
    const char* pad_hint;
    const char* key_hint;
    const char* text;
    int code;
};
// The open page's hints, chosen by the first case that applies; their number.
int footer_hints(footer_hint out[4]);

// Shapes, in canvas units; colours 0xRRGGBB, opaque unless an alpha is given.
void menu_hazard(float length);
void menu_triangle(float x, float y, float size, int direction, uint32_t colour);   // 0 right, 1 up, else down
void menu_arrow(float x, float y, float size, int direction, uint32_t colour);      // 3 and above left
void menu_outline(float x, float y, float w, float h, float thickness, uint32_t colour);
void menu_disc(float x, float y, float radius, uint32_t colour);
void menu_line(float x0, float y0, float x1, float y1, float thickness, uint32_t colour, int alpha);
void menu_wrap(float px, float x, float y, float width, float line_height, uint32_t colour, const char* text);
float help_panel(float x, float y, float w, int item);
// The translated text help_panel explains the item with ("" for none).
const char* help_text(int item);
// The number of lines wrap would draw at px over width.
int menu_wrap_count(float px, float width, const char* text);
// A round cap: a fan of 16 triangles.
void menu_round(float x, float y, float radius, uint32_t colour);
// 0xRRGGBB as the opaque UI text colour 0xAABBGGRR.
uint32_t menu_text_colour(uint32_t rgb);
// Text on R in a 0xRRGGBB colour, and its advance.
float menu_text(int font, float px, float spacing, float x, float y, uint32_t rgb, const char* s,
           int align = TEXT_LEFT);
float menu_text_width(int font, float px, float spacing, const char* s);
// The size at which a text fits `room`: px, or less by room / width when the
// text is wider.
float menu_fit_px(int font, float px, float spacing, float room, const char* s);
// A filled triangle in a 0xRRGGBB colour.
void menu_tri(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t rgb);
// A filled rectangle, 0xRRGGBB with an alpha.
void menu_fill(float x, float y, float w, float h, uint32_t colour, int alpha = 255);

// The page layouts.
void draw_list(const menu_page* page);
void row_value(float x, float cy, int selected, int item, uint32_t colour, float px);
// The rows' geometry on a list page of n visible rows; settles and stores
// the level's scroll.
struct list_geometry {
    float y0;       // the first row's top
    float rw;       // the rows' width, from x = 64
    float avail;    // the height down to 24 units above the footer
    float pitch;
    float px;       // the labels' size; values one less
    int ctl;        // the keyboard or gamepad tab
    int scrolls;
    int first, shown;
};
list_geometry list_layout(const menu_page* page, int n);
void draw_cards(void);
void draw_missions(void);
// The padlock of the locked cards, centred at (cx, cy), at scale s.
void padlock(float cx, float cy, float s);

// The control diagrams and the buttons' names.
void draw_controls_panel(float px, float y0, float pw, float ph, int item);
const char* pad_label(int input);             // NULL for -1
int pad_use(int input, const char** name);    // 0 free, 1 an action, 2 a shortcut

// One key of the keyboard drawing, in key units from Esc's top left; every
// key is one unit high. Caps "^0".."^3" are arrows right, up, down, left.
struct keyboard_key {
    int scancode;
    float x, y, w;
    const char* cap_text;
};
// One input of the gamepad drawing (a pad_input) in a 200 x 130 drawing.
struct pad_part {
    int part;
    float x, y;
};
enum { KEY_COUNT = 87, PAD_PART_COUNT = 26, ARCADE_PART_COUNT = 20 };
extern const keyboard_key KEYS[KEY_COUNT];
extern const pad_part PAD_PARTS[PAD_PART_COUNT];
extern const pad_part ARCADE_PARTS[ARCADE_PART_COUNT];

// How a gamepad's buttons are named and drawn.
enum pad_family_id : int { PAD_FAMILY_XBOX, PAD_FAMILY_PLAYSTATION, PAD_FAMILY_NINTENDO };
// SDL's gamepad type that the edited player's style stands for (the
// player's gamepad's own with the automatic style; Xbox One without one).
int pad_type(void);
int pad_family(int type);
// pad_label for a given SDL gamepad type.
const char* pad_label_for(int type, int input);
