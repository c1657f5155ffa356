// The window program's own files when the system is against it: a file-size
// limit, links planted at its file names, a preferences folder that does not
// fit, no audio subsystem, a copy given by a relative path, the captures and
// the hold of its self-tests on devices, FIFOs and links, a closed standard
// error stream, closed standard descriptors, no preferences folder at all.
// The real program (the fixture build) on the synthetic copy, under an X
// server of its own.
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/sysmacros.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
using env_list = std::vector<std::pair<std::string, std::string>>;

const char* const SETTINGS = "[video]\nvsync=0\n[game]\nfocus_pause=0\nstart_screen=0\n";

env_list window_env(const std::string& pref, const std::string& quit_after)
{
    return {{"SDL_VIDEODRIVER", "x11"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
            {"QM_PREF", pref}, {"QM_QUIT_AFTER", quit_after}};
}

class WindowFiles : public testing::Test {
protected:
    void SetUp() override
    {
        KP_REQUIRE_DISPLAY();
    }
};

std::vector<std::string> temporaries(const std::string& dir)
{
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".tmp") v.push_back(e.path().string());
    return v;
}

// Under a file-size limit with the signal at its default the program is not
// ended by it: the backup RAM (64 KiB) does not fit, is not written, and the
// run ends normally with no temporary file left.
TEST_F(WindowFiles, AFileSizeLimitFailsTheWritesCleanly)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on a file's size";
#else
    std::string pref = fresh_dir("size_limit") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    sighandler_t was = signal(SIGXFSZ, SIG_DFL);
    struct rlimit r = old;
    r.rlim_cur = 32768;
    setrlimit(RLIMIT_FSIZE, &r);
    program_result res = run_program(BIN, {"--roms", COPY}, window_env(pref, "0.5"));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, was);
    EXPECT_EQ(res.code, 0) << res.err;
    EXPECT_FALSE(file_exists(pref + "sram.bin"));
    EXPECT_TRUE(temporaries(pref).empty());
    EXPECT_NE(read_file(pref + "korvan4.ini").find("roms=" + COPY + "\n"), std::string::npos);
#endif
}

// The title logo is written like every other file: a link at its name
// (dangling, or to a file outside that is no picture) is replaced by the
// new file; nothing outside is created or changed.
TEST_F(WindowFiles, TheTitleLogoIsNeverWrittenThroughALink)
{
    std::string outside = fresh_dir("logo_outside") + "/";
    write_file(outside + "victim.txt", "not a picture");
    for (const char* target : {"created.png", "victim.txt"}) {
        std::string pref = fresh_dir(std::string("logo_link_") + target) + "/";
        write_file(pref + "korvan4.ini", SETTINGS);
        fs::create_symlink(outside + target, pref + "title_logo.png");
        program_result r = run_program(BIN, {"--roms", COPY}, window_env(pref, "0.3"));
        EXPECT_EQ(r.code, 0) << target << r.err;
        EXPECT_NE(r.err.find("Title logo: ok\n"), std::string::npos) << target << r.err;
        EXPECT_FALSE(fs::is_symlink(pref + "title_logo.png")) << target;
        EXPECT_EQ(read_file(pref + "title_logo.png").substr(1, 3), "PNG") << target;
        EXPECT_TRUE(temporaries(pref).empty()) << target;
    }
    EXPECT_FALSE(fs::exists(outside + "created.png"));
    EXPECT_EQ(read_file(outside + "victim.txt"), "not a picture");
}

// Links planted at the temporary names that earlier writers used for the
// settings file and the backup RAM (one to a file outside, one dangling)
// are never written through nor removed: both files are written in the
// folder under names of their own, and nothing outside.
TEST_F(WindowFiles, LinksAtTheTemporaryNamesAreNeverFollowed)
{
    std::string outside = fresh_dir("tmp_outside") + "/";
    write_file(outside + "victim", "keep me");
    std::string pref = fresh_dir("tmp_links") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    fs::create_symlink(outside + "victim", pref + "korvan4.ini.tmp");
    fs::create_symlink(outside + "created", pref + "sram.bin.tmp");
    program_result r = run_program(BIN, {"--roms", COPY}, window_env(pref, "0.3"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file(outside + "victim"), "keep me");
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "created")));
    EXPECT_NE(read_file(pref + "korvan4.ini").find("roms=" + COPY + "\n"), std::string::npos);
    EXPECT_EQ(read_file(pref + "sram.bin").size(), 65536u);
    EXPECT_TRUE(fs::is_symlink(pref + "korvan4.ini.tmp") && fs::is_symlink(pref + "sram.bin.tmp"));
    EXPECT_TRUE(temporaries_beside(pref + "korvan4.ini").empty() && temporaries_beside(pref + "sram.bin").empty());
}

// Folders under root whose path is about 1,080 characters long, with
// components short enough for any file system; ends with a separator.
std::string deep_folder(const std::string& root)
{
    std::string d = root;
    for (int i = 0; i < 6; i++) d += "/" + std::string(180, (char)('a' + i));
    fs::create_directories(d);
    return d + "/";
}

// Every file under root (folders aside).
std::vector<std::string> files_under(const std::string& root)
{
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) v.push_back(e.path().string());
    return v;
}

// A preferences folder longer than the program can hold, from each place it
// may come from, is refused once; the game runs and writes nothing there, in
// its parent or anywhere under it.
TEST_F(WindowFiles, APreferencesFolderThatDoesNotFitIsRefused)
{
    const std::string message = " is too long (at most 1023 characters): no settings, saves or other files of "
                                "yours are read or written in this run.\n";
    struct place {
        const char* what;
        bool from_save;   // the "save" folder beside a copy of the program
        std::string var;  // else the variable that names the folder
    };
    const place places[] = {{"QM_PREF", false, "QM_PREF"}, {"home", false, "XDG_DATA_HOME"}, {"save", true, ""}};
    for (const place& p : places) {
        std::string root = fresh_dir(std::string("long_pref_") + p.what);
        std::string deep = deep_folder(root);
        env_list env = window_env("", "0.3");
        env.erase(env.begin() + 3);   // no QM_PREF but the case's own
        // Whatever happens, never the real per-user folder.
        fs::create_directory(root + "/home");
        env.push_back({"HOME", root + "/home"});
        std::string bin = BIN;
        if (p.from_save) {
            bin = deep + "korvan-port";
            fs::copy_file(BIN, bin);
            fs::create_directory(deep + "save");
        } else {
            env.push_back({p.var, deep});
        }
        std::vector<std::string> before = files_under(root);
        env_unset("QM_PREF");
        env_unset("XDG_DATA_HOME");
        program_result r = run_program(bin, {"--roms", COPY}, env);
        EXPECT_EQ(r.code, 0) << p.what << r.err;
        size_t at = r.err.find(message);
        EXPECT_NE(at, std::string::npos) << p.what << r.err;
        EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << p.what << ": said once";
        EXPECT_NE(r.err.find("Preferences: (none)\nTitle logo: not available (no preferences folder)\n"),
                  std::string::npos)
            << p.what << r.err;
        EXPECT_EQ(files_under(root), before) << p.what;
    }
}

// Without SDL's audio subsystem the game starts and plays without sound,
// as without an audio device, and ends normally with its files written.
TEST_F(WindowFiles, NoAudioSubsystemStartsWithoutSound)
{
    std::string pref = fresh_dir("no_audio") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    env_list env = window_env(pref, "0.5");
    env[2].second = "nonexistent";
    program_result r = run_program(BIN, {"--roms", COPY, "--trace", pref + "trace.txt"}, env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.rfind("No audio: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("SDL_Init"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(pref + "sram.bin").size(), 65536u);
    EXPECT_NE(read_file(pref + "trace.txt").find("renderer: "), std::string::npos);
}

// A copy given by a path relative to the working folder is remembered by
// its absolute path: the next start, from another folder, finds it.
TEST_F(WindowFiles, TheRememberedCopyIsItsAbsolutePath)
{
    std::string pref = fresh_dir("relative") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    fs::path copy(COPY);
    program_result r = run_program(BIN, {"--roms", copy.filename().string()}, window_env(pref, "0.2"),
                                   copy.parent_path().string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::string ini = read_file(pref + "korvan4.ini");
    EXPECT_NE(ini.find("\nroms=" + COPY + "\n"), std::string::npos) << ini;
    // The finder, were it opened, would close after its first frame.
    env_list env = window_env(pref, "0.2");
    env.push_back({"QM_FIND_TEST", pref + "finder.png"});
    r = run_program(BIN, {}, env, pref);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(file_exists(pref + "finder.png"));
    EXPECT_EQ(read_file(pref + "sram.bin").size(), 65536u);
}

// A copy that loads by a short relative path from a deep folder, whose
// absolute path does not fit the setting, is not remembered: the path
// remembered before stays, never a cut one.
TEST_F(WindowFiles, ACopyWhoseAbsolutePathDoesNotFitIsNotRemembered)
{
    std::string pref = fresh_dir("deep_relative") + "/";
    write_file(pref + "korvan4.ini", std::string(SETTINGS) + "roms=/the/copy/before\n");
    std::string deep = pref + "deep";
    while (deep.size() < 1100) deep += "/" + std::string(200, 'd');
    fs::create_directories(deep);
    fs::create_symlink(COPY, deep + "/c");
    program_result r = run_program(BIN, {"--roms", "c"}, window_env(pref, "0.2"), deep);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string ini = read_file(pref + "korvan4.ini");
    EXPECT_NE(ini.find("\nroms=/the/copy/before\n"), std::string::npos) << ini;
}

// The self-test's hold file named by a character device (made in the test's
// folder), a FIFO that nobody reads or a FIFO that the test reads: the
// device and the read FIFO are written in place and left as they were, the
// unread FIFO fails at once, and none holds the program for the hold's 30 s
// (the run has 20; timeout's exit 124). Only a removed file ends a hold.
TEST_F(WindowFiles, AHoldOnADeviceOrAFifoIsWrittenInPlaceAndEndsAtOnce)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device nodes or FIFOs";
#else
    std::string pref = fresh_dir("hold_device") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    std::string null = pref + "null", unread = pref + "unread", fifo = pref + "fifo";
    ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bool node = mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 && fs::is_character_file(null);
    for (const std::string& hold : {unread, fifo, null}) {
        if (hold == null && !node) continue;
        // A reader there before the program, that never waits for a writer.
        int reader = hold == fifo ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_TRUE(hold != fifo || reader >= 0);
        env_list env = window_env(pref, "20");
        env.push_back({"QM_WINDOW_TEST", "20," + pref + "capture.png,menu"});
        env.push_back({"QM_WINDOW_TEST_HOLD", hold});
        program_result r = run_program("/usr/bin/timeout", {"20", BIN, "--roms", COPY}, env);
        EXPECT_EQ(r.code, 0) << hold << (r.code == 124 ? " held\n" : "\n") << r.err;
        EXPECT_EQ(fs::symlink_status(hold).type(), hold == null ? fs::file_type::character : fs::file_type::fifo);
        EXPECT_TRUE(temporaries_beside(hold).empty());
        if (reader >= 0) {
            char buf[4096];
            ssize_t n = read(reader, buf, sizeof buf);
            EXPECT_EQ(std::string(buf, n > 0 ? (size_t)n : 0).rfind("page=", 0), 0u) << "the report, through the FIFO";
            close(reader);
        }
    }
    if (!node) GTEST_SKIP() << "device nodes cannot be made here (mknod needs root); the FIFO cases ran";
#endif
}

// A PNG file as the writer leaves it: the signature first, the end chunk last.
bool whole_png(const std::string& d)
{
    static const std::string END("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return d.size() > 8 + 12 && d.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0 && d.compare(d.size() - 12, 12, END) == 0;
}

// The self-test's capture and the finder's are check data, written as every
// output is: a device whose writes fail is left a device, a FIFO nobody
// reads fails at once, a dangling link out of the folder is not followed,
// each named on stderr and ending the run with 1; a plain file gets the
// whole picture. Each run has its time limit.
TEST_F(WindowFiles, TheCapturesAreWrittenAsEveryOutputIs)
{
    struct capture {
        const char* what;
        bool finder;
        int code;   // the program's exit code with the capture written (the finder closes without a copy)
    };
    const capture captures[] = {{"self-test", false, 0}, {"finder", true, 1}};
    int skipped = 0;
    for (const capture& c : captures)
        for (output_case oc : OUTPUT_CASES) {
            SCOPED_TRACE(std::string(c.what) + " capture on " + output_case_name(oc));
            std::string pref = fresh_dir(std::string("capture_") + c.what + "_" + std::to_string(oc)) + "/";
            std::string outside = fresh_dir(std::string("capture_outside_") + c.what + "_" + std::to_string(oc));
            write_file(pref + "korvan4.ini", SETTINGS);
            std::string path = output_case_make(oc, pref, "capture.png", outside);
            if (path.empty()) {
                skipped++;
                continue;
            }
            env_list env = window_env(pref, "20");
            if (c.finder) env.push_back({"QM_FIND_TEST", path});
            else env.push_back({"QM_WINDOW_TEST", "20," + path + ",menu"});
            std::string err = pref + "err.txt";
            pid_t pid = program_start(BIN, {"--roms", c.finder ? pref + "no_copy" : COPY}, env, "", err);
            int code = program_wait(pid, 30);
            std::string said = read_output(err);
            EXPECT_EQ(code, oc == OUT_PLAIN_FILE ? c.code : 1) << how_it_ended(code) << said;
            bool named = said.find("Could not write " + path + "\n") != std::string::npos;
            EXPECT_EQ(named, oc != OUT_PLAIN_FILE) << said;
            if (oc == OUT_UNREAD_FIFO) {
                EXPECT_NE(said.find(path + " is a pipe that nobody reads\n"), std::string::npos) << said;
            }
            EXPECT_EQ(output_case_left(oc, path, outside, "capture.png"), "");
            if (oc == OUT_PLAIN_FILE) {
                EXPECT_TRUE(whole_png(read_file(path)));
            }
        }
#ifdef _WIN32
    if (skipped) GTEST_SKIP() << "Windows has no device nodes or FIFOs; the other cases ran";
#else
    if (skipped) GTEST_SKIP() << "no device node whose writes fail could be made here; the other cases ran";
#endif
}

// With its standard error stream a pipe whose reader has gone, the lines the
// program prints at start-up fail instead of ending it: it runs and shuts
// down as always, with the backup RAM saved.
TEST_F(WindowFiles, AClosedStandardErrorStreamCostsNoSave)
{
    std::string pref = fresh_dir("closed_stderr") + "/";
    write_file(pref + "korvan4.ini", SETTINGS);
    int err = closed_pipe();
    ASSERT_GE(err, 0);
    pid_t pid = program_start_fds(BIN, {"--roms", COPY}, window_env(pref, "0.5"), -1, err);
    close(err);
    int code = program_wait(pid, 30);
    EXPECT_EQ(code, 0) << how_it_ended(code);
    EXPECT_EQ(read_file(pref + "sram.bin").size(), 65536u);
    EXPECT_NE(read_file(pref + "korvan4.ini").find("roms=" + COPY + "\n"), std::string::npos);
}

// Started with standard descriptors closed, as `2>&-` or a launcher does:
// the first file it opens (the X connection) does not take their numbers,
// so its lines go nowhere; it plays, saves and ends as always.
TEST_F(WindowFiles, ClosedStandardDescriptorsChangeNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "started without streams on Windows: test_app_windows (as from Explorer)";
#else
    for (const char* closing : {"2>&-", "<&- >&- 2>&-"}) {
        SCOPED_TRACE(closing);
        std::string pref = fresh_dir("closed_descriptors") + "/";
        write_file(pref + "korvan4.ini", SETTINGS);
        std::string line = std::string("exec \"$0\" \"$@\" ") + closing;
        pid_t pid = program_start("/bin/sh", {"-c", line, BIN, "--roms", COPY}, window_env(pref, "0.5"), "", "");
        int code = program_wait(pid, 60);
        EXPECT_EQ(code, 0) << how_it_ended(code);
        EXPECT_EQ(read_file(pref + "sram.bin").size(), 65536u);
        EXPECT_NE(read_file(pref + "korvan4.ini").find("roms=" + COPY + "\n"), std::string::npos);
    }
#endif
}

// No preferences folder at all (QM_PREF empty, or SDL's folder unavailable:
// no HOME, or XDG_DATA_HOME a file): said once; the game runs, and no file
// of the player's is read or written, in the working folder or elsewhere.
TEST_F(WindowFiles, NoPreferencesFolderReadsAndWritesNothing)
{
    const std::string message = ": no settings, saves or other files of yours are read or written in this run.\n";
    struct place {
        const char* what;
        env_list env;
        std::vector<std::string> unset;
        const char* why;
    };
    std::string root = fresh_dir("no_pref");
    std::string work = root + "/work", home = root + "/home";
    fs::create_directory(work);
    fs::create_directory(home);
    write_file(root + "/data_file", "a file");
    const place places[] = {
        {"QM_PREF empty", {{"QM_PREF", ""}, {"HOME", home}}, {}, "(QM_PREF is empty)"},
        {"no HOME", {}, {"QM_PREF", "HOME", "XDG_DATA_HOME"}, "(neither XDG_DATA_HOME nor HOME"},
        {"XDG_DATA_HOME a file", {{"XDG_DATA_HOME", root + "/data_file"}, {"HOME", home}}, {"QM_PREF"}, "("},
    };
    for (const place& p : places) {
        SCOPED_TRACE(p.what);
        // Files the player would have in the working folder: none is read.
        write_file(work + "/korvan4.ini", "[video]\nscale=7\n");
        write_file(work + "/sram.bin", std::string(65536, 'x'));
        std::vector<std::string> before = files_under(root);
        env_list env = window_env("", "0.5");
        env.erase(env.begin() + 3);
        env.insert(env.end(), p.env.begin(), p.env.end());
        std::string err = root + "/err.txt";
        pid_t pid = program_start(BIN, {"--roms", COPY, "--scale", "1"}, env, "", err, work, false, p.unset);
        int code = program_wait(pid, 60);
        std::string said = read_file(err);
        remove(err.c_str());
        EXPECT_EQ(code, 0) << how_it_ended(code) << said;
        size_t at = said.find("There is no preferences folder ");
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.compare(at + 31, strlen(p.why), p.why), 0) << said;
        EXPECT_NE(said.find(message, at), std::string::npos) << said;
        EXPECT_EQ(said.find("There is no preferences folder", at + 1), std::string::npos) << "said once";
        EXPECT_NE(said.find("Preferences: (none)\nTitle logo: not available (no preferences folder)\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(files_under(root), before);
        EXPECT_EQ(read_file(work + "/korvan4.ini"), "[video]\nscale=7\n");
        EXPECT_EQ(read_file(work + "/sram.bin"), std::string(65536, 'x'));
    }
    fs::remove_all(root);
}

}  // namespace
