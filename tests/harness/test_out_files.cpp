// Byte formats of the BMP and WAV outputs, the digests and the frame lists.
#include "harness/out_files.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace {

#ifndef _WIN32
// A file-size limit for this process while in scope: writes beyond it fail
// (SIGXFSZ ignored), as on a full disk. Windows has no such limit: there
// the earlier file is held open without sharing instead (held_open).
struct size_limit {
    // Holds both the soft and the hard limit found on entry. Only the soft one is lowered, so the
    // destructor may raise it again without privileges.
    rlimit old;
    explicit size_limit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process. Ignored, the signal lets a write fail
        // with an error that the code under test can report. The setting outlasts the scope; only
        // the limit is put back.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit r = old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~size_limit() { setrlimit(RLIMIT_FSIZE, &old); }
};
#endif

// Needs four bytes from at on, so the tests assert the file's size first. The top byte is cast
// before its shift, because a promoted int of 0x80 or more shifted by 24 would reach the sign bit.
// Bytes 36 48 03 00 give 0x00034836, which is 215094.
uint32_t le32(const std::vector<uint8_t>& d, size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | (uint32_t)d[at + 3] << 24;
}

uint16_t le16(const std::vector<uint8_t>& d, size_t at)
{
    return (uint16_t)(d[at] | d[at + 1] << 8);
}

TEST(Bmp, HeaderAndBottomUpRows)
{
    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H, 0);
    pic[0] = 0xFF102030;                          // top left
    pic[PICTURE_W * PICTURE_H - 1] = 0x00A0B0C0;  // bottom right
    std::string path = scratch_path("kp_pic.bmp");
    ASSERT_EQ(bmp_write(path.c_str(), pic.data()), 0);
    std::vector<uint8_t> d = read_bytes(path);
    // 54 bytes of header and 320 * 224 * 3 = 215040 of pixels. A row takes 960 bytes, already a
    // multiple of four, so no padding is added.
    ASSERT_EQ(d.size(), 215094u);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(le32(d, 2), 215094u);
    EXPECT_EQ(le32(d, 6), 0u);
    EXPECT_EQ(le32(d, 10), 54u);
    EXPECT_EQ(le32(d, 14), 40u);
    EXPECT_EQ(le32(d, 18), 320u);
    EXPECT_EQ(le32(d, 22), 224u);
    EXPECT_EQ(le16(d, 26), 1);
    EXPECT_EQ(le16(d, 28), 24);
    EXPECT_EQ(le32(d, 30), 0u);
    EXPECT_EQ(le32(d, 34), 215040u);
    for (size_t i = 38; i < 54; i++) EXPECT_EQ(d[i], 0) << i;
    // Rows are stored bottom up, so the top row is the last of 224 and starts at 54 + 214080. Its
    // first pixel 0xFF102030 is stored as blue 30, green 20, red 10.
    size_t top = 54 + 223 * 960;
    EXPECT_EQ(d[top], 0x30);
    EXPECT_EQ(d[top + 1], 0x20);
    EXPECT_EQ(d[top + 2], 0x10);
    size_t bottom_right = 54 + 319 * 3;
    EXPECT_EQ(d[bottom_right], 0xC0);
    EXPECT_EQ(d[bottom_right + 1], 0xB0);
    EXPECT_EQ(d[bottom_right + 2], 0xA0);
}

TEST(Bmp, EveryPixelInEveryConversion)
{
    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H);
    // The multiplier is odd, so the low 24 bits differ for each of the 71680 indices. A pixel that
    // is moved, swapped or taken from its neighbour therefore shows.
    for (size_t i = 0; i < pic.size(); i++) pic[i] = (uint32_t)(i * 2654435761u);
    std::string path = scratch_path("kp_every.bmp");
    for (int portable : {0, 1}) {
        // A global switch of the writer: both settings must give the same bytes for the same
        // picture.
        bmp_portable_only = portable;
        ASSERT_EQ(bmp_write(path.c_str(), pic.data()), 0);
        std::vector<uint8_t> d = read_bytes(path);
        ASSERT_EQ(d.size(), 215094u);
        size_t wrong = 0;
        for (int y = 0; y < PICTURE_H; y++)
            for (int x = 0; x < PICTURE_W; x++) {
                uint32_t p = pic[y * PICTURE_W + x];
                const uint8_t* b = d.data() + 54 + (PICTURE_H - 1 - y) * 960 + 3 * x;
                wrong += b[0] != (p & 0xFF) || b[1] != (p >> 8 & 0xFF) || b[2] != (p >> 16 & 0xFF);
            }
        EXPECT_EQ(wrong, 0u) << "portable " << portable;
    }
    // Global state, put back for the tests that run later in this process.
    bmp_portable_only = 0;
}

TEST(Bmp, BlackPictureIsHeaderAndZeros)
{
    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H, 0xFF000000);
    std::string path = scratch_path("kp_black.bmp");
    ASSERT_EQ(bmp_write(path.c_str(), pic.data()), 0);
    std::vector<uint8_t> d = read_bytes(path);
    ASSERT_EQ(d.size(), 215094u);
    size_t nonzero = 0;
    for (size_t i = 54; i < d.size(); i++) nonzero += d[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

// A picture that cannot be written completely leaves the earlier file.
TEST(Bmp, FailuresAreReportedAndKeepTheEarlierFile)
{
    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H, 0);
    EXPECT_EQ(bmp_write("/nonexistent-folder/x.bmp", pic.data()), -1);
    std::string path = scratch_path("kp_kept.bmp");
    ASSERT_EQ(bmp_write(path.c_str(), pic.data()), 0);
    const std::vector<uint8_t> before = read_bytes(path);
    std::fill(pic.begin(), pic.end(), 0xFF123456u);
    {
#ifdef _WIN32
        held_open limit({path});
#else
        // Less than the 215094 bytes needed, so the file can be opened but not completed.
        size_limit limit(100000);
#endif
        EXPECT_EQ(bmp_write(path.c_str(), pic.data()), -1);
    }
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(temporaries_beside(path).empty());
}

// More pictures than the writer has slots, each changed right after it is
// handed over: every file holds the picture as it was when handed over.
TEST(BmpWriter, FilesEqualTheDirectWritesAndFailuresAreReported)
{
    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H);
    std::vector<std::vector<uint8_t>> want;
    // The count runs on for the whole process, so the test compares against its value at the
    // start.
    int failed = output_failures();
    testing::internal::CaptureStderr();
    for (int k = 0; k < 9; k++) {
        for (size_t i = 0; i < pic.size(); i++) pic[i] = (uint32_t)((i + 7 * k) * 2654435761u);
        std::string direct = scratch_path("kp_direct.bmp");
        ASSERT_EQ(bmp_write(direct.c_str(), pic.data()), 0);
        want.push_back(read_bytes(direct));
        bmp_writer_put(scratch_path("kp_queued" + std::to_string(k) + ".bmp").c_str(), pic.data());
        std::fill(pic.begin(), pic.end(), 0xFFFFFFFFu);
    }
    bmp_writer_put("/nonexistent-folder/queued.bmp", pic.data());
    std::string limited = scratch_path("kp_limited.bmp");
    // The limit below holds for the whole process. Pictures still queued must be on disk first, or
    // they would fail along with the one meant to.
    bmp_writer_finish();
    int failures = 1;
#ifndef _WIN32
    // Windows has no limit on a file's size: there only the missing folder fails.
    {
        size_limit limit(1000);
        bmp_writer_put(limited.c_str(), pic.data());
        // Finishing inside the scope makes the write happen while the limit is in force.
        bmp_writer_finish();
    }
    failures++;
#endif
    std::string err = testing::internal::GetCapturedStderr();
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(read_bytes(scratch_path("kp_queued" + std::to_string(k) + ".bmp")), want[k]) << k;
    EXPECT_NE(err.find("Could not write /nonexistent-folder/queued.bmp\n"), std::string::npos) << err;
#ifndef _WIN32
    EXPECT_NE(err.find("Could not write " + limited + "\n"), std::string::npos) << err;
#endif
    EXPECT_FALSE(file_exists(limited));
    EXPECT_TRUE(temporaries_beside(limited).empty());
    EXPECT_EQ(output_failures(), failed + failures);
    bmp_writer_finish();   // a second finish, with nothing running, is harmless
}

TEST(Wav, HeaderIsRewrittenWithTheRealSizes)
{
    std::string path = scratch_path("kp_audio.wav");
    FILE* w = wav_create(path.c_str());
    ASSERT_NE(w, nullptr);
    std::vector<std::string> open_tmp = temporaries_beside(path);
    ASSERT_EQ(open_tmp.size(), 1u);
    EXPECT_EQ(read_bytes(open_tmp[0]).size(), 0u);  // buffered until closed
    std::vector<int16_t> s(2 * 5000);
    // Left samples count up 0, 2, 4 and right ones go -2, -4, -6, so exchanged channels or a lost
    // sample show.
    for (size_t i = 0; i < s.size(); i++) s[i] = (int16_t)(i % 2 ? -1 - (int)i : (int)i);
    wav_append(w, s.data(), 5000);
    // Three more frames from the start of the same buffer: frame 5000 of the file repeats frame 0,
    // which the last check below reads.
    wav_append(w, s.data(), 3);
    ASSERT_EQ(wav_finish(w, 5003, path.c_str()), 0);

    std::vector<uint8_t> d = read_bytes(path);
    ASSERT_EQ(d.size(), 44u + 4 * 5003);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 + 20012 - 8 = 20048.
    EXPECT_EQ(le32(d, 4), 36u + 4 * 5003);
    EXPECT_EQ(std::string(d.begin() + 8, d.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(d, 16), 16u);
    EXPECT_EQ(le16(d, 20), 1);
    EXPECT_EQ(le16(d, 22), 2);
    EXPECT_EQ(le32(d, 24), 55555u);
    EXPECT_EQ(le32(d, 28), 222220u);
    EXPECT_EQ(le16(d, 32), 4);
    EXPECT_EQ(le16(d, 34), 16);
    EXPECT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data");
    EXPECT_EQ(le32(d, 40), 4u * 5003);
    EXPECT_EQ(le16(d, 44), 0);
    EXPECT_EQ((int16_t)le16(d, 46), -2);
    EXPECT_EQ((int16_t)le16(d, 44 + 4 * 5000 + 2), -2);
}

TEST(Wav, EmptyRecordingHasProvisionalSizes)
{
    std::string path = scratch_path("kp_empty.wav");
    FILE* w = wav_create(path.c_str());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(wav_finish(w, 0, path.c_str()), 0);
    std::vector<uint8_t> d = read_bytes(path);
    ASSERT_EQ(d.size(), 44u);
    EXPECT_EQ(le32(d, 4), 36u);
    EXPECT_EQ(le32(d, 40), 0u);
}

// A WAV that cannot be completed is reported and leaves the earlier one.
TEST(Wav, FailedWriteIsReportedAndKeepsTheEarlierFile)
{
    EXPECT_EQ(wav_create("/nonexistent-folder/a.wav"), nullptr);
    std::string path = scratch_path("kp_kept.wav");
    FILE* w = wav_create(path.c_str());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(wav_finish(w, 0, path.c_str()), 0);
    const std::vector<uint8_t> before = read_bytes(path);
    w = wav_create(path.c_str());
    ASSERT_NE(w, nullptr);
    std::vector<int16_t> s(2 * 20000, 7);
    testing::internal::CaptureStderr();
    {
#ifdef _WIN32
        held_open limit({path});
#else
        // The samples take 80000 bytes, far past this.
        size_limit limit(4096);
#endif
        wav_append(w, s.data(), 20000);
        // The test looks for the failure here and not at the append: buffered samples may reach
        // the disk as late as the close.
        EXPECT_EQ(wav_finish(w, 20000, path.c_str()), -1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write " + path + "\n");
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_TRUE(temporaries_beside(path).empty());
    EXPECT_EQ(wav_create("/nonexistent-folder/a.wav"), nullptr);
}

// Streams are put in place at the end; one that failed leaves the earlier file.
TEST(OutStreams, FailedStreamIsReportedAndKeepsTheEarlierFile)
{
    std::string good = scratch_path("kp_stream_good.txt"), kept = scratch_path("kp_stream_kept.txt");
    remove(good.c_str());
    FILE* f = out_stream_open(kept.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("earlier\n", f);
    // Takes no stream: it closes whatever is open and puts it in place, so f must not be used
    // again until it is opened anew.
    out_streams_close();
    FILE* g = out_stream_open(good.c_str(), "w");
    f = out_stream_open(kept.c_str(), "w");
    ASSERT_TRUE(f && g);
    fputs("small\n", g);
    EXPECT_FALSE(file_exists(good));   // only the temporary file while the run goes on
    testing::internal::CaptureStderr();
    {
#ifdef _WIN32
        held_open limit({kept});
#else
        size_limit limit(8192);
#endif
        // Some 21000 bytes, past the limit of 8192; the few bytes of the other stream fit, so one
        // close has one success and one failure.
        for (int i = 0; i < 1000; i++) fputs("F 0 0000000000000000\n", f);
        out_streams_close();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write " + kept + "\n");
    EXPECT_EQ(read_bytes(kept), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r', '\n'}));
    EXPECT_EQ(read_bytes(good).size(), 6u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(out_stream_open("/nonexistent-folder/f.txt", "w"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write /nonexistent-folder/f.txt\n");
}

TEST(PathFormat, TooLongIsAFailureNotAShorterName)
{
    char buf[OUT_PATH_SIZE];
    EXPECT_EQ(path_format(buf, sizeof buf, "%s/port_%06llu.bmp", "out", 7ull), 0);
    EXPECT_STREQ(buf, "out/port_000007.bmp");
    // The folder alone fits, but "/port_000007.bmp" adds 16 characters, which makes OUT_PATH_SIZE
    // + 6 before the terminator.
    std::string folder(OUT_PATH_SIZE - 10, 'x');
    EXPECT_EQ(path_format(buf, sizeof buf, "%s/port_%06llu.bmp", folder.c_str(), 7ull), -1);
    // After a failure the buffer is an empty string, so a caller cannot go on with a cut-off name.
    EXPECT_STREQ(buf, "");
}

TEST(Digests, Fnv1aAndPaletteAndPicture)
{
    EXPECT_EQ(fnv1a32(FNV_START, nullptr, 0), 0x811C9DC5u);
    const uint8_t a[] = {'a'};
    EXPECT_EQ(fnv1a32(FNV_START, a, 1), 0xE40C292Cu);   // published FNV-1a of "a"
    const uint8_t foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(fnv1a32(FNV_START, foobar, 6), 0xBF9CF968u);

    std::vector<uint16_t> bank(4096, 0);
    bank[0] = 0x1234;
    // The same bank as bytes with the high one first: the digest must not follow the byte order of
    // the machine.
    std::vector<uint8_t> be(8192, 0);
    be[0] = 0x12;
    be[1] = 0x34;
    EXPECT_EQ(palette_digest(bank.data()), fnv1a32(FNV_START, be.data(), be.size()));

    std::vector<uint32_t> pic(PICTURE_W * PICTURE_H, 0);
    EXPECT_EQ(picture_digest(pic.data()), 0u);
    pic[PICTURE_W * PICTURE_H - 1] = 1;   // right pixel of the last word: high half
    // Two pixels make one 64-bit word, the left in the low half. A 1 in the right pixel gives 1 <<
    // 32, unmultiplied since its word is the last.
    EXPECT_EQ(picture_digest(pic.data()), 1ull << 32);
    pic[PICTURE_W * PICTURE_H - 1] = 0;
    pic[PICTURE_W * PICTURE_H - 4] = 2;   // left pixel of the word before the last
    // 2 * 31: a word one place before the last counts 31 times.
    EXPECT_EQ(picture_digest(pic.data()), 62u);
}

TEST(FrameLists, ReadUntilTheFirstItemThatIsNotANumber)
{
    struct list_case {
        const char* text;
        int base;
        uint64_t n;
        bool has;
    };
    // "0,x,10" does not hold the 10 behind the x; a semicolon ends the list the same way, while
    // the trailing comma of "3," does no harm. Null and empty text give an empty list and still
    // return 0.
    const list_case cases[] = {
        {"0,5,10", 10, 5, true},   {"0,5,10", 10, 10, true}, {"0,5,10", 10, 6, false},
        {"10,5,0", 10, 0, true},   {"0,x,10", 10, 10, false}, {"0;10", 10, 10, false},
        {"", 10, 0, false},        {nullptr, 10, 0, false},  {"1f,a0", 16, 0xA0, true},
        {"7,7,7", 10, 7, true},    {"3,", 10, 3, true},
    };
    for (const list_case& c : cases) {
        number_list l;
        ASSERT_EQ(number_list_read(&l, c.text, c.base), 0);
        EXPECT_EQ(number_list_has(&l, c.n), c.has) << (c.text ? c.text : "NULL") << " " << c.n;
        number_list_free(&l);
    }
}

}  // namespace
