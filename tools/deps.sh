#!/usr/bin/env bash
# Installs whatever Debian packages the build needs are missing, in one apt
# run: those of tools/packages.txt, SDL's build dependencies where the
# distribution has no SDL3 (tools/packages_sdl3.txt), and with --windows
# those of the Windows build (tools/packages_windows.txt). Then SDL3
# (tools/sdl3.sh: the distribution's, or built once from its source).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"
lists=("$here/packages.txt")
if ! kp_installed libsdl3-dev &&
  [[ -z $(apt-cache policy libsdl3-dev 2> /dev/null | awk '/Candidate:/ && $2 != "(none)"') ]]; then
  lists+=("$here/packages_sdl3.txt")
fi
[[ ${1:-} == --windows ]] && lists+=("$here/packages_windows.txt")
mapfile -t packages < <(kp_package_list "${lists[@]}" | sort -u)
kp_phase "Debian packages" kp_install "${packages[@]}"
kp_phase "SDL3" bash "$here/sdl3.sh"
