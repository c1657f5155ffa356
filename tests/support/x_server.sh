#!/usr/bin/env bash
# An X server of a command's own: Xvfb on a display number it picks itself
# (-displayfd), waited for with a time limit, ended with the command.
#
#   bash x_server.sh COMMAND [ARGS...]
#
# runs COMMAND with DISPLAY naming the server and ends with its exit code; it
# fails (2) when the server ends or is not ready within KP_X_SERVER_SECONDS
# (30). Sourced, it gives the two steps to a script of its own:
#
#   x_server_start || exit 1   # DISPLAY exported
#   ...
#   x_server_stop              # also from an EXIT trap; a second call does nothing
#
# The screen is 1920x1080 at 24 bits (KP_X_SCREEN names another); -noreset
# keeps the server as it is when its last client goes, as a desktop does.

x_server_pid=""
x_server_dir=""

x_server_start() {
  local limit=${KP_X_SERVER_SECONDS:-30} screen=${KP_X_SCREEN:-1920x1080x24}
  x_server_dir=$(mktemp -d "${TMPDIR:-/tmp}/kp_x_XXXXXX") || return 1
  # Xvfb writes the number to the pipe once it accepts clients.
  mkfifo "$x_server_dir/display" || return 1
  Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3> "$x_server_dir/display" \
    > "$x_server_dir/log" 2>&1 < /dev/null &
  x_server_pid=$!
  local number="" read_status=0
  # The read ends at the number's line, at the limit (a status above 128),
  # or when the server ends (the pipe's writer gone).
  read -r -t "$limit" number < "$x_server_dir/display" || read_status=$?
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    if ((read_status > 128)); then
      echo "x_server.sh: Xvfb was not ready within $limit s" >&2
    else
      echo "x_server.sh: Xvfb ended before it was ready" >&2
    fi
    sed 's/^/  Xvfb: /' "$x_server_dir/log" >&2
    x_server_stop
    return 1
  fi
  export DISPLAY=":$number"
}

x_server_stop() {
  if [[ -n $x_server_pid ]]; then
    kill "$x_server_pid" 2>/dev/null
    # A server that ignores its TERM still ends.
    for _ in $(seq 50); do
      kill -0 "$x_server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$x_server_pid" 2>/dev/null
    wait "$x_server_pid" 2>/dev/null
    x_server_pid=""
  fi
  if [[ -n $x_server_dir ]]; then
    rm -rf "$x_server_dir"
    x_server_dir=""
  fi
  return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -u
  if (($# == 0)); then
    echo "Usage: x_server.sh COMMAND [ARGS...]" >&2
    exit 2
  fi
  trap x_server_stop EXIT
  x_server_start || exit 2
  # The command in the background, so that a TERM (ctest's limit) reaches
  # it and the server still goes.
  "$@" &
  command=$!
  trap 'kill "$command" 2>/dev/null; wait "$command"; exit 143' TERM INT HUP
  status=0
  wait "$command" || status=$?
  exit "$status"
fi
