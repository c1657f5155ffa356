// The game extras in a headless run of the stand-in game: its B button
// steps the mission, its C button hurts the boss (100 a frame, 100 points a
// hit); a boss falls after 10 hits and the next section begins 20 frames on.
// Player 1 joins the game with start at frame 5.
#include "tests/support/program_run.h"
#include "tests/support/files.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the fixture binary without a window and checks the extras by what a run leaves behind: its
// exit code, the event lines on standard output, and the progress and records files. Most tests
// write an input script into a folder of their own, switch extras on through environment variables
// and call headless(). The printed text then goes through events(), and has() looks for exact
// lines. Frame numbers in the expected lines follow from the script, so a change to a script's
// frames changes them too.
const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;

using env_list = std::vector<std::pair<std::string, std::string>>;

program_result headless(std::vector<std::string> args, const env_list& env)
{
    args.insert(args.begin(), {"--headless", "--roms", COPY});
    return run_program(BIN, args, env);
}

// The path ends in a slash, so callers append file names to it directly.
std::string fresh(const std::string& name)
{
    return fresh_dir("extras_e2e_" + name) + "/";
}

// ASSERT_TRUE needs a function that returns void, and it leaves only this helper: the test that
// called it goes on after a failure. Binary mode keeps the line ends as given.
void write_text(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// The event lines: everything but the end summary.
std::vector<std::string> events(const std::string& out)
{
    std::vector<std::string> v;
    std::istringstream in(out);
    // A search with rfind from position 0 can only match at the start, so this is a test of the
    // line's head.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("frames:", 0) != 0 && l.rfind("unmapped", 0) != 0) v.push_back(l);
    return v;
}

// Compares whole lines, so a line that carries an extra ending, such as "new best time" or "(not
// clean)", does not pass for the one without it.
bool has(const std::vector<std::string>& v, const std::string& line)
{
    for (const std::string& l : v)
        if (l == line) return true;
    return false;
}

}  // namespace

TEST(HeadlessExtras, ProgressRecordsAndTheBossBar)
{
    std::string dir = fresh("progress");
    write_text(dir + "script.txt",
               "# mission 2 at 20, ten hits from 40, missions 3-6 every 10 frames from 70\n"
               "5 5 start1\n20 20 b\n40 49 c\n70 70 b\n80 80 b\n90 90 b\n100 100 b\n110 110 b\n");
    // The run must reach past frame 138, where the bar is hidden.
    program_result r = headless({"--frames", "150", "--script", dir + "script.txt"},
                                {{"QM_PROGRESS", dir + "progress.ini"},
                                 {"QM_RECORDS", dir + "records.ini"},
                                 {"QM_RECORDS_MIN_FRAMES", "10"},
                                 {"QM_BOSSBAR", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> ev = events(r.out);
    // Mission 1 lasts from the start at frame 5 to frame 20, 15 frames; mission 2 from 20 to 70,
    // 50 frames, with ten hits of 100 points. At 59.1856 frames a second, 50 frames are 0.845 s
    // and 10 are 0.169 s, shown as 0.84 and 0.16: the hundredths are cut, not rounded.
    const char* const expected[] = {
        "mission 2 unlocked at frame 20",
        "mission 1 completed at frame 20: 15 frames (0:00.25), score 0, new best time, new best score",
        "bossbar 40: BOSS 1 101000 900/1000",
        "bossbar 48: BOSS 1 101000 100/1000",
        "bossbar 49: BOSS 1 101000 0/1000 dead",
        "mission 3 unlocked at frame 70",
        "mission 2 completed at frame 70: 50 frames (0:00.84), score 1000, new best time, new best score",
        "mission 4 unlocked at frame 80",
        "mission 6 unlocked at frame 100",
        "game completed at frame 110",
        "mission 6 completed at frame 110: 10 frames (0:00.16), score 0, new best time, new best score",
        "bossbar 138: hidden",
    };
    for (const char* line : expected) EXPECT_TRUE(has(ev, line)) << line << "\n" << r.out;
    // The counts catch extra lines, which the search for expected ones would let through. Mission
    // 1 is never announced as unlocked, so missions 2 to 6 make five.
    int unlocks = 0, completions = 0, bars = 0;
    for (const std::string& l : ev) {
        unlocks += l.find(" unlocked at frame ") != std::string::npos;
        completions += l.find(" completed at frame ") != std::string::npos;
        bars += l.rfind("bossbar ", 0) == 0;
    }
    EXPECT_EQ(unlocks, 5);
    EXPECT_EQ(completions, 7) << "six missions and the game";
    EXPECT_EQ(bars, 11) << "ten hits, then hidden";

    std::string progress = read_file(dir + "progress.ini");
    // The line breaks on both sides tie the match to a whole line, so unlocked=60 would not pass.
    EXPECT_NE(progress.find("\nunlocked=6\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("\nboss_rush=0\n"), std::string::npos) << progress;
    std::string records = read_file(dir + "records.ini");
    // Each line holds the frames, then the score. Mission 3 took 10 frames, so a mission exactly
    // as long as QM_RECORDS_MIN_FRAMES is still recorded.
    EXPECT_NE(records.find("\nmission1=15,0\nmission2=50,1000\nmission3=10,0\n"), std::string::npos)
        << records;
    EXPECT_NE(records.find("\nmission6=10,0\n"), std::string::npos) << records;

    // The files again: nothing more to unlock, and slower missions are no records.
    write_text(dir + "script2.txt", "5 5 start1\n20 20 b\n50 50 b\n");
    r = headless({"--frames", "60", "--script", dir + "script2.txt"},
                 {{"QM_PROGRESS", dir + "progress.ini"},
                  {"QM_RECORDS", dir + "records.ini"},
                  {"QM_RECORDS_MIN_FRAMES", "10"}});
    ASSERT_EQ(r.code, 0) << r.err;
    ev = events(r.out);
    // Equals the stored 15 frames and score 0: a tie is no new best.
    EXPECT_TRUE(has(ev, "mission 1 completed at frame 20: 15 frames (0:00.25), score 0")) << r.out;
    // From frame 20 to 50 is 30 frames, better than the stored 50, but score 0 does not beat 1000,
    // so only the time is new.
    EXPECT_TRUE(has(ev, "mission 2 completed at frame 50: 30 frames (0:00.50), score 0, new best time"))
        << r.out;
    EXPECT_EQ(r.out.find("unlocked"), std::string::npos) << r.out;
}

// A game started at mission 3, by the start-mission setting once player 1
// plays or by a one-shot request at the boot's end (which starts the game
// itself): mission 3 is the one played. B then finishes it: mission 4 is
// unlocked, and the records keep mission 3's time.
TEST(HeadlessExtras, AGameStartedAtMissionThreePlaysIt)
{
    struct start_case {
        const char* variable;
        const char* script;
        int finished_at;
    } cases[] = {
        {"QM_START_MISSION", "5 5 start1\n40 40 b\n", 40},
        {"QM_MISSION_ONCE", "340 340 b\n", 340},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.variable);
        std::string dir = fresh(std::string("start_at_3_") + c.variable);
        write_text(dir + "script.txt", c.script);
        // The dump is taken one frame before B is pressed, while mission 3 is still being played.
        const std::string dump = std::to_string(c.finished_at - 1);
        program_result r = headless({"--frames", std::to_string(c.finished_at + 5), "--script", dir + "script.txt",
                                     "--dump", dump, "--output", dir},
                                    {{c.variable, "3"},
                                     {"QM_PROGRESS", dir + "progress.ini"},
                                     {"QM_RECORDS", dir + "records.ini"},
                                     {"QM_RECORDS_MIN_FRAMES", "10"}});
        ASSERT_EQ(r.code, 0) << r.err;
        // The frame in the file's name is padded to six digits: 39 gives 000039.
        std::string ram = read_file(dir + "/ram_port_" + std::string(6 - dump.size(), '0') + dump + ".bin");
        ASSERT_EQ(ram.size(), 65536u);
        // The byte counts missions from 0.
        EXPECT_EQ((unsigned char)ram[0x0BCC], 2u) << "the mission byte: mission 3";
        EXPECT_EQ((unsigned char)ram[0xFDB6], 1u) << "player 1 plays";
        std::vector<std::string> ev = events(r.out);
        const std::string at = " at frame " + std::to_string(c.finished_at);
        EXPECT_TRUE(has(ev, "mission 4 unlocked" + at)) << r.out;
        int finished = 0;
        for (const std::string& l : ev) {
            // Mission 4 is the only unlock allowed: starting at mission 3 must not announce
            // missions 2 or 3.
            EXPECT_TRUE(l.find(" unlocked at frame ") == std::string::npos || l == "mission 4 unlocked" + at) << l;
            // Only the head of the line is compared, since the time differs between the two ways
            // of starting.
            finished += l.rfind("mission 3 completed" + at + ": ", 0) == 0;
            EXPECT_NE(l.rfind("mission 1 completed", 0), 0u) << l;
        }
        EXPECT_EQ(finished, 1) << r.out;
        EXPECT_NE(read_file(dir + "progress.ini").find("\nunlocked=4\n"), std::string::npos);
        std::string records = read_file(dir + "records.ini");
        EXPECT_NE(records.find("\nmission3="), std::string::npos) << records;
        EXPECT_EQ(records.find("\nmission1="), std::string::npos) << records;
    }
}

// The same 15-frame mission is played twice, first with --turbo, which the line names as the
// reason, then with QM_DIPS, which gives none.
TEST(HeadlessExtras, CheatsMakeARunNotClean)
{
    std::string dir = fresh("unclean");
    write_text(dir + "script.txt", "5 5 start1\n20 20 b\n");
    program_result r = headless({"--frames", "30", "--script", dir + "script.txt", "--turbo", "1"},
                                {{"QM_RECORDS", dir + "records.ini"},
                                 {"QM_RECORDS_MIN_FRAMES", "10"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(events(r.out),
                    "mission 1 completed at frame 20: 15 frames (0:00.25), score 0 (not clean: slowdown off)"))
        << r.out;
    r = headless({"--frames", "30", "--script", dir + "script.txt"},
                 {{"QM_RECORDS", dir + "records.ini"},
                  {"QM_RECORDS_MIN_FRAMES", "10"},
                  {"QM_DIPS", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(has(events(r.out), "mission 1 completed at frame 20: 15 frames (0:00.25), score 0 (not clean)"))
        << r.out;
    // Both runs were given this path, so its absence shows that neither wrote a record.
    EXPECT_FALSE(std::filesystem::exists(dir + "records.ini"));
}

TEST(HeadlessExtras, BossRushFromBossToBoss)
{
    std::string dir = fresh("rush");
    // C is held past the end of the run, so the bosses alone set the pace.
    write_text(dir + "script.txt", "5 5 start1\n10 400 c\n");
    program_result r = headless({"--frames", "260", "--script", dir + "script.txt"},
                                {{"QM_BOSSRUSH", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> rush;
    for (const std::string& l : events(r.out))
        if (l.rfind("bossrush ", 0) == 0) rush.push_back(l);
    // Hits at frames 10 to 19 fell the first boss, and 20 frames later, at 39, comes the next.
    // From there each boss takes ten hits and 20 frames, 30 in all: 69, 99 and so on, up to 39 + 6
    // x 30 = 219 for the seventh.
    const std::vector<std::string> expected = {
        "bossrush 39: next boss, 1/7 bosses defeated",  "bossrush 69: next boss, 2/7 bosses defeated",
        "bossrush 99: next boss, 3/7 bosses defeated",  "bossrush 129: next boss, 4/7 bosses defeated",
        "bossrush 159: next boss, 5/7 bosses defeated", "bossrush 189: next boss, 6/7 bosses defeated",
        "bossrush 219: cleared, 7/7 bosses defeated",
    };
    // Comparing the whole list also catches lines that are extra or out of order.
    EXPECT_EQ(rush, expected) << r.out;
}

// With no bar ever shown, not even the "hidden" line may appear.
TEST(HeadlessExtras, OneFrameWithTheBossBarAndNoBossPrintsNothing)
{
    program_result r = headless({"--frames", "1"}, {{"QM_BOSSBAR", "1"}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("bossbar"), std::string::npos) << r.out;
}

// A pipe or a device in a file's place: read as nothing, said once, left in
// place; the run ends as usual. The run is given a time limit: a read that
// blocks would otherwise hold it forever.
TEST(HeadlessExtras, PipesAndDevicesInPlaceOfTheFilesNeitherHangNorGetReplaced)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no pipe or device at a file's name in a folder "
                    "(its named pipes live in \\\\.\\pipe\\ alone)";
#else
    std::string dir = fresh("devices");
    std::string progress = dir + "progress.ini", records = dir + "records.ini";
    // Opening a pipe for reading normally waits for a writer, and here there is none. /dev/zero
    // opens at once but never ends, so reading it to the end would not finish.
    ASSERT_EQ(mkfifo(progress.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", records);
    write_text(dir + "script.txt", "5 5 start1\n20 20 b\n");
    std::string out = dir + "out.txt", err = dir + "err.txt";
    // Forked here rather than through run_program, which has no time limit: the alarm has to be
    // set in the child before the exec.
    pid_t pid = fork();
    if (pid == 0) {
        env_set("QM_PROGRESS", progress.c_str());
        env_set("QM_RECORDS", records.c_str());
        env_set("QM_RECORDS_MIN_FRAMES", "10");
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(120);
        alarm(30);   // survives the exec
        execl(BIN.c_str(), BIN.c_str(), "--headless", "--roms", COPY.c_str(), "--frames", "40", "--script",
              (dir + "script.txt").c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string said = read_file(err);
    // Must come before the exit code is looked at, which means something only for a child that
    // exited by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (14: it hung)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_TRUE(has(events(read_file(out)), "mission 2 unlocked at frame 20"));
    for (const std::string& p : {progress, records}) {
        size_t at = said.find(p + " cannot be read");
        EXPECT_NE(at, std::string::npos) << said;
        // Searching on from just after the first match shows that the message is not repeated.
        EXPECT_EQ(said.find(p + " cannot be read", at + 1), std::string::npos) << "said once";
    }
    // symlink_status looks at the name itself without following a link; following it would report
    // on /dev/zero and not show whether the link is still there.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(progress)));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(records)));
#endif
}
