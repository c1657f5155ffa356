#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine, in a prefix of its own.
#
#   wine_test.sh WORK WINE EXE [ARGS...]
#
# EXE is a GoogleTest program; it passes only when it ends with 0, has not
# crashed and has written its report (to GTEST_OUTPUT's path when set, as
# ctest sets it, else WORK/run/report.xml) with a case run in it.
# WORK/prefix is made once and kept for the next run; WORK/run holds what
# this run makes and is made anew each time. Each run has a Wine server of
# its own (cmake/wine.sh), started here and ended with the run, and with KP_WINE_X=1 an X
# server of its own (Xvfb) for the programs' windows. The test program finds
# in its environment (as Windows paths):
#   KP_HOST_LINKS  links of the host's file system, made anew: to_file_a,
#                  to_file_b (to outside\target, which holds "keep me"),
#                  to_nothing_a, to_nothing_b (to outside\created, which is
#                  not there) and to_folder (to outside\folder). Wine makes
#                  no link of its own, and shows these as Windows shows a
#                  program links: a folder's as a reparse point, the others
#                  as what they lead to.
#   KP_FULL_DRIVE  "Y:\", a drive on a file system of 256 KiB of its own
#                  (a tmpfs mounted in a mount namespace of the run's own),
#                  where one can be mounted; else KP_NO_FULL_DRIVE says why.
set -euo pipefail
if [[ $# -lt 3 ]]; then
  echo "usage: $0 WORK WINE EXE [ARGS...]" >&2
  exit 2
fi
work=$1 wine=$2
shift 2
# shellcheck source=../../cmake/wine.sh
. "$(dirname "$0")/../../cmake/wine.sh"
mkdir -p "$work"
# A mount namespace of the run's own, where the small file system is mounted:
# it goes with the run and is seen by nothing else. Wine's server opens files
# too, so the whole run, its server included, happens in there.
wine_in_namespace "$0" "$work" "$wine" "$@"
wine_use "$work/prefix" "$wine"

run="$work/run"
rm -rf "$run"
mkdir -p "$run"
wine_prefix

links="$run/links"
mkdir -p "$links/outside/folder"
printf 'keep me' > "$links/outside/target"
printf 'inside' > "$links/outside/folder/file"
for n in a b; do
  ln -s outside/target "$links/to_file_$n"
  ln -s outside/created "$links/to_nothing_$n"
done
ln -s outside/folder "$links/to_folder"
export KP_HOST_LINKS
KP_HOST_LINKS=$(windows_path "$links")

wine_small_drive "$run/full"

if [[ ${KP_WINE_X:-} == 1 ]]; then
  wine_x_server "$run/x" 1024x768x24 || exit 1
fi

export KP_WINE_RUN
KP_WINE_RUN=$(windows_path "$run")
# The run's own server, kept until the run ends.
wine_server_up
report=${GTEST_OUTPUT:-}
report=${report#xml:}
report=${report#Z:}
[[ -n $report ]] || report=$run/report.xml
status=0
wine_gtest "$report" "$WINE" "$@" "--gtest_output=xml:$(windows_path "$report")" || status=$?
exit $status
