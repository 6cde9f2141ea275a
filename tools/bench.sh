#!/usr/bin/env bash
# Builds the linux preset's benchmarks and runs them: CRC-32 throughput against zlib, then
# writing and checking an image with two 512 MiB sections (needs about 2 GiB in $TMPDIR).
# TARNWICK_BENCH_BUILD names another build folder for the linux preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="${TARNWICK_BENCH_BUILD:-$root/build/linux}"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bench_crc32 bench_image
"$build/bench/bench_crc32"
"$build/bench/bench_image" --benchmark_counters_tabular=true
