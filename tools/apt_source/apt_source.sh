#!/usr/bin/env bash
# Fetches and unpacks a Debian source package with apt's own client, through
# a private apt configuration under WORKDIR/apt. Its source list takes the
# system's entries of Debian's own archive, as deb-src of SUITE: the enabled
# entries of the release's own suite whose Release file's origin is Debian,
# or whose keyring is the Debian archive keyring. Any other entry (a third
# party's, a disabled one) is left out. The system's apt configuration is not
# changed; apt checks what it fetches against the signed index.
#
# usage: apt_source.sh PACKAGE SUITE WORKDIR
#   prints the unpacked source folder on the last line of its output.
#   With APT_SOURCE_VERSION_ONLY=1 it prints only the version SUITE has.
#   Ends with 3 when Debian's archive could not be read (no network), with 1
#   on any other failure. APT_SOURCE_DEBIAN_KEYRING names the archive keyring
#   (the tests' stand-in archive has its own).
set -euo pipefail
pkg=$1 suite=$2 work=$3
debian_keyring=${APT_SOURCE_DEBIAN_KEYRING:-/usr/share/keyrings/debian-archive-keyring.gpg}
apt_dir="$work/apt"
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/etc/preferences.d" \
  "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
: > "$apt_dir/etc/sources.list"

# keyring_of FILE:N: the Signed-By path of the entry apt names so (the N-th
# stanza of a .sources file, the N-th line of a .list file); "" for none or
# a key written inline.
keyring_of() {
  local file=${1%:*} n=${1##*:}
  [ -r "$file" ] || return 0
  case $file in
    *.sources)
      awk -v n="$n" '
        function flush() { if (body) { count++; if (count == n) { print key; exit } } body = 0; key = "" }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]*#/ { next }
        { body = 1 }
        tolower($1) == "signed-by:" && NF == 2 && $2 ~ /^\// { key = $2 }
        END { flush() }' "$file" ;;
    *)
      sed -n "${n}p" "$file" | sed -n 's/^[^#]*\[[^]]*signed-by=\([^] ]*\).*/\1/p' ;;
  esac
}

# The system's own entries as apt reads them (either format, enabled only),
# and the origin of each whose Release file apt holds.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
origins=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(ORIGIN)' 2>/dev/null | sort -u || true)
declare -A taken=()
entries=()
while read -r uri release entry; do
  [ -n "$uri" ] && [ "$release" = "$codename" ] && [ -z "${taken[$uri]:-}" ] || continue
  key=$(keyring_of "$entry")
  if ! grep -qxF "$uri $release Debian" <<< "$origins" && [ "$key" != "$debian_keyring" ]; then
    continue
  fi
  taken[$uri]=1
  entries+=("$uri|${key:-$debian_keyring}")
done < <(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(SOURCESENTRY)' 2>/dev/null |
  sort -u)
if [ ${#entries[@]} -eq 0 ]; then
  echo "apt_source: no entry of Debian's own archive for release '$codename' in the system's apt sources" >&2
  exit 1
fi

list="$apt_dir/etc/sources.list.d/source.sources"
: > "$list"
for e in "${entries[@]}"; do
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
    "${e%%|*}" "$suite" "${e#*|}" >> "$list"
done

apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
  -o "Dir::State=$apt_dir/state" -o "Dir::State::Lists=$apt_dir/state/lists"
  -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root" -q)
# Any index that could not be read fails the step: an older one left from
# an earlier run would name a version that cannot be fetched now.
if ! apt-get "${apt_opts[@]}" update --error-on=any >&2; then
  echo "apt_source: Debian's index of $suite could not be read (is the network there?)" >&2
  exit 3
fi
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
if ! (cd "$src" && apt-get "${apt_opts[@]}" source "$pkg=$version" >&2); then
  echo "apt_source: $pkg $version could not be fetched from Debian's archive (is the network there?)" >&2
  exit 3
fi
dir=$(find "$src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$dir" ] || { echo "apt_source: $pkg $version did not unpack" >&2; exit 1; }
echo "$dir"
