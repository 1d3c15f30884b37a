#!/usr/bin/env bash
# Benchmark: how long a run of zorvik takes, how much memory it holds and how
# many instructions it executes, each figure beside its reference measured in
# the same interleaved runs (A B A B ...), and beside its goal, with whether
# the goal is met. It never fails on a goal. Every figure is a median, with
# its spread: the middle half of the runs, [25th-75th percentile].
#
#   bench/run.sh      (RUNS=1000 SLOW_RUNS=40 bench/run.sh for more runs per figure)
#
# The rows:
#   - start-up: the three commands on /dev/null beside the floor (bench/floor.c:
#     open, set the line where there is one, one write, close);
#   - on a pseudo-terminal that a helper drains (bench/pty_drain.c): the
#     memory write beside the floor and the byte-at-a-time floor (one write a
#     character), the system calls each character costs, and the time and
#     instructions of a program that makes the C library calls zorvik makes
#     and nothing else (bench/same_calls.c), also beside the start-up rows;
#   - long input: 10^5 and 10^7 digits piped to standard input, beside wc -c
#     reading the same pipe; a 10^5-digit word on the command line;
#   - runs sharing one port: 10 and 100 started at once beside the same
#     runs one after another, as root and as an ordinary user (nobody), every
#     text checked whole at the port;
#   - the virtual radio (build/zorvik-radio): a plain and a confirmed run
#     beside the line's own time and Hamlib's rigctl; the same through
#     rigctld (rigctld://) beside rigctl -m 2 through it, and through ser2net
#     (socket://, rfc2217://) beside rigctl -r HOST:PORT; every run sets a
#     frequency the radio is not on, as each run sets the other frequency
#     than the one before it (Hamlib sends no setting the radio already has);
#   - a server that floods the connection.
# Rows whose peers (rigctl, rigctld, ser2net, the virtual radio) are missing
# are skipped with a line saying so.
#
# ZORVIK=path picks the binary (default build/zorvik, built when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-300}
slow_runs=${SLOW_RUNS:-15}
zorvik=${ZORVIK:-build/zorvik}
radio=${ZORVIK_RADIO:-build/zorvik-radio}
helpers=build/bench
rigctl_path=$(command -v rigctl || true)
rigctld_path=$(command -v rigctld || true)
ser2net_path=$(command -v ser2net || { [ -x /usr/sbin/ser2net ] && echo /usr/sbin/ser2net; } || true)

if [ -z "${ZORVIK:-}" ] && [ ! -x "$zorvik" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON >/dev/null
  cmake --build build --target zorvik zorvik-radio -j4 >/dev/null
fi
zorvik=$(realpath "$zorvik")
[ -x "$radio" ] && radio=$(realpath "$radio")
mkdir -p "$helpers"
cc=${CC:-cc}
for helper in floor same_calls measure pty_drain flood_server concurrent; do
  "$cc" -O2 -Wall -Wextra -o "$helpers/$helper" "bench/$helper.c" -lutil
done
helpers=$(realpath "$helpers")

work=$(mktemp -d)
chmod 755 "$work"  # the ordinary user's runs follow the links in it
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
ms() { awk -v u="$1" 'BEGIN { printf "%.3f", u / 1000 }'; }
# "M ms [p25-p75]" of a measure line.
figure() {
  printf '%9s ms [%s-%s]' "$(ms "$(field median_us "$1")")" "$(ms "$(field p25_us "$1")")" \
    "$(ms "$(field p75_us "$1")")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "n/a") printf "%.3g", a / b; else print "n/a" }'; }
# "goal <=G: met" or "goal <=G: missed" for the value a beside the goal g.
met() {
  awk -v a="$1" -v g="$2" -v u="${3:-x}" 'BEGIN {
    if (a == "n/a") { printf "goal <=%s%s: n/a", g, u; exit }
    printf "goal <=%s%s: %s", g, u, (a + 0 <= g + 0 ? "met" : "missed")
  }'
}
# A row: name, measure line, the reference's measure line (or ""), goal (or "").
row() {
  local r=""
  if [ -n "$3" ]; then
    r=$(ratio "$(field median_us "$2")" "$(field median_us "$3")")
    r=$(printf '%6sx  %s' "$r" "$([ -n "$4" ] && met "$r" "$4" || echo "no goal")")
  fi
  printf '  %-40s %s %7s kB  failed %-3s %s\n' "$1" "$(figure "$2")" "$(field max_rss_kb "$2")" \
    "$(field failures "$2")" "$r"
}
measure() { "$helpers/measure" "$@"; }

# Starts a pseudo-terminal helper at link $1 (recording to $2 when given).
start_drain() {
  "$helpers/pty_drain" "$@" >"$1.out" 2>"$1.err" &
  pids+=($!)
  for _ in $(seq 100); do [ -L "$1" ] && return 0; sleep 0.05; done
  echo "bench: the pseudo-terminal helper did not start" >&2
  exit 1
}
# Starts a virtual radio at link $1, its log in $1.log.
start_radio() {
  "$radio" --link "$1" >"$1.log" 2>"$1.err" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done
  return 1
}
# How many times the radio at $1 was set to a frequency so far.
settings_made() { grep -c 'VFO A = ' "$1.log" || true; }
# Whether every run of a section set the radio: made, runs.
every_run_set() {
  if [ "$1" = "$2" ]; then
    echo "every one of the $2 runs set a frequency"
  else
    echo "ONLY $1 of the $2 runs set a frequency: these are not all figures of a setting"
  fi
}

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
# System calls a command makes, as strace counts them (n/a without strace).
system_calls() {
  command -v strace >/dev/null || { echo n/a; return; }
  strace -f -c -o "$work/strace.out" "$@" >/dev/null 2>&1 </dev/null || true
  awk '$NF == "total" { print $(NF - 2) == "" ? $3 : $4 }' "$work/strace.out" |
    awk '{ print $1 }'
}

echo "zorvik benchmark: $runs runs of each fast row, $slow_runs of each row with a radio or a peer"
echo "host: $(uname -srm), $(nproc) cores; binary: $zorvik; running as $(id -un)"
echo "zorvik links: $(ldd "$zorvik" 2>/dev/null | awk '/=>/ {print $1}' | tr '\n' ' ')"
echo "instructions counted by: $counter"
echo

# --- Start-up: the three commands on /dev/null beside the floor.
echo "start-up on /dev/null: zorvik beside the floor (open, set the line where there is one, one write, close)"
cases=(
  "1 2|;RX;"
  "1 5 14111.510|;FA00014111510;"
  "1 13 9 14111.510 1|;FN0;MW0 090001411151010    ;FN2;MC009;"
)
for entry in "${cases[@]}"; do
  words=${entry%%|*}
  text=${entry#*|}
  read -r -a args <<<"$words"
  echo_line=$(ZORVIK_COM1=/dev/null "$zorvik" "${args[@]}" </dev/null 2>/dev/null || true)
  if [ "$echo_line" != "Command sent to radio = $text" ]; then
    echo "bench: zorvik $words printed '$echo_line', not the expected text" >&2
  fi
  mapfile -t lines < <(measure "$runs" -- ZORVIK_COM1=/dev/null "$zorvik" "${args[@]}" -- \
    "$helpers/floor" /dev/null "$text" -- "$helpers/same_calls" /dev/null "$text")
  z_in=$(ZORVIK_COM1=/dev/null instructions "$zorvik" "${args[@]}")
  f_in=$(instructions "$helpers/floor" /dev/null "$text")
  memory=$(ratio "$(field max_rss_kb "${lines[0]}")" "$(field max_rss_kb "${lines[1]}")")
  count=$(ratio "$z_in" "$f_in")
  echo " zorvik $words  ->  $text  (${#text} characters)"
  row "zorvik" "${lines[0]}" "${lines[1]}" 1.15
  row "floor" "${lines[1]}" "" ""
  row "zorvik's system calls alone" "${lines[2]}" "${lines[1]}" ""
  printf '  %-40s %sx  %s; instructions %s against %s: %sx  %s\n' "memory, zorvik/floor" "$memory" \
    "$(met "$memory" 1.4)" "$z_in" "$f_in" "$count" "$(met "$count" 1.6)"
done
echo

# --- On a pseudo-terminal: the memory write beside both floors.
device="$work/com1"
start_drain "$device"
text=";FN0;MW0 090001411151010    ;FN2;MC009;"
echo "on a pseudo-terminal: zorvik 1 13 9 14111.510 1 (${#text} characters)"
mapfile -t lines < <(measure "$runs" -- ZORVIK_COM1="$device" "$zorvik" 1 13 9 14111.510 1 -- \
  "$helpers/floor" "$device" "$text" each -- "$helpers/floor" "$device" "$text" -- \
  "$helpers/same_calls" "$device" "$text")
row "zorvik" "${lines[0]}" "${lines[1]}" 1.15
row "byte-at-a-time floor" "${lines[1]}" "" ""
row "floor (one write)" "${lines[2]}" "" ""
row "zorvik's system calls alone" "${lines[3]}" "${lines[1]}" ""
z_in=$(ZORVIK_COM1="$device" instructions "$zorvik" 1 13 9 14111.510 1)
b_in=$(instructions "$helpers/floor" "$device" "$text" each)
s_in=$(instructions "$helpers/same_calls" "$device" "$text")
printf '  instructions: zorvik %s, byte-at-a-time floor %s, the C library calls zorvik makes alone %s\n' \
  "$z_in" "$b_in" "$s_in"
# Per character: the calls of the 39-character text less those of the
# 4-character one, over the 35 characters between them.
long_calls=$(ZORVIK_COM1="$device" system_calls "$zorvik" 1 13 9 14111.510 1)
short_calls=$(ZORVIK_COM1="$device" system_calls "$zorvik" 1 2)
per_char=$(awk -v l="$long_calls" -v s="$short_calls" 'BEGIN {
  if (l + 0 > 0 && s + 0 > 0) printf "%.2f", (l - s) / 35; else print "n/a" }')
printf '  system calls: %s for the 39-character text, %s for the 4-character one: %s a character  %s\n' \
  "$long_calls" "$short_calls" "$per_char" "$(met "$per_char" 4 " calls")"
echo

# --- Long input.
head -c 100000 /dev/zero | tr '\0' 7 >"$work/digits5"
head -c 10000000 /dev/zero | tr '\0' 7 >"$work/digits7"
wc_path=$(command -v wc)
echo "long input: digits piped to standard input at the frequency prompt (zorvik 1 5), beside wc -c on the same pipe"
echo " (every zorvik run here is refused, as it must be: no such frequency fits the radio's field)"
for n in 5 7; do
  reps=$([ "$n" = 7 ] && echo "$slow_runs" || echo $((runs / 3)))
  mapfile -t lines < <(measure "$reps" -- ZORVIK_COM1=/dev/null "<$work/digits$n" "$zorvik" 1 5 -- \
    "<$work/digits$n" "$wc_path" -c)
  row "zorvik, 10^$n digits" "${lines[0]}" "${lines[1]}" "$([ "$n" = 7 ] && echo 10)"
  row "wc -c, 10^$n digits" "${lines[1]}" "" ""
done
word=$(cat "$work/digits5")
# The floor is given the same word (and writes it), so that both carry it
# in their arguments.
mapfile -t lines < <(measure $((runs / 3)) -- ZORVIK_COM1=/dev/null "$zorvik" 1 5 "$word" -- \
  "$helpers/floor" /dev/null "$word" -- ZORVIK_COM1=/dev/null "$zorvik" 1 5 14111.510 -- \
  "$helpers/floor" /dev/null ";FA00014111510;")
echo " a 10^5-digit word on the command line (zorvik 1 5 777...7, every run refused), beside the floor given the same word"
row "zorvik, 10^5-digit word" "${lines[0]}" "${lines[1]}" ""
row "floor, 10^5-digit word" "${lines[1]}" "" ""
row "zorvik 1 5 14111.510" "${lines[2]}" "${lines[3]}" ""
row "floor, ;FA00014111510;" "${lines[3]}" "" ""
printf '  memory zorvik holds beyond the floor: %s kB with the long word, %s kB with 14111.510\n' \
  "$(($(field max_rss_kb "${lines[0]}") - $(field max_rss_kb "${lines[1]}")))" \
  "$(($(field max_rss_kb "${lines[2]}") - $(field max_rss_kb "${lines[3]}")))"
echo

# --- Runs sharing one port.
echo "runs sharing one port (zorvik 1 5 14111.510 on a drained pseudo-terminal): started at once beside one after another"
users=("$(id -un)")
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then users+=(nobody); fi
[ "${#users[@]}" = 1 ] && echo "  (not root: the rows as an ordinary user are the rows above)"
for user in "${users[@]}"; do
  shared="$work/shared-$user"
  start_drain "$shared" "$shared.record"
  as=()
  [ "$user" != "$(id -un)" ] && as=(-u "$user")
  for n in 10 100; do
    reps=$([ "$n" = 100 ] && echo $(((slow_runs + 2) / 3)) || echo "$slow_runs")
    mapfile -t lines < <(measure "$reps" -- ZORVIK_COM1="$shared" \
      "$helpers/concurrent" "${as[@]}" "$n" at-once "$zorvik" 1 5 14111.510 -- \
      ZORVIK_COM1="$shared" "$helpers/concurrent" "${as[@]}" "$n" in-turn "$zorvik" 1 5 14111.510)
    row "$n at once, as $user" "${lines[0]}" "${lines[1]}" "$([ "$n" = 10 ] && echo 1.5 || echo 1.2)"
    row "$n one after another, as $user" "${lines[1]}" "" ""
  done
  sleep 0.3  # the helper takes what is still on the line
  expected=$((2 * (slow_runs + 1) * 10 + 2 * ((slow_runs + 2) / 3 + 1) * 100))
  got=$(wc -c <"$shared.record")
  stray=$(sed 's/;FA00014111510;//g' "$shared.record" | wc -c)
  if [ "$got" = $((expected * 15)) ] && [ "$stray" = 0 ]; then
    printf '  every text whole at the port: %s texts as %s\n' "$expected" "$user"
  else
    printf '  NOT every text whole at the port as %s: %s bytes for %s texts, %s bytes not in a whole text\n' \
      "$user" "$got" "$expected" "$stray"
  fi
done
echo

# --- The virtual radio: plain and confirmed, beside the line's own time and rigctl.
# Each run sets another frequency than the run before it set: rigctl's
# (in Hz) and zorvik's (in kHz) take turns. rigctld also remembers what it
# last set itself and skips setting it again, while zorvik's texts pass it
# by: its two rigctl rows set two frequencies of their own.
frequency_a=14111510
frequency_c=14333000
frequency_b=14222.000
if [ ! -x "$radio" ]; then
  echo "virtual radio: $radio is not built; its rows skipped"
elif ! start_radio "$work/radio"; then
  echo "virtual radio: it did not start; its rows skipped"
else
  link="$work/radio"
  before=$(settings_made "$link")
  commands=(-- ZORVIK_COM1="$link" ZORVIK_CONFIRM=0 "$zorvik" 1 5 "$frequency_b"
    -- ZORVIK_COM1="$link" ZORVIK_CONFIRM=1 "$zorvik" 1 5 14111.510)
  if [ -n "$rigctl_path" ]; then
    commands=(-- "$rigctl_path" -m 2002 -r "$link" -s 4800 F "$frequency_a"
      -- ZORVIK_COM1="$link" ZORVIK_CONFIRM=0 "$zorvik" 1 5 "$frequency_b"
      -- "$rigctl_path" -m 2002 -r "$link" -s 4800 F "$frequency_a" f
      -- ZORVIK_COM1="$link" ZORVIK_CONFIRM=1 "$zorvik" 1 5 "$frequency_b")
  fi
  mapfile -t lines < <(measure "$slow_runs" "${commands[@]}")
  set_runs=$(($(settings_made "$link") - before))
  echo "the virtual radio at 4800 baud: setting VFO A ($slow_runs runs each; $(every_run_set "$set_runs" $(((slow_runs + 1) * ${#lines[@]}))))"
  if [ -n "$rigctl_path" ]; then
    r=${lines[0]} z=${lines[1]} rf=${lines[2]} zc=${lines[3]}
    row "rigctl -m 2002 F" "$r" "" ""
    row "zorvik 1 5 $frequency_b" "$z" "$r" ""
    row "rigctl -m 2002 F, then f" "$rf" "" ""
    row "zorvik, ZORVIK_CONFIRM=1" "$zc" "$rf" ""
  else
    z=${lines[0]} zc=${lines[1]}
    echo "  (rigctl is not installed: its rows skipped)"
    row "zorvik 1 5 $frequency_b" "$z" "" ""
    row "zorvik, ZORVIK_CONFIRM=1" "$zc" "" ""
  fi
  added=$(awk -v a="$(field median_us "$zc")" -v b="$(field median_us "$z")" 'BEGIN { printf "%.1f", (a - b) / 1000 }')
  printf '  the line'"'"'s own time for the text, FA; and the answer (15 + 3 + 14 characters, 10 bits each): %.1f ms\n' \
    "$(awk 'BEGIN { print 32 * 10 / 4800 * 1000 }')"
  printf '  the confirmation adds %s ms to a run on the virtual radio, which answers at once  %s\n' \
    "$added" "$(met "$added" 25 " ms")"
fi
echo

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

# --- Through rigctld: rigctld:// beside rigctl -m 2 through the same rigctld.
if [ -z "$rigctld_path" ] || [ -z "$rigctl_path" ] || [ ! -x "$radio" ]; then
  echo "rigctld: rigctld, rigctl or the virtual radio is missing; rows skipped"
elif ! start_radio "$work/rigctld-radio"; then
  echo "rigctld: the virtual radio did not start; rows skipped"
else
  link="$work/rigctld-radio"
  port=$(free_port)
  mkdir -p "$work/rigctld-home"
  HOME="$work/rigctld-home" "$rigctld_path" -m 2002 -r "$link" -s 4800 -T 127.0.0.1 -t "$port" \
    >"$work/rigctld.log" 2>&1 &
  pids+=($!)
  if ! await_listening "$port"; then
    echo "rigctld: it did not start; rows skipped"
  else
    url="rigctld://127.0.0.1:$port"
    # To zorvik's frequency: the first run after it, rigctl's, sets the other.
    echo_line=$(ZORVIK_COM1="$url" "$zorvik" 1 5 "$frequency_b" </dev/null 2>&1 || true)
    [ "$echo_line" = "Command sent to radio = ;FA00014222000;" ] ||
      echo "bench: zorvik over rigctld:// printed '$echo_line'" >&2
    before=$(settings_made "$link")
    mapfile -t lines < <(measure "$slow_runs" \
      -- "$rigctl_path" -m 2 -r "127.0.0.1:$port" F "$frequency_a" \
      -- ZORVIK_COM1="$url" ZORVIK_CONFIRM=0 "$zorvik" 1 5 "$frequency_b" \
      -- "$rigctl_path" -m 2 -r "127.0.0.1:$port" F "$frequency_c" f \
      -- ZORVIK_COM1="$url" ZORVIK_CONFIRM=1 "$zorvik" 1 5 "$frequency_b")
    set_runs=$(($(settings_made "$link") - before))
    echo "through rigctld (-m 2002 on the virtual radio): setting VFO A ($slow_runs runs each; $(every_run_set "$set_runs" $(((slow_runs + 1) * 4))))"
    row "rigctl -m 2 F" "${lines[0]}" "" ""
    row "zorvik rigctld://" "${lines[1]}" "${lines[0]}" 0.5
    row "rigctl -m 2 F, then f" "${lines[2]}" "" ""
    row "zorvik rigctld://, ZORVIK_CONFIRM=1" "${lines[3]}" "${lines[2]}" ""
  fi
fi
echo

# --- Through ser2net: socket:// and rfc2217:// beside rigctl -r HOST:PORT.
if [ -z "$ser2net_path" ]; then
  echo "network: ser2net is not installed (Debian package ser2net); rows skipped"
elif [ -z "$rigctl_path" ] || [ ! -x "$radio" ]; then
  echo "network: rigctl or the virtual radio $radio is missing; rows skipped"
else
  # A radio for each form, so that no run waits for ser2net to hand one
  # device over from one of its ports to the other (some 20 ms).
  net_link="$work/net-radio"
  telnet_link="$work/net-radio-rfc2217"
  start_radio "$net_link" || true
  start_radio "$telnet_link" || true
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
  if [ ! -e "$net_link" ] || [ ! -e "$telnet_link" ] || ! await_listening "$raw_port" ||
    ! await_listening "$telnet_port"; then
    echo "network: the virtual radio or ser2net did not start; rows skipped"
  else
    raw="socket://127.0.0.1:$raw_port"
    telnet="rfc2217://127.0.0.1:$telnet_port"
    before=$(($(settings_made "$net_link") + $(settings_made "$telnet_link")))
    # rigctl alternates with each zorvik form on that form's radio, so that
    # every run sets the other frequency than the one before it.
    mapfile -t lines < <(measure "$slow_runs" \
      -- "$rigctl_path" -m 2002 -r "127.0.0.1:$raw_port" F "$frequency_a" \
      -- ZORVIK_COM1="$raw" ZORVIK_CONFIRM=0 "$zorvik" 1 5 "$frequency_b" \
      -- "$rigctl_path" -m 2002 -r "127.0.0.1:$raw_port" F "$frequency_a" f \
      -- ZORVIK_COM1="$raw" ZORVIK_CONFIRM=1 "$zorvik" 1 5 "$frequency_b" \
      -- ZORVIK_COM1="$telnet" ZORVIK_CONFIRM=0 "$zorvik" 1 5 14111.510 \
      -- ZORVIK_COM1="$telnet" ZORVIK_CONFIRM=1 "$zorvik" 1 5 "$frequency_b")
    set_runs=$(($(settings_made "$net_link") + $(settings_made "$telnet_link") - before))
    echo "through ser2net in front of the virtual radio: setting VFO A ($slow_runs runs each; $(every_run_set "$set_runs" $(((slow_runs + 1) * 6))))"
    row "rigctl -m 2002 -r HOST:PORT F" "${lines[0]}" "" ""
    row "zorvik socket://" "${lines[1]}" "${lines[0]}" 0.5
    row "zorvik rfc2217://" "${lines[4]}" "${lines[0]}" 0.5
    row "rigctl -m 2002 -r HOST:PORT F, then f" "${lines[2]}" "" ""
    row "zorvik socket://, ZORVIK_CONFIRM=1" "${lines[3]}" "${lines[2]}" 0.5
    row "zorvik rfc2217://, ZORVIK_CONFIRM=1" "${lines[5]}" "${lines[2]}" 0.5
  fi
fi
echo

# --- A server that floods the connection from the moment it accepts: the
# run must fail (every run counts as failed) holding little memory.
flood_runs=${FLOOD_RUNS:-10}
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
  mapfile -t lines < <(measure "$flood_runs" \
    -- ZORVIK_COM1="socket://127.0.0.1:$data_port" "$zorvik" 1 5 14111.510 \
    -- ZORVIK_COM1="rfc2217://127.0.0.1:$data_port" "$zorvik" 1 5 14111.510 \
    -- ZORVIK_COM1="rfc2217://127.0.0.1:$nop_port" "$zorvik" 1 5 14111.510)
  echo "a server that floods from the start ($flood_runs runs each; every run must fail)"
  flood_row() {
    printf '  %-40s %s %7s kB  failed %-3s memory %s\n' "$1" "$(figure "$2")" \
      "$(field max_rss_kb "$2")" "$(field failures "$2")" "$(met "$(field max_rss_kb "$2")" 3072 " kB")"
  }
  flood_row "socket://, data" "${lines[0]}"
  flood_row "rfc2217://, data" "${lines[1]}"
  flood_row "rfc2217://, telnet commands" "${lines[2]}"
fi
