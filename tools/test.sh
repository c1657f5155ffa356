#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets for a minute each (clang with libFuzzer), then the Windows
# edition's (tools/test_windows.sh: mingw-w64, under Wine). In every build
# but the fuzz targets' a compiler warning in the project's code fails the
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKP_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" -LE window)
# The window tests run the real program, each on an X server of its own
# (tests/support/x_server.sh), side by side.
(cd build && ctest --output-on-failure -j "$jobs" -L window)

# The long exerciser runs stay out of the sanitizer pass, and of the window
# tests only the one that runs the window program inside the test.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_SANITIZE=ON -DKP_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -LE "long|window" -j "$jobs")
(cd build-asan && ctest --output-on-failure -R test_window_start)

# The clang step: every fuzz target built with libFuzzer and run for a minute
# (the zip reader and inflate, the save-state loader, the settings file, the
# headless run's text inputs, the sound names, resume, progress and records
# files, the slot loader and the PNG loader); a finding fails the run.
KP_JOBS="$jobs" bash tools/fuzz.sh 60

# The Windows edition, cross-built: its tests under Wine, and its programs
# against the Linux build above.
KP_JOBS="$jobs" bash tools/test_windows.sh
