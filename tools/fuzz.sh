#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a bounded time (seconds,
# default 60), KP_JOBS of them at once (default 3). A finding fails the
# script and leaves its input in build-fuzz/.
#   bash tools/fuzz.sh 60               every target
#   bash tools/fuzz.sh 600 state inputs  chosen ones: zip, state, settings, inputs,
#                                        sounds, resume, progress, records, slot, png
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
secs=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(zip state settings inputs sounds resume progress records slot png)
out=build-fuzz
mkdir -p "$out"
jobs=${KP_JOBS:-3}

cmake --preset fuzz > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
# A finding's stack with names: clang's own symbolizer (the llvm-14 package).
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer UBSAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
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
  sounds)
    printf '; names\n[names]\n1A05=Big blast\r\n0830= Theme two\n05=short key\n[rumble]\n1A05=strong\n[vibracion]\n1823=leve\n' > "$dir/basic.ini" ;;
  resume) printf 'mission=3\nscore=123450\nsaved=1765000000000000000\n' > "$dir/basic.ini" ;;
  progress) printf '; progress\nunlocked=3\nboss_rush=1\n' > "$dir/basic.ini" ;;
  records) printf '; records\nmission1=3600,1000\nmission6=90000,25000\narcade=50000,4\nrush=7200,6\n' > "$dir/basic.ini" ;;
  slot) printf '' > "$dir/none"; printf '\356\000\020' > "$dir/cut" ;;
  png)
    python3 - "$dir/small.png" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(bytes([x * 60, y * 80, 200, 255 - x * 40]) for x in range(4)) for y in range(3))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PNG
    ;;
  esac
}

# fuzz NAME: one target for the time given; its output goes to
# $out/fuzz_NAME.log and its exit code to $out/fuzz_NAME.code.
fuzz() {
  local code=0
  (cd "$out" && "tools/fuzz_$1/fuzz_$1" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="finding_${1}_" "corpus_$1") > "$out/fuzz_$1.log" 2>&1 || code=$?
  echo "$code" > "$out/fuzz_$1.code"
}

# Each target runs on one core: as many run at once as there are jobs.
for t in "${targets[@]}"; do
  seed "$t"
  rm -f "$out/fuzz_$t.code"
done
running=0
for t in "${targets[@]}"; do
  if ((running == jobs)); then
    wait -n
    running=$((running - 1))
  fi
  echo "== fuzz_$t for $secs s"
  fuzz "$t" &
  running=$((running + 1))
done
wait
failed=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t"
  grep -v '^#[0-9]' "$out/fuzz_$t.log" | tail -25
  if [[ $(cat "$out/fuzz_$t.code" 2>/dev/null) != 0 ]]; then
    echo "fuzz_$t failed: its input is in $out/ (finding_${t}_*)" >&2
    failed=1
  fi
done
exit "$failed"
