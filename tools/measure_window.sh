#!/usr/bin/env bash
# Measures the window program as the README's table gives it: each look
# for 20 s (MEASURE_SECONDS) under Xvfb with SDL's software renderer, vsync
# off, the fast boot off and the start screen off (on only for the start
# page row), and prints one table row per run: the emulated frames and the
# passes per second and the audio queue from the program's trace, the CPU
# share (user + system over the wall time, all threads) from /usr/bin/time.
#
#   bash tools/measure_window.sh              # the synthetic copy (build/korvan-port-fixture)
#   bash tools/measure_window.sh --roms GAME  # your copy (build/korvan-port)
#
# Run it on an idle machine: the load average is printed with the table.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${MEASURE_IN_XVFB:-}" ]; then
  MEASURE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$0" "$@"
fi

program=build/korvan-port-fixture
roms=build/tools/input_cart/copy
if [ "$#" -ge 2 ] && [ "$1" = "--roms" ]; then
  program=build/korvan-port
  roms=$2
fi
[ -x "$program" ] || { echo "measure_window: $program is not built" >&2; exit 1; }
seconds=${MEASURE_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: NAME, then the settings that differ from the measured defaults.
run() {
  local name=$1 fullscreen=$2 crt=$3 curve=$4 start=$5
  rm -rf "$work/prefs"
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
  QM_PREF="$work/prefs/" QM_QUIT_AFTER="$seconds" SDL_RENDER_DRIVER=software \
    SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    /usr/bin/time -f "%U %S %e" -o "$work/time" \
    "$program" --roms "$roms" --trace "$work/trace" > "$work/out" 2>&1 || {
    echo "measure_window: $name did not run:" >&2
    cat "$work/out" >&2
    return 1
  }
  python3 - "$name" "$work/trace" "$work/time" <<'EOF'
import re, sys
name, trace, timing = sys.argv[1:4]
text = open(trace).read()
pacing = re.search(r"pacing: .*?, ([0-9.]+) loops/s, ([0-9.]+) emulated frames/s", text)
audio = re.search(r"queue empty (\d+) times, drops (\d+)", text)
renderer = re.search(r"renderer: (\S+)", text)
user, system, wall = (float(v) for v in open(timing).read().split()[-3:])
print("| %s | %s | %s | %.2f | %.2f | %s |" % (
    name, pacing.group(2) if pacing else "?", pacing.group(1) if pacing else "?",
    (user + system) / wall if wall > 0 else 0.0,
    wall, "%s, %s dropped" % (audio.group(1), audio.group(2)) if audio else "no audio") +
    ("" if renderer and renderer.group(1) == "software" else "  (renderer: %s)" % (renderer.group(1) if renderer else "?")))
EOF
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo "| look | emulated frames/s | passes/s | CPU of one core | wall s | audio queue empty, dropped |"
echo "|---|---|---|---|---|---|"
run "CRT off, --scale 3" 0 off 0 0
run "CRT arcade flat, --scale 3" 0 arcade 0 0
run "CRT arcade curved, --scale 3" 0 arcade 1 0
run "CRT arcade curved, full screen 1920x1080" 1 arcade 1 0
run "start page open, CRT off, full screen 1920x1080" 1 off 0 1
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
