#!/bin/sh
# wine_run.sh COMMAND...: the toolchain's Wine command, as the build (its
# constants tool) and ctest run a Windows program. Wine's services and its
# desktop start with the first program that needs them and keep that
# program's output open for as long as they run, which would hold the
# caller's pipes: the program writes into a file instead, which is passed
# on as it grows (so a run ended at its time limit still shows what it
# said) until the program ends.
out=$(mktemp "${TMPDIR:-/tmp}/kp-wine.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
"$@" < /dev/null > "$out" 2>&1 &
pid=$!
tail -s 0.1 -n +1 -f --pid=$pid "$out"
status=0
wait $pid || status=$?
exit $status
