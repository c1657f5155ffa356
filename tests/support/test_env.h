// The test program's own environment, changed as a case needs it: setenv
// and unsetenv on POSIX; on Windows the C runtime's copy and the process's
// own together, in UTF-8.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// On Windows an empty value removes the name: its C runtime holds no empty
// variable.
void env_set(const std::string& name, const std::string& value);
void env_unset(const std::string& name);

// A value that only says the variable is there: empty, except on Windows.
#ifdef _WIN32
inline constexpr const char* ENV_PRESENT = "1";
#else
inline constexpr const char* ENV_PRESENT = "";
#endif

// Whether the tests run under CI (CI=true), where a case that cannot run
// fails rather than skips: a skip would read as a pass.
inline bool under_ci(void)
{
    const char* ci = getenv("CI");
    return ci && strcmp(ci, "true") == 0;
}

// A window test's X server (DISPLAY): without one, skipped when run by hand
// and failed under CI. ctest gives each window test a server of its own.
#define KP_REQUIRE_DISPLAY()                                                                  \
    do {                                                                                      \
        if (getenv("DISPLAY")) break;                                                         \
        if (under_ci()) FAIL() << "no X display under CI=true: ctest gives each window test one"; \
        GTEST_SKIP() << "no X display: ctest gives each window test one";                     \
    } while (0)
