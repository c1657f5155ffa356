#!/usr/bin/env bash
# Installs what is missing, builds the program, and runs it.
#
# Without arguments, on a desktop, it opens the window program on a
# synthetic copy of the game that the build makes (a test cartridge that
# shows its frame counter and input and plays a tone), with its settings in
# build/run/prefs/; without a desktop it runs the headless runner on that
# copy and writes a few screenshots and the sound into build/run/.
# With arguments (your copy: GAME or --roms GAME, or --headless ...) it runs
# build/korvan-port with them; so does a build without the synthetic copy,
# whose window program then asks for your copy.
# It builds only what it runs (CMakePresets.json's build "program"): the
# program, the fixture program and the synthetic copy, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  cat <<'USAGE'
Usage: bash tools/run.sh [ARGUMENTS...]
Installs what is missing, builds build/korvan-port, and runs it.
  (none)             on a desktop: the window program on the build's synthetic
                     copy of the game; without one: a headless run of it, whose
                     screenshots and sound go to build/run/
  GAME, --roms GAME  the program on your copy of the game
  ...                any other arguments go to build/korvan-port
                     (build/korvan-port --help lists them)
USAGE
  exit 0
fi
bash tools/deps.sh
cmake --preset release > /dev/null
cmake --build --preset program -j "$(nproc)"
copy=build/tools/input_cart/copy
if [ "$#" -gt 0 ] || [ ! -x build/korvan-port-fixture ] || [ ! -d "$copy" ]; then
  exec build/korvan-port "$@"
fi

out=build/run
mkdir -p "$out"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mkdir -p "$out/prefs"
  QM_PREF="$PWD/$out/prefs/" exec build/korvan-port-fixture --roms "$copy"
fi

echo "No display: running the headless runner on the synthetic copy instead."
printf '# frames FROM TO, then the inputs held\n100 200 a\n150 300 right\n' > "$out/input.txt"
status=0
build/korvan-port-fixture --headless --frames 400 --roms "$copy" \
  --script "$out/input.txt" --screenshots 50,150,250,350 --output "$out" \
  --wav "$out/sound.wav" || status=$?
rm -f "$out/input.txt"
echo
if [[ $status == 0 ]]; then
  echo "The headless run of the synthetic copy ($copy) made, in $PWD/$out:"
  echo "the screenshots of frames 50, 150, 250 and 350 and the sound of its 400 frames (sound.wav):"
else
  echo "The headless run ended with $status; what it made is in $PWD/$out:"
fi
ls -l "$out"
echo "The program is $PWD/build/korvan-port: bash tools/run.sh GAME runs it on your copy."
exit "$status"
