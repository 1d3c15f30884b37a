#!/usr/bin/env bash
# Benchmark: how long a run of zorvik takes, how much memory it holds and how
# many instructions it executes, beside a floor, a minimal C program
# (bench/floor.c) that opens the same pseudo-terminal, sets 4800 8N1 raw and
# writes the same bytes one at a time, and beside the same calls
# (bench/same_calls.c): the C library calls a zorvik run makes, and nothing
# else, which parts the instructions zorvik adds to the floor into what its
# behaviours ask of the system and what its own code costs. (Only its
# instructions are counted: timed in the same interleave, a third program
# slowed the one after it.) COM1 is a pseudo-terminal whose other
# end a helper (bench/pty_drain.c) keeps draining, so nothing ever waits for
# a line. Prints figures and, beside them, the start-up goals (a run's
# median time at most 1.15 times the floor's, its peak memory at most 1.4
# times, its instructions at most 1.3 times) and whether each is met; never
# fails on them.
#
#   bench/run.sh            (RUNS=2000 bench/run.sh for more runs per figure)
#
# ZORVIK=path picks the binary (default build/zorvik, built when missing).
# Where Hamlib's rigctl and the virtual radio build/zorvik-radio are both
# there, it also times rigctl setting the same frequency on that radio, and
# zorvik confirming it (ZORVIK_CONFIRM=1) beside rigctl setting and reading
# it back. Where ser2net is there too, it times the same through ser2net in
# front of the virtual radio: rigctl (-r HOST:PORT) beside zorvik over
# socket:// and rfc2217://, alone and confirmed, with the network goal (a
# zorvik run at most half of rigctl's time); and the memory a run holds
# against a server that floods it (goal: under 3 MB).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-1000}
rigctl_path=$(command -v rigctl || true)
env_path=$(command -v env)
zorvik=${ZORVIK:-build/zorvik}
radio=${ZORVIK_RADIO:-build/zorvik-radio}
helpers=build/bench

if [ -z "${ZORVIK:-}" ] && [ ! -x "$zorvik" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON >/dev/null
  cmake --build build --target zorvik -j "$(nproc)" >/dev/null
fi
mkdir -p "$helpers"
cc=${CC:-cc}
for helper in floor same_calls measure pty_drain flood_server; do
  "$cc" -O2 -Wall -Wextra -o "$helpers/$helper" "bench/$helper.c" -lutil
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The stand-in radio: a drained pseudo-terminal, reached through a link.
device="$work/com1"
"$helpers/pty_drain" "$device" >"$work/drain.out" 2>"$work/drain.err" &
pids+=($!)
for _ in $(seq 100); do [ -L "$device" ] && break; sleep 0.05; done
[ -L "$device" ] || { echo "bench: the pseudo-terminal helper did not start" >&2; exit 1; }
export ZORVIK_COM1="$device"

# How instructions are counted: perf's hardware counter where the machine
# has one (user-space instructions, as callgrind counts), else callgrind.
counter=none
if perf stat -x, -e instructions:u true 2>&1 >/dev/null | grep -q '^[0-9]'; then
  counter=perf
elif command -v valgrind >/dev/null; then
  counter=callgrind
fi
instructions() {
  case $counter in
    perf)
      perf stat -x, -e instructions:u "$@" 2>&1 >/dev/null </dev/null | awk -F, '/instructions/ {print $1}'
      ;;
    callgrind)
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null </dev/null |
        awk '/Collected/ {print $4}'
      ;;
    *) echo "n/a" ;;
  esac
}

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
# "<=1.15x met" or "<=1.15x missed": the ratio a/b beside its goal.
goal() {
  awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN {
    if (b > 0 && a != "n/a") printf "<=%sx %s", g, (a / b <= g ? "met" : "missed"); else print "n/a"
  }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "n/a") printf "%.2f", a / b; else print "n/a" }'; }

echo "zorvik benchmark: $runs runs each, interleaved with the floor"
echo "host: $(uname -srm), $(nproc) cores; binary: $zorvik"
echo "zorvik links: $(ldd "$zorvik" 2>/dev/null | awk '/=>/ {print $1}' | tr '\n' ' ')"
echo "instructions counted by: $counter"
echo

cases=(
  "1 2|;RX;"
  "1 5 14111.510|;FA00014111510;"
  "1 13 9 14111.510 1|;FN0;MW0 090001411151010    ;FN2;MC009;"
)
for entry in "${cases[@]}"; do
  words=${entry%%|*}
  text=${entry#*|}
  read -r -a args <<<"$words"

  # Each run must really send the text: check the echo once.
  echo_line=$("$zorvik" "${args[@]}" </dev/null 2>/dev/null || true)
  if [ "$echo_line" != "Command sent to radio = $text" ]; then
    echo "bench: zorvik $words printed '$echo_line', not the expected text" >&2
  fi

  mapfile -t lines < <("$helpers/measure" "$runs" -- "$zorvik" "${args[@]}" -- \
    "$helpers/floor" "$device" "$text")
  z=${lines[0]}
  f=${lines[1]}
  z_us=$(field median_us "$z")
  f_us=$(field median_us "$f")
  z_kb=$(field max_rss_kb "$z")
  f_kb=$(field max_rss_kb "$f")
  z_in=$(instructions "$zorvik" "${args[@]}")
  f_in=$(instructions "$helpers/floor" "$device" "$text")
  s_in=$(instructions "$helpers/same_calls" "$device" "$text")
  chars=${#text}

  echo "zorvik $words  ->  $text  ($chars characters)"
  printf '  %-10s %12s %12s %14s %s\n' "" "median" "max RSS" "instructions" "failed runs"
  printf '  %-10s %9s us %9s kB %14s %s\n' zorvik "$z_us" "$z_kb" "$z_in" "$(field failures "$z")"
  printf '  %-10s %9s us %9s kB %14s %s\n' floor "$f_us" "$f_kb" "$f_in" "$(field failures "$f")"
  printf '  %-10s %12s %12s %14s\n' "same calls" "" "" "$s_in"
  printf '  %-10s %12s %12s %14s\n' "ratio" "$(ratio "$z_us" "$f_us")x" "$(ratio "$z_kb" "$f_kb")x" \
    "$(ratio "$z_in" "$f_in")x"
  printf '  goals: time %s, memory %s, instructions %s\n' "$(goal "$z_us" "$f_us" 1.15)" \
    "$(goal "$z_kb" "$f_kb" 1.4)" "$(goal "$z_in" "$f_in" 1.3)"
  awk -v z="$z_in" -v f="$f_in" -v s="$s_in" 'BEGIN {
    if (z + 0 > 0 && f + 0 > 0 && s + 0 > 0) {
      printf "  of the %d instructions zorvik adds to the floor, %d (%.2fx the floor) are its calls\n", \
        z - f, s - f, s / f
      printf "  to the system, and %d its own code and the C++ runtime\n", z - s
    }
  }'
  awk -v n="$chars" -v z="$z_us" -v f="$f_us" 'BEGIN {
    line_ms = n * 10 / 4800 * 1000
    printf "  on a real 4800-baud line the text takes %.2f ms (%d x 10 bit times);\n", line_ms, n
    printf "  zorvik adds %.3f ms of host time over the floor (%.1f%% of the line time),\n", \
      (z - f) / 1000, (z - f) / 1000 / line_ms * 100
    printf "  and its whole run takes %.3f ms (%.1f%% of the line time)\n", z / 1000, z / 1000 / line_ms * 100
  }'
  echo
done

# The same frequency set by Hamlib's rigctl, and by zorvik, on the virtual
# radio, which answers as a Kenwood set would: set alone, and set and
# confirmed (zorvik with ZORVIK_CONFIRM=1 reads it back with "FA;", rigctl
# with its "f" after "F"). Both zorvik rows go through env(1), so that they
# differ only by the confirmation.
if ! command -v rigctl >/dev/null; then
  echo "rigctl: not installed (Debian package libhamlib-utils); row skipped"
elif [ ! -x "$radio" ]; then
  echo "rigctl: the virtual radio $radio is not built; row skipped"
else
  radio_link="$work/radio"
  "$radio" --link "$radio_link" >"$work/radio.out" 2>"$work/radio.err" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$radio_link" ] && break; sleep 0.05; done
  if [ ! -e "$radio_link" ]; then
    echo "rigctl: the virtual radio did not start; row skipped"
  else
    radio_runs=$(((runs + 9) / 10))
    mapfile -t lines < <(ZORVIK_COM1="$radio_link" "$helpers/measure" "$radio_runs" -- \
      "$rigctl_path" -m 2002 -r "$radio_link" -s 4800 F 14111510 -- \
      "$env_path" ZORVIK_CONFIRM=0 "$zorvik" 1 5 14111.510 -- \
      "$rigctl_path" -m 2002 -r "$radio_link" -s 4800 F 14111510 f -- \
      "$env_path" ZORVIK_CONFIRM=1 "$zorvik" 1 5 14111.510)
    r=${lines[0]}
    z=${lines[1]}
    rf=${lines[2]}
    zc=${lines[3]}
    echo "setting 14111.510 kHz on the virtual radio ($radio_runs runs each)"
    row() {  # name, measure line
      printf '  %-26s %9s us %9s kB  failed runs %s\n' "$1" "$(field median_us "$2")" \
        "$(field max_rss_kb "$2")" "$(field failures "$2")"
    }
    row "rigctl F" "$r"
    row "zorvik" "$z"
    row "rigctl F, then f" "$rf"
    row "zorvik, ZORVIK_CONFIRM=1" "$zc"
    printf '  rigctl/zorvik time %sx set alone, %sx set and read back\n' \
      "$(ratio "$(field median_us "$r")" "$(field median_us "$z")")" \
      "$(ratio "$(field median_us "$rf")" "$(field median_us "$zc")")"
    printf '  the confirmation adds %s us to a zorvik run\n' \
      "$(awk -v a="$(field median_us "$zc")" -v b="$(field median_us "$z")" 'BEGIN { print a - b }')"
  fi
fi

# A loopback TCP port that nothing listens on or uses now.
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    if ! grep -qi ":$(printf '%04X' "$port") " /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}
# Waits (at most 5 s) until 127.0.0.1:PORT listens.
await_listening() {
  local wanted
  wanted="0100007F:$(printf '%04X' "$1")"
  for _ in $(seq 100); do
    awk -v w="$wanted" '$2 == w && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp &&
      return 0
    sleep 0.05
  done
  return 1
}
net_row() {  # name, measure line, rigctl's measure line, goal
  local z_us r_us
  z_us=$(field median_us "$2")
  r_us=$(field median_us "$3")
  printf '  %-36s %9s us %7s kB  failed runs %-4s %6sx rigctl  %s\n' "$1" "$z_us" \
    "$(field max_rss_kb "$2")" "$(field failures "$2")" "$(ratio "$z_us" "$r_us")" \
    "$(goal "$z_us" "$r_us" "$4")"
}

# The same frequency set through ser2net in front of the virtual radio: by
# rigctl, whose -r HOST:PORT is a raw TCP connection, and by zorvik over
# both network forms, set alone (beside rigctl's F) and confirmed (beside
# rigctl's F then f).
echo
if ! command -v ser2net >/dev/null && [ ! -x /usr/sbin/ser2net ]; then
  echo "network: ser2net is not installed (Debian package ser2net); rows skipped"
elif ! command -v rigctl >/dev/null || [ ! -x "$radio" ]; then
  echo "network: rigctl or the virtual radio $radio is missing; rows skipped"
else
  ser2net_path=$(command -v ser2net || echo /usr/sbin/ser2net)
  # A radio for each form, so that no run waits for ser2net to hand one
  # device over from one of its ports to the other (some 20 ms).
  net_link="$work/net-radio"
  telnet_link="$work/net-radio-rfc2217"
  for link in "$net_link" "$telnet_link"; do
    "$radio" --link "$link" >"$link.out" 2>"$link.err" &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
  done
  raw_port=$(free_port)
  telnet_port=$(free_port)
  cat >"$work/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$net_link,4800n81,local
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$telnet_port
  connector: serialdev,$telnet_link,4800n81,local
YAML
  "$ser2net_path" -n -u -P "$work/ser2net.pid" -c "$work/ser2net.yaml" >"$work/ser2net.log" 2>&1 &
  pids+=($!)
  if [ ! -e "$net_link" ] || [ ! -e "$telnet_link" ] || ! await_listening "$raw_port" || ! await_listening "$telnet_port"; then
    echo "network: the virtual radio or ser2net did not start; rows skipped"
  else
    net_runs=${NET_RUNS:-$(((runs + 9) / 10))}
    raw="socket://127.0.0.1:$raw_port"
    telnet="rfc2217://127.0.0.1:$telnet_port"
    mapfile -t lines < <("$helpers/measure" "$net_runs" -- \
      "$rigctl_path" -m 2002 -r "127.0.0.1:$raw_port" F 14111510 -- \
      "$env_path" ZORVIK_CONFIRM=0 ZORVIK_COM1="$raw" "$zorvik" 1 5 14111.510 -- \
      "$env_path" ZORVIK_CONFIRM=0 ZORVIK_COM1="$telnet" "$zorvik" 1 5 14111.510 -- \
      "$rigctl_path" -m 2002 -r "127.0.0.1:$raw_port" F 14111510 f -- \
      "$env_path" ZORVIK_CONFIRM=1 ZORVIK_COM1="$raw" "$zorvik" 1 5 14111.510 -- \
      "$env_path" ZORVIK_CONFIRM=1 ZORVIK_COM1="$telnet" "$zorvik" 1 5 14111.510)
    echo "setting 14111.510 kHz through ser2net in front of the virtual radio ($net_runs runs each)"
    printf '  %-36s %9s us %7s kB\n' "rigctl F" "$(field median_us "${lines[0]}")" \
      "$(field max_rss_kb "${lines[0]}")"
    net_row "zorvik socket://" "${lines[1]}" "${lines[0]}" 0.5
    net_row "zorvik rfc2217://" "${lines[2]}" "${lines[0]}" 0.5
    printf '  %-36s %9s us %7s kB\n' "rigctl F, then f" "$(field median_us "${lines[3]}")" \
      "$(field max_rss_kb "${lines[3]}")"
    net_row "zorvik socket://, ZORVIK_CONFIRM=1" "${lines[4]}" "${lines[3]}" 0.5
    net_row "zorvik rfc2217://, ZORVIK_CONFIRM=1" "${lines[5]}" "${lines[3]}" 0.5
  fi
fi

# A server that floods the connection from the moment it accepts: the run
# must fail (every run counts as failed) holding little memory.
echo
flood_runs=${FLOOD_RUNS:-20}
data_out="$work/flood-data.port"
telnet_out="$work/flood-telnet.port"
"$helpers/flood_server" data >"$data_out" &
pids+=($!)
"$helpers/flood_server" telnet >"$telnet_out" &
pids+=($!)
for _ in $(seq 100); do [ -s "$data_out" ] && [ -s "$telnet_out" ] && break; sleep 0.05; done
# Every run fails against a flood, and so would every run against a server
# that is not there: without both servers the rows would say nothing.
if ! [ -s "$data_out" ] || ! [ -s "$telnet_out" ]; then
  echo "flood: the flooding servers did not start; rows skipped"
else
  data_port=$(cat "$data_out")
  nop_port=$(cat "$telnet_out")
  mapfile -t lines < <("$helpers/measure" "$flood_runs" -- \
    "$env_path" ZORVIK_COM1="socket://127.0.0.1:$data_port" "$zorvik" 1 5 14111.510 -- \
    "$env_path" ZORVIK_COM1="rfc2217://127.0.0.1:$data_port" "$zorvik" 1 5 14111.510 -- \
    "$env_path" ZORVIK_COM1="rfc2217://127.0.0.1:$nop_port" "$zorvik" 1 5 14111.510)
  echo "a server that floods from the start ($flood_runs runs each; every run must fail)"
  flood_row() {
    printf '  %-36s %9s us %7s kB  failed runs %-4s memory <3072 kB %s\n' "$1" \
      "$(field median_us "$2")" "$(field max_rss_kb "$2")" "$(field failures "$2")" \
      "$(awk -v k="$(field max_rss_kb "$2")" 'BEGIN { print (k < 3072 ? "met" : "missed") }')"
  }
  flood_row "socket://, data" "${lines[0]}"
  flood_row "rfc2217://, data" "${lines[1]}"
  flood_row "rfc2217://, telnet commands" "${lines[2]}"
fi
