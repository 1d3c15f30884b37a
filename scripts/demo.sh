#!/usr/bin/env bash
# Tries ZORVIK without a transceiver: builds both programs, starts the
# virtual TS-440 (build/zorvik-radio) on a pseudo-terminal, maps COM1 to it,
# runs build/zorvik with the words given, and shows what ZORVIK printed and
# what the radio did with it: its log and its state. Ends with ZORVIK's exit
# status.
#
#   scripts/demo.sh                        # 1 5 14111.510: VFO A to 14111.510 kHz
#   scripts/demo.sh 1 13 9 14111.510 1     # memory channel 9, LSB, then recall it
#   scripts/demo.sh 1 8 9                  # mode 9: the radio answers "?;"
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-demo.XXXXXX")
radio_pid=""
cleanup() {
  if [ -n "$radio_pid" ]; then
    kill -TERM "$radio_pid" 2>/dev/null || true
    wait "$radio_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Configured with what build/ already has (any build type and settings do):
# the demo sets nothing there that a later command would inherit.
echo "== building zorvik and zorvik-radio"
if ! { cmake -S . -B build && cmake --build build -j "$(nproc)" --target zorvik zorvik-radio; } \
  >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi

build/zorvik-radio --link "$work/radio" --state >"$work/radio.log" 2>"$work/radio.err" &
radio_pid=$!
# The radio prints its device path once the port and the link are ready;
# wait for that at most 5 s.
for _ in $(seq 50); do
  [ -s "$work/radio.log" ] && break
  sleep 0.1
done
if [ ! -s "$work/radio.log" ]; then
  echo "demo: the virtual radio did not start" >&2
  cat "$work/radio.err" >&2
  exit 1
fi

words=("$@")
((${#words[@]})) || words=(1 5 14111.510)
echo "== ZORVIK_COM1=$work/radio build/zorvik ${words[*]}"
echo "   (COM1 is the virtual radio on $(head -n 1 "$work/radio.log"))"
status=0
ZORVIK_COM1="$work/radio" build/zorvik "${words[@]}" || status=$?
echo  # zorvik ends its line without a line break
echo "== zorvik's exit status: $status"

# The radio takes in what zorvik sent before it ends on SIGTERM.
kill -TERM "$radio_pid"
wait "$radio_pid" || true
radio_pid=""
echo "== what the virtual radio did"
tail -n +2 "$work/radio.log"
exit "$status"
