#!/usr/bin/env bash
# Makes SDL3 available to the build. Where the distribution has SDL3's
# development package, that is installed. Otherwise Debian's own source
# package (the release that ships SDL3) is fetched through tools/apt_source,
# built once with CMake and installed into a prefix under the user's cache,
# which later runs reuse while the version is unchanged; cmake/sdl3.cmake
# finds it there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
suite=trixie
cache="${KP_SDL3_CACHE:-$kp_cache}"

installed() { kp_installed "$@"; }
install_missing() { kp_install "$@"; }

if installed libsdl3-dev; then exit 0; fi
if [ -n "$(apt-cache policy libsdl3-dev 2>/dev/null | awk '/Candidate:/ && $2 != "(none)"')" ]; then
  install_missing libsdl3-dev
  exit 0
fi

mapfile -t build_deps < <(kp_package_list "$here/packages_sdl3.txt")
install_missing "${build_deps[@]}"

work="$cache/sdl3-work"
mkdir -p "$work"
# Offline, the newest build there is stands; with none the step ends,
# naming the cause.
newest=$(find "$cache" -mindepth 2 -maxdepth 2 -path "$cache/sdl3-*/.built" -printf '%h\n' 2>/dev/null | sort -V | tail -n 1)
offline() {
  if [ -n "$newest" ]; then
    echo "SDL3: $1, so the newest build there is stands: $newest"
    exit 0
  fi
  echo "SDL3: $1, and no earlier build is in $cache to use instead (apt's output: $work/apt.log)" >&2
  exit 1
}
cause() {
  if [ "$1" = 3 ]; then echo "Debian's source index could not be read (is the network there?)"
  else tail -n 1 "$work/apt.log"; fi
}
# The version the release ships now.
if version=$(APT_SOURCE_VERSION_ONLY=1 bash "$here/apt_source/apt_source.sh" libsdl3 "$suite" "$work" 2>"$work/apt.log" | tail -n 1); then
  :
else
  offline "$(cause $?)"
fi
prefix="$cache/sdl3-$version"
if [ -f "$prefix/.built" ]; then exit 0; fi

if ! src=$(bash "$here/apt_source/apt_source.sh" libsdl3 "$suite" "$work" 2>"$work/apt.log" | tail -n 1); then
  offline "$(cause $?)"
fi
echo "Building SDL3 $version from Debian's source package into $prefix"
rm -rf "$work/build" "$prefix"
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
  -DSDL_INSTALL_DOCS=OFF -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_LIBDECOR=OFF \
  -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_OSS=OFF -DSDL_VIVANTE=OFF -DSDL_RPI=OFF \
  -DSDL_RPATH=OFF -DSDL_VENDOR_INFO="Debian $version" > "$work/configure.log"
cmake --build "$work/build" -j "$(nproc)" > "$work/build.log"
cmake --install "$work/build" > "$work/install.log"
rm -rf "$work/build" "$work/src"
touch "$prefix/.built"
