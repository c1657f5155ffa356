# shellcheck shell=bash
# What the Wine checks share; sourced, not run.
#
#   wine_boot WINE WORK     WORK/prefix made once and kept for the next run;
#                           a wineserver kept up until the script ends
#   win_path PATH           the Windows name of a path of this system: C:\...
#                           inside the prefix's drive C, Z:\... elsewhere
#   install_program DIR EXE DLL   the program and SDL3.dll in DIR, as a
#                           player unpacks them
#   fail MESSAGE            counts a failure and says what failed

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wine_boot() {
  local wine=$1 work=$2
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all
  # Wine reads the command line, the environment and the file names of this
  # system in the locale's character set.
  export LC_ALL=C.UTF-8
  # SDL3.dll is beside the program, as on Windows; nothing on the search path.
  unset WINEPATH
  WINESERVER=$(dirname "$wine")/wineserver
  [[ -x $WINESERVER ]] || WINESERVER=wineserver
  mkdir -p "$work"
  "$WINESERVER" -w 2>/dev/null || true
  if [[ ! -f $WINEPREFIX/.kp-booted ]]; then
    rm -rf "$WINEPREFIX"
    echo "Making the Wine prefix $WINEPREFIX (once)"
    "$wine" wineboot -i > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; exit 1; }
    "$WINESERVER" -w
    touch "$WINEPREFIX/.kp-booted"
  fi
  # One server for the runs of the script (it lingers 10 s after the last
  # program), ended with the script.
  "$WINESERVER" -p10
  trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
  trap 'exit 143' TERM INT
  # Wine's own services start with the first program and keep its standard
  # streams: not a pipe the script waits on.
  "$wine" cmd /c exit < /dev/null > /dev/null 2>&1
}

win_path() {
  local p=$1 c="$WINEPREFIX/drive_c"
  if [[ $p == "$c" || $p == "$c"/* ]]; then
    p=${p#"$c"}
    p="C:${p//\//\\}"
  else
    p="Z:${p//\//\\}"
  fi
  [[ $p == ?: ]] && p="$p\\"
  printf '%s' "$p"
}

install_program() {
  local dir=$1 exe=$2 dll=$3
  mkdir -p "$dir"
  cp "$exe" "$dir/"
  cp "$dll" "$dir/SDL3.dll"
}
