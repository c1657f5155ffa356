#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program.
#
# Without arguments, on a desktop, it opens the window program on a
# synthetic copy of the game that the build makes (a test cartridge that
# shows its frame counter and input and plays a tone), with its settings in
# build/run/prefs/; without a desktop it runs the headless runner on that
# copy and writes a few screenshots and the sound into build/run/.
# With arguments (your copy: GAME or --roms GAME, or --headless ...) it runs
# build/korvan-port with them; so does a build without the synthetic copy,
# whose window program then asks for your copy.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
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
ls -l "$out"
exit "$status"
