#!/usr/bin/env bash
# Builds the programs and runs every test. On a fresh Debian machine it first
# installs the packages the build and the tests need (as root, with apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ libgtest-dev libgmock-dev)
# terminfo: the tinfo library's headers, and the terminal descriptions the
# screen-clear tests use (xterm, dumb).
packages+=(libncurses-dev ncurses-base)
# The packaging tests: roff checks, man -l, cpack -G DEB with dpkg-shlibdeps.
packages+=(groff-base man-db dpkg-dev file gzip)
# lintian checks the Debian package against Debian policy.
packages+=(lintian)
# Hamlib's rigctl and rigctld: the virtual radio's tests drive rigctl as a TS-440
# client, and the rigctld:// tests put rigctld in front of the virtual radio.
packages+=(libhamlib-utils)
# ser2net: the network ports' tests run zorvik through it to the virtual radio.
packages+=(ser2net)
# The fuzz targets (scripts/fuzz.sh).
packages+=(clang libclang-rt-14-dev)
scripts/install-packages.sh "${packages[@]}"

jobs=$(nproc)
# Every setting the tests rely on is given, whatever build/ was configured
# with before (the README's install command, for one, builds a Release).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON -DZORVIK_BUILD_TESTS=ON
cmake --build build -j "$jobs"

# The Windows program, cross-built and tested under Wine: a step of its own
# (ZORVIK_SKIP_WINDOWS=1 leaves it out).
if [ "${ZORVIK_SKIP_WINDOWS:-0}" != 1 ]; then
  scripts/test-windows.sh
fi

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/sanitize.sh

# Each fuzz target for a bounded time (about 30 s each).
scripts/fuzz.sh

# The main suite last, so that its summary closes the run.
ctest --test-dir build --output-on-failure -j "$jobs"
