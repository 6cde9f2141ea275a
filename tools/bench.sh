#!/usr/bin/env bash
# Builds the linux preset's benchmarks and runs them, then prints the ratios they are judged by:
# CRC-32 throughput against ISA-L called directly, zlib and the byte table; checking every
# section CRC of a 1 GiB image against `cat IMAGE > /dev/null`; and writing and checking an
# image with two 512 MiB sections. Needs about 3 GiB in $TMPDIR and some minutes.
# TARNWICK_BENCH_BUILD names another build folder for the linux preset;
# TARNWICK_BENCH_IMAGE_MIB another size for the section-check image.
# Exits non-zero when a ratio misses its goal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="${TARNWICK_BENCH_BUILD:-$root/build/linux}"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bench_crc32 bench_section_crc bench_image
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Repeated and interleaved, so that load from elsewhere on the machine falls on all alike.
repeat=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
        --benchmark_report_aggregates_only=true --benchmark_out_format=json)
"$build/bench/bench_crc32" "${repeat[@]}" --benchmark_out="$out/crc32.json"
"$build/bench/bench_section_crc" "${repeat[@]}" --benchmark_out="$out/sections.json"
"$build/bench/bench_image" --benchmark_counters_tabular=true
echo
python3 bench/ratios.py "$out/crc32.json" "$out/sections.json"
