// The window program's arithmetic: the frame count with its carry, the waits
// without vsync, the audio queue's policy, the hidden boot's batches, the
// game rect, the scanlines, the notice box's scale and the screenshot names.
#include "services/config.h"
#include "services/loop_math.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// From 58 to 62 Hz, both ends included, a vsync pass is worth one frame whatever the clock says:
// elapsed times of 0, one refresh and 100 ms give the same answer. The carry has to stay 0, or
// time saved up here would come out as an extra frame once pacing went back to the clock.
TEST(FrameCount, OneFramePerPassUnlessVsyncOutsideTheRefreshWindow)
{
    uint64_t carry = 0;
    for (double hz : {58.0, 60.0, 62.0}) {
        for (uint64_t e : {0ull, 16666667ull, 100000000ull}) {
            EXPECT_EQ(loop_frame_count(true, hz, e, &carry), 1) << hz << " " << e;
            EXPECT_EQ(carry, 0u);
        }
    }
    // Without vsync the pacing, not the count, follows the clock.
    EXPECT_EQ(loop_frame_count(false, 144.0, 100000000ull, &carry), 1);
    EXPECT_EQ(carry, 0u);
}

TEST(FrameCount, A144HzDisplayAveragesTheBoardsRate)
{
    // The carry lives across passes and holds the time not yet spent on a frame. One refresh of
    // 6944444 ns is less than a board frame of 16896000 ns, so most passes bank time and about two
    // in five run a frame.
    uint64_t carry = 0, frames = 0;
    const uint64_t refresh = 6944444;   // 1 / 144 s
    const int passes = 144 * 60;        // one minute
    int most = 0;
    for (int i = 0; i < passes; i++) {
        int n = loop_frame_count(true, 144.0, refresh, &carry);
        EXPECT_GE(n, 0);
        // The peak is kept because the average alone would not show bunching: a pass of two frames
        // followed by an empty one gives the same rate but uneven motion. With the carry below one
        // board frame, adding a refresh can complete one frame at most.
        most = n > most ? n : most;
        frames += (uint64_t)n;
        EXPECT_LT(carry, BOARD_FRAME_NS);
    }
    EXPECT_EQ(most, 1);
    double seconds = passes * (double)refresh / 1e9;
    // 8640 passes cover just under 60 s and hold 3551 whole board frames, about 59.183 per second.
    // The tolerance of 0.02 leaves room for the unfinished frame still in the carry, since one
    // frame in a minute is about 0.017.
    EXPECT_NEAR(frames / seconds, 59.1856, 0.02);
    // A pass longer than one board frame runs two.
    carry = 0;
    EXPECT_EQ(loop_frame_count(true, 144.0, 2 * BOARD_FRAME_NS + 5, &carry), 2);
    EXPECT_EQ(carry, 5u);
}

TEST(FrameCount, ALongStallIsOneFrameAndClearsTheCarry)
{
    // The limit applies to elapsed plus carry, not to elapsed alone. LATE_LIMIT_NS - 1000 with a
    // carry of 1000 reaches it and counts as a stall, while one nanosecond less is still divided
    // into four frames. The last row adds 8000000 and 8896000 to make exactly one board frame of
    // 16896000 with nothing left over.
    struct row {
        const char* what;
        uint64_t elapsed, carry_in;
        int n;
        uint64_t carry_out;
    } rows[] = {
        {"100 ms stall", 100000000, 9000000, 1, 0},
        {"at the limit", LATE_LIMIT_NS - 1000, 1000, 1, 0},
        {"four frames just below the limit", LATE_LIMIT_NS - 1001, 1000, 4, 0},
        {"faster display", 8000000, 0, 0, 8000000},
        {"carry completes a frame", 8000000, 8896000, 1, 0},
    };
    for (const row& r : rows) {
        uint64_t carry = r.carry_in;
        EXPECT_EQ(loop_frame_count(true, 120.0, r.elapsed, &carry), r.n) << r.what;
        EXPECT_EQ(carry, r.carry_out) << r.what;
    }
}

// With vsync the presents are measured; where they and the display's word
// fall on either side of the refresh window, the presents decide.
TEST(FrameCount, ThePresentsOwnRateDecidesHowAPassIsPaced)
{
    // An fps equal to the present rate means one frame per present; 59.1856 means the clock
    // decides. At 30 presents a second the clock therefore asks for two frames in nearly every
    // pass. In the last row PRESENT_BATCH timestamps span one interval fewer than that, and the
    // reported 60 Hz still holds, so the game runs at the presents' 63.
    struct row {
        const char* what;
        double reported;
        uint64_t interval;   // ns between presents
        int presents;        // measured before the minute runs
        double pace;         // the rate paced by
        double fps;          // emulated frames per second over the minute
    } rows[] = {
        {"a true 60 Hz display", 60.0, 16666667, 200, 60.0, 60.0},
        {"59.94 Hz", 59.94, 16683350, 200, 59.94, 59.94},
        {"reports 60, presents at 63: by the clock", 60.0, 15873016, 200, 63.0, 59.1856},
        {"reports 60, presents at 30: by the clock", 60.0, 33333333, 200, 30.0, 59.1856},
        {"reports 144, presents at 60: one frame each", 144.0, 16666667, 200, 60.0, 60.0},
        {"a true 144 Hz display", 144.0, 6944444, 200, 144.0, 59.1856},
        {"not measured yet: as reported", 60.0, 15873016, PRESENT_BATCH, 60.0, 63.0},
    };
    for (const row& r : rows) {
        present_meter m = {};
        uint64_t t = 1000000000ull;
        // The meter takes absolute timestamps and not durations, so t moves on by one interval
        // after each call.
        for (int i = 0; i < r.presents; i++, t += r.interval) present_meter_add(&m, t);
        double pace = pacing_hz(r.reported, m.hz);
        EXPECT_NEAR(pace, r.pace, 0.01) << r.what;
        uint64_t carry = 0, frames = 0;
        int passes = (int)(60e9 / (double)r.interval);
        for (int i = 0; i < passes; i++) frames += (uint64_t)loop_frame_count(true, pace, r.interval, &carry);
        // The pass count was truncated to a whole number, so the rate is taken over the time those
        // passes really cover and not over a flat 60 s.
        EXPECT_NEAR((double)frames / (passes * (double)r.interval / 1e9), r.fps, 0.05) << r.what;
    }
}

TEST(FrameCount, PresentsAfterAStallAreMeasuredWithoutIt)
{
    present_meter m = {};
    uint64_t t = 5000000000ull;
    // 63 Hz presents with a 120 ms stall (a boot pass, a window drag) after every tenth.
    for (int i = 1; m.hz == 0 && i < 1000; i++) {
        // Averaged in, the stalls would give 262.9 ms for ten presents, about 38 Hz. The expected
        // 63 holds only if the long intervals are left out of the measurement.
        t += i % 10 == 0 ? 120000000ull : 15873016ull;
        present_meter_add(&m, t);
    }
    EXPECT_NEAR(m.hz, 63.0, 0.01);
    // A true 60 Hz display whose passes now and then miss a refresh (a
    // menu's first drawing) keeps its rate.
    m = {};
    for (int i = 1; i < 4 * PRESENT_BATCH; i++) {
        // One doubled interval in eight makes the plain mean 18.75 ms, or 53.3 Hz. That lies
        // outside the refresh window and would move a steady 60 Hz display to clock pacing.
        t += i % 8 == 0 ? 33333333ull : 16666667ull;
        present_meter_add(&m, t);
    }
    EXPECT_NEAR(m.hz, 60.0, 0.01);
    // The comparison is exact because the reported rate comes back untouched when both rates fall
    // on the same side of the window, not a blend with the measured one.
    EXPECT_EQ(pacing_hz(60.0, m.hz), 60.0);
    EXPECT_EQ(pacing_hz(60.0, 0.0), 60.0) << "nothing measured";
    EXPECT_EQ(pacing_hz(61.9, 58.1), 61.9) << "both inside the window: as reported";
    EXPECT_EQ(pacing_hz(75.0, 144.0), 75.0) << "both outside";
}

TEST(Pacing, WaitsWithoutVsync)
{
    const uint64_t start = 1000000000;
    // Each call moves the schedule on by one board frame, then compares the pass's end with it.
    // Early, the difference is the wait; late by less than the limit, the schedule stays so the
    // lost time can be made up; from the limit on, it restarts at the present moment and the
    // backlog is dropped.
    struct row {
        const char* what;
        uint64_t t;              // the pass's end, after start
        uint64_t wait;
        uint64_t schedule;       // after start
    } rows[] = {
        {"10 ms early waits 10 ms", BOARD_FRAME_NS - 10000000, 10000000, BOARD_FRAME_NS},
        {"on time", BOARD_FRAME_NS, 0, BOARD_FRAME_NS},
        {"30 ms late keeps the schedule", BOARD_FRAME_NS + 30000000, 0, BOARD_FRAME_NS},
        {"just inside the limit", BOARD_FRAME_NS + LATE_LIMIT_NS - 1, 0, BOARD_FRAME_NS},
        {"70 ms late restarts", BOARD_FRAME_NS + 70000000, 0, BOARD_FRAME_NS + 70000000},
        {"at the limit restarts", BOARD_FRAME_NS + LATE_LIMIT_NS, 0, BOARD_FRAME_NS + LATE_LIMIT_NS},
    };
    for (const row& r : rows) {
        uint64_t schedule = start;
        EXPECT_EQ(loop_pace(false, start + r.t, &schedule), r.wait) << r.what;
        EXPECT_EQ(schedule, start + r.schedule) << r.what;
    }
    // After a late pass the next ones run without waiting until caught up.
    uint64_t schedule = start;
    loop_pace(false, start + BOARD_FRAME_NS + 30000000, &schedule);
    // The second pass ends 31 ms after the first deadline, but its own deadline is only 16.896 ms
    // after that one. It is still about 14.1 ms behind, so it does not wait and the schedule
    // advances by a normal step.
    EXPECT_EQ(loop_pace(false, start + BOARD_FRAME_NS + 31000000, &schedule), 0u);
    EXPECT_EQ(schedule, start + 2 * BOARD_FRAME_NS);
    // With vsync (or no pacing) nothing waits and the schedule follows.
    schedule = start;
    EXPECT_EQ(loop_pace(true, start + 5, &schedule), 0u);
    EXPECT_EQ(schedule, start + 5);
}

TEST(AudioQueue, PaddingDropsAndTheRatio)
{
    // The two bounds are tested on both sides: padding stops at 2222 and dropping starts at 33333,
    // which is three times the target of 11111 used below.
    EXPECT_TRUE(audio_pads(0));
    EXPECT_TRUE(audio_pads(2221));
    EXPECT_FALSE(audio_pads(2222));
    EXPECT_FALSE(audio_drops(33332));
    EXPECT_TRUE(audio_drops(33333));

    // The ratio is two factors. The refresh rate over the board's 59.1856 applies with vsync
    // inside the refresh window; the queue adds a correction of at most 0.5 percent either way,
    // growing with its distance from 11111. At 144 Hz a queue of 16666 is half a target too full,
    // which gives 1.0025.
    struct row {
        const char* what;
        bool vsync;
        double hz;
        int queued;
        double ratio;
    } rows[] = {
        {"no vsync", false, 60.0, 0, 1.0},
        {"60 Hz at the target", true, 60.0, 11111, 60.0 / 59.1856},
        {"60 Hz, queue empty", true, 60.0, 0, 0.995 * 60.0 / 59.1856},
        {"60 Hz, twice the target", true, 60.0, 22222, 1.005 * 60.0 / 59.1856},
        {"60 Hz, queue far over: clamped", true, 60.0, 100000, 1.005 * 60.0 / 59.1856},
        {"negative queue: clamped", true, 60.0, -50000, 0.995 * 60.0 / 59.1856},
        {"144 Hz follows only the queue", true, 144.0, 16666, 1.0025},
    };
    for (const row& r : rows) EXPECT_NEAR(audio_ratio(r.vsync, r.hz, r.queued), r.ratio, 1e-6) << r.what;

    EXPECT_FLOAT_EQ(audio_gain(100), 1.0f);
    // The gain is not linear: half volume gives 0.125, which is 0.5 cubed.
    EXPECT_FLOAT_EQ(audio_gain(50), 0.125f);
    EXPECT_FLOAT_EQ(audio_gain(0), 0.0f);
}

TEST(HiddenBoot, ThreeHundredAndOneFramesInThreePasses)
{
    uint64_t frame = 0;
    int passes = 0;
    // A batch of 0 is what ends the loop, so boot_batch must reach it exactly at the total.
    while (int n = boot_batch(frame, 301)) {
        EXPECT_LE(n, BOOT_BATCH);
        frame += (uint64_t)n;
        passes++;
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(frame, 301u);
    // A frame number already past the total also gives 0; an unsigned difference of 301 - 500
    // would wrap to a huge batch.
    EXPECT_EQ(boot_batch(500, 301), 0);
    EXPECT_EQ(boot_batch(0, 0), 0);
}

TEST(Window, ScaleClampedAndTheWindowsSize)
{
    EXPECT_EQ(clamp_scale(0), 1);
    EXPECT_EQ(clamp_scale(-3), 1);
    EXPECT_EQ(clamp_scale(2), 2);
    EXPECT_EQ(clamp_scale(16), 16);
    EXPECT_EQ(clamp_scale(17), 16);
    EXPECT_EQ(clamp_scale(1000000), 16);
    int w, h;
    window_size(2, ASPECT_4_3, &w, &h);
    // 448 lines at 4:3 are 597.33 wide. The fraction is cut and not rounded, as the 16-fold case
    // shows: 3584 * 4 / 3 is 4778.67 and gives 4778.
    EXPECT_EQ(w, 597);
    EXPECT_EQ(h, 448);
    window_size(2, ASPECT_SQUARE, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 448);
    window_size(16, ASPECT_4_3, &w, &h);
    EXPECT_EQ(w, 4778);
    EXPECT_EQ(h, 3584);
}

TEST(Picture, GameRectForEachAspectAndFilter)
{
    // Whole scaling takes the largest multiple of 224 lines that fits: 1080 gives 4, so 896 high,
    // 1194.67 wide rounded to 1195, and a left edge of 362.5 rounded to 363. At 200 high no
    // multiple fits and the picture is fitted instead. Fitted sizes keep their fraction, while the
    // origin is rounded to a whole pixel, such as 188.57 to 189.
    struct row {
        const char* what;
        int W, H, aspect, filter, integer;
        SDL_FRect rect;
    } rows[] = {
        {"4:3 fitted", 1920, 1080, ASPECT_4_3, FILTER_SHARP, 0, {240, 0, 1440, 1080}},
        {"4:3 whole, half away from zero", 1920, 1080, ASPECT_4_3, FILTER_SHARP, 1, {363, 92, 1195, 896}},
        {"4:3 smooth whole", 1920, 1080, ASPECT_4_3, FILTER_SMOOTH, 1, {363, 92, 1195, 896}},
        {"4:3 pixel is not whole by itself", 1920, 1080, ASPECT_4_3, FILTER_PIXEL, 0, {240, 0, 1440, 1080}},
        {"square fitted", 1920, 1080, ASPECT_SQUARE, FILTER_SHARP, 0, {189, 0, 1542.857178f, 1080}},
        {"square pixel always whole", 1920, 1080, ASPECT_SQUARE, FILTER_PIXEL, 0, {320, 92, 1280, 896}},
        {"square whole", 1920, 1080, ASPECT_SQUARE, FILTER_SMOOTH, 1, {320, 92, 1280, 896}},
        {"tall output letterboxed", 640, 1000, ASPECT_4_3, FILTER_SHARP, 0, {0, 260, 640, 480}},
        {"200 high: too small for whole", 400, 200, ASPECT_4_3, FILTER_SHARP, 1, {67, 0, 266.666667f, 200}},
        {"scale 2 window 4:3", 597, 448, ASPECT_4_3, FILTER_SHARP, 0, {0, 0, 597, 447.75f}},
        {"scale 3 window 4:3 whole", 896, 672, ASPECT_4_3, FILTER_SHARP, 1, {0, 0, 896, 672}},
    };
    for (const row& r : rows) {
        SDL_FRect g = game_rect(r.W, r.H, r.aspect, r.filter, r.integer);
        EXPECT_FLOAT_EQ(g.x, r.rect.x) << r.what;
        EXPECT_FLOAT_EQ(g.y, r.rect.y) << r.what;
        EXPECT_NEAR(g.w, r.rect.w, 1e-3) << r.what;
        EXPECT_NEAR(g.h, r.rect.h, 1e-3) << r.what;
    }
    // 1080 / 224 is about 4.8 and goes up to 5. A picture smaller than the game still gets 1, and
    // a thirtyfold one is capped at 24.
    EXPECT_EQ(sharp_scale({240, 0, 1440, 1080}), 5);
    EXPECT_EQ(sharp_scale({0, 0, 100, 70}), 1);
    EXPECT_EQ(sharp_scale({0, 0, 320 * 30, 224 * 30}), 24);
}

TEST(Picture, ScanlinesDarkenTheLowerPartOfEachLine)
{
    SDL_FRect out[224];
    EXPECT_EQ(scanline_rects({0, 0, 266, 200}, out), 0);
    // Scanlines need at least two output pixels per game line, so 447 is one short of 2 * 224 and
    // yields none.
    EXPECT_EQ(scanline_rects({0, 0, 597, 447}, out), 0);
    ASSERT_EQ(scanline_rects({363, 92, 1195, 896}, out), 224);
    EXPECT_FLOAT_EQ(out[0].x, 363);
    EXPECT_FLOAT_EQ(out[0].w, 1195);
    // Each game line is 4 pixels high here: the top 55 percent stays clear and the dark strip
    // covers the remaining 1.8 pixels.
    EXPECT_FLOAT_EQ(out[0].y, 92 + 0.55f * 4);
    EXPECT_FLOAT_EQ(out[0].h, 0.45f * 4);
    EXPECT_FLOAT_EQ(out[223].y, 92 + 223 * 4 + 0.55f * 4);
    ASSERT_EQ(scanline_rects({0, 0, 640, 448}, out), 224);
    EXPECT_FLOAT_EQ(out[1].y, 2 + 1.1f);
    EXPECT_FLOAT_EQ(out[1].h, 0.9f);
}

TEST(Picture, NoticeBoxScale)
{
    // The scale is the smaller of width / 960 and height / 720, so the box fits both ways. Here
    // height decides, with 1.5 against 2; at 1280 by 1024 width does. It may drop below 1.
    EXPECT_FLOAT_EQ(notice_scale(1920, 1080), 1.5f);
    EXPECT_FLOAT_EQ(notice_scale(3440, 1440), 2.0f);
    EXPECT_FLOAT_EQ(notice_scale(1280, 1024), 1280.0f / 960.0f);
    EXPECT_FLOAT_EQ(notice_scale(896, 672), 896.0f / 960.0f);
}

// The callback receives nothing but a path, so the set of existing names sits at file scope and
// the test clears it before use.
static std::set<std::string> taken;
static bool is_taken(const char* path) { return taken.count(path) != 0; }

TEST(Screenshot, NamesInSequenceAndNoneAfterNinetyNine)
{
    SDL_DateTime t = {};
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 4;
    char name[SCREENSHOT_NAME_SIZE];
    taken.clear();
    ASSERT_EQ(screenshot_name(name, sizeof name, "p/screenshots", "korvan4", t, is_taken), 0);
    EXPECT_STREQ(name, "p/screenshots/korvan4_20260307_090504.png");
    taken.insert(name);
    ASSERT_EQ(screenshot_name(name, sizeof name, "p/screenshots", "korvan4", t, is_taken), 0);
    EXPECT_STREQ(name, "p/screenshots/korvan4_20260307_090504_2.png");
    // Each turn marks the name from the previous call as taken, so the next suffix must follow: i
    // = 2 takes _2 and expects _3, and i = 98 ends at _99.
    for (int i = 2; i <= 98; i++) {
        taken.insert(name);
        ASSERT_EQ(screenshot_name(name, sizeof name, "p/screenshots", "korvan4", t, is_taken), 0);
        EXPECT_EQ(std::string(name), "p/screenshots/korvan4_20260307_090504_" + std::to_string(i + 1) + ".png");
    }
    taken.insert(name);   // _99 is taken too: nothing is overwritten
    EXPECT_EQ(screenshot_name(name, sizeof name, "p/screenshots", "korvan4", t, is_taken), -1);
    // A folder too long for the name is refused, not cut.
    std::string deep(1300, 'd');
    // None of the taken names lies in this folder, so the -1 comes from the length and not from
    // the used-up sequence.
    EXPECT_EQ(screenshot_name(name, sizeof name, deep.c_str(), "korvan4", t, is_taken), -1);
}
