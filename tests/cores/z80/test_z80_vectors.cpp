// Every single-instruction vector: registers, flags, WZ, Q, P, the EI latch,
// memory, ports and the bus T-state by T-state.
#include <gtest/gtest.h>

#include "tests/support/shared_data.h"
#include "tools/z80_vectors/z80_vectors_run.h"

TEST(Z80Vectors, EveryTestPasses)
{
    KP_REQUIRE_SHARED(dir, "testdata/z80");
    z80v_totals t;
    ASSERT_EQ(z80v_run_folder(dir, &t, nullptr), 0);
    EXPECT_EQ(t.files, 1604);
    EXPECT_GT(t.passed, 0);
    EXPECT_EQ(t.failed, 0);
}
