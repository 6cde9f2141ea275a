#!/usr/bin/env bash
# Every test: the native suite, the sanitizer suite with a bounded fuzz run, and the Windows
# suite under Wine. Installs what it needs first. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/setup.sh
jobs=$(nproc)

echo "== native (linux) =="
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"

echo "== native with AddressSanitizer and UndefinedBehaviorSanitizer (linux-asan) =="
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j "$jobs"
ctest --preset linux-asan -j "$jobs"

echo "== fuzzing the image checker and the inspector (bounded) =="
bash tools/fuzz.sh 60

echo "== Windows build under Wine (windows) =="
source tools/wine-env.sh
trap 'wine_shut_down; stop_display' EXIT
start_display
wine_warm_up
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows
