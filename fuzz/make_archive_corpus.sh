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

# A document nested far deeper than a recursive parser could follow.
mkdir -p "$scratch/deep/cust"
{ printf '<?xml version="1.0" encoding="gb2312" ?>\r\n'; printf '<a>%.0s' $(seq 1 20000); } \
  > "$scratch/deep/cust/currentconfig.xml"
pack deep-nesting "$scratch/deep" -m0=LZMA2

# Two entries that reach one file: 7-Zip will not store one name twice, so a second name of
# the same length is packed and then spelt like the first, with the directory's CRCs made
# right again (the directory is left unpacked, so its names can be found).
mkdir -p "$scratch/twice/cust"
printf '<SPECIFIC_CONFIG MODEL="A" />\r\n' > "$scratch/twice/cust/specific.xml"
printf '<SPECIFIC_CONFIG MODEL="B" />\r\n' > "$scratch/twice/cust/specifiX.xml"
pack same-name-twice "$scratch/twice" -m0=Copy -mhc=off
python3 - "$corpus/same-name-twice.7z" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
offset, size = struct.unpack_from("<QQ", data, 12)
start = 32 + offset
header = bytes(data[start:start + size]).replace("specifiX".encode("utf-16-le"), "specific".encode("utf-16-le"))
data[start:start + size] = header
struct.pack_into("<I", data, 28, zlib.crc32(header))
struct.pack_into("<I", data, 8, zlib.crc32(bytes(data[12:32])))
open(path, "wb").write(data)
PY
rm -rf "$scratch"
