#!/usr/bin/env bash
# Runs the image checker's fuzz target for at most $1 seconds (default 60) from its corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/linux-asan"
target="$build/fuzz/fuzz_check_image"
corpus="$build/fuzz/corpus"
[[ -x $target ]] || { echo "fuzz target missing: build the linux-asan preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$corpus"/* "$work/corpus/" 2>/dev/null || true
cd "$work"
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$work/corpus" 2>&1 | tail -n 15
