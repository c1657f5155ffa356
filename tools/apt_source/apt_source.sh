#!/usr/bin/env bash
# Fetches and unpacks a Debian source package with apt's own client, through
# a private apt configuration under WORKDIR/apt: its source list takes the
# URIs and keyrings of this system's own Debian sources, as deb-src of SUITE.
# The system's apt configuration is not changed; apt checks what it fetches
# against the signed index.
#
# usage: apt_source.sh PACKAGE SUITE WORKDIR
#   prints the unpacked source folder on the last line of its output.
#   With APT_SOURCE_VERSION_ONLY=1 it prints only the version SUITE has.
set -euo pipefail
pkg=$1 suite=$2 work=$3
apt_dir="$work/apt"
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d" \
  "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: > "$apt_dir/etc/sources.list"

# The system's Debian archives: the entries that carry its own release, in
# either format. Security and update suites live at other paths or hold only
# part of a release, so only the release's own suite is taken.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
entries=()
for f in /etc/apt/sources.list.d/*.sources; do
  [ -r "$f" ] || continue
  while IFS='|' read -r uris keyring; do
    for u in $uris; do entries+=("$u|$keyring"); done
  done < <(awk -v code="$codename" '
    function flush() { if (types ~ /deb/ && (" " suites " ") ~ (" " code " ")) print uris "|" key; types=uris=suites=key="" }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]*#/ { next }
    tolower($1) == "types:" { $1=""; types=$0 }
    tolower($1) == "uris:" { $1=""; uris=$0 }
    tolower($1) == "suites:" { $1=""; suites=$0 }
    tolower($1) == "signed-by:" { $1=""; key=$0 }
    END { flush() }' "$f")
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -r "$f" ] || continue
  while read -r type rest; do
    [ "$type" = deb ] || continue
    key=""
    if [[ $rest == \[* ]]; then
      opts=${rest%%]*}; rest=${rest#*] }
      [[ $opts =~ signed-by=([^ \]]+) ]] && key=${BASH_REMATCH[1]}
    fi
    read -r uri dist _ <<< "$rest"
    [ "$dist" = "$codename" ] && entries+=("$uri|$key")
  done < "$f"
done
if [ ${#entries[@]} -eq 0 ]; then
  echo "apt_source: no Debian source of release '$codename' in the system's apt sources" >&2
  exit 1
fi

list="$apt_dir/etc/sources.list.d/source.sources"
: > "$list"
for e in "${entries[@]}"; do
  uri=${e%%|*} key=$(echo "${e#*|}" | xargs)
  [ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
    "$uri" "$suite" "$key" >> "$list"
done

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
  -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root" -q)
apt-get "${apt_opts[@]}" update >&2
version=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '/^Version:/ { print $2; exit }')
if [ -z "$version" ]; then
  echo "apt_source: $suite has no source package $pkg" >&2
  exit 1
fi
if [ "${APT_SOURCE_VERSION_ONLY:-0}" = 1 ]; then
  echo "$version"
  exit 0
fi
src="$work/src"
rm -rf "$src"
mkdir -p "$src"
(cd "$src" && apt-get "${apt_opts[@]}" source "$pkg=$version" >&2)
dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$dir" ] || { echo "apt_source: $pkg $version did not unpack" >&2; exit 1; }
echo "$dir"
