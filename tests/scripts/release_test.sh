#!/usr/bin/env bash
# The release twice, from the build the tests used and from a fresh second build folder: the
# two zips must be the same bytes, dated as the last commit, checked by their SHA256SUMS, and
# carry 7-Zip's licence texts for the very 7z.exe they hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
fail() { echo "release test: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
second_build="${TARNWICK_RELEASE_CHECK_BUILD_DIR:-$root/build/release-check}"
# The second folder starts empty, so that at least one side compiles and links everything now.
rm -rf "$second_build"

echo "== release, first build (${TARNWICK_BUILD_DIR:-build/windows}) =="
env -u SOURCE_DATE_EPOCH TARNWICK_DIST_DIR="$work/first" bash tools/package.sh >"$work/first.log" 2>&1 \
  || { cat "$work/first.log"; fail "the first release build failed"; }
echo "== release, second build ($second_build) =="
env -u SOURCE_DATE_EPOCH TARNWICK_BUILD_DIR="$second_build" TARNWICK_DIST_DIR="$work/second" \
  bash tools/package.sh >"$work/second.log" 2>&1 \
  || { cat "$work/second.log"; fail "the second release build failed"; }

version=$(sed -n 's/^project(Tarnwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_name="Tarnwick-$version-win64.zip"
first="$work/first/$zip_name"
second="$work/second/$zip_name"
[[ -f $first && -f $second ]] || fail "$zip_name was not written"

(cd "$work/first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the zip"
[[ $(cat "$work/first/SHA256SUMS") == *" $zip_name" ]] || fail "SHA256SUMS does not name $zip_name"

epoch=$(git log -1 --format=%ct)
python3 - "$first" "$second" "$epoch" "$root/.deps/7zip-win/7z-LICENSE.txt" <<'PY' || fail "see above"
import re, struct, sys, time, zipfile

first, second, epoch, npm_licence = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
problems = []

a, b = zipfile.ZipFile(first), zipfile.ZipFile(second)
if open(first, "rb").read() != open(second, "rb").read():
    names_a, names_b = a.namelist(), b.namelist()
    if names_a != names_b:
        problems.append(f"the two zips list other entries: {names_a} / {names_b}")
    for info in a.infolist():
        if info.filename in names_b:
            other = b.getinfo(info.filename)
            if a.read(info) != b.read(other):
                problems.append(f"{info.filename} differs between the two builds")
            elif (info.date_time, info.external_attr) != (other.date_time, other.external_attr):
                problems.append(f"{info.filename} has another date or mode in the second zip")
    problems.append("the two release zips are not the same bytes")

names = a.namelist()
if names != sorted(names):
    problems.append("entries are not in sorted order")
stamp = time.gmtime(epoch)
expected_time = stamp[:5] + (stamp[5] // 2 * 2,)
for info in a.infolist():
    if info.date_time != expected_time:
        problems.append(f"{info.filename} is dated {info.date_time}, not the last commit {expected_time}")
    mode = info.external_attr >> 16
    if mode not in (0o040755, 0o100644):
        problems.append(f"{info.filename} has mode {oct(mode)}")

top = names[0]
def text(name):
    return a.read(top + name).decode("utf-8").replace("\r\n", "\n")

# The programs: no link time in the header (the build stamp's own date is compared above,
# through the bytes of two builds made minutes apart).
for program in ("Tarnwick.exe", "tarnwick-cli.exe"):
    data = a.read(top + program)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        problems.append(f"{program} is not a PE file")
    elif struct.unpack_from("<I", data, header + 8)[0] != 0:
        problems.append(f"{program} carries a link time stamp")

# 7-Zip: the version in the notice is the one of the 7z.exe shipped, and the texts are whole.
exe = a.read(top + "7z.exe")
# In the version resource a key is followed by padding and its value, all in UTF-16.
found = re.search(rb"P\0r\0o\0d\0u\0c\0t\0V\0e\0r\0s\0i\0o\0n\0(?:\0\0)+((?:[0-9.]\0)+)", exe)
shipped = found.group(1).decode("utf-16-le") if found else None
notice = text("licenses/7-Zip-NOTICE.txt")
if not shipped:
    problems.append("no version found in 7z.exe")
else:
    for needed in (f"7-Zip {shipped} (x64)", "Copyright (c) 1999-2021",
                   "GNU Lesser General Public License", "version 2.1",
                   "https://www.7-zip.org/download.html",
                   f"7z{shipped.replace('.', '')}-src.7z", "LGPL-2.1.txt"):
        if needed not in notice:
            problems.append(f"7-Zip-NOTICE.txt does not say {needed!r}")
if text("licenses/LGPL-2.1.txt") != open("/usr/share/common-licenses/LGPL-2.1", encoding="utf-8").read():
    problems.append("licenses/LGPL-2.1.txt is not the complete GNU LGPL 2.1")
if text("licenses/7zip-bin-LICENSE.txt") != open(npm_licence, encoding="utf-8").read():
    problems.append("licenses/7zip-bin-LICENSE.txt is not the npm package's licence")
readme = text("README.txt")
licences = [n[len(top + "licenses/"):] for n in names if n.startswith(top + "licenses/") and not n.endswith("/")]
for name in licences:
    if name not in readme:
        problems.append(f"README.txt does not mention licenses/{name}")
if sorted(licences) != ["7-Zip-NOTICE.txt", "7zip-bin-LICENSE.txt", "LGPL-2.1.txt"]:
    problems.append(f"the licenses folder holds {licences}")

for problem in problems:
    print("release test:", problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "release test: two builds gave the same zip ($(cut -d' ' -f1 "$work/first/SHA256SUMS")), dated as the last commit, with 7-Zip's licence texts"
