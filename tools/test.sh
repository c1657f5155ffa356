#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once optimised,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# fuzz targets for a minute each (clang with libFuzzer), then the Windows
# edition's (tools/test_windows.sh: mingw-w64, under Wine). In every build
# but the fuzz targets' a compiler warning in the project's code fails the
# run. The builds and test sets are CMakePresets.json's. A phase that fails
# is named and the run goes on with the next build (a build that failed
# runs no tests), ending with 1; it ends with the seconds of each phase.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
export KP_PHASES="${TMPDIR:-/tmp}/korvan-port-phases.$$"
: > "$KP_PHASES"
trap 'echo; echo "Phases of the run:"; kp_phase_table; rm -f "$KP_PHASES"' EXIT
bash tools/deps.sh --windows
jobs=$(nproc)
failed=0
# step NAME COMMAND...: one phase; a failure is recorded and the run goes on.
step() {
  kp_phase "$@" && return 0
  failed=1
  return 1
}

# The optimised build builds everything, the benchmarks and tools too. Its
# tests run in one set: the window tests each on an X server of their own
# (tests/support/x_server.sh) mostly wait on the program, so the set runs
# twice as many at once as there are cores.
if step "configure: release" cmake --preset release > /dev/null &&
  step "build: release" cmake --build --preset release -j "$jobs"; then
  step "tests: release, window too" ctest --preset release -j "$((2 * jobs))" || true
fi

# The long exerciser runs stay out of the sanitizer pass, and of the window
# tests only the one that runs the window program inside the test.
if step "configure: asan" cmake --preset asan > /dev/null &&
  step "build: asan" cmake --build --preset asan -j "$jobs"; then
  step "tests: asan" ctest --preset asan -j "$jobs" || true
  step "tests: asan, window" ctest --preset asan-window || true
fi

# The clang step: every fuzz target built with libFuzzer and run for a minute
# (the zip reader and inflate, the save-state loader, the settings file, the
# headless run's text inputs, the sound names, resume, progress and records
# files, the slot loader and the PNG loader); a finding fails the run.
KP_JOBS="$jobs" step "fuzz: build and 10 targets" bash tools/fuzz.sh 60 || true

# The Windows edition, cross-built: its tests under Wine, and its programs
# against the Linux build above.
KP_JOBS="$jobs" bash tools/test_windows.sh || failed=1
exit "$failed"
