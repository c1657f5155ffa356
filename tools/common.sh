# shellcheck shell=bash
# Sourced by the build and test scripts: the cache they share, the Debian
# package installer and the timing of a run's phases.

# Libraries built from Debian's sources, shared by every clone of the project
# (cmake/cache_root.cmake finds the same folder).
kp_cache="${XDG_CACHE_HOME:-$HOME/.cache}/korvan-port"

kp_installed() { dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q "install ok installed"; }

# kp_install PACKAGE...: installs those of the packages that are missing, as
# root or through sudo, in one apt run; the package lists are read once per
# run of the scripts. apt's and dpkg's output goes to $kp_cache/apt.log and
# is shown only when they fail. Another apt holding the lock is waited for.
kp_install() {
  local missing=() p sudo=()
  for p in "$@"; do kp_installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  mkdir -p "$kp_cache"
  local log="$kp_cache/apt.log" wait=(-o DPkg::Lock::Timeout=600)
  echo "Installing ${missing[*]} (apt's output: $log)"
  : > "$log"
  if [[ -z ${KP_APT_UPDATED:-} ]]; then
    "${sudo[@]}" apt-get "${wait[@]}" update >> "$log" 2>&1 || { tail -n 40 "$log" >&2; echo "apt-get update failed (see $log)" >&2; return 1; }
    export KP_APT_UPDATED=1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${wait[@]}" --no-install-recommends \
    "${missing[@]}" >> "$log" 2>&1 || { tail -n 40 "$log" >&2; echo "apt-get install failed (see $log)" >&2; return 1; }
}

# kp_package_list FILE...: the packages the files name, one a line, comments
# (#) and blank lines aside.
kp_package_list() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$@"; }

# kp_phase NAME COMMAND...: runs the command and records its seconds under
# NAME for kp_phase_table; returns its status.
kp_phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  kp_phase_record "$name" "$start" "$status"
  return "$status"
}

# kp_phase_record NAME START [STATUS]: records the seconds since START (of
# $SECONDS) under NAME in $KP_PHASES, when the run keeps a table.
kp_phase_record() {
  [[ -n ${KP_PHASES:-} ]] || return 0
  printf '%s\t%d\t%s\n' "$1" $((SECONDS - $2)) "$([[ ${3:-0} == 0 ]] && echo ok || echo "failed (${3})")" \
    >> "$KP_PHASES"
}

# kp_phase_table: the phases recorded so far, their seconds and the total.
kp_phase_table() {
  [[ -s ${KP_PHASES:-} ]] || return 0
  awk -F '\t' '{ printf "%-34s %6d s  %s\n", $1, $2, $3; total += $2 }
    END { printf "%-34s %6d s\n", "total of the phases", total }' "$KP_PHASES"
}
