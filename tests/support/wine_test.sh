#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine, in a prefix of its own.
#
#   wine_test.sh WORK WINE EXE [ARGS...]
#
# EXE is a GoogleTest program; it passes only when it ends with 0 and has
# written its report.
# WORK/prefix is made once and kept for the next run; WORK/run holds what
# this run makes and is made anew each time. Each run has a Wine server of
# its own, started here and ended with the run, and with KP_WINE_X=1 an X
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
# shellcheck source=wine_prefix.sh
. "$(dirname "$0")/wine_prefix.sh"
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=wineserver
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# A program that crashes ends with its exception's code instead of waiting in
# Wine's debugger, which would end it with 0.
export WINEDLLOVERRIDES="winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
mkdir -p "$work"

# A mount namespace of the run's own, where the small file system is mounted:
# it goes with the run and is seen by nothing else. Wine's server opens files
# too, so the whole run, its server included, happens in there.
if [[ -z ${KP_WINE_NAMESPACE:-} ]]; then
  if unshare -m true 2>/dev/null; then
    KP_WINE_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$work" "$wine" "$@"
  fi
  export KP_NO_FULL_DRIVE="no mount namespace can be had here (unshare -m), so no small file system of the run's own"
fi

# windows_path PATH: the host's path on Wine's drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

run="$work/run"
rm -rf "$run"
mkdir -p "$run"
xvfb=""
finish() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# A server that an earlier run left behind would hold the old drives.
"$wineserver" -k 2>/dev/null || true
wine_prefix "$wine" "$work"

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

full="$run/full"
mkdir -p "$full"
rm -f "$WINEPREFIX/dosdevices/y:"
if [[ -n ${KP_WINE_NAMESPACE:-} ]]; then
  if mount -t tmpfs -o size=256k kp_full "$full" 2>"$run/mount.err"; then
    ln -s "$full" "$WINEPREFIX/dosdevices/y:"
    export KP_FULL_DRIVE='Y:\'
  else
    export KP_NO_FULL_DRIVE="no small file system could be mounted: $(cat "$run/mount.err")"
  fi
fi

if [[ ${KP_WINE_X:-} == 1 ]]; then
  exec 3> "$run/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$run/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do
    [[ -s $run/display ]] && break
    sleep 0.1
  done
  [[ -s $run/display ]] || { echo "Xvfb did not start" >&2; cat "$run/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$run/display")"
fi

export KP_WINE_RUN
KP_WINE_RUN=$(windows_path "$run")
# The run's own server, kept until the run ends.
"$wineserver" -p
status=0
# A test program ended from outside (Wine ends a program with 0 as well)
# leaves no report.
"$wine" "$@" "--gtest_output=xml:$KP_WINE_RUN\\report.xml" &
wait $! || status=$?
if [[ $status -eq 0 && ! -f $run/report.xml ]]; then
  echo "The test program ended before its report" >&2
  status=1
fi
exit $status
