#!/usr/bin/env bash
# x_server.sh: the command on a server of its own and its exit code, the
# server gone after it, and a server that never gets ready or ends at once
# failing within the limit, by name.
set -u
script="$(dirname "$0")/x_server.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The command sees the server (its screen's size), its code comes back, and
# the server ends with it.
out=$(bash "$script" sh -c 'xdotool getdisplaygeometry; pgrep -P "$PPID" -x Xvfb; exit 3')
status=$?
[[ $status == 3 ]] || fail "the command's code came back as $status"
[[ $(sed -n 1p <<< "$out") == "1920 1080" ]] || fail "the screen: $out"
server=$(sed -n 2p <<< "$out")
[[ -n $server ]] || fail "no Xvfb under the script"
if [[ -n $server ]] && kill -0 "$server" 2>/dev/null; then fail "Xvfb $server outlived its command"; fi

# Two at once get two displays.
bash "$script" sh -c 'sleep 1; echo "$DISPLAY"' > "$work/first" &
first=$!
bash "$script" sh -c 'sleep 1; echo "$DISPLAY"' > "$work/second"
wait "$first"
[[ -s $work/first && $(cat "$work/first") != "$(cat "$work/second")" ]] ||
  fail "two servers at once: displays '$(cat "$work/first")' and '$(cat "$work/second")'"

# Servers that never get ready, or end before: each fails within its limit
# with its reason, and leaves nothing running.
mkdir "$work/bin"
check_bad() {
  local body=$1 said=$2
  printf '#!/bin/sh\necho $$ > %s/pid\n%s\n' "$work" "$body" > "$work/bin/Xvfb"
  chmod +x "$work/bin/Xvfb"
  rm -f "$work/pid"
  local start=$SECONDS status=0
  PATH="$work/bin:$PATH" KP_X_SERVER_SECONDS=2 bash "$script" touch "$work/ran" 2> "$work/err" || status=$?
  ((status == 2)) || fail "$said: exit code $status"
  ((SECONDS - start <= 10)) || fail "$said: took $((SECONDS - start)) s"
  grep -q "$said" "$work/err" || fail "$said: it said $(cat "$work/err")"
  [[ ! -e $work/ran ]] || fail "$said: the command ran"
  if [[ -s $work/pid ]] && kill -0 "$(cat "$work/pid")" 2>/dev/null; then fail "$said: the server was left running"; fi
}
check_bad 'exec sleep 600' "Xvfb was not ready within 2 s"
check_bad 'echo no screens >&2; exit 1' "Xvfb ended before it was ready"
grep -q "Xvfb: no screens" "$work/err" || fail "the server's own words are not passed on: $(cat "$work/err")"

# Ended from outside (ctest's limit): the command and the server go too.
bash "$script" sh -c 'pgrep -P "$PPID" -x Xvfb > '"$work"'/server; echo $$ > '"$work"'/command; exec sleep 600' &
runner=$!
for _ in $(seq 100); do [[ -s $work/command ]] && break; sleep 0.1; done
kill -TERM "$runner"
wait "$runner"
status=$?
((status == 143)) || fail "ended by TERM: exit code $status"
for f in server command; do
  p=$(cat "$work/$f" 2>/dev/null)
  if [[ -z $p ]]; then fail "no $f pid"; elif kill -0 "$p" 2>/dev/null; then fail "the $f outlived a TERM"; fi
done

((failures == 0)) && echo "x_server.sh: all checks passed"
exit $((failures > 0))
