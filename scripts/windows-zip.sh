#!/usr/bin/env bash
# The Windows archive: cross-builds a stripped Release of zorvik.exe with
# MinGW-w64 into build-windows-release/ and packs it with README.txt (the
# README's Windows parts) and LICENSE into
# build-windows-release/zorvik-<version>-windows-x86_64.zip (cpack -G ZIP),
# whose path it prints last. Installs the cross-compiler with apt-get when it
# is missing. scripts/test-windows.sh makes the archive this way and tests
# the program unpacked from it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake make g++-mingw-w64-x86-64

build=build-windows-release
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZORVIK_WERROR=ON -DZORVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || {
  cat "$build/build.log" >&2
  exit 1
}
rm -f "$build"/zorvik-*.zip
(cd "$build" && cpack -G ZIP) >"$build/cpack.log" 2>&1 || {
  cat "$build/cpack.log" >&2
  exit 1
}
archives=("$build"/zorvik-*-windows-x86_64.zip)
[ -f "${archives[0]}" ] || {
  echo "windows-zip.sh: cpack made no archive" >&2
  cat "$build/cpack.log" >&2
  exit 1
}
echo "$PWD/${archives[0]}"
