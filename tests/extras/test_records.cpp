// Records on planted mission bytes, player states and BCD scores.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/vx.h"
#include "extras_files.h"
#include "standin.h"
#include "tests/support/test_env.h"

// The score is four bytes of packed decimal digits starting at SCORE, the same address the
// profile's score_bcd holds.
enum : uint32_t { MISSION_BYTE = 0x100BCC, SCORE = 0x1066D8 };

// Writes the score as eight decimal digits, two to a byte, with the highest pair at the lowest
// address. The loop runs from the last byte back because the low digits come off first: 2500 gives
// the bytes 00 00 25 00. Digits beyond the eighth are dropped.
static void set_score(uint32_t decimal)
{
    for (int i = 3; i >= 0; i--) {
        uint32_t two = decimal % 100;
        decimal /= 100;
        set_ram(SCORE + (uint32_t)i, (uint8_t)((two / 10) << 4 | two % 10));
    }
}

// Frames pass: the frame counter moves on; the game's bytes are planted.
struct game_state {
    int mission;
    // This is the running total of the game, not the points of one mission. The module takes the
    // difference between the start and the end of a mission.
    uint32_t score;
    int playing = 1;
};

// Plants everything before the one call of records_frame, so the module sees a consistent frame.
// The result is cleared first, so no field can be left over from an earlier call.
static int frame_at(uint64_t frame, game_state g, record_result* r)
{
    vx.frame = frame;
    set_ram(MISSION_BYTE, (uint8_t)g.mission);
    set_ram(SI_PLAYER_STATE, (uint8_t)g.playing);
    set_score(g.score);
    *r = {};
    return records_frame(r);
}

// The tests share process-wide state: the environment variable, the turbo and cheat settings, and
// both modules. SetUp brings these to a known start, and with the variable unset the default
// minimum of 3600 frames applies.
class Records : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin_boot(0));
        records_reset();
        progress_reset();
        env_unset("QM_RECORDS_MIN_FRAMES");
        cpu_turbo = 0;
    }
    void TearDown() override
    {
        cpu_turbo = 0;
        cheats_dips = 0;
        env_unset("QM_RECORDS_MIN_FRAMES");
    }
    record_result r{};
};

TEST_F(Records, ScoreIsReadAsBcd)
{
    set_ram(SCORE, 0x12);
    set_ram(SCORE + 1, 0x34);
    set_ram(SCORE + 2, 0x56);
    set_ram(SCORE + 3, 0x78);
    EXPECT_EQ(records_score(), 12345678u);
}

// Follows two missions through timing, the separate bests for time and score, and the file. Time
// and score are both differences: 3700 - 100 gives 3600 frames and 2500 - 500 gives 2000 points.
// 3600 frames is also the shortest time accepted by default.
TEST_F(Records, AMissionFinishedCleanIsKept)
{
    std::string path = fresh_folder("records") + "records.ini";
    records_load(path.c_str());
    EXPECT_EQ(frame_at(100, {0, 500}, &r), 0);       // timing of mission 1 begins
    // The mission byte has not changed, so this frame neither finishes the mission nor restarts
    // its timing.
    EXPECT_EQ(frame_at(3000, {0, 900}, &r), 0);
    EXPECT_EQ(frame_at(3700, {1, 2500}, &r), 1);
    EXPECT_EQ(r.mission, 1u);
    EXPECT_EQ(r.frames, 3600u);
    EXPECT_EQ(r.score, 2000u);
    EXPECT_EQ(r.clean, 1u);
    EXPECT_EQ(r.new_time, 1u);
    EXPECT_EQ(r.new_score, 1u);
    EXPECT_EQ(records_mission_has(1), 1);
    EXPECT_EQ(records_mission_frames(1), 3600u);
    char head[512];
    snprintf(head, sizeof head,
             "; %s (native port): records.\n; missionN=best time in frames (59.1856 per second),"
             "best score in the mission\n; arcade=best score,furthest mission\n",
             vx_game->title);
    // Only missions with a record get a line, so missions 2 to 6 do not appear yet.
    EXPECT_EQ(slurp(path), std::string(head) + "mission1=3600,2000\n");

    // Mission 2: slower with a higher score, then mission 3 faster with a lower one.
    EXPECT_EQ(frame_at(3700 + 4000, {2, 2500 + 3000}, &r), 1);
    EXPECT_EQ(r.mission, 2u);
    // Forgets the mission being timed but keeps the records, so the next frame can start again at
    // mission 1 and be compared with the earlier bests.
    records_reset_tracking();
    EXPECT_EQ(frame_at(10000, {0, 0}, &r), 0);
    EXPECT_EQ(frame_at(15000, {1, 3000}, &r), 1);
    // 15000 - 10000 is 5000 frames against the best of 3600, but 3000 points beat 2000. The two
    // bests are kept apart, so one mission line may join the time of one run with the score of
    // another.
    EXPECT_EQ(r.new_time, 0u) << "slower";
    EXPECT_EQ(r.new_score, 1u) << "higher";
    EXPECT_EQ(frame_at(15000 + 3600, {2, 3100}, &r), 1);
    // 3600 frames beat the earlier 4000, while 3100 - 3000 gives only 100 points against 3000.
    EXPECT_EQ(r.new_time, 1u) << "faster";
    EXPECT_EQ(r.new_score, 0u) << "lower";
    EXPECT_EQ(records_mission_frames(1), 3600u);
    EXPECT_EQ(records_mission_score(1), 3000u);
    EXPECT_EQ(records_mission_frames(2), 3600u);
    EXPECT_EQ(records_mission_score(2), 3000u);
    EXPECT_EQ(slurp(path), std::string(head) + "mission1=3600,3000\nmission2=3600,3000\n");

    records_reset();
    records_load(path.c_str());
    EXPECT_EQ(records_mission_frames(2), 3600u);
    EXPECT_EQ(records_mission_score(1), 3000u);
    EXPECT_EQ(records_mission_has(3), 0);
}

// Each row is a list of frames with the result expected from each. A finished mission is also the
// start of the next, even if it was too short to count: in the first row 3599 frames give nothing,
// yet the second mission is timed from frame 3599.
TEST_F(Records, TimingRules)
{
    struct step {
        uint64_t frame;
        game_state g;
        int result;
    };
    struct sequence {
        const char* what;
        const char* min_frames;   // QM_RECORDS_MIN_FRAMES, NULL = unset
        std::vector<step> steps;
        // Both are differences. In the row with a minimum of 10, the result comes from 19 - 9 = 10
        // frames and 7 - 5 = 2 points.
        uint32_t frames, score;   // of the last result
    };
    // After a jump or a break in play, timing starts afresh at the first frame that fits. In the
    // jump row it restarts at frame 10 with byte 2, so the step at frame 20 gives 10 frames. A
    // score that fell counts as 0 instead of wrapping round as an unsigned difference.
    const sequence cases[] = {
        {"shorter than a minute: nothing, the next is timed", nullptr,
         {{0, {0, 0}, 0}, {3599, {1, 10}, 0}, {3599 + 3600, {2, 20}, 1}}, 3600, 10},
        {"a minimum of 0: every step counts", "0", {{0, {0, 0}, 0}, {1, {1, 5}, 1}}, 1, 5},
        {"a minimum of 10", "10", {{0, {0, 0}, 0}, {9, {1, 5}, 0}, {19, {2, 7}, 1}}, 10, 2},
        {"a dropped score gives 0", "0", {{0, {0, 900}, 0}, {50, {1, 100}, 1}}, 50, 0},
        {"a jump is no result", "0", {{0, {0, 0}, 0}, {10, {2, 0}, 0}, {20, {3, 0}, 1}}, 10, 0},
        {"out of the game timing stops", "0",
         {{0, {0, 0}, 0}, {5, {0, 0, 0}, 0}, {10, {1, 0}, 0}, {20, {2, 0}, 1}}, 10, 0},
        {"the last mission finishes", "0", {{0, {5, 0}, 0}, {40, {6, 70}, 1}}, 40, 70},
        {"then timing stops", "0", {{0, {5, 0}, 0}, {40, {6, 0}, 1}, {50, {7, 0}, 0}}, 40, 0},
        {"player state 2 is in the game", "0",
         {{0, {0, 0, 2}, 0}, {30, {1, 0, 2}, 1}}, 30, 0},
    };
    for (const sequence& c : cases) {
        records_reset();
        if (c.min_frames) env_set("QM_RECORDS_MIN_FRAMES", c.min_frames);
        else env_unset("QM_RECORDS_MIN_FRAMES");
        // frame_at clears r on every call, so the last real result is copied here before later
        // frames can wipe it.
        record_result last{};
        for (const step& s : c.steps) {
            EXPECT_EQ(frame_at(s.frame, s.g, &r), s.result) << c.what;
            if (s.result) last = r;
        }
        EXPECT_EQ(last.frames, c.frames) << c.what;
        EXPECT_EQ(last.score, c.score) << c.what;
    }
}

// Spoils a single frame in the middle of a mission and undoes the cause before the end. The
// mission must still finish as not clean and leave no record, which shows that the mark sticks for
// the whole mission and is not read only at the step.
TEST_F(Records, CleanIsLostForGood)
{
    env_set("QM_RECORDS_MIN_FRAMES", "0");
    struct impurity {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and change only
        // globals.
        void (*spoil)(void);
        uint32_t turbo_used;
    };
    const impurity cases[] = {
        {"a DIP cheat for one frame", [] { cheats_dips = 1; }, 0},
        {"developer mode", [] { cheats_devmode = 1; }, 0},
        {"the speed-up", [] { cpu_turbo = 1; }, 1},
        {"records_invalidate", [] { records_invalidate(); }, 0},
    };
    for (const impurity& c : cases) {
        // The previous row ended with a clean record for mission 2 and left timing running, so
        // each row starts from nothing.
        records_reset();
        frame_at(0, {0, 0}, &r);
        c.spoil();
        // The spoiled state has to be present while a frame is processed: the module sees the
        // cheat settings and the speed-up only when records_frame looks at them.
        frame_at(1, {0, 0}, &r);
        cheats_dips = 0;
        cheats_devmode = 0;
        cpu_turbo = 0;
        // An ordinary frame after the cause is gone must not make the mission clean again.
        frame_at(2, {0, 0}, &r);
        ASSERT_EQ(frame_at(3, {1, 0}, &r), 1) << c.what;
        EXPECT_EQ(r.clean, 0u) << c.what;
        EXPECT_EQ(r.turbo_used, c.turbo_used) << c.what;
        // No time was stored for this mission, so any accepted time would be new. The 0 comes from
        // the mission not being clean.
        EXPECT_EQ(r.new_time, 0u) << c.what;
        EXPECT_EQ(records_mission_has(1), 0) << c.what;
        // The next mission starts clean again.
        ASSERT_EQ(frame_at(4, {2, 0}, &r), 1) << c.what;
        EXPECT_EQ(r.clean, 1u) << c.what;
    }
}

TEST_F(Records, NothingWithoutScoreOrProgress)
{
    env_set("QM_RECORDS_MIN_FRAMES", "0");
    test_profile.score_bcd = 0;
    EXPECT_EQ(records_supported(), 0);
    frame_at(0, {0, 0}, &r);
    EXPECT_EQ(frame_at(1, {1, 0}, &r), 0);
    EXPECT_EQ(records_arcade(100, 2), 0);
    EXPECT_EQ(records_rush(3, 100, 1), 0);
    // The score address is restored before progress support is switched off, so each of the two
    // conditions is tested on its own.
    test_profile.score_bcd = SCORE;
    standin_supported(false);
    EXPECT_EQ(records_supported(), 0);
    standin_supported(true);
}

// The return value says whether a best was beaten: the score in arcade, the number of bosses or
// the clear time in the boss rush. The furthest arcade mission is kept separately and does not
// affect the result, so a score of 4000 at mission 4 returns 0 but still moves the mission from 3
// to 4.
TEST_F(Records, ArcadeAndBossRush)
{
    std::string path = fresh_folder("records_modes") + "records.ini";
    records_load(path.c_str());
    EXPECT_EQ(records_arcade(0, 1), 0) << "a first result of score 0 is no new record";
    EXPECT_EQ(records_arcade_mission(), 1);
    EXPECT_EQ(records_arcade(5000, 3), 1);
    EXPECT_EQ(records_arcade(4000, 4), 0);
    EXPECT_EQ(records_arcade_score(), 5000u);
    EXPECT_EQ(records_arcade_mission(), 4) << "the furthest mission on its own";

    EXPECT_EQ(records_rush(5, 0, 0), 1) << "most bosses, no clear yet";
    EXPECT_EQ(records_rush(3, 0, 0), 0);
    // A clear passes its time with a last argument of 1. From then on a lower time is a new best,
    // so 95000 is refused and 80000 accepted.
    EXPECT_EQ(records_rush(7, 90000, 1), 1);
    EXPECT_EQ(records_rush(7, 95000, 1), 0);
    EXPECT_EQ(records_rush(7, 80000, 1), 1);
    EXPECT_EQ(records_rush_frames(), 80000u);
    EXPECT_EQ(records_rush_defeated(), 7);
    std::string text = slurp(path);
    EXPECT_NE(text.find("arcade=5000,4\n; rush=best clear time in frames (0: none),most bosses "
                        "defeated\nrush=80000,7\n"),
              std::string::npos)
        << text;

    records_reset();
    records_load(path.c_str());
    EXPECT_EQ(records_arcade_score(), 5000u);
    EXPECT_EQ(records_rush_frames(), 80000u);
    EXPECT_EQ(records_rush_defeated(), 7);
}

TEST_F(Records, ReadingIgnoresWhatDoesNotFit)
{
    std::string path = fresh_folder("records_read") + "records.ini";
    // Mission numbers outside 1 to 6, a time of 0 and lines with one number missing are all
    // dropped. A rush time of 0 is valid and means no clear yet, so its 2 bosses are kept. The
    // long comment has exactly 127 characters before "mission6", the place where a reader that
    // took the line in pieces would see a new line begin.
    put_file(path,
             "mission0=100,1\nmission9=100,1\nmission2=0,50\nmission3=77\nmission4=300,40\n"
             "; mission5=1,1\narcade=12\nrush=0,2\n"
             // A long line is skipped whole: its tail is no record.
             "; " + std::string(125, '-') + "mission6=100,9\n");
    records_load(path.c_str());
    for (int n : {0, 1, 2, 3, 5, 6, 8, 9}) EXPECT_EQ(records_mission_has(n), 0) << n;
    EXPECT_EQ(records_mission_frames(4), 300u);
    EXPECT_EQ(records_mission_score(4), 40u);
    EXPECT_EQ(records_arcade_score(), 0u);
    EXPECT_EQ(records_rush_defeated(), 2);
}

TEST_F(Records, AFailedWriteKeepsTheOldFileAndALongPathIsRefused)
{
    env_set("QM_RECORDS_MIN_FRAMES", "0");
    std::string path = fresh_folder("records_keep") + "records.ini";
    put_file(path, "mission1=50,5\n");
    records_load(path.c_str());
    frame_at(0, {0, 0}, &r);
#ifndef _WIN32
    // Windows has no limit on a process's open files: there only the long path.
    {
        no_new_files none;   // the temporary file cannot be made
        ASSERT_EQ(frame_at(10, {1, 0}, &r), 1);
    }
    // 10 frames beat the 50 read from the file, so the better time is held in memory while the
    // file keeps its old line.
    EXPECT_EQ(records_mission_frames(1), 10u);
    EXPECT_EQ(slurp(path), "mission1=50,5\n");
#endif

    records_reset();
    std::string cut;
    std::string long_path = overlong_path(fresh_folder("records_long"), &cut);
    testing::internal::CaptureStderr();
    records_load(long_path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("records: the path is too long"), std::string::npos) << err;
    frame_at(0, {0, 0}, &r);
    // With the path refused, missions are still timed and new bests reported, but nothing is
    // written, not even under a shortened name.
    ASSERT_EQ(frame_at(10, {1, 0}, &r), 1);
    EXPECT_EQ(r.new_time, 1u);
    EXPECT_TRUE(folder_is_empty(cut));
}

// The frame rate is 59.1856 per second and the hundredths are cut, not rounded. 3600 frames are
// 60.8256 seconds and read 1:00.82, and 59 frames are 0.9968 seconds and read 0:00.99. The largest
// 32-bit count makes sure that no step of the calculation overflows.
TEST(RecordsText, TimeText)
{
    struct time_case {
        uint32_t frames;
        const char* text;
    };
    const time_case cases[] = {
        {0, "0:00.00"}, {3600, "1:00.82"}, {59, "0:00.99"}, {60, "0:01.01"},
        {3552, "1:00.01"}, {4294967295u, "1209462:54.84"},
    };
    for (const time_case& c : cases) {
        char buf[32];
        int n = records_time_text(c.frames, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.frames;
        // The return value is the length without the terminating zero.
        EXPECT_EQ(n, (int)strlen(c.text));
    }
}
