/*
 * Checks that an atomic write either replaces the whole target or returns -1 and leaves the
 * earlier file as it was. The tests work in folders from fresh_dir and rely on the temporary file
 * being named as the target plus ".tmp": they block that name, plant things there or look for
 * leftovers. The stream form, opened and then committed, is held to the same rule about planted
 * names.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/file_write.h"
#include "tests/support/files.h"

TEST(FileWriteAtomic, ReplacesTheFileAndLeavesNoTemporary)
{
    std::string dir = fresh_dir("replace");
    std::string path = dir + "/a.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "old", 3), 0);
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "new text", 8), 0);
    EXPECT_EQ(read_file(path), "new text");
    EXPECT_FALSE(file_exists(path + ".tmp"));
    // A length of 0 is a valid write: the target must end up present and empty, neither removed
    // nor left with its old text.
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "", 0), 0);
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(read_file(path), "");
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, AFailedWriteKeepsTheOldFile)
{
    std::string dir = fresh_dir("keep");
    std::string path = dir + "/keep.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "precious", 8), 0);
    // The temporary file cannot be created where a folder of its name stands.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "lost?", 5), -1);
    EXPECT_EQ(read_file(path), "precious");
    // rmdir takes only an empty folder, so both entries go before it.
    rmdir((path + ".tmp").c_str());
    remove(path.c_str());
    rmdir(dir.c_str());
}

// A write past a file-size limit fails (the signal ignored, as the
// programs do) and the earlier file stays; run in a child, which alone has
// the limit.
TEST(FileWriteAtomic, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    std::string dir = fresh_dir("full");
    std::string path = dir + "/full.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "before", 6), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // By default SIGXFSZ would kill the child; ignored, it lets the write fail with an error
        // that the function can report as -1.
        signal(SIGXFSZ, SIG_IGN);
        // The 8192 bytes below are twice this limit, so the write cannot complete.
        struct rlimit r = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &r);
        std::string big(8192, 'x');
        // _exit leaves without running the exit handlers or flushing the stdio buffers inherited
        // from the parent. The exit code carries the verdict: 0 if the write returned -1.
        _exit(host_write_file_atomic(path.c_str(), big.data(), big.size()) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(path), "before");
    EXPECT_FALSE(file_exists(path + ".tmp"));
    remove(path.c_str());
    rmdir(dir.c_str());
}

// Whatever stands at the temporary name is removed, never written through:
// a link to a file outside, a dangling link, a FIFO (which would block the
// open) and a stale temporary file.
TEST(FileWriteAtomic, TheTemporaryNameIsAlwaysANewFile)
{
    std::string dir = fresh_dir("planted");
    std::string outside = fresh_dir("planted_outside");
    std::string path = dir + "/korvan4.ini", tmp = path + ".tmp";
    struct planted {
        const char* what;
        std::function<void()> plant;
    };
    const planted cases[] = {
        {"a link to a file outside", [&] { write_file(outside + "/victim", "keep me");
                                           symlink((outside + "/victim").c_str(), tmp.c_str()); }},
        {"a dangling link", [&] { symlink((outside + "/created").c_str(), tmp.c_str()); }},
        {"a FIFO", [&] { mkfifo(tmp.c_str(), 0600); }},
        {"a stale file", [&] { write_file(tmp, "stale data, longer than the new"); }},
    };
    // symlink and mkfifo fail on a name already taken, so each case depends on the write before it
    // having cleared tmp.
    for (const planted& c : cases) {
        c.plant();
        // symlink_status looks at the link itself; following it would report the dangling link as
        // not found.
        ASSERT_TRUE(std::filesystem::symlink_status(tmp).type() != std::filesystem::file_type::not_found) << c.what;
        ASSERT_EQ(host_write_file_atomic(path.c_str(), "new", 3), 0) << c.what;
        EXPECT_EQ(read_file(path), "new") << c.what;
        // Renaming a planted link into place would make path itself a link.
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.what;
        EXPECT_FALSE(file_exists(tmp)) << c.what;
        EXPECT_EQ(read_file(outside + "/victim"), file_exists(outside + "/victim") ? "keep me" : "") << c.what;
        EXPECT_FALSE(file_exists(outside + "/created")) << c.what;
    }
    // The stream form the same way.
    symlink((outside + "/victim").c_str(), tmp.c_str());
    // The victim file from the first case still exists, so this link has a real target that the
    // streamed text could have overwritten.
    host_atomic_file a;
    ASSERT_EQ(host_atomic_open(&a, path.c_str(), "w"), 0);
    fputs("streamed", a.f);
    EXPECT_EQ(host_atomic_commit(&a, 0), 0);
    EXPECT_EQ(read_file(path), "streamed");
    EXPECT_EQ(read_file(outside + "/victim"), "keep me");
    // remove_all deletes links without following them.
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(outside);
}

TEST(FileWriteAtomic, RefusesAMissingFolderOrPath)
{
    EXPECT_EQ(host_write_file_atomic("/nonexistent_dir_kp/x.ini", "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic(nullptr, "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic("", "x", 1), -1);
}
