#!/usr/bin/env bash
# Times `verify` of 20 workflow images with each of the given tarnwick-cli programs, in one run
# (five rounds, alternating between the programs; medians), and prints each program's time and
# its ratio to the first's. Give an older build first to compare before and after. A program
# ending in .exe runs under Wine (tools/wine-env.sh's prefix; start it first), with the 7z.exe
# beside it where it reads packages with 7-Zip.
# Usage: verify_images.sh CLI [CLI...]
# TARNWICK_BENCH_BUILD names the linux build whose tarnwick-cli makes the images.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($# >= 1)) || { sed -n 2,8p "$0"; exit 2; }
build="${TARNWICK_BENCH_BUILD:-$root/build/linux}"
maker="$build/bin/tarnwick-cli"
source "$root/tools/wine-env.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/make_pictures.py" "$work/pictures" >/dev/null
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
pictures = os.path.join(work, "pictures")
manifest = {
    "defaults": {"boot_logo": os.path.join(pictures, "logo.jpg"),
                 "idle_channel": os.path.join(pictures, "idle_channel.bmp"),
                 "single_ipc": os.path.join(pictures, "singleipc.bmp"),
                 "version_logo": os.path.join(pictures, "versionlogo.bmp")},
    "variants": [{"output": f"NVR-{i}.bin", "model": f"NVR-{i}"} for i in range(1, 21)],
}
json.dump(manifest, open(os.path.join(work, "manifest.json"), "w"))
PY
"$maker" make --batch "$work/manifest.json" -d "$work/images" >/dev/null 2>&1
images=("$work"/images/NVR-*.bin)
((${#images[@]} == 20)) || { echo "verify_images: the batch made ${#images[@]} images, not 20" >&2; exit 1; }

run() {  # verify of the 20 images with program $1, quietly
  local program=$1
  if [[ $program == *.exe ]]; then
    local windows=()
    for image in "${images[@]}"; do windows+=("Z:${image//\//\\}"); done
    wine "$program" verify "${windows[@]}" >/dev/null 2>&1
  else
    "$program" verify "${images[@]}" >/dev/null
  fi
}
nanoseconds() {
  local start end
  start=$(date +%s%N)
  run "$1"
  end=$(date +%s%N)
  echo $((end - start))
}

for program in "$@"; do run "$program" || { echo "verify_images: $program does not verify the images" >&2; exit 1; }; done
declare -A times
for _ in 1 2 3 4 5; do
  for program in "$@"; do times[$program]+="$(nanoseconds "$program") "; done
done
first=
for program in "$@"; do
  # shellcheck disable=SC2086
  median=$(printf '%s\n' ${times[$program]} | sort -n | sed -n 3p)
  [[ -n $first ]] || first=$median
  printf '%-60s %8.1f ms  (%.2fx the first)\n' "$program" "$(echo "$median / 1000000" | bc -l)" \
    "$(echo "$median / $first" | bc -l)"
done
