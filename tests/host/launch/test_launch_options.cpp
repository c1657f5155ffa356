// The command line: every option, the usage errors and --version.
#include "host/launch_options.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/streams.h"

namespace {

struct parsed {
    launch_result result;
    run_options o;
    launch_traces t;
};

parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "korvan-port");
    static std::vector<std::string> keep;   // the record points into the texts
    keep = args;
    std::vector<char*> argv;
    for (std::string& a : keep) argv.push_back(a.data());
    parsed p{};
    launch_defaults(&p.o);
    p.result = launch_parse((int)argv.size(), argv.data(), &p.o, &p.t);
    return p;
}

std::string tmp_path(const char* name)
{
    return std::string(testing::TempDir()) + name;
}

TEST(LaunchOptions, FreshRecordKeepsStoredSettings)
{
    run_options o;
    launch_defaults(&o);
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(o.turbo, -1);
    EXPECT_EQ(o.roms, nullptr);
    EXPECT_EQ(o.headless, 0);
}

TEST(LaunchOptions, EveryOptionFillsItsField)
{
    parsed p = parse({"--roms", "g.zip", "--scale", "3", "--turbo", "2", "--frames", "120",
                      "--screenshots", "0,5", "--output", "out", "--script", "s.txt", "--wav",
                      "a.wav", "--inputs", "rec.txt", "--fingerprints", "fp.txt", "--dump", "1,2",
                      "--no-audio", "--test-state", "7", "--sound-catalog", "cat.tsv",
                      "--test-sounds", "--blood", "--headless", "--empty-sram", "--date",
                      "2024-02-29-23-59-58-4"});
    ASSERT_EQ(p.result, LAUNCH_RUN);
    const run_options& o = p.o;
    EXPECT_STREQ(o.roms, "g.zip");
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.turbo, 2);
    EXPECT_EQ(o.frames, 120);
    EXPECT_STREQ(o.screenshots, "0,5");
    EXPECT_STREQ(o.output, "out");
    EXPECT_STREQ(o.script, "s.txt");
    EXPECT_STREQ(o.wav, "a.wav");
    EXPECT_STREQ(o.inputs, "rec.txt");
    EXPECT_STREQ(o.fingerprints, "fp.txt");
    EXPECT_STREQ(o.dump, "1,2");
    EXPECT_EQ(o.no_audio, 1);
    EXPECT_EQ(o.test_state, 7);
    EXPECT_STREQ(o.sound_catalog, "cat.tsv");
    EXPECT_EQ(o.test_sounds, 1);
    EXPECT_EQ(o.blood, 1);
    EXPECT_EQ(o.headless, 1);
    EXPECT_EQ(o.empty_sram, 1);
    EXPECT_EQ(o.date_set, 1);
    EXPECT_EQ(o.year, 2024);
    EXPECT_EQ(o.month, 2);
    EXPECT_EQ(o.day, 29);
    EXPECT_EQ(o.hour, 23);
    EXPECT_EQ(o.minute, 59);
    EXPECT_EQ(o.second, 58);
    EXPECT_EQ(o.weekday, 4);
}

struct line_case {
    std::vector<std::string> args;
    launch_result result;
};

class CommandLine : public testing::TestWithParam<line_case> {};

TEST_P(CommandLine, GivesItsResult)
{
    EXPECT_EQ(parse(GetParam().args).result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        line_case{{"game"}, LAUNCH_RUN},
        line_case{{"--scale", "0"}, LAUNCH_RUN},
        line_case{{"--scale", "-1"}, LAUNCH_BAD},
        line_case{{"--turbo", "-5"}, LAUNCH_RUN},
        line_case{{"--turbo", "3"}, LAUNCH_BAD},
        line_case{{"game", "--roms", "other"}, LAUNCH_RUN},
        line_case{{"--roms", "one", "other"}, LAUNCH_BAD},
        line_case{{"one", "two"}, LAUNCH_BAD},
        line_case{{"--scale"}, LAUNCH_BAD},
        line_case{{"--unknown"}, LAUNCH_BAD},
        line_case{{"--trace-io", "f", "10"}, LAUNCH_BAD},
        line_case{{"--headless"}, LAUNCH_BAD},
        line_case{{"--headless", "--frames", "0"}, LAUNCH_BAD},
        line_case{{"--headless", "--frames", "-4"}, LAUNCH_BAD},
        line_case{{"--headless", "--frames", "1"}, LAUNCH_RUN},
        line_case{{"--frames", "0"}, LAUNCH_RUN},
        line_case{{"--date", "2024-02-29"}, LAUNCH_BAD},
        line_case{{"--scale", "2", "--version"}, LAUNCH_VERSION},
        line_case{{"--version", "--unknown"}, LAUNCH_VERSION},
        line_case{{"--unknown", "--version"}, LAUNCH_BAD}));

TEST(LaunchOptions, LaterRomsReplacesEarlier)
{
    parsed p = parse({"--roms", "a", "--roms", "b"});
    ASSERT_EQ(p.result, LAUNCH_RUN);
    EXPECT_STREQ(p.o.roms, "b");
    p = parse({"a", "--roms", "b"});
    EXPECT_STREQ(p.o.roms, "b");
}

TEST(LaunchOptions, NumbersThatAreNotNumbersReadAsZero)
{
    parsed p = parse({"--headless", "--frames", "ten"});
    EXPECT_EQ(p.result, LAUNCH_BAD);
    p = parse({"--scale", "big"});
    EXPECT_EQ(p.result, LAUNCH_RUN);
    EXPECT_EQ(p.o.scale, 0);
}

// The parser opens nothing: a refused command line or --version must not
// empty an earlier trace.
TEST(LaunchOptions, TraceFilesAreNamedNotOpened)
{
    std::string trace = tmp_path("kp_trace_named.txt"), io = tmp_path("kp_trace_io_named.txt");
    parsed p = parse({"--trace", trace, "--trace-io", io, "10", "20", "--no-audio"});
    ASSERT_EQ(p.result, LAUNCH_RUN);
    EXPECT_EQ(p.t.trace, trace);
    EXPECT_EQ(p.t.trace_io, io);
    EXPECT_EQ(p.t.trace_from, 120);
    EXPECT_EQ(p.t.trace_to, 240);
    EXPECT_EQ(p.o.no_audio, 1);   // the walk goes on after TO_US
    EXPECT_NE(access(trace.c_str(), F_OK), 0);
    EXPECT_NE(access(io.c_str(), F_OK), 0);
    p = parse({"--trace", "/nonexistent-folder/t.txt", "--trace-io", "/nonexistent-folder/io.txt",
               "1.5", "2.25", "--version"});
    EXPECT_EQ(p.result, LAUNCH_VERSION);
    EXPECT_EQ(p.t.trace_from, 18);
    EXPECT_EQ(p.t.trace_to, 27);
}

// A number beyond its field's range is refused rather than wrapped.
TEST(LaunchOptions, NumbersBeyondAnIntAreRefused)
{
    const struct {
        const char* option;
        const char* value;
        launch_result result;
    } rows[] = {
        {"--frames", "4294967301", LAUNCH_BAD},
        {"--frames", "2147483648", LAUNCH_BAD},
        {"--frames", "2147483647", LAUNCH_RUN},
        {"--scale", "4294967298", LAUNCH_BAD},
        {"--turbo", "-4294967295", LAUNCH_BAD},
        {"--turbo", "-2147483648", LAUNCH_RUN},
        {"--test-state", "99999999999999999999", LAUNCH_BAD},
    };
    for (const auto& r : rows) {
        parsed p = parse({"--headless", "--frames", "5", r.option, r.value});
        EXPECT_EQ(p.result, r.result) << r.option << " " << r.value;
    }
}

std::string printed(void (*print)(FILE*))
{
    text_writer w;
    print(w.stream());
    return w.close();
}

TEST(LaunchOptions, VersionAndUsageTexts)
{
    EXPECT_EQ(printed(launch_print_version), "korvan-port 1.0.0\n");
    EXPECT_EQ(printed(launch_print_usage),
              "Usage: korvan4 [GAME | --roms GAME] [--scale N] [--turbo N] [--empty-sram] "
              "[--no-audio]\n"
              "              [--date YYYY-MM-DD-hh-mm-ss-D]\n"
              "       korvan4 --headless --frames N [--screenshots a,b,c --output FOLDER] "
              "[--script FILE]\n"
              "              [--inputs FILE] [--fingerprints FILE] [--wav FILE] [--trace FILE]\n"
              "              [--trace-io FILE FROM_US TO_US]\n");
}

}  // namespace
