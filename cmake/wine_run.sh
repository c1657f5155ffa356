#!/bin/sh
# wine_run.sh COMMAND...: the toolchain's Wine command, as the build (its
# constants tool) and ctest run a Windows program. Wine's services and its
# desktop start with the first program that needs them and keep that
# program's output open for as long as they run, which would hold the
# caller's pipes: the program writes into a file here instead, shown once
# it has ended.
out=$(mktemp "${TMPDIR:-/tmp}/kp-wine.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
status=0
"$@" < /dev/null > "$out" 2>&1 || status=$?
cat "$out"
exit $status
