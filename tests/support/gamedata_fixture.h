// Synthetic copies of the game and reference data, made by the fixture
// generator into the scratch folder once per test program.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"

// The folder the copies are made in.
inline std::string gd_temp_dir() { return scratch_root(); }

// Runs "synth_copy.py MODE DIR" once; returns DIR or "" on failure.
std::string gd_fixture(const std::string& mode);

inline std::vector<uint8_t> gd_read_file(const std::string& path) { return read_bytes(path); }

// "key value" lines.
std::map<std::string, std::string> gd_read_pairs(const std::string& path);

#define GD_REQUIRE_FIXTURE(var, mode)                                  \
    const std::string var = gd_fixture(mode);                          \
    ASSERT_FALSE(var.empty()) << "fixture generator failed: " << mode
