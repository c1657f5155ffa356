// Files of the extras' tests: a fresh folder per test and whole-file reads.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/files.h"
#include <string>

inline std::string fresh_folder(const char* name)
{
    return fresh_dir(std::string("extras_") + name) + "/";
}

inline std::string slurp(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

inline void put_file(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A path longer than the extras' 1,100-byte buffers, in folders that exist,
// so that a path cut short would name a file that can be created.
inline std::string overlong_path(const std::string& dir, std::string* cut_folder)
{
    std::string p = dir;
    for (int i = 0; i < 5; i++) {
        p += std::string(200, 'a' + i) + "/";
        std::filesystem::create_directories(p);
    }
    *cut_folder = p;
    return p + std::string(120, 'p') + ".ini";
}
