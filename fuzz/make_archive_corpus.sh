#!/usr/bin/env bash
# Writes the starting archives for the 7z reader's fuzz target: packages as 7-Zip makes them
# with each method and layout the reader must handle.
# Usage: make_archive_corpus.sh <7-Zip program> <corpus folder> <scratch folder>
set -euo pipefail
sevenzip=$1 corpus=$2 scratch=$3
rm -rf "$corpus" "$scratch"
mkdir -p "$corpus" "$scratch/small/cust/empty" "$scratch/many/cust"
cust="$scratch/small/cust"
printf '<?xml version="1.0" encoding="gb2312" ?>\r\n<CUR_CONFIG>\r\n    <SETTIME DATA="Apr  3 2020 09:41:23" />\r\n</CUR_CONFIG>\r\n' \
  > "$cust/currentconfig.xml"
printf '<?xml version="1.0" encoding="gb2312" ?>\r\n<SPECIFIC_CONFIG MODEL="NVR-1" />\r\n' > "$cust/specific.xml"
: > "$cust/empty.txt"
# A small bitmap-like picture: a header, then rows that repeat.
{ printf 'BM'; head -c 52 /dev/zero; for _ in $(seq 1 64); do printf '\x10\x20\x30%.0s' $(seq 1 32); done; } \
  > "$cust/versionlogo.bmp"
for i in $(seq 1 40); do printf 'entry %d\n' "$i" > "$scratch/many/cust/$i.txt"; done

pack() {
  local name=$1 folder=$2
  shift 2
  (cd "$folder" && "$sevenzip" a -t7z -bd -y "$@" "$corpus/$name.7z" cust >/dev/null)
}
pack lzma2 "$scratch/small" -m0=LZMA2
pack lzma "$scratch/small" -m0=LZMA
pack bcj "$scratch/small" -m0=LZMA -mf=BCJ
pack bcj2 "$scratch/small" -m0=LZMA2 -mf=BCJ2
pack copy "$scratch/small" -m0=Copy
pack not-solid "$scratch/small" -ms=off
pack plain-header "$scratch/small" -mhc=off
pack delta "$scratch/small" -mf=Delta:4
pack many "$scratch/many"
rm -rf "$scratch"
