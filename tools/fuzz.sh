#!/usr/bin/env bash
# Runs the image checker's fuzz target for at most $1 seconds (default 60), starting from the
# corpus of images that the build wrote. Exits non-zero when the fuzzer finds anything.
# TARNWICK_FUZZ_BUILD names another build folder of the linux-asan preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="${TARNWICK_FUZZ_BUILD:-$root/build/linux-asan}"
[[ -d $build ]] && build=$(cd "$build" && pwd)
target="$build/fuzz/fuzz_check_image"
corpus="$build/fuzz/corpus"
[[ -x $target ]] || { echo "fuzz target missing: build the linux-asan preset first" >&2; exit 1; }
[[ -d $corpus ]] || { echo "fuzz corpus missing in $corpus" >&2; exit 1; }
# A scratch copy, so that what the fuzzer adds does not grow the build's corpus.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$corpus"/* "$work/corpus/"
cd "$work"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$work/corpus" >"$work/fuzz.log" 2>&1 || status=$?
tail -n 15 "$work/fuzz.log"
if ((status != 0)); then
  echo "fuzz: the checker failed on an input (exit $status); see the lines above" >&2
  # Keep what libFuzzer saved (crash-*, timeout-*, oom-*) where it can be looked at.
  saved="$root/build/fuzz-findings"
  mkdir -p "$saved"
  cp "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$saved"/ 2>/dev/null || true
  exit "$status"
fi
