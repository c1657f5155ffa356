/*
 * Checks how the sound commands a game sends turn into gamepad rumble, without a real pad or real
 * waiting. The tests feed command bytes to on_command, which follows the mode and picks an effect,
 * then call rumble_frame, which sends what was picked. The sink and the clock are replaced by a
 * recorder and a time the tests set themselves. The levels, the page's recent list and the rumble
 * state are globals, so the fixture resets them before each test and some tests call SetUp again
 * in the middle.
 */
#include <gtest/gtest.h>

#include <ctype.h>

#include <string>
#include <vector>

#include "gamedata/profile_seam.h"
#include "machine/sound.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "test_profile.h"

namespace {

struct played {
    SDL_Gamepad* pad;
    uint16_t low, high;
    uint32_t ms;
};
// These are globals because the two hooks are plain function pointers with no room for user data.
std::vector<played> sink;
uint64_t now_ns;

bool record(SDL_Gamepad* pad, uint16_t low, uint16_t high, uint32_t ms)
{
    sink.push_back({pad, low, high, ms});
    return true;
}
uint64_t clock_now() { return now_ns; }

// The pointers in place before a test changes them, kept so that TearDown can put them back.
bool (*const sdl_sink)(SDL_Gamepad*, uint16_t, uint16_t, uint32_t) = rumble_sink;
uint64_t (*const sdl_clock)(void) = menu_clock;

// An invented address: record only stores it for comparison and never reads through it. The second
// slot is empty, so one effect gives one call.
SDL_Gamepad* const PAD = reinterpret_cast<SDL_Gamepad*>(0x1000);
SDL_Gamepad* pads[2] = {PAD, NULL};

struct Rumble : ::testing::Test {
    test_sound_profile own{true};
    void SetUp() override
    {
        profile_install(&own.p);
        sounds_forget();
        sink.clear();
        now_ns = 1000000000ull;
        rumble_sink = record;
        menu_clock = clock_now;
        rumble_v = {};
        rumble_v.strength = 70;
        // 0xFF stands for no mode: commands that come before a mode byte are not listed.
        rumble_v.driver_mode = 0xFF;
        sound_page.open = 0;
        sound_page.recent_count = 0;
        rumble_init(pads, 2);
    }
    void TearDown() override
    {
        rumble_sink = sdl_sink;
        menu_clock = sdl_clock;
        vx_on_sound_command = NULL;
        // The installed profile belongs to the fixture, so it is taken out while it still exists.
        profile_install(NULL);
        sounds_forget();
    }
};

// Effects of mode 0x1A: command 0x21 at the level under test, 0x22 light.
struct level_case {
    const char* what;
    int level, strength;
    // A value of -2 plays a strong effect at strength 0, which sends nothing and so must not hold
    // back the next one.
    int before;           // level of an effect played first, -1 none
    uint64_t elapsed_ms;  // between the two
    bool played;
    uint16_t low, high;
    uint32_t ms;
};

// Motor values are the level's own times the strength in percent, rounded down. Light is 8192 and
// 16384 at 100 %, so at 70 % 8192 gives 5734.4, kept as 5734, and 16384 gives 11468. A strong
// effect runs 320 ms: at 100 ms it blocks a light one, at 321 ms it no longer does.
const level_case LEVEL_CASES[] = {
    {"strong at 70 %", 3, 70, -1, 0, true, 40140, 27238, 320},
    {"light at 100 %", 1, 100, -1, 0, true, 8192, 16384, 45},
    {"medium at 50 %", 2, 50, -1, 0, true, 18432, 14336, 150},
    {"off", 0, 70, -1, 0, false, 0, 0, 0},
    {"auto without a table", SOUND_LEVEL_AUTO, 70, -1, 0, false, 0, 0, 0},
    {"strength 0", 3, 0, -1, 0, false, 0, 0, 0},
    {"light while a strong one runs", 1, 70, 3, 100, false, 0, 0, 0},
    {"strong again while strong runs", 3, 70, 3, 100, true, 40140, 27238, 320},
    {"light after the strong one ended", 1, 70, 3, 321, true, 5734, 11468, 45},
    {"light after strength 0 played nothing", 1, 70, -2, 100, true, 5734, 11468, 45},
};

struct RumbleLevels : Rumble, ::testing::WithParamInterface<level_case> {};

TEST_P(RumbleLevels, LevelsStrengthAndTheRunningEffect)
{
    const level_case& c = GetParam();
    if (c.before != -1) {
        rumble_strength(c.before == -2 ? 0 : 70);
        // The earlier effect uses command 0x22, so its level is set apart from that of 0x21, the
        // one under test.
        sound_user.rumble[1][0x22] = c.before == -2 ? 3 : (int8_t)c.before;
        on_command(0x1A);
        on_command(0x22);
        rumble_frame();
        now_ns += c.elapsed_ms * 1000000;
        // Drops the earlier effect's call, so that only the second one is counted below.
        sink.clear();
    }
    rumble_strength(c.strength);
    sound_user.rumble[1][0x21] = (int8_t)c.level;
    on_command(0x1A);
    on_command(0x21);
    rumble_frame();
    // Must be an ASSERT, as the lines below read sink[0].
    ASSERT_EQ(sink.size(), c.played ? 1u : 0u);
    if (!c.played) return;
    EXPECT_EQ(sink[0].pad, PAD);
    EXPECT_EQ(sink[0].low, c.low);
    EXPECT_EQ(sink[0].high, c.high);
    EXPECT_EQ(sink[0].ms, c.ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, RumbleLevels, ::testing::ValuesIn(LEVEL_CASES),
                         [](const ::testing::TestParamInfo<level_case>& i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "strong at 70 %" becomes "strong_at_70__". Two cases must
                             // not end up with the same name.
                             std::string n;
                             for (const char* p = i.param.what; *p; p++) n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

TEST_F(Rumble, TheStrongestLowMotorOfAFrameWins)
{
    struct {
        int first, second, want;
    } cases[] = {{1, 2, 2}, {2, 1, 2}, {2, 2, 2}};
    for (const auto& c : cases) {
        SetUp();
        sound_user.rumble[1][0x21] = (int8_t)c.first;
        sound_user.rumble[1][0x22] = (int8_t)c.second;
        on_command(0x1A);
        on_command(0x21);
        on_command(0x22);
        rumble_frame();
        ASSERT_EQ(sink.size(), 1u);
        // The duration tells which of the levels was sent.
        EXPECT_EQ(sink[0].ms, LEVEL[c.want].ms);
        rumble_frame();  // nothing pending any more
        EXPECT_EQ(sink.size(), 1u);
    }
    // An automatic effect from the profile's own table, only for effects.
    static const sound_rumble TABLE[2] = {{0x21, 0, {100, 200, 30}}, {0x21, 0, {900, 900, 90}}};
    own.p.rumble_table = TABLE;
    own.p.rumble_count = 2;
    // Also clears the levels set in the loop, so that 0x21 is automatic again.
    SetUp();
    on_command(0x1A);
    on_command(0x21);
    rumble_frame();
    ASSERT_EQ(sink.size(), 1u);
    EXPECT_EQ(sink[0].low, 70);
    EXPECT_EQ(sink[0].ms, 30u);
    sink.clear();
    on_command(0x18);  // voices: auto never rumbles
    on_command(0x21);
    rumble_frame();
    EXPECT_TRUE(sink.empty());
}

TEST_F(Rumble, CommandOrderModeAndRecent)
{
    sound_user.rumble[0][0x30] = 3;  // music never rumbles
    sound_user.rumble[1][0x21] = 3;
    on_command(0x21);  // no mode yet
    EXPECT_EQ(sound_page.recent_count, 0);
    on_command(0x08);
    EXPECT_EQ(rumble_v.driver_mode, 0x08);
    on_command(0x30);
    rumble_frame();
    EXPECT_TRUE(sink.empty());
    on_command(0x1A);
    on_command(0x21);
    on_command(0x21);
    on_command(0x22);
    on_command(0x21);
    // Newest first and without duplicates: a repeated command moves to the front, so 0x21, 0x21,
    // 0x22, 0x21 leave two entries ahead of the music.
    ASSERT_EQ(sound_page.recent_count, 3);
    EXPECT_EQ(sound_page.recent[0].command, 0x21);
    EXPECT_EQ(sound_page.recent[1].command, 0x22);
    EXPECT_EQ(sound_page.recent[2].mode, 0x08);
    EXPECT_EQ(sound_page.recent[2].command, 0x30);

    // The stop sequence's first byte ends the mode: nothing listed after it.
    on_command(0x03);
    EXPECT_EQ(rumble_v.driver_mode, 0xFF);
    on_command(0x40);
    EXPECT_EQ(sound_page.recent_count, 3);
    // With the profile's own modes, any other command below 0x20 ends it too.
    on_command(0x18);
    on_command(0x11);
    EXPECT_EQ(rumble_v.driver_mode, 0xFF);

    // Sixteen at most, the oldest dropped.
    on_command(0x1A);
    // Sends 0x40 to 0x53. The last sixteen stay, from 0x53 at the front to 0x44 at the end.
    for (int c = 0x40; c < 0x40 + 20; c++) on_command((uint8_t)c);
    ASSERT_EQ(sound_page.recent_count, 16);
    EXPECT_EQ(sound_page.recent[0].command, 0x40 + 19);
    EXPECT_EQ(sound_page.recent[15].command, 0x40 + 4);

    // While the page is open the mode moves but nothing is listed or rumbled,
    // and what was picked before is dropped.
    rumble_frame();
    sink.clear();
    // Picked while the page is closed, but the page opens before the frame that would have sent
    // it.
    on_command(0x21);
    sound_page.open = 1;
    rumble_frame();
    EXPECT_TRUE(sink.empty());
    on_command(0x08);
    EXPECT_EQ(rumble_v.driver_mode, 0x08);
    on_command(0x1A);
    on_command(0x21);
    EXPECT_EQ(sound_page.recent[0].command, 0x21);  // listed before the page opened
    sound_page.open = 0;
    rumble_frame();
    EXPECT_TRUE(sink.empty());
}

}  // namespace
