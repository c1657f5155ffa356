// The window program's self-test (QM_WINDOW_TEST) run under the X server
// the window tests run on, with the X server's own capture of the window at
// the pass the program captured.
//
// The program captures its last pass and presents it; with QM_WINDOW_TEST_HOLD
// it then writes its report of what it captured to the hold file and waits
// with that pass on the screen until the file is gone: the window is
// captured with xwd, the report kept, the file removed, and the program ends
// normally.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/window_capture.h"

using env_list = std::vector<std::pair<std::string, std::string>>;

struct self_test_result {
    int code = -1;
    std::string err;
    std::string pref;          // the preferences folder of the run
    std::string driver_png;    // the program's capture
    std::string x_png;         // the X server's
    bool held = false;         // the program was held with its last pass shown
    // The driver's report of its capture, by key (window_test_report's).
    std::map<std::string, std::string> report;
};

struct self_test_run {
    std::string page;
    long passes = 600;
    std::string settings;      // the settings file's text
    env_list env;              // more variables
    std::string name;          // of the captures; the page's by default
    bool set_pref = true;      // QM_PREF; else HOME names a temporary folder
    // Called with the preferences folder before the program starts.
    std::function<void(const std::string&)> prepare;
};

// The fixture program (binary) on the copy; the captures go to
// window-captures/<name>.png and <name>_x.png.
self_test_result self_test_fixture(const std::string& binary, const std::string& copy, const self_test_run& r);

// The preferences folder a run uses, made empty.
std::string self_test_pref(const self_test_run& r);
// Before window_run in this process: QM_WINDOW_TEST and its hold. The
// returned function, run on another thread, holds the program at its end,
// captures, and releases it; `ended` says that window_run has returned.
std::function<bool(const std::function<bool()>& ended)> self_test_in_process(const self_test_run& r,
                                                                            self_test_result* out);

// Pixels that differ between two captures (-1 when their sizes differ or
// either is missing).
long captures_differ(const std::string& a, const std::string& b);
