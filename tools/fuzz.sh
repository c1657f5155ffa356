#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a bounded time (seconds,
# default 60). A finding fails the script and leaves its input in build-fuzz/.
#   bash tools/fuzz.sh 60               every target
#   bash tools/fuzz.sh 600 state inputs  chosen ones: zip, state, settings, inputs
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
secs=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(zip state settings inputs)
out=build-fuzz
mkdir -p "$out"
jobs=${KP_JOBS:-3}

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKP_SANITIZE=ON -DKP_FUZZ=ON > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "$jobs" --target "${targets[@]/#/fuzz_}"

seed() {   # seed NAME: a small starting corpus for each target
  local dir="$out/corpus_$1"
  mkdir -p "$dir"
  case $1 in
  zip)
    python3 tools/synth_copy/synth_copy.py zips "$out/seed"
    find "$out/seed" -name '*.zip' -size -64k -exec cp {} "$dir/" \; ;;
  state) printf '' > "$dir/none" ;;
  settings)
    printf '[video]\nscale=3\nfilter=soft\n[game]\nroms=/games/k4\nturbo=1\n[gamepad1]\ndevice=0300abcd\nprofile=2\n[keys1]\nup=Up\na=Z\n' > "$dir/basic.ini" ;;
  inputs)
    printf '# script\n0 10 a start1\n20\t30 right coin2 test\nE 5 ff fe ff 1f 80\nC 100 200 P1 fe\n12,out.txt\n1,0,5,cap.bmp\n' > "$dir/basic.txt" ;;
  esac
}

for t in "${targets[@]}"; do
  seed "$t"
  echo "== fuzz_$t for $secs s"
  (cd "$out" && "tools/fuzz_$t/fuzz_$t" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="finding_${t}_" "corpus_$t" 2>&1 | grep -v '^#[0-9]' | tail -25)
done
