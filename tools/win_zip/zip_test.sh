#!/usr/bin/env bash
# The Windows zip as a player gets it, unpacked into a fresh folder.
#
#   zip_test.sh imports ZIP WORK OBJDUMP
#       the files a player needs are there, and every import is covered
#   zip_test.sh starts ZIP WORK WINE FIXTURE COPY
#       under Wine (the environment's WINEPREFIX, which ctest sets to the
#       build's prefix; cmake/wine.sh) with no WINEPATH, so that
#       only the zip's SDL3.dll can be found: the program prints its version,
#       and its headless run without a copy ends with the sentence that asks
#       for one; FIXTURE (the same program with the constants of the
#       synthetic copy COPY) put beside the zip's files runs that copy
#       headless and writes its screenshot
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-}
case "$mode" in
  imports) [[ $# -eq 4 ]] ;;
  starts) [[ $# -eq 6 ]] ;;
  *) false ;;
esac || { echo "usage: $0 imports ZIP WORK OBJDUMP | starts ZIP WORK WINE FIXTURE COPY" >&2; exit 2; }
zip=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work"
top="$work/korvan-port"

if [[ $mode == imports ]]; then
  for name in korvan-port.exe SDL3.dll README.txt licenses/SDL3.txt licenses/zlib.txt licenses/libpng.txt \
      licenses/stb.txt licenses/mingw-w64.txt licenses/gcc-runtime.txt; do
    [[ -s $top/$name ]] || { echo "The zip has no $name" >&2; exit 1; }
  done
  exec bash "$here/check_imports.sh" "$4" "$top"
fi

fixture=$5 copy=$6
# shellcheck source=../../cmake/wine.sh
. "$here/../../cmake/wine.sh"
[[ -n ${WINEPREFIX:-} ]] || { echo "$0: no WINEPREFIX" >&2; exit 2; }
wine_use "$WINEPREFIX" "$4"
wine=$WINE
unset WINEPATH
# Each run has a time limit of its own: a Wine that hangs fails the test.
# Its output goes through files: Wine's services, started with the first
# program, would hold a pipe open after the program had ended. A crash
# fails it whatever its exit code.
in_wine() {
  local dir=$1 status=0
  shift
  (cd "$dir" && timeout -k 10 120 "$wine" "$@" < /dev/null > "$work/stdout" 2> "$work/stderr") || status=$?
  if wine_crashed "$work/stderr"; then
    echo "$* crashed (exit code $status): $(cat "$work/stderr")" >&2
    exit 1
  fi
  return $status
}

in_wine "$top" ./korvan-port.exe --version
out=$(cat "$work/stdout")
[[ $out == "korvan-port "* ]] || { echo "--version printed: $out" >&2; exit 1; }
echo "$out"

code=0
in_wine "$top" ./korvan-port.exe --headless --frames 10 || code=$?
err=$(cat "$work/stderr")
if [[ $code != 1 || $err != *"Pass your copy of the game"* ]]; then
  echo "The headless run without a copy ended with $code: $err" >&2
  exit 1
fi

beside="$work/beside"
cp -R "$top" "$beside"
cp "$fixture" "$beside/"
mkdir "$beside/out"
in_wine "$beside" ./"$(basename "$fixture")" --headless --frames 120 --roms "Z:$copy" --screenshots 100 --output out
[[ -s $beside/out/port_000100.bmp ]] || { echo "The headless run wrote no screenshot" >&2; exit 1; }
