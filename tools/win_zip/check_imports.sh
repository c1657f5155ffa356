#!/usr/bin/env bash
# Every DLL that a program or DLL in FOLDER imports is either in FOLDER or one
# that every Windows 10 and 11 has in its system folder: nothing else needs to
# be installed beside the folder.
#
#   check_imports.sh OBJDUMP FOLDER
#
# Prints each file's imports; lists the ones not covered and fails (1).
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 OBJDUMP FOLDER" >&2
  exit 2
fi
objdump=$1 folder=$2

# Windows' own, by their lower-case names. The C runtime is msvcrt (the
# compiler's), or the universal one through its api-ms-win-crt-* sets.
SYSTEM="advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ntdll.dll ole32.dll oleaut32.dll
  setupapi.dll shell32.dll ucrtbase.dll user32.dll version.dll winmm.dll"

lower() { tr '[:upper:]' '[:lower:]'; }
present=$(find "$folder" -maxdepth 1 -type f -iname '*.dll' -printf '%f\n' | lower)
system=$(tr -s ' \n' '\n\n' <<< "$SYSTEM")

status=0
found=0
while IFS= read -r file; do
  found=1
  imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r' | sort -f -u)
  echo "$(basename "$file"): $(tr '\n' ' ' <<< "$imports")"
  while IFS= read -r dll; do
    [[ -z $dll ]] && continue
    name=$(lower <<< "$dll")
    if grep -qxF "$name" <<< "$present" || grep -qxF "$name" <<< "$system" || [[ $name == api-ms-win-crt-*.dll ]]; then
      continue
    fi
    echo "$(basename "$file") imports $dll, which is neither in $folder nor one of Windows' own" >&2
    status=1
  done <<< "$imports"
done < <(find "$folder" -maxdepth 1 -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort)
if [[ $found == 0 ]]; then
  echo "$folder holds no program" >&2
  exit 1
fi
exit $status
