#!/usr/bin/env bash
# Makes the Windows zip: one folder "korvan-port" holding the given files,
# the programs and DLLs stripped of their symbols, the texts with Windows'
# line ends, every import covered (check_imports.sh), the entries sorted and
# dated alike, so that the same files give the same zip.
#
#   make_zip.sh ZIP STAGE OBJDUMP STRIP ENTRY...
#
# An ENTRY is an absolute path, which goes into the folder under its own
# name, or NAME=PATH, which goes in as NAME (e.g. licenses/zlib.txt=...).
# STAGE is made anew and keeps the folder as it went into the zip.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -lt 5 ]]; then
  echo "usage: $0 ZIP STAGE OBJDUMP STRIP ENTRY..." >&2
  exit 2
fi
zip=$(realpath -m "$1") stage=$2 objdump=$3 strip=$4
shift 4
top="$stage/korvan-port"
# Every entry's date, and the programs' link time in their headers, which
# strip writes anew: the builder's SOURCE_DATE_EPOCH, else a fixed one.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1735689600}
stamp="@$SOURCE_DATE_EPOCH"

rm -rf "$stage"
mkdir -p "$top"
for entry in "$@"; do
  if [[ $entry == /* ]]; then
    name=$(basename "$entry") src=$entry
  else
    name=${entry%%=*} src=${entry#*=}
  fi
  if [[ ! -f $src ]]; then
    echo "$src is missing (for $name in the zip)" >&2
    exit 1
  fi
  dest="$top/$name"
  mkdir -p "$(dirname "$dest")"
  case "${name,,}" in
    *.exe | *.dll)
      "$strip" --strip-unneeded -o "$dest" "$src"
      chmod 755 "$dest" ;;
    *.txt)
      sed 's/\r$//; s/$/\r/' "$src" > "$dest"
      chmod 644 "$dest" ;;
    *)
      cp "$src" "$dest"
      chmod 644 "$dest" ;;
  esac
done

bash "$here/check_imports.sh" "$objdump" "$top"

find "$top" -exec touch -h -d "$stamp" {} +
rm -f "$zip" "$zip.tmp"
# Without extra fields (owners, Unix times) and folder entries; DOS times
# are local, so the zone is fixed.
(cd "$stage" && find korvan-port -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -@ "$zip.tmp")
mv "$zip.tmp" "$zip"
echo "Made $zip"
