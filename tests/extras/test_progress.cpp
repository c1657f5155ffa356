// Mission progress on planted mission bytes of the stand-in's work RAM.
#include <gtest/gtest.h>

#include <filesystem>

#include "extras/progress.h"
#include "gamedata/rom_set.h"
#include "extras_files.h"
#include "standin.h"

// see() plants the mission byte here, so this has to be the address the test profile gives
// progress_frame to read. The byte counts missions from 0, while the unlock numbers count from 1.
enum : uint32_t { MISSION_BYTE = 0x100BCC };

static std::string progress_file(int unlocked, int rush)
{
    char buf[512];
    snprintf(buf, sizeof buf,
             "; %s (native port): mission mode progress.\n; unlocked: missions you can start at\n"
             "unlocked=%d\n; boss_rush: 1 once the game was completed in Arcade or Mission mode\n"
             "boss_rush=%d\n",
             vx_game->title, unlocked, rush);
    return buf;
}

// One mission byte seen by progress_frame, with the player states.
static int see(int mission, int p1 = 1, int p2 = 0)
{
    set_ram(MISSION_BYTE, (uint8_t)mission);
    set_ram(SI_PLAYER_STATE, (uint8_t)p1);
    set_ram(SI_PLAYER_STATE + 1, (uint8_t)p2);
    // The result is the number of the mission just unlocked, or 0 when this frame unlocked nothing
    // new. A step of the byte from 0 to 1 gives 2, since byte 1 is mission 2.
    return progress_frame();
}

// Each row feeds a run of mission bytes through see() and checks every frame's result, then the
// state left behind. A step counts when the byte rises by exactly one while a player is in state
// 1. With six missions, 4 to 5 unlocks mission 6, and 5 to 6 only sets the completed flag.
TEST(Progress, UnlockRules)
{
    struct step {
        int mission, p1, p2, result;
    };
    struct sequence {
        const char* what;
        int unlocked_before;
        std::vector<step> steps;
        int unlocked_after, completed;
    };
    // The back-and-forth row starts with byte 2 after the walk's 0, which is a jump, and its later
    // 1 to 2 reaches mission 3, which is already unlocked. All three results are therefore 0.
    // Player state 2 does not count as playing here.
    const sequence cases[] = {
        {"a step while player 1 plays", 1, {{0, 1, 0, 0}, {1, 1, 0, 2}}, 2, 0},
        {"a step while player 2 plays", 1, {{0, 0, 1, 0}, {1, 0, 1, 2}}, 2, 0},
        {"already unlocked further", 4, {{0, 1, 0, 0}, {1, 1, 0, 0}}, 4, 0},
        {"a jump unlocks nothing", 1, {{0, 1, 0, 0}, {3, 1, 0, 0}}, 1, 0},
        {"the first byte seen is no step", 1, {{1, 1, 0, 0}}, 1, 0},
        {"nobody plays (the demo)", 1, {{0, 0, 0, 0}, {1, 2, 0, 0}}, 1, 0},
        {"step to the last mission", 1, {{4, 1, 0, 0}, {5, 1, 0, 6}}, 6, 0},
        {"past the last: completed only", 1, {{5, 1, 0, 0}, {6, 1, 0, 0}}, 1, 1},
        {"past the last, not playing", 1, {{5, 0, 0, 0}, {6, 0, 0, 0}}, 1, 0},
        {"two steps in a row", 1, {{0, 1, 0, 0}, {1, 1, 0, 2}, {2, 1, 0, 3}}, 3, 0},
        {"a step back and forth", 3, {{2, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}}, 3, 0},
    };
    ASSERT_TRUE(standin_boot(0));
    for (const sequence& c : cases) {
        // Without the reset, the last byte of one row and the first of the next could form a step,
        // and the earlier unlocks would stay.
        progress_reset();
        // Unlocks through the public path instead of poking at state. For 4 the pairs are 0,1 then
        // 1,2 then 2,3, which unlock missions 2, 3 and 4. For 1 the loop does not run.
        for (int i = 1; i < c.unlocked_before; i++) {   // walk up to it
            see(i - 1);
            see(i);
        }
        // Both player states are 0 in this frame, so going back to byte 0 leaves a known starting
        // point without counting as play.
        if (c.unlocked_before > 1) see(0, 0, 0);   // the walk's last byte: 0
        for (const step& s : c.steps) EXPECT_EQ(see(s.mission, s.p1, s.p2), s.result) << c.what;
        EXPECT_EQ(progress_unlocked(), c.unlocked_after) << c.what;
        EXPECT_EQ(progress_take_completed(), c.completed) << c.what;
        // Taking the flag also clears it, so a completed game is reported once.
        EXPECT_EQ(progress_take_completed(), 0) << c.what;
    }
}

TEST(Progress, NothingWhileUnsupported)
{
    ASSERT_TRUE(standin_boot(0));
    progress_reset();
    // This byte becomes the last one seen. The frames sent while support is off must not replace
    // it, or the step checked at the end would be lost.
    see(0);
    standin_supported(false);
    EXPECT_EQ(progress_supported(), 0);
    EXPECT_EQ(see(1), 0);
    EXPECT_EQ(see(2), 0);
    standin_supported(true);
    // The byte seen last is still the 0 of before: 0 -> 1 is a step.
    EXPECT_EQ(see(1), 2);
    test_profile.mission_count = 1;
    EXPECT_EQ(progress_supported(), 0);
    // The mission count is put back first, so the next check can fail only because of the zero
    // address.
    test_profile.mission_count = 6;
    test_profile.mission_byte = 0;
    EXPECT_EQ(progress_supported(), 0);
}

TEST(Progress, FileWrittenOnUnlockAndReadBack)
{
    ASSERT_TRUE(standin_boot(0));
    std::string dir = fresh_folder("progress"), path = dir + "progress.ini";
    progress_reset();
    progress_load(path.c_str());
    see(0);
    // slurp gives this marker for a file that does not exist, which tells it apart from an empty
    // file.
    EXPECT_EQ(slurp(path), "<missing>") << "nothing changed, nothing written";
    EXPECT_EQ(see(1), 2);
    EXPECT_EQ(slurp(path), progress_file(2, 0));
    progress_unlock_rush();
    EXPECT_EQ(slurp(path), progress_file(2, 1));
    // The temporary file must be gone once the new content has taken the place of the old.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The reset drops the values held in memory, so what is checked next can only come from the
    // file.
    progress_reset();
    progress_load(path.c_str());
    EXPECT_EQ(progress_unlocked(), 2);
    EXPECT_EQ(progress_rush_unlocked(), 1);
}

TEST(Progress, ReadingIgnoresWhatDoesNotFit)
{
    ASSERT_TRUE(standin_boot(0));
    struct file_case {
        std::string text;
        int unlocked, rush;
    };
    // A comment of 127 characters and more: the longer is skipped whole.
    const std::string comment = ";" + std::string(126, ' ');
    // Values outside 1 to 6 are ignored and leave an earlier valid value alone, while any non-zero
    // boss_rush reads as 1 and a later 0 does not take it back. An indented key is not recognised.
    // The length limit is 127 characters before the newline: "unlocked=5" has 10, so 117 spaces
    // still fit and 118 do not.
    const file_case cases[] = {
        {"unlocked=9\nboss_rush=0\n", 1, 0},
        {"unlocked=0\n", 1, 0},
        {"unlocked=-2\n", 1, 0},
        {"unlocked=6\nboss_rush=7\n", 6, 1},
        {"; unlocked=5\n  unlocked=4\nunlocked=x\nboss_rush=\n", 1, 0},
        {"unlocked=3\nunlocked=9\n", 3, 0},
        {"boss_rush=1\nboss_rush=0\n", 1, 0},
        {"", 1, 0},
        {comment + "unlocked=6\nboss_rush=1\n", 1, 1},
        {comment + "\nunlocked=4\r\n", 4, 0},
        {"unlocked=5" + std::string(117, ' ') + "\n", 5, 0},
        {"unlocked=5" + std::string(118, ' ') + "\n", 1, 0},
    };
    std::string path = fresh_folder("progress_read") + "progress.ini";
    for (const file_case& c : cases) {
        put_file(path, c.text);
        progress_reset();
        progress_load(path.c_str());
        // The size is printed as well because the long rows share their first 20 characters and
        // differ only in length.
        EXPECT_EQ(progress_unlocked(), c.unlocked) << c.text.substr(0, 20) << " of " << c.text.size();
        EXPECT_EQ(progress_rush_unlocked(), c.rush) << c.text.substr(0, 20) << " of " << c.text.size();
    }
    progress_reset();
    progress_load((path + ".absent").c_str());
    EXPECT_EQ(progress_unlocked(), 1);
}

TEST(Progress, AFailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(standin_boot(0));
    std::string path = fresh_folder("progress_keep") + "progress.ini";
    put_file(path, progress_file(2, 0));
    progress_reset();
    progress_load(path.c_str());
    // The first byte after a reset is no step, so the planted file is still untouched when the
    // write is blocked.
    see(1);
    {
#ifdef _WIN32
        held_open held({path});   // the old file cannot be replaced
#else
        no_new_files none;   // the temporary file cannot be made
#endif
        // The unlock is reported although its file cannot be written. The block ends right after
        // it, so the file can be opened again for the comparison below.
        EXPECT_EQ(see(2), 3);
    }
    EXPECT_EQ(progress_unlocked(), 3) << "kept in memory";
    EXPECT_EQ(slurp(path), progress_file(2, 0));
}

TEST(Progress, APathTooLongIsRefused)
{
    ASSERT_TRUE(standin_boot(0));
    std::string cut;
    std::string path = overlong_path(fresh_folder("progress_long"), &cut);
    ASSERT_GE(path.size(), 1100u);
    progress_reset();
    testing::internal::CaptureStderr();
    progress_load(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("progress"), std::string::npos) << err;
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
    see(0);
    // Refusing the path turns off only the saving: missions still unlock in memory.
    EXPECT_EQ(see(1), 2);
    EXPECT_TRUE(folder_is_empty(cut)) << "nothing written under a cut name";
    EXPECT_FALSE(file_exists(path));
}
