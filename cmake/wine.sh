# shellcheck shell=bash
# Windows programs under Wine, as the build and every test script runs them;
# sourced, not run. Every Wine here runs in a prefix its caller names (never
# the user's ~/.wine), made once and kept; reads the names and the
# environment of this system in UTF-8, whatever locale the caller has; and
# has no debugger: a program that crashes ends at once (winedbg would hold
# it until its time limit) and its crash is a failure, whatever exit code
# Wine then gives. Wine's services, started by the first program of a
# server, keep that program's standard streams open for as long as they
# run: a program whose output a caller waits on writes into a file.
#
#   wine_use PREFIX [WINE]  exports WINEPREFIX=PREFIX, WINEDEBUG, LC_ALL and
#                           WINEDLLOVERRIDES; sets WINE (default: the
#                           system's wine64) and WINESERVER (the server beside
#                           it)
#   wine_prefix             makes the prefix the first time
#   wine_server_up [SECONDS]  the prefix's server (one left on it by an
#                           earlier run ended first), kept until the script
#                           ends (or SECONDS after its last program), and
#                           Wine's services, started on no caller's pipe;
#                           each within a time limit
#   wine_server_down        ends the server and waits for it
#   wine_at_exit COMMAND    runs COMMAND when the script ends (the last
#                           given first)
#   wine_crashed FILE...    true when a program whose standard error went
#                           into one of the files crashed (Wine writes there
#                           for each program it starts, their children too)
#   wine_shown COMMAND...   runs it with its output through a file, passed
#                           on as it grows; a crash fails it
#   wine_gtest REPORT COMMAND...  a GoogleTest program that writes REPORT
#                           (a path of this system), run as wine_shown runs
#                           one: it also fails when it ends without the
#                           report (a program ended from outside ends with 0
#                           under Wine) or with no case run in it
#   wine_in_namespace SCRIPT ARGS...  runs the script again in a mount
#                           namespace of its own, where wine_small_drive can
#                           mount; returns when none can be had
#   wine_small_drive DIR [SIZE]  Y: as a file system of SIZE (default 256k,
#                           as mount's tmpfs reads it) of its own at DIR
#                           (in the namespace, so it goes with the run):
#                           exports KP_FULL_DRIVE='Y:\', or KP_NO_FULL_DRIVE
#                           with the reason there is none
#   wine_x_server DIR SCREEN  an X server of the script's own (Xvfb, screen
#                           SCREEN, e.g. 1920x1080x24), its log and display
#                           in DIR: exports DISPLAY once it is ready, within
#                           a time limit, and ends it with the script
#   windows_path PATH       the path on Wine's drive Z:

# How long a prefix, a server or Wine's services may take to start: only a
# Wine that hangs takes longer.
WINE_START_SECONDS=${WINE_START_SECONDS:-300}

wine_use() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  # C.UTF-8 is on every Debian; a caller without a locale (env -i) would
  # have Wine refuse every name that is not ASCII.
  export LC_ALL=C.UTF-8
  WINE=${2:-}
  if [[ -z $WINE ]]; then
    WINE=/usr/lib/wine/wine64
    [[ -x $WINE ]] || WINE=wine
  fi
  WINESERVER=$(dirname "$WINE")/wineserver
  [[ -x $WINESERVER ]] || WINESERVER=wineserver
  # Wine's XInput (8.0) now and then runs code of its own after SDL_Quit
  # has unloaded it ("Unhandled page fault on execute access" inside
  # XInput1_4.dll, at a program's end): Wine's fault, which the runners
  # report as a crash. Without the DLL the window under Wine no longer
  # shows the program's last frames, so it stays.
  local off="winedbg.exe=d"
  case ";${WINEDLLOVERRIDES:-};" in
    *";$off;"*) ;;
    *) export WINEDLLOVERRIDES="$off${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}" ;;
  esac
}

wine_at_exit() {
  if [[ -z ${wine_exit_commands+x} ]]; then
    wine_exit_commands=()
    trap wine_exit_run EXIT
    trap 'exit 143' TERM INT HUP
  fi
  wine_exit_commands=("$1" "${wine_exit_commands[@]}")
}
wine_exit_run() {
  local c
  for c in "${wine_exit_commands[@]}"; do eval "$c" || true; done
}

# wine_limited WHAT LOG COMMAND...: the command within the start limit, its
# output in LOG; a failure says what did not start and shows LOG.
wine_limited() {
  local what=$1 log=$2 status=0
  shift 2
  timeout -k 10 "$WINE_START_SECONDS" "$@" < /dev/null > "$log" 2>&1 || status=$?
  if [[ $status == 124 || $status == 137 ]]; then
    echo "$what did not end within $WINE_START_SECONDS s ($*)" >&2
  elif [[ $status != 0 ]]; then
    echo "$what failed with $status ($*)" >&2
  fi
  [[ $status == 0 ]] || { cat "$log" >&2; return 1; }
}

wine_server_down() {
  "$WINESERVER" -k 2> /dev/null || true
  timeout -k 5 60 "$WINESERVER" -w 2> /dev/null || true
}

wine_prefix() {
  [[ -f $WINEPREFIX/.kp-booted ]] && return 0
  wine_server_down
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  echo "Making the Wine prefix $WINEPREFIX (once)"
  wine_limited "Making the Wine prefix" "$WINEPREFIX/wineboot.log" "$WINE" wineboot -i || return 1
  wine_limited "Wine's server" "$WINEPREFIX/wineboot.log" "$WINESERVER" -w || return 1
  touch "$WINEPREFIX/.kp-booted"
}

wine_server_up() {
  local linger=${1:-}
  wine_prefix || return 1
  # One that an earlier run left behind would hold its old drives.
  wine_server_down
  wine_limited "Wine's server" "$WINEPREFIX/server.log" "$WINESERVER" "-p$linger" || return 1
  wine_at_exit wine_server_down
  # An idle program starts the services, with their output in a file.
  wine_limited "Wine's services" "$WINEPREFIX/services.log" "$WINE" cmd /c exit
}

wine_crashed() {
  grep -qs '^wine: Unhandled ' "$@"
}

wine_shown() {
  local out status=0
  out=$(mktemp "${TMPDIR:-/tmp}/kp-wine.XXXXXX") || return 1
  "$@" < /dev/null > "$out" 2>&1 &
  local pid=$!
  tail -s 0.1 -n +1 -f --pid=$pid "$out"
  wait $pid || status=$?
  if wine_crashed "$out"; then
    echo "A program crashed (above); Wine's exit code was $status" >&2
    [[ $status != 0 ]] || status=1
  fi
  rm -f "$out"
  return $status
}

wine_gtest() {
  local report=$1 status=0
  shift
  rm -f "$report"
  wine_shown "$@" || status=$?
  if [[ $status == 0 && ! -f $report ]]; then
    echo "The test program ended with 0 without writing its report ($report): it was ended from outside, or never ran" >&2
    status=1
  elif [[ $status == 0 ]] && ! grep -q 'status="run" result="completed"' "$report"; then
    echo "The test program ran no case ($report)" >&2
    status=1
  fi
  return $status
}

wine_in_namespace() {
  [[ -n ${KP_WINE_NAMESPACE:-} ]] && return 0
  if unshare -m true 2> /dev/null; then
    KP_WINE_NAMESPACE=1 exec unshare -m --propagation private bash "$@"
  fi
  export KP_NO_FULL_DRIVE="no mount namespace can be had here (unshare -m), so no small file system of the run's own"
}

wine_small_drive() {
  local dir=$1 size=${2:-256k}
  unset KP_FULL_DRIVE
  rm -f "$WINEPREFIX/dosdevices/y:"
  [[ -n ${KP_NO_FULL_DRIVE:-} ]] && return 0
  mkdir -p "$dir"
  if ! mount -t tmpfs -o "size=$size" kp_full "$dir" 2> "$dir.err"; then
    export KP_NO_FULL_DRIVE="no small file system could be mounted: $(cat "$dir.err")"
    return 0
  fi
  wine_at_exit "umount '$dir'"
  ln -s "$dir" "$WINEPREFIX/dosdevices/y:"
  wine_at_exit "rm -f '$WINEPREFIX/dosdevices/y:'"
  export KP_FULL_DRIVE='Y:\'
}

# How long an X server may take to be ready: only one that hangs takes longer.
WINE_X_SECONDS=${WINE_X_SECONDS:-60}

wine_x_server() {
  local dir=$1 screen=$2 xvfb waited=0
  mkdir -p "$dir"
  rm -f "$dir/display"
  # Xvfb writes its display's number into the file once it takes clients.
  exec 9> "$dir/display"
  Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp -noreset > "$dir/xvfb.log" 2>&1 &
  xvfb=$!
  exec 9>&-
  wine_at_exit "kill $xvfb 2> /dev/null; wait $xvfb 2> /dev/null"
  while [[ ! -s $dir/display ]] && kill -0 "$xvfb" 2> /dev/null && ((waited < WINE_X_SECONDS * 10)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [[ ! -s $dir/display ]]; then
    echo "The X server (Xvfb) was not ready within $WINE_X_SECONDS s:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
