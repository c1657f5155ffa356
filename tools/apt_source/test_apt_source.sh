#!/usr/bin/env bash
# apt_source.sh and the SDL3 step against stand-in archives made here: a
# "Debian" archive and a third party's, signed with keys of the test's own,
# as file: repositories, in an apt configuration of the test's own
# (APT_CONFIG, with its own lists and cache). The system's apt is never
# changed. Exit 77 (skipped) without gpg or dpkg-source, 1 in CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools=$(dirname "$here")
for tool in gpg gpgconf dpkg-source; do
  command -v "$tool" > /dev/null && continue
  # CI has the package list installed: there a missing tool is a fault.
  [[ -n ${CI:-} ]] && { echo "no $tool here, in CI" >&2; exit 1; }
  echo "no $tool here: skipped"
  exit 77
done
t=$(mktemp -d)
export GNUPGHOME="$t/gnupg"
trap 'gpgconf --kill all > /dev/null 2>&1 || true; rm -rf "$t"' EXIT
trap 'exit 143' INT TERM
mkdir -m 700 "$GNUPGHOME"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

key() {
  gpg --batch -q --passphrase '' --quick-gen-key "$1" ed25519 sign never 2> /dev/null
  gpg --batch -q --export "$1" > "$t/$2.gpg"
}
key "Stand-in Debian <debian@example.invalid>" debian
key "Third party <other@example.invalid>" other

# source REPO VERSION: a source package libsdl3 of that version in REPO's
# pool, whose file "made_by" names the repository.
source() {
  local pool="$t/$1/pool/main/l/libsdl3" dir="libsdl3-$2"
  mkdir -p "$pool/$dir/debian/source"
  echo "$1" > "$pool/$dir/made_by"
  echo "3.0 (native)" > "$pool/$dir/debian/source/format"
  printf 'Source: libsdl3\nMaintainer: Nobody <nobody@example.invalid>\n\nPackage: libsdl3-0\nArchitecture: any\nDescription: stand-in\n stand-in\n' \
    > "$pool/$dir/debian/control"
  printf 'libsdl3 (%s) unstable; urgency=low\n\n  * Stand-in.\n\n -- Nobody <nobody@example.invalid>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    "$2" > "$pool/$dir/debian/changelog"
  printf '#!/usr/bin/make -f\n%%:\n\tdh $@\n' > "$pool/$dir/debian/rules"
  (cd "$pool" && dpkg-source -q -b "$dir" > /dev/null 2>&1 && rm -rf "$dir")
}

# checksums ALGORITHM FILE...: the lines of a Files or Release list.
checksums() {
  local sum=$1
  shift
  for f in "$@"; do
    printf ' %s %s %s\n' "$($sum "$f" | cut -d' ' -f1)" "$(stat -c %s "$f")" "${f#./}"
  done
}

# suite REPO SUITE ORIGIN KEY [VERSION]: the suite's signed index, with the
# source package of VERSION when given (and no binaries).
suite() {
  local repo=$1 name=$2 origin=$3 signer=$4 version=${5:-}
  local d="$t/$repo/dists/$name"
  mkdir -p "$d/main/source" "$d/main/binary-amd64"
  # A package apt keeps a list of (an empty index it does not keep), so
  # that it knows the suite's origin; its .deb is never fetched.
  printf 'Package: kp-standin\nVersion: 1\nArchitecture: all\nMaintainer: Nobody <nobody@example.invalid>\nFilename: pool/kp-standin_1_all.deb\nSize: 1\nDescription: stand-in\n\n' \
    > "$d/main/binary-amd64/Packages"
  : > "$d/main/source/Sources"
  if [ -n "$version" ]; then
    source "$repo" "$version"
    local pool="pool/main/l/libsdl3"
    (cd "$t/$repo/$pool" && {
      printf 'Package: libsdl3\nBinary: libsdl3-0\nVersion: %s\nMaintainer: Nobody <nobody@example.invalid>\n' "$version"
      printf 'Architecture: any\nFormat: 3.0 (native)\nDirectory: %s\nFiles:\n' "$pool"
      checksums md5sum "libsdl3_$version.dsc" "libsdl3_$version.tar.xz"
      printf 'Checksums-Sha256:\n'
      checksums sha256sum "libsdl3_$version.dsc" "libsdl3_$version.tar.xz"
      echo
    }) > "$d/main/source/Sources"
  fi
  (cd "$d" && {
    printf 'Origin: %s\nLabel: %s\nSuite: %s\nCodename: %s\nDate: %s\nArchitectures: amd64\nComponents: main\nSHA256:\n' \
      "$origin" "$origin" "$name" "$name" "$(date -R -u)"
    checksums sha256sum ./main/source/Sources ./main/binary-amd64/Packages
  }) > "$d/Release"
  rm -f "$d/InRelease"
  gpg --batch -q --yes -u "$signer" --clearsign -o "$d/InRelease" "$d/Release"
}

suite debian "$codename" Debian debian@example.invalid
suite debian trixie Debian debian@example.invalid 3.2.0
suite newer "$codename" Debian debian@example.invalid
suite newer trixie Debian debian@example.invalid 9.0
suite other "$codename" Other other@example.invalid
suite other trixie Other other@example.invalid 9.9

# The "system" the steps read: its sources, lists and cache.
sys="$t/sys"
mkdir -p "$sys/sources.list.d" "$sys/lists/partial" "$sys/cache/archives/partial" "$sys/trusted.gpg.d" "$sys/prefs"
cat > "$sys/apt.conf" <<CONF
Dir::Etc::SourceList "$sys/sources.list";
Dir::Etc::SourceParts "$sys/sources.list.d";
Dir::Etc::PreferencesParts "$sys/prefs";
Dir::Etc::TrustedParts "$sys/trusted.gpg.d";
Dir::State::Lists "$sys/lists";
Dir::Cache "$sys/cache";
APT::Sandbox::User "root";
Acquire::Languages "none";
CONF
export APT_CONFIG="$sys/apt.conf" APT_SOURCE_DEBIAN_KEYRING="$t/debian.gpg"
# sources: the system's entries for one case; with "update" its lists are
# fetched too, so that apt knows each entry's origin.
sources() {
  rm -rf "$sys/sources.list.d"/* "$sys/lists"/*_* "$sys/trusted.gpg.d"/*
  : > "$sys/sources.list"
  mkdir -p "$sys/lists/partial"
  for e in "$@"; do
    case $e in
      debian822) printf 'Types: deb\nURIs: file:%s/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
                   "$t" "$codename" "$t/debian.gpg" >> "$sys/sources.list.d/debian.sources" ;;
      newer_disabled) printf 'Types: deb\nURIs: file:%s/newer\nSuites: %s\nComponents: main\nSigned-By: %s\nEnabled: no\n\n' \
                   "$t" "$codename" "$t/debian.gpg" >> "$sys/sources.list.d/debian.sources" ;;
      debian_http) printf 'Types: deb\nURIs: http://127.0.0.1:%s/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
                   "$port" "$codename" "$t/debian.gpg" >> "$sys/sources.list.d/debian.sources" ;;
      debian_list) echo "deb file:$t/debian $codename main" >> "$sys/sources.list"
                   cp "$t/debian.gpg" "$sys/trusted.gpg.d/" ;;
      other) echo "deb [signed-by=$t/other.gpg] file:$t/other $codename main" > "$sys/sources.list.d/other.list" ;;
      update) apt-get -q update > "$t/update.log" 2>&1 || { cat "$t/update.log"; fail "the system's update"; } ;;
    esac
  done
}

# expect CASE VERSION: the version step and the fetch give Debian's.
expect() {
  local what=$1 want=$2 got dir before=$failures
  if ! got=$(APT_SOURCE_VERSION_ONLY=1 bash "$here/apt_source.sh" libsdl3 trixie "$t/work" 2> "$t/err" | tail -n 1); then
    fail "$what: the version step ended with an error: $(tail -n 3 "$t/err")"
    return
  fi
  [ "$got" = "$want" ] || fail "$what: version $got, not $want"
  if ! dir=$(bash "$here/apt_source.sh" libsdl3 trixie "$t/work" 2> "$t/err" | tail -n 1); then
    fail "$what: the fetch ended with an error: $(tail -n 3 "$t/err")"
    return
  fi
  [ "$(cat "$dir/made_by" 2> /dev/null)" = debian ] || fail "$what: the source unpacked is $(cat "$dir/made_by" 2> /dev/null)'s"
  grep -q "file:$t/other\|file:$t/newer" "$t/work/apt/etc/sources.list.d/source.sources" &&
    fail "$what: another archive is in the step's sources"
  [ "$failures" != "$before" ] || echo "ok: $what"
}

sources debian822 other update
expect "a third party with a libsdl3 in trixie is left out" 3.2.0
sources debian822 newer_disabled update
expect "a disabled entry is left out" 3.2.0
sources debian_list update
expect "an entry without a keyring, of origin Debian, is taken" 3.2.0
sources debian822 other
expect "without lists, the entry of the Debian keyring is taken" 3.2.0
mv "$t/other/dists/trixie" "$t/other-trixie"
sources debian822 other update
expect "a third party without trixie is no error" 3.2.0
mv "$t/other-trixie" "$t/other/dists/trixie"

sources other update
if APT_SOURCE_VERSION_ONLY=1 bash "$here/apt_source.sh" libsdl3 trixie "$t/work" 2> "$t/err"; then
  fail "with only a third party the step found a source"
elif ! grep -q "no entry of Debian's own archive" "$t/err"; then
  fail "with only a third party: $(cat "$t/err")"
else
  echo "ok: only a third party: $(tail -n 1 "$t/err")"
fi

# The SDL3 step offline: its own package and build tools are this machine's.
installed() { dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q "install ok installed"; }
needs=$(sed -n '/^install_missing dpkg-dev/,/libdbus-1-dev$/p' "$tools/sdl3.sh" | tr -d '\\' | sed 's/install_missing//')
missing=""
for p in $needs; do installed "$p" || missing="$missing $p"; done
if installed libsdl3-dev || [ -n "$missing" ]; then
  echo "the SDL3 step's cases skipped: libsdl3-dev is installed, or its build tools are not:$missing"
else
  # The archive served over HTTP on this machine's loopback, then stopped:
  # a network that went away, which apt takes for a passing failure.
  python3 -c 'import http.server, functools, sys
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' "$t" > "$t/port" 2> /dev/null &
  server=$!
  for _ in $(seq 100); do [ -s "$t/port" ] && break; sleep 0.1; done
  port=$(cat "$t/port")
  sources debian_http update
  cache="$t/cache"
  mkdir -p "$cache/sdl3-3.0.9+ds-1" "$cache/sdl3-3.0.10+ds-1" "$cache/sdl3-3.0.11+ds-1"
  touch "$cache/sdl3-3.0.9+ds-1/.built" "$cache/sdl3-3.0.10+ds-1/.built"   # 3.0.11 never finished
  # The last index names 3.2.0, never built; then the network goes.
  APT_SOURCE_VERSION_ONLY=1 bash "$here/apt_source.sh" libsdl3 trixie "$cache/sdl3-work" > /dev/null 2>&1 ||
    fail "the SDL3 step's first index"
  kill "$server"
  wait "$server" 2> /dev/null || true
  if ! said=$(KP_SDL3_CACHE="$cache" bash "$tools/sdl3.sh" 2>&1); then
    fail "offline with a build there the SDL3 step ended with an error: $said"
  elif [ "$said" != "SDL3: Debian's source index could not be read (is the network there?), so the newest build there is stands: $cache/sdl3-3.0.10+ds-1" ]; then
    fail "offline with a build there the SDL3 step said: $said"
  else
    echo "ok: offline, a build there: $said"
  fi
  rm -rf "$cache"
  if said=$(KP_SDL3_CACHE="$cache" bash "$tools/sdl3.sh" 2>&1); then
    fail "offline without a build the SDL3 step ended with 0: $said"
  elif [[ $said != *"could not be read (is the network there?)"*"no earlier build"* ]]; then
    fail "offline without a build the SDL3 step said: $said"
  else
    echo "ok: offline, no build: $said"
  fi
fi
[ "$failures" = 0 ]
