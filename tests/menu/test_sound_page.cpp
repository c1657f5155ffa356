#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "gamedata/game_profile.h"
#include "machine/hooks.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "menu/menu_clock.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "standin.h"
#include "tests/support/files.h"

namespace {

// Every command the sound side latched, with the page frame it came in.
struct sent {
    int frame;
    uint8_t command;
};
std::vector<sent> commands;
int page_frame;
// Takes the place of on_command in the hook and passes each byte on, so the rumble side still
// follows the mode.
void record(uint8_t c)
{
    commands.push_back({page_frame, c});
    on_command(c);
}

void drain()
{
    // Room for 4096 stereo frames of two samples each. The read returns the frames it got, and 0
    // once nothing is left.
    int16_t buf[8192];
    while (vx_audio_read(buf, 4096)) {}
}

struct SoundPage : ::testing::Test {
    SDL_Window* window = NULL;
    SDL_Renderer* renderer = NULL;
    std::string path;
    void SetUp() override
    {
        ASSERT_TRUE(standin_load());
        ASSERT_EQ(profile_supported(), 1);
        menu_clock = standin_clock;
        vx_audio_enabled = 1;
        // Lets the game run before the page opens. The sound made meanwhile is thrown away, so
        // that a later read does not find it.
        for (int i = 0; i < 200; i++) vx_run_frame();
        drain();
        sounds_forget();
        path = fresh_dir("page") + "/sounds.ini";
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO));
        ASSERT_TRUE(SDL_CreateWindowAndRenderer("page", 64, 64, 0, &window, &renderer));
        sounds_init(window, path.c_str());
        rumble_init(NULL, 0);
        vx_on_sound_command = record;
        commands.clear();
        page_frame = 0;
        // The tab and cursors outlive the page by design, so without this a test would start where
        // the last one stopped.
        sound_page.tab = 0;
        memset(sound_page.cursor, 0, sizeof sound_page.cursor);
    }
    void TearDown() override
    {
        // Closes the page while its window still exists. GoogleTest runs TearDown even when SetUp
        // stopped at a failed ASSERT, hence the checks for null below.
        sounds_close();
        vx_on_sound_command = NULL;
        sound_page.window = NULL;
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    void frames(int n)
    {
        // page_frame goes up after the call, so bytes sent by the first frame are recorded as
        // frame 0.
        for (int i = 0; i < n; i++, page_frame++) sounds_frame();
    }
    std::vector<uint8_t> queue() { return {sound_page.queue, sound_page.queue + sound_page.queue_len}; }
};

// What the page queues when it opens and again when it is cleared, before any sound of its own.
const std::vector<uint8_t> STOP = {0x03, 0x0A, 0xA0, 0x08, 0x20, 0x07, 0x20};

TEST_F(SoundPage, PlayingSendsOneByteAFrameAndClosingGivesTheGameBack)
{
    rumble_v.driver_mode = 0x1A;
    // Taken before the page opens and compared after it closes, to show that playing sounds left
    // no trace in the game.
    std::vector<uint8_t> before = standin_state();
    sounds_show();
    ASSERT_TRUE(sounds_open());
    EXPECT_EQ(queue(), STOP);
    EXPECT_EQ(sound_page.saved_mode, 0x1A);

    sounds_navigate(NAV_DOWN);
    sounds_navigate(NAV_ACCEPT);
    std::vector<uint8_t> want = STOP;
    // One step down from the first Music row is the theme: its mode byte 0x08, then its command
    // 0x30, after the stop sequence.
    want.insert(want.end(), {0x08, 0x30});
    EXPECT_EQ(queue(), want);
    EXPECT_TRUE(sound_page.playing);
    // Three frames more than the nine bytes need, so an extra byte would show up in the count.
    frames(12);
    ASSERT_EQ(commands.size(), 9u);
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(commands[i].frame, i);
        EXPECT_EQ(commands[i].command, want[i]);
    }
    EXPECT_EQ(rumble_v.driver_mode, 0x08);  // the page's own mode byte moves it
    // The looping theme sounds.
    int16_t buf[8192];
    int peak = 0;
    // Reads until the buffer is empty. got counts stereo frames, hence twice as many samples.
    for (uint32_t got; (got = vx_audio_read(buf, 4096)) != 0;)
        for (uint32_t i = 0; i < got * 2; i++) peak = std::max(peak, abs(buf[i]));
    EXPECT_GT(peak, 1000);

    sounds_navigate(NAV_CLEAR);
    EXPECT_EQ(queue(), STOP);
    EXPECT_FALSE(sound_page.playing);

    sounds_close();
    EXPECT_FALSE(sounds_open());
    EXPECT_EQ(rumble_v.driver_mode, 0x1A);
    EXPECT_TRUE(standin_state() == before);
}

TEST_F(SoundPage, TabsAndCursorsWrapAndStayAcrossClosing)
{
    sounds_show();
    sounds_navigate(NAV_UP);  // the first Music row goes to the last
    EXPECT_EQ(sound_page.cursor[0], 1);
    sounds_navigate(NAV_DOWN);
    EXPECT_EQ(sound_page.cursor[0], 0);
    // Left of the first tab wraps round to the last of the four.
    sounds_navigate(NAV_LEFT);
    EXPECT_EQ(sound_page.tab, 3);  // Recent: the game played nothing
    sounds_navigate(NAV_DOWN);
    EXPECT_EQ(sound_page.cursor[3], 0);
    sound_pair pr;
    EXPECT_EQ(selected(&pr), 0);
    sounds_navigate(NAV_ACCEPT);  // nothing to play
    EXPECT_EQ(queue(), STOP);
    // From the last tab this wraps to Music, and the step right then reaches Effects.
    sounds_navigate(NAV_TAB_NEXT);
    sounds_navigate(NAV_RIGHT);
    EXPECT_EQ(sound_page.tab, 1);
    // Six steps over four rows: one full round and two more, which ends on row 2.
    for (int i = 0; i < 6; i++) sounds_navigate(NAV_DOWN);  // four effects
    EXPECT_EQ(sound_page.cursor[1], 2);
    sounds_navigate(NAV_TAB_PREV);
    EXPECT_EQ(sound_page.tab, 0);
    sounds_navigate(NAV_TAB_NEXT);
    sounds_navigate(NAV_ACCEPT);
    // Enough for the seven stop bytes and the two of the effect, so the page is closed with
    // everything sent.
    frames(9);
    sounds_close();

    sounds_show();
    EXPECT_EQ(sound_page.tab, 1);
    EXPECT_EQ(sound_page.cursor[1], 2);
    EXPECT_EQ(queue(), STOP);
    EXPECT_FALSE(sound_page.playing);
    ASSERT_TRUE(selected(&pr));
    // Row 2 of Effects, so the cursor kept from before selects the right sound as well.
    EXPECT_EQ(pr.command, 0x24);
    sounds_navigate(NAV_BACK);
    EXPECT_FALSE(sounds_open());
    sounds_show();
    sounds_navigate(42);  // any code past the last closes
    EXPECT_FALSE(sounds_open());
}

TEST_F(SoundPage, RenamingAndRumbleLevels)
{
    sounds_show();
    sounds_navigate(NAV_RIGHT);  // Effects: Blast, Effect 22, Late, Quiet
    sounds_navigate(NAV_RENAME);
    ASSERT_TRUE(sounds_editing());
    EXPECT_STREQ(sound_page.rename_text, "Blast");
    sounds_text("r");  // the key that started renaming
    EXPECT_STREQ(sound_page.rename_text, "Blast");
    // Moves the clock 50 ms on, after which typed text is accepted. The "r" above came at the very
    // moment renaming began and was dropped.
    standin_now += 50000000;
    sounds_text(" \xc3\xa9x\x7f\x01y");  // printable ASCII only
    EXPECT_STREQ(sound_page.rename_text, "Blast xy");
    sounds_text("0123456789012345678901234567890123456789");
    // "Blast xy" has 8 characters, so only 23 of the 40 digits fit.
    EXPECT_EQ(strlen(sound_page.rename_text), 31u);
    for (int i = 0; i < 31; i++) sounds_edit_key(SDL_SCANCODE_BACKSPACE);
    sounds_text("Boom");
    sounds_edit_key(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(sounds_editing());
    EXPECT_STREQ(sound_name(0x1A, 0x21), "Boom");
    // Return writes the file at once, under the mode and command in hex.
    EXPECT_NE(read_file(path).find("1A21=Boom\n"), std::string::npos);

    // Escape keeps the name; the built-in name, or an empty one, removes it.
    sounds_navigate(NAV_RENAME);
    // Without this the text would be ignored anyway, and Escape would have nothing to discard.
    standin_now += 50000000;
    sounds_text("zzz");
    sounds_edit_key(SDL_SCANCODE_ESCAPE);
    EXPECT_STREQ(sound_name(0x1A, 0x21), "Boom");
    sounds_navigate(NAV_RENAME);
    EXPECT_STREQ(sound_page.rename_text, "Boom");
    for (int i = 0; i < 4; i++) sounds_edit_key(SDL_SCANCODE_BACKSPACE);
    standin_now += 50000000;
    sounds_text("Blast");
    sounds_edit_key(SDL_SCANCODE_KP_ENTER);
    EXPECT_STREQ(sound_name(0x1A, 0x21), "Blast");
    // A null pointer means no name of the user's own, so the built-in one shows.
    EXPECT_EQ(sound_user.names[1][0x21], nullptr);
    EXPECT_EQ(read_file(path).find("1A21="), std::string::npos);
    sounds_navigate(NAV_DOWN);  // Effect 22: its name as shown also counts
    sounds_navigate(NAV_RENAME);
    standin_now += 50000000;
    sounds_edit_key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sound_user.names[1][0x22], nullptr);

    // Rumble: auto, off, light, medium, strong, auto; not for music.
    const char* words[] = {"off", "light", "medium", "strong"};
    // The level starts at auto. Each press moves it one step and saves it, so the file is read
    // after every press.
    for (const char* w : words) {
        sounds_navigate(NAV_RUMBLE);
        EXPECT_NE(read_file(path).find(std::string("1A22=") + w + "\n"), std::string::npos) << w;
    }
    sounds_navigate(NAV_RUMBLE);
    EXPECT_EQ(sound_user.rumble[1][0x22], SOUND_LEVEL_AUTO);
    EXPECT_EQ(read_file(path).find("1A22="), std::string::npos);
    // Kept to show that pressing the rumble key on a music row does not change the file.
    std::string file = read_file(path);
    sounds_navigate(NAV_LEFT);
    sounds_navigate(NAV_RUMBLE);
    EXPECT_EQ(sound_user.rumble[0][0x20], SOUND_LEVEL_AUTO);
    EXPECT_EQ(read_file(path), file);

    // Without a window there is no renaming.
    sound_page.window = NULL;
    sounds_navigate(NAV_RENAME);
    EXPECT_FALSE(sounds_editing());
}

TEST_F(SoundPage, NoSnapshotNoPage)
{
    // Makes the large allocation for the snapshot fail. The page needs the snapshot to give the
    // game back, so it must stay closed.
    standin_fail_big_alloc = 1;
    sounds_show();
    EXPECT_FALSE(sounds_open());
    // The switch is global and must be off again before the next test. The check above is an
    // EXPECT, so this line is reached even if it fails.
    standin_fail_big_alloc = 0;
}

}  // namespace
