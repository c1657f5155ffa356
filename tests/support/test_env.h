// The test program's own environment, changed as a case needs it: setenv
// and unsetenv on POSIX; on Windows the C runtime's copy and the process's
// own together, in UTF-8.
#pragma once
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
