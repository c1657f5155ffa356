#!/usr/bin/env bash
# wine_run.sh PREFIX COMMAND...: the toolchain's Wine command, as the build
# (its constants tool) and ctest run a Windows program, in the build's own
# prefix PREFIX (made the first time), through cmake/wine.sh: its output
# through a file, passed on as it grows (so a run ended at its time limit
# still shows what it said), a crash a failure. With GTEST_OUTPUT
# (xml:PATH, as ctest gives each test program of the build) the program
# must also write that report with a case run in it.
. "$(dirname "$0")/wine.sh"
prefix=$1
shift
wine_use "$prefix"
if [[ ! -f $WINEPREFIX/.kp-booted ]]; then
  # ctest may start several programs at once on a new prefix.
  exec 8> "$WINEPREFIX.lock"
  flock 8
  [[ -f $WINEPREFIX/.kp-booted ]] || wine_prefix || exit 1
  exec 8>&-
fi
report=${GTEST_OUTPUT:-}
if [[ $report == xml:* ]]; then
  report=${report#xml:}
  report=${report#Z:}
  wine_gtest "$report" "$@"
else
  wine_shown "$@"
fi
