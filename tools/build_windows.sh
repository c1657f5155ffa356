#!/usr/bin/env bash
# Builds the 64-bit Windows edition on Debian 12 with mingw-w64, for running
# on Windows or under Wine, and its zip. Installs what is missing (as root or
# through sudo), then builds the libraries the program links for Windows from
# Debian's own sources: zlib and libpng of bookworm, SDL3 of trixie (bookworm
# has none), GoogleTest from the googletest package and the stb headers of
# libstb-dev. Each goes into a folder of its own under KP_WIN_DEPS (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/korvan-port/win-deps), where
# cmake/mingw-w64-x86_64.cmake finds it; later runs, from any clone, reuse it
# while its version and its recipe are unchanged.
#
# Then it builds build-win/ (Release, warnings as errors): first the program
# and build-win/korvan-port-windows-x64.zip, whose making fails when a DLL
# that the program or SDL3.dll imports is neither in the zip nor Windows'
# own, then everything else, the tests too. The build runs its constants
# tool under Wine, in the prefix build-win/wine-prefix (made once).
# Arguments go to the configure step, e.g.
#
#   bash tools/build_windows.sh -DKP_GAME_CONSTANTS=$PWD/my_constants.cpp
#
# KP_JOBS sets the number of parallel jobs (default: one per core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
source "$here/common.sh"
deps="${KP_WIN_DEPS:-$kp_cache/win-deps}"
export KP_WIN_DEPS="$deps"
work="$deps/.work"
jobs="${KP_JOBS:-$(nproc)}"
mkdir -p "$work"

# run LOG COMMAND...: the command's output goes to LOG, shown if it fails.
run() {
  local log=$1
  shift
  if ! "$@" > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Failed: $* (the whole output is in $log)" >&2
    exit 1
  fi
}

started=$SECONDS
mapfile -t packages < <(kp_package_list "$here/packages_windows.txt")
kp_install "${packages[@]}"

# One run at a time builds in the folder: every clone shares it.
exec 9> "$deps/.lock"
if ! flock -n 9; then
  echo "Waiting for the other run that builds in $deps"
  flock 9
fi

# The sources are fetched through one apt folder per suite, $work/SUITE.

# source_version NAME PACKAGE SUITE: the version SUITE has now; offline, the
# one already built as NAME stands.
source_version() {
  local name=$1 pkg=$2 suite=$3 log="$work/$1-version.log"
  if APT_SOURCE_VERSION_ONLY=1 bash "$here/apt_source/apt_source.sh" "$pkg" "$suite" "$work/$suite" \
      > "$log" 2>&1; then
    tail -n 1 "$log"
  elif [[ -f $deps/$name/.version ]]; then
    echo "$pkg: the source index could not be read (see $log); keeping the build there is" >&2
    head -n 1 "$deps/$name/.version"
  else
    cat "$log" >&2
    exit 1
  fi
}

# fetch PACKAGE SUITE: unpacks Debian's source of PACKAGE and prints its folder.
fetch() {
  local log="$work/$1-fetch.log"
  if ! bash "$here/apt_source/apt_source.sh" "$1" "$2" "$work/$2" > "$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "Could not fetch Debian's source of $1 (the whole output is in $log)" >&2
    exit 1
  fi
  tail -n 1 "$log"
}

cmake_for_windows() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_LIBDIR=lib "$@"
}

# Each build_NAME PREFIX BUILD_DIR [SOURCE] installs into PREFIX.

# zlib: the static library only. Debian's source has no win32/ folder, whose
# resource file the DLL would need.
build_zlib() {
  local prefix=$1 build=$2 src
  src=$(fetch zlib bookworm)
  run "$work/zlib-configure.log" cmake_for_windows -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix"
  run "$work/zlib-build.log" cmake --build "$build" --target zlibstatic -j "$jobs"
  install -D -m 644 "$src/zlib.h" "$prefix/include/zlib.h"
  install -D -m 644 "$build/zconf.h" "$prefix/include/zconf.h"
  install -D -m 644 "$build/libzlibstatic.a" "$prefix/lib/libz.a"
  install -D -m 644 "$build/zlib.pc" "$prefix/lib/pkgconfig/zlib.pc"
}

build_libpng() {
  local prefix=$1 build=$2 src
  src=$(fetch libpng1.6 bookworm)
  run "$work/libpng-configure.log" cmake_for_windows -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  run "$work/libpng-build.log" cmake --build "$build" -j "$jobs"
  run "$work/libpng-install.log" cmake --install "$build"
}

# SDL3 as SDL3.dll. Debian's source leaves out the compiled Direct3D shaders,
# so the Direct3D renderers and the GPU API (whose Windows back end is
# Direct3D 12) are off; the OpenGL, Vulkan and software renderers remain.
# Its export table carries no link time, so that every build of it, and so
# the zip, comes out the same.
build_sdl3() {
  local prefix=$1 build=$2 src
  src=$(fetch libsdl3 trixie)
  run "$work/sdl3-configure.log" cmake_for_windows -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
    -DSDL_INSTALL_DOCS=OFF -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF \
    -DSDL_GPU=OFF -DSDL_RENDER_GPU=OFF -DSDL_VENDOR_INFO="Debian $sdl3_version"
  run "$work/sdl3-build.log" cmake --build "$build" -j "$jobs"
  run "$work/sdl3-install.log" cmake --install "$build"
}

# GoogleTest from the sources the googletest package installs.
build_googletest() {
  local prefix=$1 build=$2
  run "$work/googletest-configure.log" cmake_for_windows -S /usr/src/googletest -B "$build" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  run "$work/googletest-build.log" cmake --build "$build" -j "$jobs"
  run "$work/googletest-install.log" cmake --install "$build"
}

# stb: the program compiles the headers' code itself, so the headers are all.
build_stb() {
  local prefix=$1
  mkdir -p "$prefix/include"
  cp -R /usr/include/stb "$prefix/include/"
}

# stamp NAME VERSION [BUILT_ON...]: what NAME's .version holds once built:
# the version, then a digest of its recipe, of the toolchain file (its
# comments aside) and of the libraries it is built on, so that a change to
# any of them builds it anew.
stamp() {
  local name=$1 version=$2
  shift 2
  echo "$version"
  { declare -f "build_$name"; grep -v '^ *#' "$toolchain"; for d in "$@"; do cat "$deps/$d/.version"; done; } |
    sha256sum | cut -c 1-16
}

# dependency NAME VERSION [BUILT_ON...]: builds NAME unless its folder holds
# this build already. .version is written last: the toolchain file takes a
# folder that has it for a finished one.
dependency() {
  local name=$1 version=$2 want
  want=$(stamp "$@")
  if [[ -f $deps/$name/.version && $(cat "$deps/$name/.version") == "$want" ]]; then
    echo "$name $version: built already"
    return 0
  fi
  echo "Building $name $version for Windows into $deps/$name"
  rm -rf "$deps/$name" "$work/$name-build"
  mkdir -p "$work"
  "build_$name" "$deps/$name" "$work/$name-build"
  echo "$want" > "$deps/$name/.version"
  rm -rf "$work/$name-build" "$work"/*/src
}

zlib_version=$(source_version zlib zlib bookworm)
libpng_version=$(source_version libpng libpng1.6 bookworm)
sdl3_version=$(source_version sdl3 libsdl3 trixie)
googletest_version=$(dpkg-query -W -f='${Version}' googletest)
stb_version=$(dpkg-query -W -f='${Version}' libstb-dev)

dependency zlib "$zlib_version"
dependency libpng "$libpng_version" zlib
dependency sdl3 "$sdl3_version"
dependency googletest "$googletest_version"
dependency stb "$stb_version"

# The shared folder is ready: other runs may take it now.
flock -u 9
echo "The Windows libraries are ready in $deps."
kp_phase_record "Windows packages and libraries" "$started"
started=$SECONDS

build="$root/build-win"
# A build folder made with other libraries finds them anew.
cached=$(sed -n 's/^KP_WIN_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
fresh=()
[[ -n $cached && $cached != "$deps" ]] && fresh=(--fresh)

# The build runs the constants tool under Wine: in a prefix of the build's
# own, not in the user's, with one server for the whole build, ended with
# it (and gone before the script ends, so that the next Wine program meets
# no dying one); cmake/wine.sh.
# shellcheck source=../cmake/wine.sh
. "$root/cmake/wine.sh"
mkdir -p "$build"
wine_use "$build/wine-prefix"
wine_server_up || exit 1

echo "Configuring $build"
# The configuration is CMakePresets.json's "windows", as every script that
# configures build-win has it.
cd "$root"
run "$build/configure.log" cmake "${fresh[@]}" --preset windows -DKP_WIN_DEPS="$deps" "$@"
echo "Building the program and its zip"
cmake --build "$build" -j "$jobs" --target windows_zip
echo "Building the rest: the fixture program, the tools and the tests (the benchmarks build when named)"
if ! cmake --build "$build" -j "$jobs" -- -k 0; then
  kp_phase_record "Windows build" "$started" 1
  echo "The zip is made ($build/korvan-port-windows-x64.zip), but the targets above did not build." >&2
  exit 1
fi
kp_phase_record "Windows build" "$started"
echo "The Windows build is in $build; its zip is $build/korvan-port-windows-x64.zip."
