// The settings record: every user setting of the window program, its defaults,
// the encodings of keyboard and gamepad inputs and the gamepad profiles.
#pragma once
#include <stdint.h>

// The eleven player inputs, the index of every per-action array.
enum player_action : int32_t {
    ACT_UP, ACT_DOWN, ACT_LEFT, ACT_RIGHT,
    ACT_A, ACT_B, ACT_C, ACT_D,
    ACT_START, ACT_COIN, ACT_AUTO,
    ACT_COUNT
};

// The shortcuts, common to both players.
enum hotkey_id : int32_t {
    HK_MENU, HK_PAUSE, HK_QUICK_SAVE, HK_QUICK_LOAD, HK_SLOT_PREVIOUS, HK_SLOT_NEXT,
    HK_FAST_FORWARD, HK_SCREENSHOT, HK_FULLSCREEN, HK_DEBUG_PANEL, HK_SERVICE,
    HK_DEVELOPER_MENU,
    HK_COUNT
};

// One gamepad input: 0-25 buttons in SDL's numbering, 26/27 the triggers,
// 28-35 the stick directions, -1 unbound. Keyboard inputs are SDL scancodes, 0 unbound.
typedef int32_t pad_input;
enum : int32_t {
    PAD_NONE = -1,
    PAD_BUTTON_COUNT = 26,
    PAD_LEFT_TRIGGER = 26,
    PAD_RIGHT_TRIGGER = 27,
    PAD_STICK_FIRST = 28,
    PAD_INPUT_COUNT = 36
};

enum aspect_mode : int32_t { ASPECT_4_3, ASPECT_SQUARE };
enum filter_mode : int32_t { FILTER_SHARP, FILTER_SMOOTH, FILTER_PIXEL };
enum crt_mode : int32_t { CRT_OFF, CRT_ARCADE, CRT_TV, CRT_SOFT };
enum autofire_mode : int32_t { AUTOFIRE_OFF, AUTOFIRE_BUTTON, AUTOFIRE_FIRE };
enum language_id : int32_t { LANG_EN, LANG_ES };
enum pad_style : int32_t {
    PAD_STYLE_AUTO, PAD_STYLE_XBOX, PAD_STYLE_PLAYSTATION, PAD_STYLE_NINTENDO, PAD_STYLE_ARCADE
};

enum : int32_t {
    CONFIG_PROFILES = 4,
    CONFIG_DEVICE_LEN = 40,
    CONFIG_ROMS_LEN = 1024
};

struct pad_profile {
    int32_t bind[ACT_COUNT];          // pad_input per player_action
    int32_t style;                    // pad_style
    char device[CONFIG_DEVICE_LEN];   // GUID text of the gamepad it loads with; "" for none
};

struct config {
    int32_t scale;
    int32_t fullscreen;
    int32_t aspect;
    int32_t filter;
    int32_t scanlines;
    int32_t vsync;
    int32_t integer_scale;
    int32_t crt;
    int32_t crt_curve;
    int32_t volume;
    int32_t turbo;
    int32_t slot;
    char roms[CONFIG_ROMS_LEN];
    int32_t autofire1;
    int32_t autofire2;
    int32_t autofire_per_second;
    int32_t debug;
    int32_t devmode;
    int32_t rumble;
    int32_t start_screen;
    int32_t blood;
    int32_t language;
    int32_t focus_pause;
    int32_t fast_boot;
    int32_t boss_bar;
    int32_t runahead;
    int32_t gamepad_hides_cursor;
    int32_t keys[2][ACT_COUNT];
    int32_t pad[2][ACT_COUNT];
    int32_t hotkey_keys[HK_COUNT];
    int32_t hotkey_pad[HK_COUNT];
    char device[2][CONFIG_DEVICE_LEN];
    int32_t style[2];
    pad_profile profiles[CONFIG_PROFILES];
    int32_t profile_of[2];
};

extern config cfg;

// Name tables. The labels are for the menus and always pass through tr.
extern const char* const ACTION_KEY[ACT_COUNT];
extern const char* const ACTION_KEY_OLD[ACT_COUNT];
extern const char* const ACTION_LABEL[ACT_COUNT];
extern const char* const HOTKEY_KEY[HK_COUNT];
extern const char* const HOTKEY_LABEL[HK_COUNT];
extern const char* const STICK_NAME[8];
extern const char* const AUTO_NAME[3];
extern const char* const AUTO_NAME_OLD[3];
extern const char* const ASPECT_NAME[2];
extern const char* const FILTER_NAME[3];
extern const char* const CRT_NAME[4];
extern const char* const SPEED_NAME[3];
extern const char* const LANGUAGE_NAME[2];
extern const char* const STYLE_NAME[5];
extern const int32_t AUTO_PERIOD[3];   // autofire period in emulated frames
// The menu's words of the same settings, index for index (English, through tr
// where the item says so).
extern const char* const ASPECT_WORD[2];
extern const char* const FILTER_WORD[3];
extern const char* const CRT_WORD[4];
extern const char* const AUTOFIRE_WORD[3];
extern const char* const SPEED_WORD[3];
extern const char* const LANGUAGE_WORD[2];

void config_defaults(config* c);
// Player's pad and style := the profile that profile_of names. Only the player's lowest bit counts.
void config_profile_load(config* c, int player);
// The player's profile := the player's pad and style; the other player follows when on the same profile.
void config_profile_store(config* c, int player);
// Index of the first profile whose device equals guid exactly; -1 for NULL, "" or no match.
int config_profile_of(const config* c, const char* guid);

// Gamepad input names as the settings file stores them (SDL's button and axis names,
// the STICK_NAME words). NULL for -1 and any value outside 0-35.
const char* pad_input_name(pad_input input);
// "" gives -1; so does a name SDL does not know.
pad_input pad_input_from_name(const char* name);
