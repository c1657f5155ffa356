#!/usr/bin/env bash
# Builds the 64-bit Windows edition with its tests and benchmarks
# (tools/build_windows.sh first, for mingw-w64, Wine and the Windows
# libraries) into build-win/, a warning in the project's code failing the
# build, and runs every test but the window tests there under Wine, in a
# Wine prefix of its own (build-win/wine-prefix, made once). Ends with the
# count of the cases of every test program's report (the ones that run in a
# prefix of their own too) and the reasons of those skipped.
# KP_SHARED_DIR, when set, names the folder of the shared test data;
# KP_JOBS the number of parallel jobs (default: every core). Arguments go
# to ctest, e.g.
#
#   bash tools/test_windows.sh -R test_gamedata
#
# The Linux window tests stay out; the Windows window program's checks
# (label wine-window) then run under Xvfb, unless arguments chose tests. A
# target that does not build is named and the tests still run, its own
# failing; the script then ends with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
root=$PWD
build="$root/build-win"
jobs=${KP_JOBS:-$(nproc)}

# shellcheck source=../cmake/wine.sh
. cmake/wine.sh
# The run in a mount namespace of its own, where the small drive Y: of the
# tests that fill a disk is mounted (cmake/wine.sh).
wine_in_namespace "$root/tools/test_windows.sh" "$@"

bash tools/build_windows.sh

# The build's own prefix, which tools/build_windows.sh has made, with the
# small drive (3 MiB: the headless run's every output, about 1.3 MiB, fits;
# a small drive's tests ask for less than 4); one server for the whole run,
# ended with it.
wine_use "$build/wine-prefix"
wine_prefix
wine_small_drive "$build/wine-full" 3m
wine_server_up

shared=()
[[ -n ${KP_SHARED_DIR:-} ]] && shared=(-DKP_SHARED_DIR="$KP_SHARED_DIR")
cmake --preset windows "${shared[@]}"
built=1
if ! cmake --build "$build" -j "$jobs" -- -k 0; then
  built=0
  echo "Some targets did not build (above); the tests run without them." >&2
fi
echo "Built after $SECONDS s"
started=$SECONDS

results="$build/test-results"
rm -rf "$results"
ran=1
kp_phase "Wine tests" ctest --preset windows -j "$jobs" "$@" || ran=0
# The window program's checks, which start their own X server.
if [[ $# -eq 0 ]]; then
  kp_phase "Wine window checks" ctest --preset windows-window || ran=0
fi

# The cases of the test programs, from their reports.
python3 - "$results" <<'EOF'
import glob, sys, xml.etree.ElementTree as et
passed, failed, skipped = 0, 0, []
for path in sorted(glob.glob(sys.argv[1] + "/*.xml")):
    for case in et.parse(path).iter("testcase"):
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            s = case.find("skipped")
            text = (s.get("message") if s is not None else "") or ""
            reason = text.split("\n")[-1].strip() if text else ""
            skipped.append(f"{case.get('classname')}.{case.get('name')}: {reason}")
        elif case.find("failure") is not None:
            failed += 1
        elif case.get("status") == "run":
            passed += 1
print(f"Windows test cases: {passed} passed, {failed} failed, {len(skipped)} skipped")
for s in skipped:
    print("  skipped " + s)
EOF
echo "Tests ran in $((SECONDS - started)) s; $SECONDS s in all"
[[ $built == 1 && $ran == 1 ]]
