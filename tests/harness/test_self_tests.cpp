#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "harness/self_tests.h"
#include "host/launch_options.h"
#include "machine/hooks.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/sound.h"
#include "machine/vx.h"
#include "menu/sound_page.h"
#include "standin.h"

namespace {

TEST(CatalogMeasure, LoudSilentEndedAndCapped)
{
    struct step {
        int16_t value;   // every sample of the step
        uint32_t frames;
    };
    struct {
        const char* what;
        std::vector<step> steps;
        int verdict;
        // Index of the last loud frame, counted from 0; -1 when none was loud.
        int64_t last;
        // Wider than a sample, because 32768 does not fit int16_t.
        int32_t peak;
    } cases[] = {
        {"64 is not loud: silent after a second", {{64, 55556}}, CATALOG_SILENT, -1, 64},
        {"a second exactly is not yet silent", {{0, 55555}}, CATALOG_GO_ON, -1, 0},
        {"65 is loud: ended three seconds after its last loud frame", {{65, 10}, {0, 166665}}, CATALOG_ENDED, 9, 65},
        {"one frame less: not ended", {{-65, 10}, {0, 166664}}, CATALOG_GO_ON, 9, 65},
        {"-32768 counts as 32768", {{-32768, 1}, {0, 166666}}, CATALOG_ENDED, 0, 32768},
        {"loud to the end of 40 s: capped", {{1000, 2222200}}, CATALOG_CAPPED, 2222199, 1000},
        {"silent in its last second: capped all the same", {{1000, 2166000}, {0, 56200}}, CATALOG_CAPPED,
         2165999, 1000},
    };
    // At 55555 frames a second, three seconds are 166665: after 10 loud frames (last = 9) that
    // many quiet ones end the step, one fewer does not.
    for (const auto& c : cases) {
        catalog_measure m;
        catalog_start(&m);
        for (const step& s : c.steps) {
            std::vector<int16_t> buf(s.frames * 2, s.value);
            catalog_feed(&m, buf.data(), s.frames);
        }
        EXPECT_EQ(catalog_verdict(&m, true), c.verdict) << c.what;
        EXPECT_EQ(m.last, c.last) << c.what;
        EXPECT_EQ(m.peak, c.peak) << c.what;
    }
    // A step that yielded nothing is never capped.
    catalog_measure m{CATALOG_CAP, 5, 100};
    EXPECT_EQ(catalog_verdict(&m, false), CATALOG_ENDED);
    EXPECT_LT(CATALOG_LOOP_FROM, 2222200 - 55554 + 1);
}

struct SelfTests : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(standin_load());
        vx_audio_enabled = 1;
        for (int i = 0; i < 60; i++) vx_run_frame();
        // A page never opened: Music, on its first rows.
        sound_page.tab = 0;
        memset(sound_page.cursor, 0, sizeof sound_page.cursor);
    }
};

TEST_F(SelfTests, AStateTheLoadRefusesFails)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftest_state(10), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("IDENTICAL"), std::string::npos);

    vx.backup_unlock = 2;  // a value no machine holds: the blob is refused
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftest_state(10), 1);
    // This is the whole output: once the blob is refused, no verdict line follows.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "state rejected\n");

    // The run's exit code.
    run_options o{};
    o.test_state = 10;
    vx.backup_unlock = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftests_run(&o), 1);
    // gtest allows one stdout capture at a time, so each is ended even when its text is not
    // needed.
    testing::internal::GetCapturedStdout();
    vx.backup_unlock = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftests_run(&o), 0);
    testing::internal::GetCapturedStdout();
}

// A sound command that changes what no state holds: after the page the game
// runs differently, and the test says so however loud the page was.
void speed_up(uint8_t) { cpu_turbo = 2; }

TEST_F(SelfTests, ThePageTestFailsWhenTheGameComesBackChanged)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftest_sounds(), 0);
    std::string ok = testing::internal::GetCapturedStdout();
    EXPECT_NE(ok.find(": OK\n"), std::string::npos) << ok;

    sounds_close();
    sound_page.tab = 0;
    sound_page.cursor[0] = sound_page.cursor[2] = 0;
    // Set only for the second run; the first, without it, passed from the same page position.
    vx_on_sound_command = speed_up;
    testing::internal::CaptureStdout();
    EXPECT_EQ(selftest_sounds(), 1);
    std::string fail = testing::internal::GetCapturedStdout();
    EXPECT_NE(fail.find(": FAIL\n"), std::string::npos) << fail;
    vx_on_sound_command = NULL;
    cpu_turbo = 0;
}

}  // namespace
