// Synthetic copies of the game and reference data, made by the fixture
// generator into a temporary folder once per test program and removed at exit.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::string gd_temp_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kp_gamedata_XXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) return "";
        dir = made;
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}

// Runs "synth_copy.py MODE DIR" once; returns DIR or "" on failure.
inline std::string gd_fixture(const std::string& mode)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(mode);
    if (it != made.end()) return it->second;
    std::string dir = gd_temp_dir() + "/" + mode;
    std::string cmd = std::string("KP_CART_DIR='") + KP_CART_DIR + "' " + KP_PYTHON + " " +
                      KP_SYNTH_COPY + " " + mode + " " + dir;
    std::string result = system(cmd.c_str()) == 0 ? dir : "";
    made[mode] = result;
    return result;
}

inline std::vector<uint8_t> gd_read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// "key value" lines.
inline std::map<std::string, std::string> gd_read_pairs(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream f(path);
    std::string k, v;
    while (f >> k >> v) out[k] = v;
    return out;
}

#define GD_REQUIRE_FIXTURE(var, mode)                                  \
    const std::string var = gd_fixture(mode);                          \
    ASSERT_FALSE(var.empty()) << "fixture generator failed: " << mode
