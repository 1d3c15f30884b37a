#!/usr/bin/env bash
# Benchmark: the memory a run holds when its input is hostile: 100 MB of
# digits at the frequency prompt, 200 MB of digits without a line break at
# the channel prompt, a 131000-digit word on the command line, beside an
# ordinary run. The port is /dev/null. Prints the peak resident set size of
# each run (GNU time's figure); never fails on them.
#
#   bench/hostile_input.sh   (ZORVIK=path picks the binary, default build/zorvik)
set -euo pipefail
cd "$(dirname "$0")/.."

zorvik=${ZORVIK:-build/zorvik}
if [ -z "${ZORVIK:-}" ] && [ ! -x "$zorvik" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON >/dev/null
  cmake --build build --target zorvik -j "$(nproc)" >/dev/null
fi
time_bin=/usr/bin/time
[ -x "$time_bin" ] || { echo "bench: GNU time (/usr/bin/time, package time) is needed" >&2; exit 1; }
export ZORVIK_COM1=/dev/null

# peak_kb FEED WORDS...: runs zorvik with FEED (a shell pipeline) on its
# standard input and prints its peak resident set size in kB.
peak_kb() {
  local feed=$1
  shift
  { eval "$feed"; } 2>/dev/null | "$time_bin" -f '%M' -o /dev/stderr "$zorvik" "$@" \
    2>&1 >/dev/null | tail -n 1
}

word=$(head -c 131000 /dev/zero | tr '\0' 7)
printf '%-52s %8s\n' "run" "peak kB"
printf '%-52s %8s\n' "1 5 14111.510 (ordinary)" "$(peak_kb ':' 1 5 14111.510)"
printf '%-52s %8s\n' "1 5, 100 MB of digits at the frequency prompt" \
  "$(peak_kb "head -c 100000000 /dev/zero | tr '\\0' 7" 1 5)"
printf '%-52s %8s\n' "1 26, 200 MB of digits at the channel prompt" \
  "$(peak_kb "yes 1111111111 | tr -d '\\n' | head -c 200000000" 1 26)"
printf '%-52s %8s\n' "1 5 <131000-digit word>" "$(peak_kb ':' 1 5 "$word")"
