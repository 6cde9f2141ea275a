#!/usr/bin/env bash
# Times `tarnwick-cli verify` of a 1 GiB image against `cat IMAGE > /dev/null` in the same run
# and prints the ratio: verify reads the file once, so it should cost little more than reading
# it. Three rounds of each, alternating, with the file in the page cache (a first cat warms
# it); the medians are compared. Also prints verify's peak memory. Needs about 2 GiB in $TMPDIR.
# TARNWICK_BENCH_BUILD names another build folder for the linux preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="${TARNWICK_BENCH_BUILD:-$root/build/linux}"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target tarnwick_cli make_bench_image >/dev/null
cli="$build/bin/tarnwick-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A real package and logo, so that verify also lists the archive and reads the documents.
mkdir -p "$work/package/cust"
printf '<?xml version="1.0" encoding="gb2312" ?>\r\n<CUR_CONFIG>\r\n    <SETTIME DATA="Apr  3 2020 09:41:23" />\r\n</CUR_CONFIG>\r\n' \
  >"$work/package/cust/currentconfig.xml"
(cd "$work/package" && 7zz a -bso0 -bsp0 "$work/cust.7z" cust)
python3 tools/make_pictures.py "$work/pictures" >/dev/null
image="$work/firmware.bin"
"$build/bench/make_bench_image" "$work/cust.7z" "$work/pictures/logo.jpg" "$work" "$image"
"$cli" verify "$image" >/dev/null || { echo "verify_vs_cat: the image does not verify" >&2; exit 1; }

nanoseconds() {  # the wall time of a command
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
ms() { echo "$(($1 / 1000000)) ms"; }

cat "$image" >/dev/null
cats=() verifies=()
for _ in 1 2 3; do
  cats+=("$(nanoseconds sh -c 'cat "$1" > /dev/null' sh "$image")")
  verifies+=("$(nanoseconds "$cli" verify "$image")")
done
cat_ns=$(median "${cats[@]}")
verify_ns=$(median "${verifies[@]}")
size=$(stat -c %s "$image")
peak=$(python3 -c 'import resource, subprocess, sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$cli" verify "$image")
ratio=$((verify_ns * 100 / cat_ns))
echo "image:  $size bytes"
echo "cat:    $(ms "$cat_ns") ($((size * 1000 / cat_ns)) MB/s), median of $(for t in "${cats[@]}"; do ms "$t"; done | paste -sd ' ')"
echo "verify: $(ms "$verify_ns") ($((size * 1000 / verify_ns)) MB/s), median of $(for t in "${verifies[@]}"; do ms "$t"; done | paste -sd ' ')"
echo "ratio verify/cat: $((ratio / 100)).$(printf '%02d' $((ratio % 100)))"
echo "verify peak memory: $peak KiB"
