#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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
    rmdir((path + ".tmp").c_str());
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    // /dev/full takes the open and fails the flush: the data never lands.
    if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string dir = fresh_dir("full");
    std::string path = dir + "/full.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "before", 6), 0);
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "after", 5), -1);
    EXPECT_EQ(read_file(path), "before");
    remove((path + ".tmp").c_str());
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, RefusesAMissingFolderOrPath)
{
    EXPECT_EQ(host_write_file_atomic("/nonexistent_dir_kp/x.ini", "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic(nullptr, "x", 1), -1);
    EXPECT_EQ(host_write_file_atomic("", "x", 1), -1);
}
