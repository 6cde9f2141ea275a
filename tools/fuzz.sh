#!/usr/bin/env bash
# Runs every fuzz target, sharing at most $1 seconds (default 60) between them, each starting
# from the corpus that the build wrote for it. Exits non-zero when a fuzzer finds anything.
# TARNWICK_FUZZ_BUILD names another build folder of the linux-asan preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="${TARNWICK_FUZZ_BUILD:-$root/build/linux-asan}"
[[ -d $build ]] && build=$(cd "$build" && pwd)
# target:corpus:share, the target and its corpus under $build/fuzz. The image checker, the
# inspector behind tarnwick-cli verify and the 7z reader read whole images or archives and get
# two shares of the time each; the picture reader reads headers and gets one.
targets=(fuzz_check_image:corpus:2 fuzz_inspect_image:inspect-corpus:2 fuzz_read_archive:archive-corpus:2
         fuzz_read_picture:picture-corpus:1)
shares=0
for entry in "${targets[@]}"; do shares=$((shares + ${entry##*:})); done

scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT

run_target() {
  local name=$1 corpus="$build/fuzz/$2" time=$3
  local target="$build/fuzz/$name"
  [[ -x $target ]] || { echo "fuzz target $name missing: build the linux-asan preset first" >&2; return 1; }
  [[ -d $corpus ]] || { echo "fuzz corpus missing in $corpus" >&2; return 1; }
  # A scratch copy, so that what the fuzzer adds does not grow the build's corpus.
  local work
  work=$(mktemp -d)
  scratch+=("$work")
  mkdir -p "$work/corpus"
  cp "$corpus"/* "$work/corpus/"
  local status=0
  echo "-- $name for ${time}s"
  (cd "$work" && "$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus" >"$work/fuzz.log" 2>&1) || status=$?
  tail -n 15 "$work/fuzz.log"
  if ((status != 0)); then
    echo "fuzz: $name failed on an input (exit $status); see the lines above" >&2
    # Keep what libFuzzer saved (crash-*, timeout-*, oom-*) where it can be looked at.
    local saved="$root/build/fuzz-findings/$name"
    mkdir -p "$saved"
    cp "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$saved"/ 2>/dev/null || true
  fi
  return "$status"
}

status=0
for entry in "${targets[@]}"; do
  IFS=: read -r name corpus share <<<"$entry"
  time=$((seconds * share / shares))
  ((time >= 1)) || time=1
  run_target "$name" "$corpus" "$time" || status=$?
done
exit "$status"
