#!/usr/bin/env bash
# Fuzzes zip_list, zip_read and inflate_raw with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer for a bounded time (seconds, default 60).
#   bash tools/fuzz_zip.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
secs=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I. \
  tools/fuzz_zip/fuzz_zip.cpp gamedata/zip.cpp gamedata/inflate.cpp gamedata/digest.cpp \
  gamedata/file_io.cpp -o "$out/fuzz_zip"
python3 tools/synth_copy/synth_copy.py zips "$out/seed"
find "$out/seed" -name '*.zip' -size -64k -exec cp {} "$out/corpus/" \;
"$out/fuzz_zip" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
rm -f /tmp/kp_fuzz_zip_*.zip
