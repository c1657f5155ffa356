#include "tests/support/window_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "host/launch_options.h"
#include "shell/window.h"

int window_with(const char* roms, const std::function<void()>& drive)
{
    run_options o;
    launch_defaults(&o);
    o.roms = roms;
    o.no_audio = 1;
    std::atomic<bool> done{false};
    std::thread t([&] {
        drive();
        done = true;
        quit = 1;
    });
    int code = window_run(&o);
    if (!done) ADD_FAILURE() << "the window program ended before its driver";
    t.join();
    return code;
}

bool wait_for(const std::function<bool()>& ok, double seconds)
{
    // What is waited for comes at the program's pace, which a loaded machine
    // slows many times over: the limit only catches a hang.
    seconds = std::max(seconds, 120.0);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ok()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ok();
}
