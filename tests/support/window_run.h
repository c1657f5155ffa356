// The window program run inside a test: window_run on this thread (SDL wants
// the main one), the test's driver on another; the driver's end quits.
#pragma once
#include <functional>

// window_run's exit code; a failure is added when the program ends before
// its driver.
int window_with(const char* roms, const std::function<void()>& drive);

// Polls ok every 10 ms for up to the seconds given, and never less than two
// minutes (a limit that only catches a hang); its last answer.
bool wait_for(const std::function<bool()>& ok, double seconds);
