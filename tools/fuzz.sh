#!/usr/bin/env bash
# Runs each fuzz target for at most $1 seconds (default 60): the image checker and the
# inspector behind tarnwick-cli verify, each starting from the corpus of images that the build
# wrote. Exits non-zero when the fuzzer finds anything.
# TARNWICK_FUZZ_BUILD names another build folder of the linux-asan preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="${TARNWICK_FUZZ_BUILD:-$root/build/linux-asan}"
[[ -d $build ]] && build=$(cd "$build" && pwd)

# fuzz_target corpus_folder
run_target() {
  local target="$build/fuzz/$1" corpus="$build/fuzz/$2"
  [[ -x $target ]] || { echo "fuzz target $1 missing: build the linux-asan preset first" >&2; exit 1; }
  [[ -d $corpus ]] || { echo "fuzz corpus missing in $corpus" >&2; exit 1; }
  # A scratch copy, so that what the fuzzer adds does not grow the build's corpus.
  local work
  work=$(mktemp -d)
  mkdir -p "$work/corpus"
  cp "$corpus"/* "$work/corpus/"
  local status=0
  echo "-- $1"
  (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/corpus" >"$work/fuzz.log" 2>&1) || status=$?
  tail -n 15 "$work/fuzz.log"
  if ((status != 0)); then
    echo "fuzz: $1 failed on an input (exit $status); see the lines above" >&2
    # Keep what libFuzzer saved (crash-*, timeout-*, oom-*) where it can be looked at.
    local saved="$root/build/fuzz-findings/$1"
    mkdir -p "$saved"
    cp "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$saved"/ 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
  fi
  rm -rf "$work"
}

run_target fuzz_check_image corpus
run_target fuzz_inspect_image inspect-corpus
