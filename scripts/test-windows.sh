#!/usr/bin/env bash
# The Windows program, on this Linux machine: cross-builds zorvik.exe and the
# unit tests with MinGW-w64 into build-windows/, runs the unit tests under
# Wine, then runs zorvik.exe end to end under Wine with COM1 mapped to a
# pseudo-terminal standing in for the radio (tests/wine). Last it makes the
# Windows archive (scripts/windows-zip.sh), checks what it holds, and runs the
# same end-to-end tests on the zorvik.exe unpacked from it. Installs the
# cross-compiler and Wine with apt-get when they are missing. scripts/test.sh
# runs this after the Linux tests.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ libgtest-dev googletest g++-mingw-w64-x86-64 wine wine64)
scripts/install-packages.sh "${packages[@]}"

build=build-windows
jobs=${JOBS:-$(nproc)}
started=$SECONDS
step() { printf '\n=== Windows: %s (%d s in)\n' "$1" $((SECONDS - started)); }

step "cross-building zorvik.exe and the unit tests with MinGW-w64"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON -DZORVIK_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

# A fresh Wine prefix of our own, in which COM1 is the link that the end-to-end
# test points at its pseudo-terminal. Wine's own output goes to a file: its
# helper processes outlive the command that started them and would hold any
# pipe they were given open.
step "preparing a fresh Wine prefix with COM1 mapped in its registry"
wine_dir="$PWD/$build/wine"
export WINEPREFIX="$wine_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
com1_link="$wine_dir/com1"
wine_log="$wine_dir/wine.log"
wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
: >"$wine_log"
wineboot -i </dev/null >>"$wine_log" 2>&1
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$com1_link" /f </dev/null >>"$wine_log" 2>&1
wineserver -w # the ports are read when the next session starts
# One server for all the runs that follow, started once so that no test's
# pipes are inherited by it; the first command boots the session.
wineserver -p </dev/null >>"$wine_log" 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit </dev/null >>"$wine_log" 2>&1
# Wine has given every port without a registry entry one of the machine's
# own serial devices (COM2 is /dev/ttyS0, here the system console): only
# COM1 may lead anywhere.
for port in "$WINEPREFIX"/dosdevices/com*; do
  [ "$port" = "$WINEPREFIX/dosdevices/com1" ] || rm -f "$port"
done
if [ "$(readlink "$WINEPREFIX/dosdevices/com1")" != "$com1_link" ]; then
  echo "test-windows.sh: COM1 does not lead to $com1_link:" >&2
  ls -l "$WINEPREFIX/dosdevices" >&2
  exit 1
fi

step "unit tests under Wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

step "zorvik.exe end to end under Wine"
cmake -S tests/wine -B "$build/wine-tests" -DZORVIK_WINDOWS_EXE="$PWD/$build/zorvik.exe" -DZORVIK_WERROR=ON
cmake --build "$build/wine-tests" -j "$jobs"
ctest --test-dir "$build/wine-tests" --output-on-failure

step "the Windows archive: made, unpacked and checked"
archive=$(JOBS=$jobs scripts/windows-zip.sh | tail -n 1)
unpacked="$build/archive"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$archive")
folder="$unpacked/$(basename "$archive" .zip)"
archive_fault() {
  echo "test-windows.sh: $archive: $*" >&2
  exit 1
}
[ "$(ls -A "$unpacked")" = "$(basename "$folder")" ] || archive_fault "not one folder named as the archive"
[ "$(ls -A "$folder" | tr '\n' ' ')" = "LICENSE README.txt zorvik.exe " ] ||
  archive_fault "holds $(ls -A "$folder" | tr '\n' ' '), not LICENSE README.txt zorvik.exe"
cmp -s LICENSE "$folder/LICENSE" || archive_fault "LICENSE is not the source's"
# README.txt: Windows line ends throughout; what a Windows user needs, in
# cmd's and PowerShell's forms: the ports, the line, the exit statuses, the
# settings and --status; and every section it points to is in it.
! grep -q $'[^\r]$\|^$' "$folder/README.txt" || archive_fault "README.txt has a line without CR LF"
for line in 'set ZORVIK_COM1=COM3' '$env:ZORVIK_COM1 = "COM3"' 'setx ZORVIK_COM1 COM3' \
  '### Using zorvik.exe' '| 36 | TUNE ANTENNA | `;AT1;` |' '#### Ports: `ZORVIK_COMn`' \
  '#### Line settings: `ZORVIK_COMn_LINE`' 'set ZORVIK_COM1_LINE=4800,8N2' \
  '$env:ZORVIK_COM1_LINE = "4800,8N2"' '#### Exit status' '| status | meaning |' \
  '#### Confirming, strict runs and tracing' '#### The radio'"'"'s status: `--status`' \
  'cmd /c "set ZORVIK_CONFIRM=1&& set ZORVIK_TRACE=1&& zorvik 1 5 14111.510"' \
  '$env:ZORVIK_CONFIRM = "1"; $env:ZORVIK_TRACE = "1"' 'zorvik 1 5 %1 <NUL >NUL' \
  'switch ($LASTEXITCODE) {' '### Radio families' 'set ZORVIK_COM1_RADIO=ts2000' \
  '$env:ZORVIK_COM1_RADIO = "ts2000"'; do
  grep -qF -- "$line"$'\r' "$folder/README.txt" || archive_fault "README.txt lacks [$line]"
done
for setting in ZORVIK_COMn ZORVIK_COMn_LINE ZORVIK_COMn_RADIO ZORVIK_CONFIRM ZORVIK_STRICT ZORVIK_TRACE --status; do
  grep -qF -- "\`$setting" "$folder/README.txt" || archive_fault "README.txt does not tell of $setting"
done
readme_text=$(tr -d '\r' <"$folder/README.txt")
while IFS= read -r section; do
  grep -q "^#* $section" <<<"$readme_text" ||
    archive_fault "README.txt points to *$section*, which it does not have"
done < <(grep -o '\*[A-Z][^*]*\*' <<<"$readme_text" | tr -d '*' | sort -u)
! grep -qF -- '### Building it' "$folder/README.txt" || archive_fault "README.txt tells how to build"
# Stripped: no symbols, no debugging information.
! x86_64-w64-mingw32-objdump -h "$folder/zorvik.exe" | grep -q '\.debug' ||
  archive_fault "zorvik.exe has debugging information"
x86_64-w64-mingw32-nm "$folder/zorvik.exe" 2>&1 | grep -q 'no symbols' || archive_fault "zorvik.exe has symbols"

step "the archive's zorvik.exe end to end under Wine"
cmake -S tests/wine -B "$build/wine-tests" -DZORVIK_WINDOWS_EXE="$PWD/$folder/zorvik.exe" -DZORVIK_WERROR=ON
cmake --build "$build/wine-tests" -j "$jobs"
ctest --test-dir "$build/wine-tests" --output-on-failure

step "done"
