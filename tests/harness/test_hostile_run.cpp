// The program against hostile input and failing disks: empty folder values,
// inputs that are pipes, folders or devices, outputs on a disk that fills or
// under a file-size limit, on devices, FIFOs and links, refused runs, long
// paths, an interrupted run and closed output streams.
// Every file lives in the test's own temporary folders.
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#endif

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BIN = KP_FIXTURE_BIN;
const std::string COPY = KP_COPY_DIR;
using env_list = std::vector<std::pair<std::string, std::string>>;

std::string fresh(const std::string& name)
{
    return fresh_dir("hostile_" + name);
}

std::string put(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

std::vector<std::string> with_copy(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--headless", "--roms", COPY});
    return args;
}

program_result headless(std::vector<std::string> args, const env_list& env = {},
                        const std::string& dir = "")
{
    return run_program(BIN, with_copy(args), env, dir);
}

#ifndef _WIN32
// The program run with a file-size limit and the signal it raises at its
// default (ending the process): the program ignores it itself, so a write
// past the limit fails as on a full disk. Windows has no such limit.
program_result limited(rlim_t bytes, std::vector<std::string> args, const env_list& env)
{
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    sighandler_t was = signal(SIGXFSZ, SIG_DFL);
    struct rlimit r = old;
    r.rlim_cur = bytes;
    // The child inherits the limit; the test's own files are written after.
    setrlimit(RLIMIT_FSIZE, &r);
    program_result res = headless(args, env);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, was);
    return res;
}
#endif

std::vector<std::string> temporaries(const std::string& dir)
{
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".tmp") v.push_back(e.path().string());
    return v;
}

// An empty folder value is the current folder: the files land there, never
// in the file system's root.
TEST(HostileRun, EmptyFolderValuesMeanTheCurrentFolder)
{
    std::string dir = fresh("empty_folders");
    program_result r = headless({"--frames", "3", "--screenshots", "0", "--dump", "1", "--output", "",
                                 "--fingerprints", "f.txt"},
                                {{"QM_DUMP_DIR", ""}, {"QM_DUMP_V", "1"}}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir + "/port_000000.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/ram_port_000001.bin"));
    EXPECT_TRUE(fs::exists(dir + "/ram_port_v000001.bin"));
    EXPECT_FALSE(fs::exists("/port_000000.bmp"));
    EXPECT_FALSE(fs::exists("/ram_port_v000001.bin"));

    r = headless({"--frames", "1"}, {{"QM_DUMP_ROMS", ""}}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("./p.bin "), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir + "/p.bin"));
    EXPECT_FALSE(fs::exists("/p.bin"));
}

// A recording is read once: through a named pipe its change lines count as
// they do from a file (and the run does not wait for a second reader: a run
// that did would be ended at its limit, named).
TEST(HostileRun, RecordingThroughAPipeIsReadOnce)
{
    std::string dir = fresh("fifo");
    const std::string rec = "E 0 f7 ff ff 1f 80\nC 211000 211400 P1 ef\n";
    std::string file = put(dir + "/rec.txt", rec);
    program_result a = headless({"--frames", "16", "--inputs", file, "--fingerprints", dir + "/a.txt"});
    ASSERT_EQ(a.code, 0) << a.err;
#ifdef _WIN32
    // A named pipe of one instance: a second open would find none.
    named_pipe pipe("rec", PIPE_GIVES, rec);
    program_result b = run_program(
        BIN, with_copy({"--frames", "16", "--inputs", pipe.path(), "--fingerprints", dir + "/b.txt"}), {}, "", 60);
    pipe.taken();
#else
    std::string fifo = dir + "/rec.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // A run that closes the pipe unread gives this thread an error, not the test its end.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        FILE* f = fopen(fifo.c_str(), "w");
        if (!f) return;
        fputs(rec.c_str(), f);
        fclose(f);
    });
    program_result b = run_program(BIN, with_copy({"--frames", "16", "--inputs", fifo, "--fingerprints", dir + "/b.txt"}),
                                   {}, "", 60);
    // A run that never opened the pipe leaves the writer waiting for a
    // reader: this one lets it go (its few bytes fit in the pipe).
    int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0) close(unblock);
#endif
    ASSERT_EQ(b.code, 0) << b.err;
    std::string fa = read_file(dir + "/a.txt"), fb = read_file(dir + "/b.txt");
    EXPECT_FALSE(fa.empty());
    EXPECT_EQ(fa, fb);
    program_result c = headless({"--frames", "16", "--inputs", put(dir + "/none.txt", "E 0 f7 ff ff 1f 80\n"),
                                 "--fingerprints", dir + "/c.txt"});
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_NE(read_file(dir + "/c.txt"), fa);   // the change lines did count
}

// A script or recording that is neither a regular file nor a pipe is
// refused before the first frame.
TEST(HostileRun, InputsThatAreFoldersOrDevicesAreRefused)
{
    std::string dir = fresh("not_files");
    const struct {
        const char* option;
        std::string path;
        std::string err;
    } rows[] = {
        {"--script", dir, "Could not open script " + dir + "\n"},
        {"--inputs", dir, "Could not open " + dir + "\n"},
#ifndef _WIN32
        // Windows has no /dev: there the folders alone.
        {"--script", "/dev/zero", "Could not open script /dev/zero\n"},
        {"--inputs", "/dev/zero", "Could not open /dev/zero\n"},
#endif
    };
    for (const auto& row : rows) {
        program_result r = headless({"--frames", "2", row.option, row.path});
        EXPECT_EQ(r.code, 2) << row.option << " " << row.path;
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.out, "");
    }
}

// What a run writes, with every kind of output asked for (the cases of a
// full disk).
struct outputs {
    std::string dir;
    std::vector<std::string> args;
    env_list env;
    std::vector<std::string> files;   // the outputs' paths
};

outputs every_output(const std::string& dir, int frames)
{
    outputs o;
    o.dir = dir;
    o.args = {"--frames", std::to_string(frames), "--screenshots", "1", "--dump", "1", "--output", dir,
              "--wav", dir + "/a.wav", "--fingerprints", dir + "/fp.txt", "--trace-io", dir + "/trace.txt", "0", "1e9"};
    o.env = {{"QM_SAVE_STATE", "1," + dir + "/s.state"},
             {"QM_DUMP_SPRITES", "1," + dir + "/sprites.txt"},
             {"QM_CAPTURE_SPRITES", "1,0,380," + dir + "/capture.bmp"},
             {"QM_TRACE_READS", dir + "/reads.txt"}};
    o.files = {dir + "/port_000001.bmp", dir + "/ram_port_000001.bin", dir + "/a.wav", dir + "/fp.txt",
               dir + "/trace.txt", dir + "/s.state", dir + "/sprites.txt", dir + "/capture.bmp",
               dir + "/reads.txt"};
    return o;
}

std::map<std::string, std::string> contents(const outputs& o)
{
    std::map<std::string, std::string> m;
    for (const std::string& f : o.files) m[f] = read_file(f);
    return m;
}

// After a failed run: exit 1, every file that failed named, every file
// either the earlier one or a new complete one, no temporary left.
void expect_survivors(const outputs& o, const std::map<std::string, std::string>& before,
                      const program_result& r)
{
    EXPECT_EQ(r.code, 1) << r.err;
    int failed = 0;
    for (const std::string& f : o.files) {
        bool named = r.err.find("Could not write " + f + "\n") != std::string::npos;
        failed += named;
        if (named) EXPECT_EQ(read_file(f), before.at(f)) << f << " was lost";
        else EXPECT_FALSE(read_file(f).empty()) << f;
    }
    EXPECT_GT(failed, 0) << r.err;
    EXPECT_TRUE(temporaries(o.dir).empty());
}

TEST(HostileRun, AFileSizeLimitKeepsEveryEarlierOutput)
{
    outputs o = every_output(fresh("size_limit"), 3);
    program_result good = headless(o.args, o.env);
    ASSERT_EQ(good.code, 0) << good.err;
    std::map<std::string, std::string> before = contents(o);
    for (const auto& [f, text] : before) ASSERT_FALSE(text.empty()) << f;
    const char* const big[] = {"/port_000001.bmp", "/ram_port_000001.bin", "/s.state", "/capture.bmp"};
#ifdef _WIN32
    // Windows has no limit on a file's size: the big ones held open instead.
    std::vector<std::string> paths;
    for (const char* name : big) paths.push_back(o.dir + name);
    held_open held(paths);
    program_result r = headless(o.args, o.env);
    held.let_go();
#else
    // 64 KiB: the pictures, the RAM dump and the state do not fit.
    program_result r = limited(65535, o.args, o.env);
#endif
    expect_survivors(o, before, r);
    for (const char* name : big)
        EXPECT_NE(r.err.find("Could not write " + o.dir + name + "\n"), std::string::npos) << name;
}

// The same limit set by the shell (in 512-byte blocks), as a player's
// `ulimit -f` would.
TEST(HostileRun, AShellsFileSizeLimitFailsTheWritesCleanly)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no shell's ulimit";
#else
    outputs o = every_output(fresh("ulimit"), 3);
    program_result good = headless(o.args, o.env);
    ASSERT_EQ(good.code, 0) << good.err;
    std::map<std::string, std::string> before = contents(o);
    std::vector<std::string> args = {"-c", "ulimit -f 128 && exec \"$0\" \"$@\"", BIN};
    for (const std::string& a : with_copy(o.args)) args.push_back(a);
    sighandler_t was = signal(SIGXFSZ, SIG_DFL);
    program_result r = run_program("/bin/sh", args, o.env);
    signal(SIGXFSZ, was);
    expect_survivors(o, before, r);
    EXPECT_NE(r.err.find("Could not write " + o.dir + "/s.state\n"), std::string::npos) << r.err;
#endif
}

// The outputs take about 1.3 MiB: a disk of a few MiB holds them, and is
// then filled up to its last few KiB.
TEST(HostileRun, AFullDiskKeepsEveryEarlierOutput)
{
#ifdef _WIN32
    // A small drive of the run's own (tools/test_windows.sh mounts it).
    const char* drive = getenv("KP_FULL_DRIVE");
    if (!drive || !*drive) {
        const char* why = getenv("KP_NO_FULL_DRIVE");
        GTEST_SKIP() << "no small drive: " << (why && *why ? why : "tools/test_windows.sh mounts one");
    }
    std::string dir = std::string(drive) + "hostile_full_disk";
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(fs::create_directory(dir, ec)) << dir << ": " << ec.message();
    struct remove_at_end {
        std::string dir;
        ~remove_at_end()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remove_at_end{dir};
#else
    std::string dir = fresh("full_disk");
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << strerror(errno) << "): skipped";
    struct unmount {
        std::string dir;
        ~unmount() { umount(dir.c_str()); }
    } unmount_at_end{dir};
#endif
    outputs o = every_output(dir, 3);
    program_result good = headless(o.args, o.env);
    ASSERT_EQ(good.code, 0) << good.err;
    std::map<std::string, std::string> before = contents(o);
    // Fill the disk up to its last few KiB.
    std::string filler = dir + "/filler";
    FILE* f = fopen(filler.c_str(), "wb");
    std::vector<char> block(4096, 'x');
    while (fwrite(block.data(), 1, block.size(), f) == block.size()) {}
    fclose(f);
    fs::resize_file(filler, fs::file_size(filler) - 16384);
    program_result r = headless(o.args, o.env);
    fs::remove(filler);
    expect_survivors(o, before, r);
    EXPECT_NE(r.err.find("Could not write " + dir + "/s.state\n"), std::string::npos) << r.err;
}

// A run refused before its first frame, or --version, changes no file.
TEST(HostileRun, RefusedRunsDestroyNothing)
{
    std::string dir = fresh("refused");
    std::string trace = put(dir + "/trace.txt", "earlier trace\n");
    std::string io = put(dir + "/io.txt", "earlier io\n");
    std::string wav = put(dir + "/a.wav", "earlier wav");
    const std::vector<std::vector<std::string>> runs = {
        {"--trace", trace, "--trace-io", io, "1", "2", "--version"},
        {"--trace", trace, "--trace-io", io, "1", "2", "--headless", "--frames", "x"},
        {"--trace", trace, "--headless", "--frames", "4294967301"},
        {"--trace", trace, "--headless", "--roms", COPY, "--frames", "2", "--wav", wav, "--script",
         dir + "/missing.txt"},
        {"--trace", trace, "--headless", "--roms", COPY, "--frames", "2", "--wav", wav, "--inputs", dir},
    };
    const int codes[] = {0, 2, 2, 2, 2};
    for (size_t i = 0; i < runs.size(); i++) {
        program_result r = run_program(BIN, runs[i]);
        EXPECT_EQ(r.code, codes[i]) << i << ": " << r.err;
        EXPECT_EQ(read_file(trace), "earlier trace\n") << i;
        EXPECT_EQ(read_file(io), "earlier io\n") << i;
        EXPECT_EQ(read_file(wav), "earlier wav") << i;
    }
    EXPECT_TRUE(temporaries(dir).empty());
}

// Paths as long as the system can open are opened.
TEST(HostileRun, LongPathsAreOpened)
{
    std::string deep = fresh("long");
    while (deep.size() < 1300) deep += "/" + std::string(200, 'd');
    fs::create_directories(deep);
    std::string wav = deep + "/a.wav", fp = deep + "/fp.txt", state = deep + "/s.state";
    ASSERT_GE(wav.size(), 1200u);
    program_result r = headless({"--frames", "2", "--wav", wav, "--fingerprints", fp, "--screenshots", "0",
                                 "--output", deep},
                                {{"QM_SAVE_STATE", "0," + state}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(fs::file_size(wav), 44u);
    EXPECT_GT(fs::file_size(fp), 0u);
    EXPECT_GT(fs::file_size(state), 0u);
    EXPECT_TRUE(fs::exists(deep + "/port_000000.bmp"));
}

// An output named as long as its folder allows, in one-byte or in two-byte
// letters, is written; one byte more fails cleanly, and says so.
TEST(HostileRun, OutputNamesAsLongAsTheFolderAllowsAreWritten)
{
    std::string dir = fresh("long_names");
#ifdef _WIN32
    // NTFS's names hold 255 UTF-16 units; these names stay within 255 bytes of UTF-8 too.
    const size_t limit = 255;
#else
    const size_t limit = (size_t)pathconf(dir.c_str(), _PC_NAME_MAX);
#endif
    std::string letters;
    while (letters.size() + 2 + 4 <= limit) letters += "\xC3\xA9";
    letters += std::string(limit - letters.size() - 4, 'w') + ".wav";
    const std::string names[] = {std::string(limit - 4, 'w') + ".wav", letters};
    std::string skipped;
    for (const std::string& name : names) {
        std::string wav = dir + "/" + name;
#ifdef _WIN32
        // Under Wine the names go to a Unix file system in UTF-8, whose
        // limit is 255 bytes: there the two-byte letters' temporary (their
        // name whole, as it fits 255 UTF-16 units, and its suffix) has no room.
        FILE* f = nullptr;
        if (name == letters) {
            f = open_file(fresh("long_names_probe") + "/" + name + ".kp4294967295-00000000.tmp", "wb");
            if (f) fclose(f);
        }
        if (name == letters && !f) {
            skipped = "this folder takes no name as long as the temporary of a " + std::to_string(name.size()) +
                      "-byte name in two-byte letters (Wine on a Unix file system); the other cases ran";
            continue;
        }
#endif
        program_result r = headless({"--frames", "2", "--wav", wav});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(read_file(wav).substr(0, 4), "RIFF") << name.size() << " bytes";
        EXPECT_TRUE(temporaries(dir).empty());
    }
    std::string too_long = dir + "/" + std::string(limit - 3, 'w') + ".wav";
    program_result r = headless({"--frames", "2", "--wav", too_long});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(too_long), std::string::npos) << r.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), skipped.empty() ? 2 : 1);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

#ifndef _WIN32
uint32_t le32(const std::string& d, size_t at)
{
    return (uint8_t)d[at] | (uint8_t)d[at + 1] << 8 | (uint8_t)d[at + 2] << 16 | (uint32_t)(uint8_t)d[at + 3] << 24;
}
#endif

// An interrupted run completes its WAV: the header matches the samples.
TEST(HostileRun, InterruptedRunKeepsAMatchingWavHeader)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no SIGINT to send another program";
#else
    std::string dir = fresh("sigint");
    std::string wav = dir + "/a.wav";
    std::vector<std::string> args = with_copy({"--frames", "1000000", "--wav", wav});
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(BIN.c_str())};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(BIN.c_str(), argv.data());
        _exit(127);
    }
    // Wait until sound has reached the file, then interrupt.
    for (int i = 0; i < 600; i++) {
        std::error_code ec;
        std::vector<std::string> open_tmp = temporaries_beside(wav);
        if (open_tmp.size() == 1 && fs::file_size(open_tmp[0], ec) > (1u << 18) && !ec) break;
        usleep(50000);
    }
    kill(pid, SIGINT);
    int status = 0;
    // A run that let the interrupt pass would go on for hours.
    ASSERT_NE(program_wait(pid, 120, &status), -1) << "the interrupted run did not end within 120 s (killed)";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    std::string d = read_file(wav);
    ASSERT_GT(d.size(), 44u);
    EXPECT_EQ(le32(d, 4), d.size() - 8);
    EXPECT_EQ(le32(d, 40), d.size() - 44);
    EXPECT_TRUE(temporaries_beside(wav).empty());
#endif
}

// Outputs named by devices and pipes: a character device (made in the test's
// folder, never the system's own), a FIFO with a reader, the shell's
// /dev/fd/N of a pipe, all written in place and left as they were; a FIFO
// nobody reads and a full device fail at once, named. Each run has a time
// limit (timeout's exit 124).
TEST(HostileRun, OutputsOnDevicesAndPipesAreWrittenInPlace)
{
    std::string dir = fresh("devices");
    program_result ref = headless({"--frames", "16", "--fingerprints", dir + "/ref.txt"});
    ASSERT_EQ(ref.code, 0) << ref.err;
    std::string want = read_file(dir + "/ref.txt");
    ASSERT_FALSE(want.empty());
#ifdef _WIN32
    // A named pipe with a reader, the one kind of these Windows has.
    named_pipe pipe("fp", PIPE_TAKES);
    program_result r = run_program(BIN, with_copy({"--frames", "16", "--fingerprints", pipe.path()}), {}, "", 30);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pipe.taken(), want);
    EXPECT_TRUE(temporaries(dir).empty());
    GTEST_SKIP() << "Windows has no device nodes or /dev/fd, and a named pipe nobody reads takes a write into its "
                    "buffer; the named pipe with a reader ran";
#else
    auto bounded = [&](std::vector<std::string> args) {
        args = with_copy(args);
        args.insert(args.begin(), {"30", BIN});
        return run_program("/usr/bin/timeout", args);
    };
    auto drain = [](int fd) {
        std::string got;
        char buf[65536];
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
        return got;
    };

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    program_result r = bounded({"--frames", "16", "--fingerprints", "/dev/fd/" + std::to_string(p[1])});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(drain(p[0]), want);
    close(p[0]);
    close(p[1]);

    std::string fifo = dir + "/fp.fifo", unread = dir + "/unread.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDWR);   // a reader that is there before the run, and never waits
    ASSERT_GE(reader, 0);
    r = bounded({"--frames", "16", "--fingerprints", fifo});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(drain(reader), want);
    close(reader);
    r = bounded({"--frames", "16", "--fingerprints", unread});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(unread + " is a pipe that nobody reads\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Could not write " + unread + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)) && fs::is_fifo(fs::symlink_status(unread)));

    std::string null = dir + "/null", null2 = dir + "/null2", full = dir + "/full";
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || mknod(null2.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 || !fs::is_character_file(null))
        GTEST_SKIP() << "device nodes cannot be made here (mknod needs root); the pipe cases ran";
    r = bounded({"--frames", "16", "--fingerprints", null, "--wav", null2});
    EXPECT_EQ(r.code, 0) << r.err;
    r = bounded({"--frames", "16", "--fingerprints", full});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("Could not write " + full + "\n"), std::string::npos) << r.err;
    for (const std::string& d : {null, null2, full}) EXPECT_TRUE(fs::is_character_file(fs::symlink_status(d))) << d;
    EXPECT_TRUE(temporaries(dir).empty());
#endif
}

// The check data that variables name (the poke log, the Z80 trace and the
// YM2610 trace) are outputs as every other: a device whose writes fail is
// left a device, a FIFO nobody reads fails at once, a dangling link out of
// the folder is not followed, each named and failing the run; a plain file
// is replaced whole. Each run has its time limit.
TEST(HostileRun, ThePokeLogAndTheSoundTracesAreWrittenAsEveryOutputIs)
{
    std::string script = put(fresh("variable_outputs") + "/start.txt", "0 1 start1\n");
    struct output {
        const char* what;
        env_list env;        // the variable's value is the path, then tail
        const char* variable;
        const char* tail;
        const char* line;    // the plain file: every line matches it
    };
    const output outputs[] = {
        {"poke log", {{"QM_CHEAT", "2,lives,0,7"}}, "QM_SPAWN_POKES", "", "1,100A89,07;"},
        {"Z80 trace", {}, "QM_TRACE_Z80", ",0,2000", "C=[0-9]+ [0-9A-F]{4}:"},
        {"YM2610 trace", {{"QM_TRACE_YM", ENV_PRESENT}}, "QM_TRACE_Z80", ",0,1e6", "[0-9]+\\.[0-9]{3} 0[0-3] [0-9A-F]{2}"},
    };
    int skipped = 0;
    for (const output& o : outputs)
        for (output_case oc : OUTPUT_CASES) {
            SCOPED_TRACE(std::string(o.what) + " on " + output_case_name(oc));
            std::string id = std::to_string(&o - outputs) + "_" + std::to_string(oc);
            std::string dir = fresh("variable_" + id), outside = fresh("variable_outside_" + id);
            std::string path = output_case_make(oc, dir, "out.txt", outside);
            if (path.empty()) {
                skipped++;
                continue;
            }
            env_list env = o.env;
            env.push_back({o.variable, path + o.tail});
            pid_t pid =
                program_start(BIN, with_copy({"--frames", "12", "--script", script}), env, "", dir + "/err.txt");
            int code = program_wait(pid, 30);
            std::string said = read_output(dir + "/err.txt");
            EXPECT_EQ(code, oc == OUT_PLAIN_FILE ? 0 : 1) << (code == -1 ? "it hung\n" : "") << said;
            bool named = said.find("Could not write " + path + "\n") != std::string::npos;
            EXPECT_EQ(named, oc != OUT_PLAIN_FILE) << said;
            if (oc == OUT_UNREAD_FIFO) {
                EXPECT_NE(said.find(path + " is a pipe that nobody reads\n"), std::string::npos) << said;
            }
            EXPECT_EQ(output_case_left(oc, path, outside, "out.txt"), "");
            if (oc != OUT_PLAIN_FILE) continue;
            std::string text = read_file(path);
            ASSERT_FALSE(text.empty());
            std::regex line(o.line);
            size_t lines = 0;
            for (size_t at = 0; at < text.size(); lines++) {
                size_t nl = text.find('\n', at);
                std::string l = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
                ASSERT_TRUE(std::regex_match(l, line)) << "line " << lines << ": " << l;
                at = nl == std::string::npos ? text.size() : nl + 1;
            }
            EXPECT_GT(lines, 0u);
        }
#ifdef _WIN32
    if (skipped) GTEST_SKIP() << "Windows has no device nodes or FIFOs; the other cases ran";
#else
    if (skipped) GTEST_SKIP() << "no device node whose writes fail could be made here; the other cases ran";
#endif
}

// A standard output or error stream that is a pipe whose reader has gone
// fails the run (exit 1) instead of ending it by SIGPIPE; the run still
// completes its files.
TEST(HostileRun, AClosedOutputStreamFailsTheRun)
{
    std::string dir = fresh("closed_stream");
    struct row {
        const char* what;
        bool out;                 // the standard output closed, else the error stream
        std::vector<std::string> args;
        env_list env;
    };
    const std::vector<std::string> run = with_copy({"--frames", "3", "--dump", "1", "--output", dir});
    const row rows[] = {
        {"event lines and the summary on stdout", true, run, {}},
        {"an error line on stderr", false, run, {{"QM_CHEAT", "0,lives,0,9"}}},
        {"--version on stdout", true, {"--version"}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string dump = dir + "/ram_port_000001.bin";
        unlink(dump.c_str());
        int closed = closed_pipe();
        ASSERT_GE(closed, 0);
        int other = open((dir + "/other.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = program_start_fds(BIN, r.args, r.env, r.out ? closed : other, r.out ? other : closed);
        close(closed);
        close(other);
        int code = program_wait(pid, 30);
        EXPECT_EQ(code, 1) << how_it_ended(code);
        if (r.out) {
            EXPECT_NE(read_output(dir + "/other.txt").find("Could not write the standard output\n"), std::string::npos);
        }
        if (r.args.size() > 1) {
            EXPECT_EQ(read_file(dump).size(), 65536u);
        }
    }
}

}  // namespace
