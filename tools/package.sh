#!/usr/bin/env bash
# Builds the release archive dist/Tarnwick-<version>-win64.zip: Tarnwick.exe, the console
# program tarnwick-cli.exe, the Windows 7-Zip (7z.exe) with its licence texts, the default pictures and a short readme, in one
# folder that runs wherever it is unzipped, with nothing to install.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/setup.sh
# TARNWICK_BUILD_DIR picks another build folder than the preset's own.
build="${TARNWICK_BUILD_DIR:-$root/build/windows}"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target Tarnwick tarnwick_cli

version=$(sed -n 's/^project(Tarnwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="Tarnwick-$version-win64"
bin="$build/bin"
deps="${TARNWICK_DEPS:-$root/.deps}"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
out="$stage/$name"
mkdir -p "$out/picture" "$out/licenses"
cp "$bin/Tarnwick.exe" "$bin/tarnwick-cli.exe" "$bin/7z.exe" "$out/"
cp "$bin"/picture/* "$out/picture/"
cp "$deps/7zip-win/7z-LICENSE.txt" "$out/licenses/7z-package-LICENSE.txt"
cp /usr/share/doc/7zip/copyright "$out/licenses/7-Zip-LICENSE.txt"

# Windows editors expect CRLF; the byte-order mark lets old Notepad read the Chinese lines.
{
  printf '\xEF\xBB\xBF'
  sed 's/$/\r/' <<README
Tarnwick $version (64-bit Windows)

Tarnwick builds OEM customisation firmware images for network video recorders
(firmware 6.0.6.1015 or later): model name, boot logo, the channel-not-added,
idle-channel and version-information pictures, or clearing all customisation.

Running: unzip this folder anywhere and start Tarnwick.exe. Nothing is installed
and no settings are stored. Keep 7z.exe beside Tarnwick.exe: it packs the
customisation archive. The picture folder holds placeholder pictures of the right
sizes to replace with your own:
  picture\\logo.jpg          boot logo, 24-bit JPEG, 1280x720, under 128 KB
  picture\\singleipc.bmp     channel not added, 24-bit BMP, 120x50
  picture\\idle_channel.bmp  idle channel, 24-bit BMP, 130x100
  picture\\versionlogo.bmp   version information, 24-bit BMP, 100x100

Each Generate writes the image where you choose and leaves a copy of its
archive, cust.7z, beside Tarnwick.exe.

tarnwick-cli.exe, a console program, looks inside images from a command prompt
or a script: "tarnwick-cli info IMAGE" shows the header, "tarnwick-cli verify
IMAGE..." checks images fully (exit status 0 when all are OK), and "tarnwick-cli
extract IMAGE -o FOLDER" writes their pieces. "tarnwick-cli --help" tells more.

运行：解压到任意文件夹，双击 Tarnwick.exe 即可，无需安装。请保持 7z.exe 与
Tarnwick.exe 在同一文件夹。picture 文件夹中是各尺寸的占位图片，请换成贵公司的图片。

7-Zip: 7z.exe is the console 7-Zip (7za) from the 7zip-bin package. Its licence
texts are in the licenses folder: 7-Zip-LICENSE.txt (7-Zip's copyright: GNU LGPL
2.1 or later, some parts BSD-3-clause or public domain) and 7z-package-LICENSE.txt
(the licence of the package it came in).
README
} > "$out/README.txt"

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && zip -q -r -X "$root/dist/$name.zip" "$name")
echo "package: dist/$name.zip"
unzip -l "dist/$name.zip"
