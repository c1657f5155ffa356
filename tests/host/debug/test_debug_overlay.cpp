// The debug overlay on the synthetic copy, whose constants make the profile
// recognise it: the figures, the keys, the views and the panel as drawn.
#include "host/debug_overlay.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "machine/vx.h"
#include "tests/support/test_env.h"

namespace {

// Zeroes the whole event before filling it in, so fields that are not set here, such as the repeat
// flag and the key code, are 0 rather than stack contents.
SDL_KeyboardEvent key(int sc, SDL_Keymod mod = SDL_KMOD_NONE)
{
    SDL_KeyboardEvent e;
    memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_KEY_DOWN;
    e.scancode = SDL_Scancode(sc);
    e.mod = mod;
    e.down = true;
    return e;
}

// Gives the text of panel row i alone. The row's place and colour, which debug_text returns, are
// dropped, so tests that check those call debug_text themselves.
std::string row_text(int i)
{
    char line[160];
    debug_text(i, 0, line, sizeof line);
    return line;
}

// One sample with the given idle lines and logic byte.
void sample(uint32_t idle_lines, uint8_t logic)
{
    vx_dbg.lines_last = idle_lines;
    // The profile holds a full address; its low 16 bits are the offset into work_ram. The byte and
    // the idle lines must both be in place before debug_frame, which takes the sample.
    vx.work_ram[game_profile.logic_frames_addr & 0xFFFF] = logic;
    debug_frame();
}

// The copy is loaded once for the suite and shared, so a test that changes vx_roms has to put it
// back. The overlay's own state is reset around each test instead.
class DebugOverlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char err[1200];
        ASSERT_EQ(vx_roms_load(&vx_roms, KP_COPY_DIR, err, sizeof err), 0) << err;
        // The tests need a recognised copy: with an unrecognised one the overlay sets no idle
        // window and the logic byte reads as 0.
        ASSERT_TRUE(profile_supported());
    }
    static void TearDownTestSuite() { vx_roms_free(&vx_roms); }
    void SetUp() override
    {
        // The variable has to go and the views have to be cleared before debug_enable: it takes
        // the views from the variable if set and otherwise keeps the states they had.
        env_unset("QM_DEBUG_VIEWS");
        d.boxes = d.palette = d.memory = 0;
        d.ram_page = 0;
        debug_enable(1);
    }
    // Switching off also clears the layer bits, so a layer hidden by one test is shown again for
    // the next.
    void TearDown() override { debug_enable(0); }
};

// The expected loads fit 264 lines to a frame, with the idle percentage cut to a whole number
// before it is taken from 100: 3 idle lines are 1 %, so the load is 99, and 263 are 99 %, so it is
// 1. More than 264 idle lines still give 0, not a negative load.
TEST_F(DebugOverlay, LoadIsTheShareOfLinesNotSpentIdle)
{
    struct {
        uint32_t lines;
        int load;
    } rows[] = {{0, 100}, {1, 100}, {3, 99}, {132, 50}, {263, 1}, {264, 0}, {300, 0}};
    for (auto& r : rows) EXPECT_EQ(debug_load_of(r.lines), r.load) << r.lines;

    int mean = -1, peak = -1;
    // No sample has been taken since SetUp, so both figures must be written as 0; the -1 they
    // start with would show a figure left untouched.
    debug_cpu_figures(&mean, &peak);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(peak, 0);
    // Forty samples: the first ten at full load fall out of the newest thirty.
    for (int i = 0; i < 10; i++) sample(0, 1);
    for (int i = 0; i < 29; i++) sample(132, 1);
    sample(66, 1);   // 75 %
    debug_cpu_figures(&mean, &peak);
    // (1450 + 75) / 30 is 50 in whole numbers. Had one of the ten early samples stayed in the
    // window, the peak would be 100.
    EXPECT_EQ(mean, (29 * 50 + 75) / 30);
    EXPECT_EQ(peak, 75);
    EXPECT_EQ(row_text(3), "CPU 68000 mean  50% peak  75%");
}

TEST_F(DebugOverlay, LogicRateAndLostFrames)
{
    EXPECT_EQ(row_text(2), "Logic  -   (outside the game)");
    EXPECT_EQ(row_text(4), "Lost frames (10 s):  0.0%");
    for (int i = 0; i < 10; i++) sample(0, 3);
    // Two frames per cycle count as full speed, so a byte of 3 loses (3 - 2) / 3 of its frames and
    // a 4 loses half, while 1 and 2 lose nothing.
    EXPECT_NEAR(debug_lost_percent(), 100.0 / 3, 1e-9);
    EXPECT_EQ(row_text(4), "Lost frames (10 s): 33.3%");
    char line[160];
    debug_text_row row = debug_text(2, 0, line, sizeof line);
    EXPECT_STREQ(line, "Logic 20.0 Hz (3 frames per cycle)");
    EXPECT_EQ(row.rgb[0], 255) << "slowdown in red";

    struct {
        uint8_t b;
        const char* text;
        uint8_t red;
    } rows[] = {{0, "Logic  -   (outside the game)", 120},
                {9, "Logic  -   (outside the game)", 120},
                {1, "Logic 60.0 Hz (1 frames per cycle)", 120},
                {2, "Logic 30.0 Hz (2 frames per cycle)", 120},
                {8, "Logic  7.5 Hz (8 frames per cycle)", 255}};
    // The row follows the newest sample alone, whatever came before. Bytes 1 to 8 give 60 / b Hz,
    // 0 and 9 count as outside the game, and red starts above 2.
    for (auto& r : rows) {
        sample(0, r.b);
        row = debug_text(2, 0, line, sizeof line);
        EXPECT_STREQ(line, r.text);
        EXPECT_EQ(row.rgb[0], r.red) << r.text;
    }
    // Ten of 600 samples slowed: 6 of the ring's 600 after it wraps.
    debug_enable(1);
    for (int i = 0; i < 600; i++) sample(0, i < 10 ? 4 : 1);
    EXPECT_NEAR(debug_lost_percent(), 100.0 * 10 * 0.5 / 600, 1e-9);
    // The ring is full at 600 samples, so these ten overwrite exactly the ten slow ones.
    for (int i = 0; i < 10; i++) sample(0, 1);
    EXPECT_NEAR(debug_lost_percent(), 0.0, 1e-9) << "older than ten seconds";
}

TEST_F(DebugOverlay, KeysOfTheOverlay)
{
    // The expected result is 0 for a key the overlay leaves alone, 1 for one it used and 2 for the
    // step key.
    struct row {
        const char* what;
        int sc;
        SDL_Keymod mod;
        int memory;
        int result;
    } rows[] = {
        {"F6 steps", SDL_SCANCODE_F6, SDL_KMOD_NONE, 0, 2},
        {"Ctrl+1 sprites", SDL_SCANCODE_1, SDL_KMOD_LCTRL, 0, 1},
        {"Ctrl+5 RAM", SDL_SCANCODE_5, SDL_KMOD_RCTRL, 0, 1},
        {"Ctrl+6 is not the overlay's", SDL_SCANCODE_6, SDL_KMOD_LCTRL, 0, 0},
        {"a plain 1 is not the overlay's", SDL_SCANCODE_1, SDL_KMOD_NONE, 0, 0},
        {"Page Down without the RAM view", SDL_SCANCODE_PAGEDOWN, SDL_KMOD_NONE, 0, 0},
        {"Page Down with the RAM view", SDL_SCANCODE_PAGEDOWN, SDL_KMOD_NONE, 1, 1},
        {"other keys with the RAM view", SDL_SCANCODE_A, SDL_KMOD_NONE, 1, 0},
    };
    for (const row& r : rows) {
        // Set anew for each row, because the paging keys answer only with the RAM view on and the
        // Ctrl+5 row has toggled it.
        d.memory = r.memory;
        SDL_KeyboardEvent e = key(r.sc, r.mod);
        EXPECT_EQ(debug_key(&e), r.result) << r.what;
    }

    SDL_KeyboardEvent e;
    for (int k = 0; k < 5; k++) {
        e = key(SDL_SCANCODE_1 + k, SDL_KMOD_LCTRL);
        debug_key(&e);
    }
    // A set bit hides its layer: bit 0 the sprites, bit 1 the fix layer.
    EXPECT_EQ(vx_dbg.layers, 2) << "sprites toggled twice (by the table and here), fix once";
    EXPECT_EQ(d.boxes, 1);
    EXPECT_EQ(d.palette, 1);
    EXPECT_EQ(row_text(5), "Ctrl+1 sprites yes  Ctrl+2 fix NO");
    // The table's last row left the RAM view on, so Ctrl+5 in the loop switched it off.
    EXPECT_EQ(row_text(6), "Ctrl+3 boxes yes  Ctrl+4 palette yes  Ctrl+5 RAM no");

    debug_enable(0);
    EXPECT_EQ(vx_dbg.layers, 0) << "switching off shows both layers";
    e = key(SDL_SCANCODE_F6);
    EXPECT_EQ(debug_key(&e), 0) << "nothing while off";
}

TEST_F(DebugOverlay, RamPagesWrap)
{
    d.memory = 1;
    SDL_KeyboardEvent up = key(SDL_SCANCODE_PAGEUP), down = key(SDL_SCANCODE_PAGEDOWN),
                      home = key(SDL_SCANCODE_HOME);
    debug_key(&up);
    // A page is 0x100 bytes and the address wraps within 16 bits, so one page up from 0 is 0xFF00.
    EXPECT_EQ(d.ram_page, 0xFF00);
    debug_key(&down);
    EXPECT_EQ(d.ram_page, 0);
    debug_key(&down);
    debug_key(&down);
    EXPECT_EQ(d.ram_page, 0x200);
    debug_key(&home);
    EXPECT_EQ(d.ram_page, 0);
}

TEST_F(DebugOverlay, RenderScaleAndBoxColours)
{
    struct {
        int w, h, s;
    } rows[] = {{1280, 720, 1}, {2560, 1440, 3}, {1920, 1080, 2}, {640, 480, 1}, {320, 224, 1}, {3840, 2160, 4}};
    // Even 320x224 gives a scale of 1, never 0.
    for (auto& r : rows) EXPECT_EQ(debug_render_scale(r.w, r.h), r.s) << r.w << "x" << r.h;
    EXPECT_EQ(debug_box_colour(0), 0x505050u);
    EXPECT_EQ(debug_box_colour(1), 0xB1896Fu);
    // Green and blue rise by 57 and 31 per box from 0x50. Red's second step of 97 would reach 274;
    // it comes back to 98 (0x62), so the channel stays no darker than 0x50.
    EXPECT_EQ(debug_box_colour(2), 0x62C28Eu);
}

TEST_F(DebugOverlay, SwitchingOnSetsTheWindowClearsTheBoxesAndReadsTheViews)
{
    EXPECT_EQ(vx_dbg.enabled, 1u);
    EXPECT_EQ(vx_dbg.pc_from, game_profile.idle_pc_from);
    EXPECT_EQ(vx_dbg.pc_to, game_profile.idle_pc_to);
    vx_dbg.boxes_last[7] = vx_box{1, 5, 1, 5};
    sample(0, 1);
    // Switched on beforehand to show that the variable's list replaces the views: palette is not
    // named in it and must go off.
    d.palette = 1;

    env_set("QM_DEBUG_VIEWS", "boxes,memory");
    debug_enable(1);
    EXPECT_EQ(d.samples, 0u);
    // An empty box is one whose right edge lies left of its left edge.
    EXPECT_LT(vx_dbg.boxes_last[7].x1, vx_dbg.boxes_last[7].x0);
    EXPECT_EQ(d.boxes, 1);
    EXPECT_EQ(d.palette, 0);
    EXPECT_EQ(d.memory, 1);
    env_unset("QM_DEBUG_VIEWS");
    debug_enable(0);
    debug_enable(1);
    EXPECT_EQ(d.memory, 1) << "without the variable the views keep their states";

    // A copy with one window byte changed is not the profile's: no window, no logic byte.
    uint32_t at = game_profile.windows[0].start;
    // Flipping every bit is sure to change the byte, and the same XOR further down restores it for
    // the rest of the suite.
    vx_roms.program[at] ^= 0xFF;
    vx_roms_serial++;
    ASSERT_FALSE(profile_supported());
    debug_enable(1);
    EXPECT_EQ(vx_dbg.pc_from, 0u);
    EXPECT_EQ(vx_dbg.pc_to, 0u);
    sample(0, 3);
    EXPECT_EQ(debug_logic_latest(), 0);
    vx_roms.program[at] ^= 0xFF;
    vx_roms_serial++;
    ASSERT_TRUE(profile_supported());
}

// The copy's description in the panel's 50 columns: broken between its
// parts, else at a space, over up to three rows; a word wider than the
// panel cut at its edge; the 68000's line after the last row in use.
TEST_F(DebugOverlay, TheCopysDescriptionIsBrokenInsideThePanel)
{
    // The whole buffer is kept, since the suite shares the loaded copy and the loop overwrites its
    // description.
    char kept[sizeof vx_roms.description];
    memcpy(kept, vx_roms.description, sizeof kept);
    const std::string word50(50, 'w');
    struct {
        const char* what;
        std::string text;
        std::string rows[3];
        int engine_y;
    } rows[] = {
        {"a short one", "MAME set, arcade program, BIOS x", {"MAME set, arcade program, BIOS x", "", ""}, 134},
        {"fifty exactly", word50, {word50, "", ""}, 134},
        {"past the edge, at the last part that fits",
         "PC release files (Olvenic), unknown program, BIOS synthetic (unverified)",
         {"PC release files (Olvenic), unknown program,", "BIOS synthetic (unverified)", ""},
         144},
        {"past the edge, at a space where no part fits", "Olvenic " + std::string(45, 'p') + ", x",
         {"Olvenic", std::string(45, 'p') + ", x", ""},
         144},
        {"a word wider than the panel", word50 + "xy z", {word50, "xy z", ""}, 144},
        {"three rows, the last cut at the edge", std::string(45, 'a') + " " + std::string(45, 'b') + " " + word50 + "c",
         {std::string(45, 'a'), std::string(45, 'b'), word50},
         154},
    };
    // A break between parts wins over a later space: in the Olvenic row "BIOS" would still fit, at
    // 49 columns, yet the first row ends after "program," at 44.
    for (auto& r : rows) {
        snprintf(vx_roms.description, sizeof vx_roms.description, "%s", r.text.c_str());
        for (int k = 0; k < 3; k++) {
            char line[160];
            debug_text_row row = debug_text(7 + k, 0, line, sizeof line);
            EXPECT_EQ(line, r.rows[k]) << r.what << ", row " << k;
            EXPECT_LE(strlen(line), (size_t)DEBUG_COLUMNS) << r.what;
            EXPECT_EQ(row.y, 124 + 10 * k) << r.what;
        }
        char line[160];
        debug_text_row engine = debug_text(10, 0, line, sizeof line);
        EXPECT_EQ(std::string(line).rfind("68000: ", 0), 0u) << r.what;
        // The engine's line moves down 10 for each description row in use, from 134 with one to
        // 154 with three, though unused rows keep their own y.
        EXPECT_EQ(engine.y, r.engine_y) << r.what;
        EXPECT_LE(engine.y + 8, 4 + 168) << r.what << ": inside the panel";
    }
    memcpy(vx_roms.description, kept, sizeof kept);
}

TEST_F(DebugOverlay, DrawsThePanelAndTheViewsWhereTheyBelong)
{
    SDL_Surface* s = SDL_CreateSurface(1280, 720, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(r, nullptr);
    // On white, each panel or outline shows as a darker pixel, and an untouched one stays
    // 0xFFFFFF.
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    SDL_RenderClear(r);
    d.boxes = d.palette = d.memory = 1;
    for (int i = 0; i < 50; i++) sample(132, 1);
    vx_dbg.boxes_last[0] = vx_box{200, 210, 150, 160};
    debug_draw(r, SDL_FRect{0, 0, 1280, 720}, 1280, 720, 1);
    // SDL batches its draws; presenting carries them out, so the surface can be read directly
    // afterwards.
    SDL_RenderPresent(r);
    auto px = [&](int x, int y) { return ((uint32_t*)s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF; };
    EXPECT_EQ(px(1000, 400), 0xFFFFFFu) << "nothing drawn outside the panels";
    uint32_t panel = px(6, 150);
    EXPECT_LT(panel & 0xFF, 0x80u) << "the text panel darkens";
    EXPECT_LT(px(1280 - 202, 215) & 0xFF, 0x80u) << "the palette panel";
    // The three panel checks look for a blue byte below half of the white it started from, at one
    // point inside each panel.
    EXPECT_LT(px(6, 720 - 10) & 0xFF, 0x80u) << "the RAM panel";
    // Box 0's outline: game pixel (200, 150) is output (800, 482) at this size.
    EXPECT_NE(px(800, 482), 0xFFFFFFu);
    EXPECT_NE(px(843, 500), 0xFFFFFFu) << "its right edge, (210 + 1) x 4 - 1";
    EXPECT_EQ(px(820, 500), 0xFFFFFFu) << "an outline, not a fill";
    // Comes before the renderer is destroyed, as SDL_DestroyRenderer frees the textures made with
    // it. The surface goes last because the software renderer draws into it.
    debug_destroy();
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(s);
}

}  // namespace
