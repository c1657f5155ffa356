// The environment as the program reads it: values in UTF-8 on every system.
#pragma once

// The value of the variable name, or NULL when it is not set. The text
// stays valid while the variable keeps its value (on Windows, for the rest
// of the process).
const char* gd_getenv(const char* name);
