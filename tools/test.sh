#!/usr/bin/env bash
# Every test: the native suite, the sanitizer suite with a bounded fuzz run, and the Windows
# suite under Wine, with the run command started twice before it, and the release zip built
# twice to the same bytes. Installs what it needs first. Exits non-zero on any failure.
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

source tools/wine-env.sh
trap 'wine_shut_down; stop_display' EXIT
start_display

echo "== the run command, twice in a row without a person =="
bash tests/scripts/run_command_test.sh

echo "== Windows build under Wine (windows) =="
wine_warm_up
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
suite_limit=${TARNWICK_WINDOWS_SUITE_TIMEOUT:-3600}
status=0
timeout "$suite_limit" ctest --preset windows || status=$?
if ((status == 124)); then echo "test: the Windows suite did not finish within $suite_limit s" >&2; fi
((status == 0)) || exit "$status"

echo "== the release zip, built twice =="
bash tests/scripts/release_test.sh
