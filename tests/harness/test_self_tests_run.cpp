// The self-tests of the headless run, in the fixture program on the
// synthetic copy, whose stand-in sound driver plays a known sound per command
// (tools/input_cart/standin_sound.z80).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/files.h"

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
using env_list = std::vector<std::pair<std::string, std::string>>;

program_result headless(std::vector<std::string> args, const env_list& env = {}, const std::string& dir = "")
{
    args.insert(args.begin(), {"--headless", "--roms", COPY});
    return run_program(BIN, args, env, dir);
}

struct catalog_line {
    double seconds;
    int loop, peak;
    unsigned fm, ssg, adpcm_a, adpcm_b;
};

// The catalogue's lines by command; the header checked.
std::map<int, catalog_line> read_catalog(const std::string& path)
{
    std::map<int, catalog_line> rows;
    std::istringstream in(read_file(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "# cmd\tseconds\tloop\tpeak\tfm\tssg\tadpcm_a\tadpcm_b");
    while (std::getline(in, line)) {
        int cmd;
        catalog_line r;
        if (sscanf(line.c_str(), "%x\t%lf\t%d\t%d\t%u\t%u\t%u\t%u", &cmd, &r.seconds, &r.loop, &r.peak, &r.fm,
                   &r.ssg, &r.adpcm_a, &r.adpcm_b) == 8)
            rows[cmd] = r;
    }
    return rows;
}

TEST(SelfTestsRun, StateTestAndSoundPageTest)
{
    program_result r = headless({"--frames", "60", "--test-state", "30", "--test-sounds"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("; 30 frames after saving "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": IDENTICAL\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sound menu: silence 0, music "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": OK\n"), std::string::npos) << r.out;
    // The state test comes first, the sound page test last.
    EXPECT_LT(r.out.find("state: "), r.out.find("sound menu: "));
}

TEST(SelfTestsRun, TheCatalogueMeasuresEveryCommand)
{
    std::string dir = fresh_dir("catalog"), wavs = fresh_dir("catalog_wavs");
    program_result r = headless({"--frames", "10", "--sound-catalog", dir + "/c.tsv", "--output", wavs});
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<int, catalog_line> rows = read_catalog(dir + "/c.tsv");
    ASSERT_EQ(rows.size(), 256u);
    struct {
        int cmd;
        const char* what;
        double seconds;  // within 0.02
        int loop;
        unsigned fm, ssg, adpcm_a, adpcm_b;
    } sounds[] = {
        {0x20, "an FM note keyed off after 1 s", 1.00, 0, 1, 0, 0, 0},
        {0x21, "an SSG tone of 2 s", 2.01, 0, 0, 1, 0, 0},
        {0x22, "an ADPCM-A sample of 32,768 nibbles", 1.77, 0, 0, 0, 1, 0},
        {0x23, "an ADPCM-B sample at half rate", 2.36, 0, 0, 0, 0, 1},
        {0x24, "a tone that starts after 1.5 s is not heard", 0.00, 0, 0, 0, 0, 0},
        {0x30, "a tone that never ends", 40.01, 1, 0, 1, 0, 0},
        {0x40, "a silent command", 0.00, 0, 0, 0, 0, 0},
        {0x03, "the stop", 0.00, 0, 0, 0, 0, 0},
    };
    for (const auto& s : sounds) {
        const catalog_line& l = rows[s.cmd];
        EXPECT_NEAR(l.seconds, s.seconds, 0.02) << s.what;
        EXPECT_EQ(l.loop, s.loop) << s.what;
        EXPECT_EQ(l.peak > 64, s.seconds > 0) << s.what;
        EXPECT_EQ(l.fm, s.fm) << s.what;
        EXPECT_EQ(l.ssg, s.ssg) << s.what;
        EXPECT_EQ(l.adpcm_a, s.adpcm_a) << s.what;
        EXPECT_EQ(l.adpcm_b, s.adpcm_b) << s.what;
    }
    int sounding = 0;
    for (const auto& [cmd, l] : rows) sounding += l.seconds > 0;
    EXPECT_EQ(sounding, 5);
    // One WAV per command, holding what was measured: a silent command's
    // second and a frame, the loop's 40 s.
    for (int c : {0x00, 0x30, 0xFF}) {
        char name[32];
        snprintf(name, sizeof name, "/snd_%02X.wav", c);
        std::string wav = read_file(wavs + name);
        ASSERT_GT(wav.size(), 44u) << name;
        uint32_t data = 0;
        memcpy(&data, wav.data() + 40, 4);
        EXPECT_EQ(wav.size(), 44u + data) << name;
        EXPECT_EQ(data % 4, 0u);
        if (c == 0x30) EXPECT_GE(data / 4, 2222200u);
        else EXPECT_GT(data / 4, 55555u);
    }
}

TEST(SelfTestsRun, PrefixCommandsAndNoWavsWithoutAnOutputFolder)
{
    std::string dir = fresh_dir("prefix");
    // The prefix's stop byte makes the driver take the next six bytes as its
    // arguments, the command among them: every command is silent, the
    // endless tone too. "zz" ends the list, or the six would have come first.
    program_result r = headless({"--frames", "10", "--sound-catalog", "c.tsv"},
                                {{"QM_CATALOG_PREFIX", "03,zz,1,2,3,4,5,6"}}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<int, catalog_line> rows = read_catalog(dir + "/c.tsv");
    ASSERT_EQ(rows.size(), 256u);
    for (const auto& [cmd, l] : rows) {
        EXPECT_EQ(l.seconds, 0) << cmd;
        EXPECT_EQ(l.ssg + l.fm + l.adpcm_a + l.adpcm_b, 0u) << cmd;
    }
    for (const char* name : {"snd_00.wav", "snd_40.wav", "snd_FF.wav"})
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;

    // A file that cannot be written fails the run.
    r = headless({"--frames", "2", "--sound-catalog", "/nonexistent/c.tsv"});
    EXPECT_EQ(r.code, 1);

#ifndef _WIN32
    // One that cannot be written whole (past a file-size limit) fails it too,
    // and the earlier catalogue stays as it was. Windows has no such limit.
    std::string earlier = read_file(dir + "/c.tsv");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit lim = old;
    lim.rlim_cur = 2048;
    sighandler_t was = signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &lim);
    r = headless({"--frames", "10", "--sound-catalog", "c.tsv"}, {{"QM_CATALOG_PREFIX", "03,zz,1,2,3,4,5,6"}}, dir);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, was);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Could not write c.tsv\n"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir + "/c.tsv"), earlier);
    EXPECT_TRUE(temporaries_beside(dir + "/c.tsv").empty());
#endif
}

}  // namespace
