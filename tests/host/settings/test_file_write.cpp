#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/file_write.h"

namespace {

std::string temp_dir()
{
    char tmpl[] = "/tmp/kp_write_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

std::string read_all(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

bool exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

}  // namespace

TEST(FileWriteAtomic, ReplacesTheFileAndLeavesNoTemporary)
{
    std::string dir = temp_dir();
    std::string path = dir + "/a.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "old", 3), 0);
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "new text", 8), 0);
    EXPECT_EQ(read_all(path), "new text");
    EXPECT_FALSE(exists(path + ".tmp"));
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "", 0), 0);
    EXPECT_EQ(read_all(path), "");
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, AFailedWriteKeepsTheOldFile)
{
    std::string dir = temp_dir();
    std::string path = dir + "/keep.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "precious", 8), 0);
    // The temporary file cannot be created where a folder of its name stands.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "lost?", 5), -1);
    EXPECT_EQ(read_all(path), "precious");
    rmdir((path + ".tmp").c_str());
    remove(path.c_str());
    rmdir(dir.c_str());
}

TEST(FileWriteAtomic, AWriteThatRunsOutOfSpaceFailsAndKeepsTheOldFile)
{
    // /dev/full takes the open and fails the flush: the data never lands.
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string dir = temp_dir();
    std::string path = dir + "/full.ini";
    ASSERT_EQ(host_write_file_atomic(path.c_str(), "before", 6), 0);
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    EXPECT_EQ(host_write_file_atomic(path.c_str(), "after", 5), -1);
    EXPECT_EQ(read_all(path), "before");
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
