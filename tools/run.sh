#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program with the given arguments.
# Without arguments it runs the headless runner on a synthetic copy of the game
# made by the build (a cartridge that shows its input and plays a tone while
# A is held) and writes a few screenshots and the sound into build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
if [ "$#" -gt 0 ]; then
  exec build/korvan-port "$@"
fi

out=build/run
mkdir -p "$out"
printf '# frames FROM TO, then the inputs held\n100 200 a\n150 300 right\n' > "$out/input.txt"
status=0
build/korvan-port-fixture --headless --frames 400 --roms build/tools/input_cart/copy \
  --script "$out/input.txt" --screenshots 50,150,250,350 --output "$out" \
  --wav "$out/sound.wav" || status=$?
rm -f "$out/input.txt"
ls -l "$out"
exit "$status"
