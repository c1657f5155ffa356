#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets for a minute each (clang with libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The long exerciser runs stay out of the sanitizer pass.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_SANITIZE=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -LE long -j "$jobs")

# The clang step: every fuzz target built with libFuzzer and run for a minute
# (the zip reader and inflate, the save-state loader, the settings file, the
# headless run's text inputs); a finding fails the run.
KP_JOBS="$jobs" bash tools/fuzz.sh 60
