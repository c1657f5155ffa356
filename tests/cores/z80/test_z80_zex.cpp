// The instruction exerciser, run to its end through the pin interface. Its
// 67 groups run in KP_PIECES pieces (ctest runs them side by side): the
// program's list of groups, patched to hold a piece's share, every
// KP_PIECES-th group from the piece's number on.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "tests/support/shared_data.h"
#include "tools/z80_zex/zex_run.h"

namespace {

constexpr int GROUPS = 67;

// The offset in the file of the list of groups (words, up to a zero): the
// operand of the first LD HL,nn after the JP at 0x100 to the start.
long group_list(const uint8_t* com, long n)
{
    if (n < 3 || com[0] != 0xC3) return -1;
    long start = (com[1] | com[2] << 8) - 0x100;
    for (long at = start; at >= 0 && at + 2 < n && at < start + 16; at++)
        if (com[at] == 0x21) return (com[at + 1] | com[at + 2] << 8) - 0x100;
    return -1;
}

int list_length(const uint8_t* com, long n, long list)
{
    int count = 0;
    while (list + 2 * count + 1 < n && (com[list + 2 * count] | com[list + 2 * count + 1])) count++;
    return count;
}

class Z80Zex : public ::testing::TestWithParam<int> {};

}  // namespace

// The program, read into com, and the offset of its list of groups.
#define KP_LOAD_ZEXDOC(com, n, list)                       \
    KP_REQUIRE_SHARED(path, "testdata/zex/zexdoc.com");    \
    static uint8_t com[0xEF00];                            \
    long n = zex_load(path.c_str(), com, sizeof com);      \
    ASSERT_GT(n, 0);                                       \
    long list = group_list(com, n);                        \
    ASSERT_GT(list, 0)

TEST(Z80ZexList, TheProgramListsEveryGroup)
{
    KP_LOAD_ZEXDOC(com, n, list);
    EXPECT_EQ(list_length(com, n, list), GROUPS);
}

TEST_P(Z80Zex, EveryGroupPrintsOk)
{
    KP_LOAD_ZEXDOC(com, n, list);
    ASSERT_EQ(list_length(com, n, list), GROUPS);
    std::vector<uint8_t> words(com + list, com + list + 2 * GROUPS);
    int groups = 0;
    for (int g = GetParam(); g < GROUPS; g += KP_PIECES, groups++) {
        com[list + 2 * groups] = words[2 * g];
        com[list + 2 * groups + 1] = words[2 * g + 1];
    }
    com[list + 2 * groups] = com[list + 2 * groups + 1] = 0;
    ASSERT_GT(groups, 0);
    std::string text;
    zex_result r = zex_run(com, (size_t)n, 60000000000ull, nullptr, &text);
    EXPECT_TRUE(r.ended);
    int ok = 0;
    for (size_t at = text.find("OK"); at != std::string::npos; at = text.find("OK", at + 2)) ok++;
    EXPECT_EQ(ok, groups) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Pieces, Z80Zex, ::testing::Range(0, KP_PIECES));
