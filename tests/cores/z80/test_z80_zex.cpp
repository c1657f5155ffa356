// The instruction exerciser, run to its end through the pin interface.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/shared_data.h"
#include "tools/z80_zex/zex_run.h"

TEST(Z80Zex, EveryGroupPrintsOk)
{
    KP_REQUIRE_SHARED(path, "testdata/zex/zexdoc.com");
    static uint8_t com[0xEF00];
    long n = zex_load(path.c_str(), com, sizeof com);
    ASSERT_GT(n, 0);
    std::string text;
    zex_result r = zex_run(com, (size_t)n, 60000000000ull, nullptr, &text);
    EXPECT_TRUE(r.ended);
    int ok = 0;
    for (size_t at = text.find("OK"); at != std::string::npos; at = text.find("OK", at + 2)) ok++;
    EXPECT_EQ(ok, 67) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}
