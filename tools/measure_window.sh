#!/usr/bin/env bash
# Measures the window program as the README's table gives it: each look
# under Xvfb with SDL's software renderer, vsync off, the fast boot off and
# the start screen off (on only for the start page row), and prints one
# table row per look and program: the emulated frames and the passes per
# second and the audio queue from the program's trace, and the processor
# time per pass of the program (all threads) and of the X server, each
# read from /proc over MEASURE_SECONDS (20) once the window has settled.
#
#   bash tools/measure_window.sh              # the synthetic copy (build/korvan-port-fixture)
#   bash tools/measure_window.sh --roms GAME  # your copy (build/korvan-port)
#   bash tools/measure_window.sh --rounds 5 --program A --program B
#                                             # two builds side by side: the looks
#                                             # alternate between them, each round;
#                                             # the best round of each is printed
#
# Processor time, not the wall clock, so that a busy machine slows the
# figures less; run it on an idle one all the same (the load average is
# printed), and pin it with taskset to cores nothing else uses.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=()
roms=build/tools/input_cart/copy
default=build/korvan-port-fixture
rounds=1
while [ "$#" -gt 0 ]; do
  case "$1" in
    --roms) roms=$2; default=build/korvan-port; shift 2 ;;
    --program) programs+=("$2"); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "measure_window: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ "${#programs[@]}" -gt 0 ] || programs=("$default")
for p in "${programs[@]}"; do
  [ -x "$p" ] || { echo "measure_window: $p is not built" >&2; exit 1; }
done
seconds=${MEASURE_SECONDS:-20}
settle=${MEASURE_SETTLE:-4}
work=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own, so that its processor time is known.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "measure_window: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Clock ticks of a process so far, all its threads.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The sound page: the pause menu, its Extras page, its first row.
open_sound_page() {
  local id
  id=$(xdotool search --sync --name '^Korvan 4$' 2>/dev/null | head -1)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key Escape sleep 0.3 key Down Down Down sleep 0.3 key Return sleep 0.3 key Return
}

# One run: ROW PROGRAM, the look's settings; appends one line to the results.
run() {
  local row=$1 program=$2 fullscreen=$3 crt=$4 curve=$5 start=$6 sounds=$7
  rm -rf "$work/prefs" "$work/trace"
  mkdir -p "$work/prefs"
  cat > "$work/prefs/korvan4.ini" <<EOF
[video]
scale=3
fullscreen=$fullscreen
aspect=4:3
filter=sharp
scanlines=0
vsync=0
integer_scale=0
crt=$crt
crt_curve=$curve

[game]
fast_boot=0
start_screen=$start
focus_pause=0
EOF
  QM_PREF="$work/prefs/" QM_QUIT_AFTER=$((seconds + settle + 2)) SDL_RENDER_DRIVER=software \
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$program" --roms "$roms" --trace "$work/trace" > "$work/out" 2>&1 &
  local pid=$!
  [ "$sounds" = 1 ] && open_sound_page
  sleep "$settle"
  local p0 x0 p1 x1
  p0=$(ticks "$pid") x0=$(ticks "$xpid")
  sleep "$seconds"
  p1=$(ticks "$pid") x1=$(ticks "$xpid")
  if ! wait "$pid"; then
    echo "measure_window: $row did not run:" >&2
    cat "$work/out" >&2
    return 1
  fi
  python3 - "$row" "$program" "$work/trace" "$((p1 - p0))" "$((x1 - x0))" "$seconds" "$(getconf CLK_TCK)" \
    >> "$work/results" <<'EOF'
import re, sys
row, program, trace, prog, xserver, seconds, tck = sys.argv[1:8]
text = open(trace).read()
pacing = re.search(r"pacing: .*?, ([0-9.]+) loops/s, ([0-9.]+) emulated frames/s", text)
audio = re.search(r"queue empty (\d+) times, drops (\d+)", text)
renderer = re.search(r"renderer: (\S+)", text)
loops = float(pacing.group(1)) if pacing else 0.0
passes = loops * float(seconds)
p, x = float(prog) / float(tck), float(xserver) / float(tck)
print("\t".join([row, program, pacing.group(2) if pacing else "?", "%.2f" % loops,
                 "%.2f" % (p / passes * 1000 if passes else 0), "%.2f" % (x / passes * 1000 if passes else 0),
                 "%.2f" % (p / float(seconds)), "%.2f" % (x / float(seconds)),
                 "%s, %s" % (audio.group(1), audio.group(2)) if audio else "no audio",
                 renderer.group(1) if renderer else "?"]))
EOF
}

looks=(
  "CRT off, --scale 3|0|off|0|0|0"
  "CRT arcade flat, --scale 3|0|arcade|0|0|0"
  "CRT arcade curved, --scale 3|0|arcade|1|0|0"
  "CRT arcade curved, full screen 1920x1080|1|arcade|1|0|0"
  "start page open, CRT off, full screen 1920x1080|1|off|0|1|0"
  "sound page open, CRT off, full screen 1920x1080|1|off|0|0|1"
)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $rounds round(s) of ${seconds} s"
: > "$work/results"
for _ in $(seq "$rounds"); do
  for look in "${looks[@]}"; do
    IFS='|' read -r name fullscreen crt curve start sounds <<< "$look"
    for program in "${programs[@]}"; do run "$name" "$program" "$fullscreen" "$crt" "$curve" "$start" "$sounds"; done
  done
done
echo "| look | program | emulated frames/s | passes/s | program ms/pass | X server ms/pass | program CPU of one core | X server CPU of one core | audio queue empty, dropped |"
echo "|---|---|---|---|---|---|---|---|---|"
# The best round of each look and program: the least processor time per pass.
python3 - "$work/results" <<'EOF'
import sys
best, order = {}, []
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    key = (f[0], f[1])
    if key not in best:
        order.append(key)
    if key not in best or float(f[4]) + float(f[5]) < float(best[key][4]) + float(best[key][5]):
        best[key] = f
for key in order:
    f = best[key]
    print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |%s" % (tuple(f[:9]) + (
        "" if f[9] == "software" else "  (renderer: %s)" % f[9],)))
EOF
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
