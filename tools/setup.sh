#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian 12 machine (run as root).
# Safe to run again: each step is skipped when what it provides is already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps="${TARNWICK_DEPS:-$here/.deps}"
mkdir -p "$deps"
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei locales imagemagick xdotool
  libz-mingw-w64-dev libtinyxml-dev googletest libgtest-dev libbenchmark-dev zlib1g-dev
  7zip dpkg-dev nodejs npm zip unzip python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with a node install that is not Debian's; do not fight it.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == npm || $p == nodejs ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Chinese locale, so Wine answers GetACP() with 936 and shows Chinese texts.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# Windows 7-Zip: the console build shipped inside the npm package, renamed 7z.exe.
sevenzip="$deps/7zip-win"
if [[ ! -f $sevenzip/7z.exe ]]; then
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent 7zip-bin@5.2.0 >/dev/null && tar xzf 7zip-bin-5.2.0.tgz)
  mkdir -p "$sevenzip"
  cp "$tmp/package/win/x64/7za.exe" "$sevenzip/7z.exe"
  cp "$tmp/package/LICENSE" "$sevenzip/7z-LICENSE.txt" 2>/dev/null \
    || cp "$(find "$tmp/package" -maxdepth 1 -iname 'licen*' | head -n 1)" "$sevenzip/7z-LICENSE.txt"
  rm -rf "$tmp"
fi

# TinyXML sources with Debian's patches, for the MinGW build (Debian ships only the Linux library).
tinyxml="$deps/tinyxml"
if [[ ! -f $tinyxml/tinyxml.cpp ]]; then
  apt_state="$deps/apt-src"
  mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
  mkdir -p "$apt_state/parts"
  # The same archives the machine installs from, asked for their source packages.
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > "$apt_state/parts/src.sources"
  else
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$apt_state/parts/src.list"
  fi
  opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_state/parts"
        -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache")
  apt-get "${opts[@]}" update -qq
  work=$(mktemp -d)
  (cd "$work" && apt-get "${opts[@]}" source --download-only tinyxml >/dev/null \
     && dpkg-source -q -x tinyxml_*.dsc src >/dev/null)
  rm -rf "$tinyxml" && mv "$work/src" "$tinyxml"
  rm -rf "$work"
fi

echo "setup: done"
