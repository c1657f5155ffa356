// Files of the extras' tests: a fresh folder per test and whole-file reads.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"

inline std::string fresh_folder(const char* name)
{
    return fresh_dir(std::string("extras_") + name) + "/";
}

// The whole file, or "<missing>" when there is none.
inline std::string slurp(const std::string& path)
{
    return file_exists(path) ? read_file(path) : "<missing>";
}

inline void put_file(const std::string& path, const std::string& text)
{
    write_file(path, text);
    ASSERT_TRUE(file_exists(path));
}

// A path longer than the extras' 1,100-byte buffers, in folders that exist,
// so that a path cut short would name a file that can be created.
inline std::string overlong_path(const std::string& dir, std::string* cut_folder)
{
    std::string p = dir;
    for (int i = 0; i < 5; i++) {
        p += std::string(200, 'a' + i) + "/";
        // make_dir, as std::filesystem on mingw-w64 stops at MAX_PATH.
        make_dir(p);
    }
    *cut_folder = p;
    return p + std::string(120, 'p') + ".ini";
}
