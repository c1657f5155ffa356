// Where the shared test data lives, for tests that need it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/files.h"

// KP_SHARED_DIR is set by CTest; a test run by hand falls back to ../shared.
inline std::string kp_shared_path(const std::string& rel)
{
    const char* dir = getenv("KP_SHARED_DIR");
    return std::string(dir && *dir ? dir : "../shared") + "/" + rel;
}

// Skips with a clear message in a user's clone; in CI a missing folder fails.
#define KP_REQUIRE_SHARED(path_var, rel)                                        \
    const std::string path_var = kp_shared_path(rel);                           \
    if (!file_exists(path_var)) {                                               \
        if (getenv("CI")) FAIL() << "shared data missing in CI: " << path_var;  \
        GTEST_SKIP() << "shared data not found: " << path_var;                  \
    }
