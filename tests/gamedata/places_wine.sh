#!/usr/bin/env bash
# The install search's test for Windows, under Wine, in a prefix of its own.
#
#   bash tests/gamedata/places_wine.sh      configures build-win when it has
#                                           no build yet, builds the test and
#                                           runs it through ctest
#   places_wine.sh TEST_EXE WORK WINE       what ctest runs
#
# WORK holds the prefix (made once, kept for the next run), a synthetic copy
# of the game and four folders that the prefix sees as drives: K: fixed,
# L: removable, M: CD-ROM and N: network, filled anew with installs of the
# copy on every run. TEST_EXE (test_places_windows.cpp) writes the registry
# values itself and knows where these installs are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# shellcheck source=../../cmake/wine.sh
. "$root/cmake/wine.sh"

if [[ $# -eq 0 ]]; then
  build="$root/build-win"
  if [[ ! -f $build/CMakeCache.txt ]]; then
    (cd "$root" && cmake --preset windows)
  fi
  wine=$(sed -n 's/^KP_WINE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [[ -n $wine ]] || { echo "$build has no Wine (KP_WINE)" >&2; exit 1; }
  cmake --build "$build" --target test_places_windows
  exec ctest --test-dir "$build" -R '^places_wine$' --output-on-failure
fi
if [[ $# -ne 3 ]]; then
  echo "usage: $0 [TEST_EXE WORK WINE]" >&2
  exit 2
fi
exe=$1 work=$2 wine=$3
wine_use "$work/prefix" "$wine"
wine_prefix

copy="$work/copy"
if [[ ! -f $copy/pc/p1.bin ]]; then
  rm -rf "$copy"
  python3 "$root/tools/synth_copy/synth_copy.py" copy "$copy" > /dev/null
fi

drives="$work/drives"
rm -rf "$drives"
# install_copy DRIVE FOLDER: the copy's PC-release files in FOLDER's Data/rom.
install_copy() {
  mkdir -p "$drives/$1/$2/Data/rom"
  cp -l "$copy"/pc/* "$drives/$1/$2/Data/rom/"
}
# K: the store's installs (one only by name, one of another game, one
# without the program file, one that only the 64-bit registry names),
# Steam's root and a drive folder.
install_copy k "Bibliothèque/Korvan 4"
install_copy k "Autre/Korvan 4 Deluxe"
install_copy k "Autre/Other Game"
install_copy k "Autre/Vue 64"
mkdir -p "$drives/k/Autre/Empty/Data/rom"
cp -l "$copy/pc/c1.bin" "$drives/k/Autre/Empty/Data/rom/"
install_copy k "Steam/steamapps/common/Korvan 4"
install_copy k "Steam/steamapps/common/.hidden"
install_copy k "Games/Korvan 4"
# Steam writes its library file in UTF-8 with doubled backslashes; library
# 0 is its root again, in Windows' own spelling.
cat > "$drives/k/Steam/steamapps/libraryfolders.vdf" <<'EOF'
"libraryfolders"
{
	"0"
	{
		"path"		"K:\\Steam"
		"label"		""
		"apps"
		{
			"2001"		"1024"
		}
	}
	"1"
	{
		"path"		"L:\\Bibliothèque Steam"
		"label"		""
	}
}
EOF
# L: a second Steam library and a drive folder.
install_copy l "Bibliothèque Steam/steamapps/common/Kōrvan Ⅳ"
install_copy l "GOG Games/Korvan 4"
# K: a Steam library whose name has a letter outside ASCII (its library
# file spells it in capitals), and one whose path is past MAX_PATH.
install_copy k "été/steamapps/common/Korvan 4"
long="Long"
for i in 1 2 3 4 5 6 7; do long="$long/carpeta $i de un nombre bastante largo para la ruta $i"; done
install_copy k "$long/steamapps/common/Korvan 4"
{
  printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"K:\\\\Été"\n\t}\n'
  printf '\t"1"\n\t{\n\t\t"path"\t\t"K:\\\\%s"\n\t}\n}\n' "${long//\//\\\\}"
} > "$drives/k/été/steamapps/libraryfolders.vdf"
# M: and N: hold installs where the search must not look.
install_copy m "Korvan 4"
install_copy m "Games/Korvan 4"
install_copy n "GOG Games/Korvan 4"

for d in k l m n; do
  ln -sfn "$drives/$d" "$WINEPREFIX/dosdevices/$d:"
done
# Wine takes a drive's type from this key when its server starts.
wine_server_up 10
for kv in k:=hd l:=floppy m:=cdrom n:=network; do
  wine_limited "The drives' types" "$work/reg.log" "$WINE" reg add 'HKLM\Software\Wine\Drives' /v "${kv%%=*}" /d "${kv#*=}" /f
done
wine_server_down
wine_server_up 10

report=${GTEST_OUTPUT:-}
report=${report#xml:}
report=${report#Z:}
[[ -n $report ]] || report=$work/report.xml
wine_gtest "$report" "$WINE" "$exe" "--gtest_output=xml:$(windows_path "$report")"
