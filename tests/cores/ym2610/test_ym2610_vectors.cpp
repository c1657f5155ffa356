// Every reference script, played through the wrapper, matches the recorded
// outputs sample for sample and the recorded interface events line for line.
#include <gtest/gtest.h>

#include "tests/support/shared_data.h"
#include "tools/ym2610_vectors/ym_vectors.h"

TEST(ym2610_vectors, EveryScriptBitExact)
{
    KP_REQUIRE_SHARED(folder, "testdata/ym2610");
    std::vector<std::string> names = ym_vector_scripts(folder);
    ASSERT_EQ(names.size(), 25u);
    for (const std::string& name : names) {
        ym_vector_result r = ym_vector_run(folder, name);
        ASSERT_TRUE(r.error.empty()) << name << ": " << r.error;
        EXPECT_TRUE(r.length_ok) << name;
        EXPECT_TRUE(r.events_ok) << name << ": " << r.event_detail;
        EXPECT_EQ(r.matched, r.outputs) << name << ": first difference at output " << r.first_mismatch
                                        << ", largest " << r.max_diff;
    }
}
