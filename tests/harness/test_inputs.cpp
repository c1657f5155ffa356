// The input script and the input recording of a headless run.
#include "harness/input_recording.h"
#include "harness/input_script.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace {

// Spans include both their first and last frame, and the words of overlapping spans are ORed
// together. Frame 15 lies in 10-20 (0x0110) and in 15-30 (0x0008), giving 0x0118; at 21 only
// 0x0008 is left.
TEST(InputScript, SpansOverlapAndCoverBothEnds)
{
    // The comment and "not a span" are skipped without failing the load, while "40 40" counts as a
    // span that presses nothing, hence four spans. The last line also checks that tabs and a CRLF
    // ending are accepted.
    std::string p = write_file(scratch_path("kp_script.txt"),
                               "# a comment 1 2 up\n"
                               "10 20 a start1\n"
                               "15 30 right\n"
                               "40 40\n"
                               "not a span\n"
                               "50\t60\tcoin2 test moneda1\r\n");
    input_script s{};
    ASSERT_EQ(script_load(&s, p.c_str()), SCRIPT_OK);
    EXPECT_EQ(s.n_spans, 4u);
    EXPECT_EQ(script_bits(&s, 9), 0u);
    EXPECT_EQ(script_bits(&s, 10), 0x0110u);
    EXPECT_EQ(script_bits(&s, 15), 0x0118u);
    EXPECT_EQ(script_bits(&s, 20), 0x0118u);
    EXPECT_EQ(script_bits(&s, 21), 0x0008u);
    EXPECT_EQ(script_bits(&s, 30), 0x0008u);
    EXPECT_EQ(script_bits(&s, 40), 0u);
    EXPECT_EQ(script_bits(&s, 55), 0x01040400u);
    script_free(&s);
}

TEST(InputScript, EveryWordHasItsBit)
{
    // Each line has a frame of its own, so the frame number indexes the expected masks. The
    // English and Spanish word of a direction share one bit: "up arriba" gives just 0x01.
    std::string p = write_file(scratch_path("kp_words.txt"),
                               "0 0 up arriba\n1 1 down abajo\n2 2 left izquierda\n"
                               "3 3 right derecha\n4 4 a b c d\n5 5 start1 select1 coin1\n"
                               "6 6 start2 coin2\n");
    input_script s{};
    ASSERT_EQ(script_load(&s, p.c_str()), SCRIPT_OK);
    const uint32_t want[] = {0x01, 0x02, 0x04, 0x08, 0xF0, 0x0700, 0x050000};
    for (uint64_t f = 0; f < 7; f++) EXPECT_EQ(script_bits(&s, f), want[f]) << f;
    script_free(&s);
}

TEST(InputScript, UnknownWordAndMissingFileEndTheRun)
{
    input_script s{};
    // Words are case-sensitive: "Up" fails the load though "up" is known. The script is freed
    // after this failure too, and the same struct is then loaded again.
    EXPECT_EQ(script_load(&s, write_file(scratch_path("kp_bad.txt"), "0 5 Up\n").c_str()), SCRIPT_UNKNOWN_WORD);
    script_free(&s);
    EXPECT_EQ(script_load(&s, "/nonexistent/script.txt"), SCRIPT_NOT_OPENED);
}

TEST(InputScript, OverlongLineIsDiscardedWhole)
{
    // The tail of the long line would read as "7 9 a" if parsed again.
    std::string pad(600, ' ');
    std::string p = write_file(scratch_path("kp_long.txt"), "1 2 b" + pad + "7 9 a\n3 3 c\n");
    input_script s{};
    ASSERT_EQ(script_load(&s, p.c_str()), SCRIPT_OK);
    EXPECT_EQ(s.n_spans, 1u);
    // Neither part of the long line may survive: its head would set b at frame 1, its tail a at
    // frame 8. Frame 3 shows that parsing resumes after the newline.
    EXPECT_EQ(script_bits(&s, 1), 0u);
    EXPECT_EQ(script_bits(&s, 8), 0u);
    EXPECT_EQ(script_bits(&s, 3), 0x40u);
    script_free(&s);
}

TEST(InputScript, LineOfExactly511CharactersIsKept)
{
    // Five characters plus 506 spaces make 511, newline not counted: the longest line shown to be
    // kept whole.
    std::string line = "4 4 d";
    line += std::string(511 - line.size(), ' ');
    input_script s{};
    ASSERT_EQ(script_load(&s, write_file(scratch_path("kp_511.txt"), line + "\n").c_str()), SCRIPT_OK);
    EXPECT_EQ(script_bits(&s, 4), 0x80u);
    script_free(&s);
}

TEST(InputRecording, FrameLinesKeepValuesBetweenFrames)
{
    std::string p = write_file(scratch_path("kp_rec.txt"),
                               "E 0 fe ff ff 1f 80\n"
                               "E 3 fd ff 7f 1f 00\n"
                               "E 3 fb ff 7f 1f 00\n"
                               "E 4 fb ff\n"
                               "junk\n");
    input_recording r{};
    ASSERT_EQ(recording_load(&r, p.c_str(), 100), 0);
    ASSERT_NE(recording_frame(&r, 0), nullptr);
    EXPECT_EQ(recording_frame(&r, 0)->p1, 0xFE);
    // Null means that no complete line names the frame, which differs from a line of zeros. Frame
    // 4 is null as well, because its line has two of the five values.
    EXPECT_EQ(recording_frame(&r, 1), nullptr);
    ASSERT_NE(recording_frame(&r, 3), nullptr);
    EXPECT_EQ(recording_frame(&r, 3)->p1, 0xFB);   // the later line wins
    EXPECT_EQ(recording_frame(&r, 3)->sis, 0x7F);
    EXPECT_EQ(recording_frame(&r, 4), nullptr);
    EXPECT_EQ(r.n_changes, 0u);
    recording_free(&r);
}

TEST(InputRecording, HugeFrameNumbersAreIgnored)
{
    // Growing to frame + 1024 entries would overflow the size computation.
    std::string p = write_file(scratch_path("kp_huge.txt"),
                               "E 18446744073709551615 00 00 00 00 00\n"
                               "E 18446744073709550600 00 00 00 00 00\n"
                               "E 2 01 02 03 04 05\n");
    input_recording r{};
    // With UINT64_MAX as the run's length, the second number is still below the limit, so the
    // length cannot rule it out. Adding 1024 to it wraps round to 8.
    ASSERT_EQ(recording_load(&r, p.c_str(), UINT64_MAX), 0);
    ASSERT_NE(recording_frame(&r, 2), nullptr);
    EXPECT_EQ(recording_frame(&r, 2)->test, 0x05);
    recording_free(&r);

    // A frame past the end of the run is never stored.
    p = write_file(scratch_path("kp_far.txt"), "E 1000000000000 00 00 00 00 00\nE 2 01 02 03 04 05\n");
    ASSERT_EQ(recording_load(&r, p.c_str(), 10), 0);
    // The table may reach past the run's 10 frames by the 1024 spare entries, but must not grow
    // with the frame number in the file.
    EXPECT_LE(r.n_raws, 10u + 1024u);
    ASSERT_NE(recording_frame(&r, 2), nullptr);
    recording_free(&r);
}

TEST(InputRecording, ChangeLinesReplaceFrameLines)
{
    // Three lines are kept: P1, TEST and MON. The unknown port P3, the NaN, the infinity and the
    // huge times are dropped.
    std::string p = write_file(scratch_path("kp_changes.txt"),
                               "E 0 00 00 00 00 00\n"
                               "C 100 200 P1 fe\n"
                               "C 50 50 P3 01\n"
                               "C nan 10 P2 01\n"
                               "C inf 10 P2 02\n"
                               "C 1e300 1e300 P2 03\n"
                               "C 0 0 TEST 100\n"
                               "C 300 300 MON 1f\n");
    input_recording r{};
    ASSERT_EQ(recording_load(&r, p.c_str(), 100), 0);
    // One valid change line is enough to make the frame lines unused.
    EXPECT_EQ(recording_frame(&r, 0), nullptr);
    ASSERT_EQ(r.n_changes, 3u);
    // The cycle is the sum of the two times multiplied by 6: (100 + 200) * 6 = 1800.
    EXPECT_EQ(r.changes[0].cycle, 1800);
    EXPECT_EQ(r.changes[1].value, 0x00);   // the low byte of 0x100

    uint8_t raw[5] = {0xFF, 0xFF, 0xFF, 0x1F, 0x80};
    // Changes stay in file order, not sorted by cycle. TEST is due at cycle 0 but stands behind
    // P1, so both wait until 1800 and are then applied in one call.
    recording_apply(&r, 1799, raw);
    EXPECT_EQ(raw[PORT_P1], 0xFF);      // the first change holds back the rest
    EXPECT_EQ(raw[PORT_TEST], 0x80);
    recording_apply(&r, 1800, raw);
    EXPECT_EQ(raw[PORT_P1], 0xFE);
    EXPECT_EQ(raw[PORT_TEST], 0x00);
    // The index is that of the next change to apply, so calls must come with rising cycles; MON
    // remains, due at (300 + 300) * 6 = 3600.
    EXPECT_EQ(r.i_change, 2u);
    recording_apply(&r, 3600, raw);
    EXPECT_EQ(raw[PORT_MON], 0x1F);
    EXPECT_EQ(r.i_change, 3u);
    recording_free(&r);
}

TEST(InputRecording, OverlongLineIsDiscardedWhole)
{
    std::string pad(300, ' ');
    std::string p = write_file(scratch_path("kp_rec_long.txt"), "x" + pad + "E 1 01 02 03 04 05\nE 2 01 02 03 04 05\n");
    input_recording r{};
    ASSERT_EQ(recording_load(&r, p.c_str(), 100), 0);
    // The tail of the overlong line is a valid frame line by itself, so a parser that resumed in
    // mid-line would store frame 1.
    EXPECT_EQ(recording_frame(&r, 1), nullptr);
    EXPECT_NE(recording_frame(&r, 2), nullptr);
    recording_free(&r);
    EXPECT_EQ(recording_load(&r, "/nonexistent/rec.txt", 100), -1);
}

}  // namespace
