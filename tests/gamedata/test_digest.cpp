/*
 * Checks CRC-32, SHA-1, SHA-256 and the hex formatter against known values, against digests listed
 * by the fixture generator, and against a second implementation of the same function. The global
 * digest_portable_only selects the path: 1 forces the portable code, 0 allows the processor's
 * special instructions. It outlives a test, so whoever sets it must put it back to 0, or later
 * tests would quietly stop covering the fast path.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "gamedata/digest.h"
#include "gamedata/digest_internal.h"
#include "tests/support/gamedata_fixture.h"

static std::string hex_of_sha1(const std::string& s)
{
    // A digest of 20 bytes prints as 40 digits plus the terminator, hence 41 characters; the
    // SHA-256 helper below needs 65 for its 32 bytes.
    uint8_t d[20];
    char hex[41];
    sha1(s.data(), s.size(), d);
    hex_string(d, 20, hex);
    return hex;
}

static std::string hex_of_sha256(const std::string& s)
{
    uint8_t d[32];
    char hex[65];
    sha256(s.data(), s.size(), d);
    hex_string(d, 32, hex);
    return hex;
}

TEST(Crc32, CheckValueAndChaining)
{
    const uint8_t* digits = (const uint8_t*)"123456789";
    EXPECT_EQ(crc32_update(0, digits, 9), 0xCBF43926u);
    // A returned CRC is a valid starting value for the next piece, so a buffer may be fed in
    // parts; with no bytes the starting value comes back unchanged.
    EXPECT_EQ(crc32_update(crc32_update(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0x1234, digits, 0), 0x1234u);
}

// The folding path (long buffers on processors with carry-less multiply)
// against the byte tables, at every alignment and around the 16- and
// 64-byte steps, whole and chained.
TEST(Crc32, FoldedAndBytewisePathsAgree)
{
    // Large enough for the last case, offset 15 plus 4,097 bytes. The fixed seed gives the same
    // bytes on each run, so a failure can be repeated.
    std::vector<uint8_t> data(4200);
    uint32_t x = 12345;
    for (uint8_t& b : data) b = (uint8_t)((x = x * 1103515245u + 12345u) >> 24);
    const size_t LENGTHS[] = {63, 64, 65, 79, 80, 127, 128, 129, 143, 191, 255, 256, 1000, 4097};
    for (size_t off = 0; off < 16; off++) {
        for (size_t n : LENGTHS) {
            SCOPED_TRACE(testing::Message() << off << " " << n);
            // The portable result is the reference. The flag has to be cleared before the next
            // call, or the portable code would be compared with itself.
            digest_portable_only = 1;
            uint32_t want = crc32_update(0x5EED, data.data() + off, n);
            digest_portable_only = 0;
            EXPECT_EQ(crc32_update(0x5EED, data.data() + off, n), want);
            // Splitting at a third moves the second piece to another alignment and length: 1,000
            // bytes become 333 and 667.
            uint32_t part = crc32_update(0x5EED, data.data() + off, n / 3);
            EXPECT_EQ(crc32_update(part, data.data() + off + n / 3, n - n / 3), want);
        }
    }
}

// FIPS 180 examples, and the padding edges of 55 to 65 bytes.
struct vector_case {
    std::string input;
    const char* sha1_hex;
    const char* sha256_hex;
};

// Each check runs with the processor's SHA extensions (where present) and
// with the portable block functions.
class Sha : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { digest_portable_only = GetParam(); }
    // Runs after a failed assertion too, so a failing portable run cannot leave the flag set for
    // the tests that follow.
    void TearDown() override { digest_portable_only = 0; }
};
INSTANTIATE_TEST_SUITE_P(BothPaths, Sha, ::testing::Values(0, 1));

TEST_P(Sha, PublishedVectors)
{
    // Padding adds one marker byte and an 8-byte length: 55 bytes fill a 64-byte block exactly (55
    // + 1 + 8), while 56 spill into a second one.
    const vector_case CASES[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b",
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    };
    for (const vector_case& c : CASES) {
        // The length identifies the case; the text itself can be a million characters long.
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(hex_of_sha1(c.input), c.sha1_hex);
        EXPECT_EQ(hex_of_sha256(c.input), c.sha256_hex);
    }
}

TEST_P(Sha, MatchHashlibOnRandomBuffers)
{
    GD_REQUIRE_FIXTURE(dir, "digests");
    std::ifstream list(dir + "/digests.txt");
    std::string name, crc, s1, s256;
    int checked = 0;
    while (list >> name >> crc >> s1 >> s256) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> data = gd_read_file(dir + "/" + name);
        char got[16];
        // The list is compared as text, so the CRC needs all eight lower-case digits, leading
        // zeros included.
        snprintf(got, sizeof got, "%08x", crc32_update(0, data.data(), data.size()));
        EXPECT_EQ(got, crc);
        std::string s(data.begin(), data.end());
        EXPECT_EQ(hex_of_sha1(s), s1);
        EXPECT_EQ(hex_of_sha256(s), s256);
        checked++;
    }
    // Without this, a missing or empty list would pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(HexString, FormatsAndTerminates)
{
    char out[8];
    memset(out, 'x', sizeof out);
    // With no bytes, only the terminator is written and the null source is not read; the second
    // character proves that nothing more was touched.
    hex_string(NULL, 0, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 'x');
    const uint8_t bytes[3] = {0x00, 0xAB, 0x0F};
    hex_string(bytes, 3, out);
    EXPECT_STREQ(out, "00ab0f");
}
