# shellcheck shell=bash
# What the Wine checks share; sourced, not run.
#
#   wine_check_args WIN_EXE LINUX_EXE DLL WORK WINE
#                           a check's arguments, checked: sets win_exe,
#                           linux_exe, work, wine and dll (SDL3.dll copied
#                           into WORK)
#   wine_boot WINE WORK     WORK/prefix made once and kept for the next run;
#                           a wineserver kept up until the script ends
#                           (cmake/wine.sh)
#   win_path PATH           the Windows name of a path of this system: C:\...
#                           inside the prefix's drive C, Z:\... elsewhere
#   install_program DIR EXE DLL   the program and SDL3.dll in DIR, as a
#                           player unpacks them
#   fail MESSAGE            counts a failure and says what failed

# shellcheck source=../../cmake/wine.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine.sh"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wine_check_args() {
  if [[ $# -ne 5 ]]; then
    echo "usage: $0 WIN_EXE LINUX_EXE DLL WORK WINE" >&2
    exit 2
  fi
  local f
  for f in "$1" "$2" "$3"; do
    [[ -f $f ]] || { echo "$f is missing: build both programs first" >&2; exit 1; }
  done
  win_exe=$(realpath "$1") linux_exe=$(realpath "$2") work=$(realpath -m "$4") wine=$5
  # A copy of its own: the libraries' folder may be rebuilt meanwhile.
  mkdir -p "$work"
  cp "$3" "$work/SDL3.dll"
  dll="$work/SDL3.dll"
}

wine_boot() {
  local wine=$1 work=$2
  wine_use "$work/prefix" "$wine"
  # SDL3.dll is beside the program, as on Windows; nothing on the search path.
  unset WINEPATH
  # One server for the runs of the script (it lingers 10 s after the last
  # program), ended with the script.
  wine_server_up 10 || exit 1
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
