#!/usr/bin/env bash
# The Windows build under Wine beside the Linux build, on this machine, in
# one run (a measurement, not a test):
#
#   1. bench_machine: the board's figures (frames/s, the renderer's time a
#      frame, the sound side), each on Linux, under Wine, and their ratio.
#   2. A headless run of FRAMES frames of the synthetic copy: the runner's
#      own frame-loop speed from its summary line (the loading of the copy
#      not counted), best of ROUNDS runs, and the wall time of a whole run.
#   3. The window program for MEASURE_SECONDS on SDL's software renderer
#      under Xvfb, as tools/measure_window.sh runs it (scale 3, CRT filter
#      off, vsync off, the fast boot and the start screen off): emulated
#      frames and passes per second from its trace, and the CPU share of the
#      program's process (user + system over the wall time, all threads); for
#      Wine also that of the wineserver, which the program's calls keep busy.
#
#   bash bench/windows/measure_wine.sh     # build/ and build-win/ of this tree
#
# FRAMES (3000), ROUNDS (5) and MEASURE_SECONDS (20) change the lengths;
# BENCH_MACHINE_EXE names a Windows bench_machine.exe built elsewhere.
# Run it on an idle machine: the load average is printed with the figures.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
root=$PWD
if [ -z "${MEASURE_IN_XVFB:-}" ]; then
  MEASURE_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash "$0" "$@"
fi
frames=${FRAMES:-3000}
rounds=${ROUNDS:-5}
seconds=${MEASURE_SECONDS:-20}
linux=build win=build-win
wine=$(sed -n 's/^KP_WINE:[A-Z]*=//p' "$win/CMakeCache.txt" 2>/dev/null)
[[ -n $wine ]] || { echo "measure_wine: $win has no Wine (KP_WINE): configure it first" >&2; exit 1; }
for f in "$linux/korvan-port-fixture" "$win/korvan-port-fixture.exe"; do
  [[ -f $f ]] || { echo "measure_wine: $f is not built" >&2; exit 1; }
done
sdl=$(sed -n 's/^SDL3_DIR:PATH=//p' "$win/CMakeCache.txt")/../../../bin/SDL3.dll

work=$(mktemp -d)
# shellcheck source=../../cmake/wine.sh
. "$root/cmake/wine.sh"
wine_use "$work/prefix" "$wine"
wine=$WINE wineserver=$WINESERVER
unset WINEPATH
wine_at_exit 'rm -rf "$work"'
echo "Making a Wine prefix for the measurement"
# The server stays up through the runs: its start is no part of any figure.
wine_server_up || exit 1
# The programs in a folder of their own with SDL3.dll, as a player has them.
mkdir -p "$work/program"
cp "$win/korvan-port-fixture.exe" "$sdl" "$work/program/"
copy="$root/$linux/tools/input_cart/copy"
winexe="$work/program/korvan-port-fixture.exe"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", b / a; else print "?" }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo

# --- 1. bench_machine --------------------------------------------------------
echo "## bench_machine (Wine / Linux: above 1 is faster under Wine for frames/s, slower for times)"
bench_exe=$(realpath -m "${BENCH_MACHINE_EXE:-$win/bench/machine/bench_machine.exe}")
if [[ -z ${BENCH_MACHINE_EXE:-} ]] &&
  ! nice -n 10 cmake --build "$win" --target bench_machine -j 4 > "$work/bench_build.log" 2>&1; then
  echo "bench_machine does not build for Windows in this tree: $(grep -m1 -E 'error' "$work/bench_build.log")"
else
  nice -n 10 cmake --build "$linux" --target bench_machine -j 4 > /dev/null 2>&1
  # Each in turn, the best of each figure kept: the turns spread the other
  # work of the machine over both.
  : > "$work/bm_linux"
  : > "$work/bm_wine"
  for ((r = 0; r < 3; r++)); do
    "$linux/bench/machine/bench_machine" >> "$work/bm_linux" 2>&1
    (cd "$work/program" && "$wine" "$bench_exe") > "$work/bm_one" 2>&1
    tr -d '\r' < "$work/bm_one" >> "$work/bm_wine"
  done
  echo "| figure | Linux | Wine | Wine / Linux |"
  echo "|---|---|---|---|"
  # The best: the most frames/s, the fewest us.
  best_of() {
    awk -v n="$1" -F': ' '$1 == n { split($2, v, " "); u = v[2]
      if (best == "" || (u == "fps" ? v[1] > best : v[1] < best)) best = v[1] }
      END { print best, u }' "$2"
  }
  grep -E '^[a-z0-9+ ]+: [0-9.]+ ' "$work/bm_linux" | cut -d: -f1 | awk '!seen[$0]++' |
    while IFS= read -r name; do
      l=$(best_of "$name" "$work/bm_linux") w=$(best_of "$name" "$work/bm_wine")
      echo "| $name | $l | $w | $(ratio "${l%% *}" "${w%% *}") |"
    done
fi
echo

# --- 2. A headless run of N frames -------------------------------------------
# one PROGRAM...: "frames/s wall-seconds" of one run: the frame loop's
# speed from the summary line, the wall time of the whole run.
one() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" --headless --frames "$frames" --empty-sram > "$work/one" 2> /dev/null
  t1=$(date +%s.%N)
  tr -d '\r' < "$work/one" |
    awk -v a="$t0" -v b="$t1" '/^frames: / { s = $4; r = $2 / (s > 0 ? s : 1) } END { print r + 0, b - a }' 
}
echo "## headless run, $frames frames of the synthetic copy, best of $rounds in turns"
lf=0 lw=1e9 wf=0 ww=1e9
for ((r = 0; r < rounds; r++)); do
  read -r f w < <(one "$linux/korvan-port-fixture" --roms "$copy")
  read -r lf lw < <(awk -v a="$lf" -v b="$lw" -v f="$f" -v w="$w" 'BEGIN { print (f > a ? f : a), (w < b ? w : b) }')
  read -r f w < <(one "$wine" "$winexe" --roms "$copy")
  read -r wf ww < <(awk -v a="$wf" -v b="$ww" -v f="$f" -v w="$w" 'BEGIN { print (f > a ? f : a), (w < b ? w : b) }')
done
echo "| | Linux | Wine | Wine / Linux |"
echo "|---|---|---|---|"
printf '| frame loop, frames/s | %.0f | %.0f | %s |\n' "$lf" "$wf" "$(ratio "$lf" "$wf")"
printf '| whole run, s | %.2f | %.2f | %s |\n' "$lw" "$ww" "$(ratio "$lw" "$ww")"
echo

# --- 3. The window program ---------------------------------------------------
# The wineserver of this prefix: the one working in its server folder,
# named after the prefix's device and inode.
prefix_server() {
  local dir p
  dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for p in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
    [[ $(readlink "/proc/$p/cwd" 2> /dev/null) == */"$dir" ]] && { echo "$p"; return; }
  done
}
# cpu_of PID: its user + system clock ticks so far.
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null || echo 0; }
# window SYSTEM: one run; prints "frames/s passes/s program-share server-share".
window() {
  local system=$1 pref="$work/prefs-$1" trace="$work/trace-$1"
  rm -rf "$pref"
  mkdir -p "$pref"
  cat > "$pref/korvan4.ini" <<EOF
[video]
scale=3
fullscreen=0
aspect=4:3
filter=sharp
scanlines=0
vsync=0
integer_scale=0
crt=off
crt_curve=0

[game]
fast_boot=0
start_screen=0
focus_pause=0
EOF
  local run=("$linux/korvan-port-fixture") p="$pref/" t=$trace c=$copy server=""
  if [[ $system == wine ]]; then
    run=("$wine" "$winexe")
    p="Z:${pref//\//\\}\\" t="Z:${trace//\//\\}" c="Z:${copy//\//\\}"
    server=$(prefix_server)
  else
    export SDL_VIDEODRIVER=x11
  fi
  local before=0
  [[ -n $server ]] && before=$(cpu_of "$server")
  QM_PREF="$p" QM_QUIT_AFTER="$seconds" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    /usr/bin/time -f "%U %S %e" -o "$work/time-$system" "${run[@]}" --roms "$c" --trace "$t" \
    > "$work/out-$system" 2>&1 || { echo "measure_wine: the $system window did not run:" >&2; cat "$work/out-$system" >&2; }
  unset SDL_VIDEODRIVER
  local after=0
  [[ -n $server ]] && after=$(cpu_of "$server")
  python3 - "$trace" "$work/time-$system" "$((after - before))" "$(getconf CLK_TCK)" <<'EOF'
import re, sys
trace, timing, server_ticks, hz = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
text = open(trace, errors='replace').read()
pacing = re.search(r"pacing: .*?, ([0-9.]+) loops/s, ([0-9.]+) emulated frames/s", text)
renderer = re.search(r"renderer: (\S+)", text)
user, system, wall = (float(v) for v in open(timing).read().split()[-3:])
print(pacing.group(2) if pacing else "?", pacing.group(1) if pacing else "?",
      "%.2f" % ((user + system) / wall if wall > 0 else 0), "%.2f" % (server_ticks / hz / wall if wall > 0 else 0),
      renderer.group(1) if renderer else "?")
EOF
}
echo "## window program, ${seconds} s, software renderer, --scale 3, CRT off, vsync off"
read -r lfps lpass lcpu _ lr < <(window linux)
read -r wfps wpass wcpu wserver wr < <(window wine)
echo "| | Linux | Wine | Wine / Linux |"
echo "|---|---|---|---|"
echo "| emulated frames/s | $lfps | $wfps | |"
echo "| passes/s | $lpass | $wpass | |"
echo "| CPU of one core, the program | $lcpu | $wcpu | $(ratio "$lcpu" "$wcpu") |"
echo "| CPU of one core, the wineserver | | $wserver | |"
echo "| renderer | $lr | $wr | |"
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
