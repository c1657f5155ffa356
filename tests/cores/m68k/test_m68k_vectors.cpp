// The core against the shared single-instruction vectors.
#include <stdio.h>

#include "tests/support/shared_data.h"
#include "tools/m68k_vectors/m68k_vectors.h"

TEST(M68kVectors, EveryTestPassesAndTimingMatches)
{
    KP_REQUIRE_SHARED(dir, "testdata/m68000");
    FILE* out = fopen("/dev/null", "w");
    ASSERT_NE(out, nullptr);
    vectors_totals t;
    int rc = vectors_run_folder(dir.c_str(), out, 0, &t);
    fclose(out);
    ASSERT_EQ(rc, 0);
    EXPECT_GT(t.passed, 40000u);
    EXPECT_EQ(t.failed, 0u);
    // Only MULS, DIVU and DIVS with (An)+ and -(An) sources may miss.
    EXPECT_GE(t.timing_match * 1000, t.timed * 995) << t.timing_match << " of " << t.timed;
}
