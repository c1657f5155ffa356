#!/usr/bin/env bash
# Fuzzes zip_list, zip_read and inflate_raw for a bounded time (seconds,
# default 60); the other targets run through tools/fuzz.sh.
set -euo pipefail
exec bash "$(dirname "$0")/fuzz.sh" "${1:-60}" zip
