#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not yet
# installed, with apt-get (through sudo when not root). Does nothing when all
# are there, so the test scripts can call it on every run.
#
#   scripts/install-packages.sh cmake g++ libgtest-dev
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0
echo "install-packages.sh: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
