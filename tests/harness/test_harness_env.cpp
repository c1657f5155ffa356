// The value formats of the harness's environment variables.
#include "harness/harness_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the parsers that turn the text of a variable into frames, file names, sprite ranges,
// addresses and values. They fill the caller's variables through pointers and return whether the
// text was accepted, except env_pokes, which returns how many entries it stored. Malformed text is
// refused, while some numbers out of range are brought into it.
TEST(EnvFrameFile, NameAfterTheCommaIsTakenWhole)
{
    uint64_t frame = 0;
    char name[1024];
    ASSERT_TRUE(env_frame_file("120,my dumps/sprites list.txt", &frame, name, sizeof name));
    EXPECT_EQ(frame, 120u);
    EXPECT_STREQ(name, "my dumps/sprites list.txt");
    EXPECT_FALSE(env_frame_file("120", &frame, name, sizeof name));
    EXPECT_FALSE(env_frame_file("120,", &frame, name, sizeof name));
    EXPECT_FALSE(env_frame_file("x,name", &frame, name, sizeof name));
}

TEST(EnvFrameFile, NameThatDoesNotFitIsRefused)
{
    uint64_t frame = 0;
    char name[1024];
    // 1023 characters and the closing zero fill the 1024 bytes exactly; one character more is
    // refused, not cut.
    std::string text = "5," + std::string(1023, 'n');
    EXPECT_TRUE(env_frame_file(text.c_str(), &frame, name, sizeof name));
    text += "n";
    EXPECT_FALSE(env_frame_file(text.c_str(), &frame, name, sizeof name));
}

// The sprite files are read as scanf's %s reads: blanks before the name are
// skipped and the name ends at the next blank.
TEST(EnvFrameWord, SpriteFileNamesAreOneWord)
{
    uint64_t frame = 0;
    char name[1024];
    ASSERT_TRUE(env_frame_word("12,  list.txt trailing words", &frame, name, sizeof name));
    EXPECT_EQ(frame, 12u);
    EXPECT_STREQ(name, "list.txt");
    EXPECT_FALSE(env_frame_word("12,   ", &frame, name, sizeof name));
    int from, to;
    ASSERT_TRUE(env_capture("30,1,2,\tcap one.bmp", &frame, &from, &to, name, sizeof name));
    EXPECT_STREQ(name, "cap");
}

TEST(EnvCapture, SpriteNumbersAreHeldToTheTable)
{
    uint64_t frame;
    int from, to;
    char name[1024];
    ASSERT_TRUE(env_capture("30,-5,100000,cap.bmp", &frame, &from, &to, name, sizeof name));
    EXPECT_EQ(frame, 30u);
    // Numbers out of range are clamped, not refused: -5 becomes 0 and 100000 becomes 380.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 380);
    EXPECT_STREQ(name, "cap.bmp");
    ASSERT_TRUE(env_capture("1,2,3,c.bmp", &frame, &from, &to, name, sizeof name));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 3);
    // With one number missing, c.bmp stands where the second sprite number belongs.
    EXPECT_FALSE(env_capture("1,2,c.bmp", &frame, &from, &to, name, sizeof name));
}

TEST(EnvPokes, SixteenEntriesAtMost)
{
    poke_entry p[MAX_POKES];
    ASSERT_EQ(env_pokes("5,10F000,ff;6,200000,1", p), 2);
    EXPECT_EQ(p[0].frame, 5u);
    EXPECT_EQ(p[0].address, 0x10F000u);
    EXPECT_EQ(p[0].value, 0xFF);
    EXPECT_EQ(p[1].address, 0x200000u);
    // Reading ends at the first bad entry: the one before it is kept, and the good one after it is
    // not counted.
    EXPECT_EQ(env_pokes("5,10F000,ff;oops;6,10F002,1", p), 1);
    EXPECT_EQ(env_pokes("", p), 0);
    std::string many;
    // Seventeen entries, frames 0 to 16, for an array of sixteen: the first sixteen are kept and
    // frame 16 is dropped.
    for (int i = 0; i < 17; i++) many += std::to_string(i) + ",100000,1;";
    EXPECT_EQ(env_pokes(many.c_str(), p), 16);
    EXPECT_EQ(p[15].frame, 15u);
    EXPECT_EQ(env_pokes("1,100000,1ff", p), 1);
    EXPECT_EQ(p[0].value, 0xFF);
}

TEST(EnvWatchPc, FrameIsOptional)
{
    uint32_t pc;
    uint64_t from;
    ASSERT_TRUE(env_watch_pc("c0a4f2", &pc, &from));
    EXPECT_EQ(pc, 0xC0A4F2u);
    EXPECT_EQ(from, 0u);
    ASSERT_TRUE(env_watch_pc("1234,60", &pc, &from));
    // The address is read as hexadecimal but the frame as decimal, so 60 is sixty.
    EXPECT_EQ(from, 60u);
    EXPECT_FALSE(env_watch_pc("zz", &pc, &from));
}

TEST(EnvTraceInstr, AllThreePartsAreNeeded)
{
    char name[1024];
    int64_t from, to;
    ASSERT_TRUE(env_trace_instr("t.txt,100,-1", name, sizeof name, &from, &to));
    EXPECT_STREQ(name, "t.txt");
    EXPECT_EQ(from, 100);
    EXPECT_EQ(to, -1);
    EXPECT_FALSE(env_trace_instr("t.txt,100", name, sizeof name, &from, &to));
    EXPECT_FALSE(env_trace_instr(",1,2", name, sizeof name, &from, &to));
    // 1024 characters leave no room for the closing zero.
    std::string long_name = std::string(1024, 'x') + ",1,2";
    EXPECT_FALSE(env_trace_instr(long_name.c_str(), name, sizeof name, &from, &to));
}

}  // namespace
