#!/usr/bin/env bash
# Runs the examples README.md and the manual page give, as they are written
# there, against the virtual radio, and checks what each does and prints
# against what the text says. Run by CTest as
#   documented_examples_test.sh SOURCE_DIR BUILD_DIR ZORVIK_BINARY RADIO_BINARY
# Each example is taken from the document itself; only the names of things
# this machine does not have are put in place of those it names (the USB
# adapter's /dev/serial/by-id name becomes a virtual radio, /tmp/radio.txt a
# scratch file), and cron's one rule (\% is %) is applied to a crontab line.
# Exits with 77 (CTest's "skipped") when the virtual radio is not built.
set -euo pipefail
# No reader here leaves a pipe early (head, grep -q), so that with pipefail
# no writer ends by SIGPIPE.

source_dir=$1
build_dir=$2
zorvik=$3
radio=${4:-}
[ -n "$radio" ] && [ -x "$radio" ] || {
  echo "SKIPPED: the virtual radio is not built" >&2
  exit 77
}
readme=$source_dir/README.md
manual=$build_dir/man/zorvik.1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() { # what, expected, actual
  [[ "$2" == "$3" ]] || fail "$1:"$'\n'"expected [$2]"$'\n'"     got [$3]"
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-examples.XXXXXX")
radio_pids=()
cleanup() {
  for pid in "${radio_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# zorvik on PATH, as an installed one is, and a logger(1) that writes to a
# file what it would send to the system log.
mkdir -p "$scratch/bin" "$scratch/home"
ln -s "$zorvik" "$scratch/bin/zorvik"
cat >"$scratch/bin/logger" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$scratch/syslog"
EOF
chmod +x "$scratch/bin/logger"
export PATH="$scratch/bin:$PATH"
unset ZORVIK_COM1 ZORVIK_COM1_LINE ZORVIK_CONFIRM ZORVIK_STRICT ZORVIK_TRACE

# A virtual radio at the link $1, with the options after it.
start_radio() {
  local link=$1
  shift
  "$radio" --link "$link" "$@" >"$link.log" 2>"$link.err" &
  radio_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$link.log" ] && return 0
    sleep 0.05
  done
  echo "the virtual radio did not start: $(cat "$link.err")" >&2
  exit 1
}
on=$scratch/ts440
off=$scratch/ts440-off
missing=$scratch/no-such-device
start_radio "$on"
start_radio "$off" --off

# The indented block of README.md (four blanks) that holds the fixed text $1,
# without its indent.
readme_block() {
  awk -v want="$1" '
    /^    / { block = block substr($0, 5) "\n"; if (index($0, want)) found = 1; next }
    /^$/ && block != "" { block = block "\n"; next }
    { if (found) { printf "%s", block; found = 0; exit } block = ""; found = 0 }
    END { if (found) printf "%s", block }' "$readme"
}

# The .EX block of the manual page's EXAMPLES that holds the fixed text $1,
# with the page's escapes read as the reader sees them.
manual_block() {
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\e/\\/g' "${manual_page:-$manual}" |
    awk -v want="$1" '
    done { next }
    /^\.SH / { examples = ($0 == ".SH EXAMPLES") }
    !examples { next }
    /^\.EX/ { inside = 1; block = ""; next }
    /^\.EE/ { if (found) { printf "%s", block; done = 1 } inside = 0; next }
    inside { block = block $0 "\n"; if (index($0, want)) found = 1 }'
}

usb_readme=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0
usb_manual=/dev/serial/by-id/usb-FTDI_FT232R_A12345-if00-port0

# A crontab as cron runs it: its variables set, each job's command (the
# sixth field on) with \% read as %, in the home directory, by /bin/sh.
run_crontab() { # crontab text, device for the USB adapter's name
  local line command
  while IFS= read -r line; do
    case $line in
      [A-Z]*=*) export "${line%%=*}=${line#*=}" ;;
      [0-9]*)
        command=$(printf '%s\n' "$line" | cut -d ' ' -f 6-)
        [[ $command != *[^\\]%* ]] || fail "a crontab command with a bare %: $command"
        command=${command//\\%/%}
        (cd "$scratch/home" && /bin/sh -c "$command")
        ;;
    esac
  done <<<"$1"
}

# 1. The cron examples, README's and the manual's: one line per run, the
#    status first, whether the run was confirmed, not confirmed or not sent.
mkdir -p "$scratch/home/bin"
for doc in readme manual; do
  if [ $doc = readme ]; then
    crontab=$(readme_block "0 20 * * *")
    script=$(readme_block "# zorvik-log: one zorvik run")
    sample=$(readme_block "status 3: Command sent to radio")
    usb=$usb_readme
  else
    crontab=$(manual_block "0 20 * * *")
    script=$(manual_block "# zorvik-log: one zorvik run")
    sample="status 3: Command sent to radio = ;FA00007050000;zorvik: COM1 ($usb_manual): not confirmed: the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?"
    # The page shows the line in its text, the device named as "device".
    ! command -v man >/dev/null || LC_ALL=C MANWIDTH=10000 man -l "$manual" 2>/dev/null | col -b |
      grep -F "${sample/($usb_manual)/(device)}" >/dev/null ||
      fail "manual cron: the page shows no line [${sample/($usb_manual)/(device)}]"
    usb=$usb_manual
  fi
  [ -n "$crontab" ] && [ -n "$script" ] || fail "$doc: no cron example"
  printf '%s\n' "$script" >"$scratch/home/bin/zorvik-log"
  chmod +x "$scratch/home/bin/zorvik-log"
  rm -f "$scratch/home/zorvik.log"
  for device in "$on" "$off" "$missing"; do
    (HOME=$scratch/home run_crontab "${crontab//$usb/$device}")
  done
  log=$(cat "$scratch/home/zorvik.log")
  expect_eq "$doc cron: lines logged" 3 "$(wc -l <"$scratch/home/zorvik.log")"
  expect_eq "$doc cron: a confirmed run" "status 0: Command sent to radio = ;FA00007050000;" \
    "$(sed -n 1p <<<"$log")"
  expect_eq "$doc cron: a run not confirmed" "$sample" "$(sed -n 2p <<<"$log" | sed "s|$off|$usb|g")"
  [[ $(sed -n 3p <<<"$log") == "status 1: zorvik: COM1 ($missing): cannot open: No such file or directory Command sent to radio = ;Error sending: ; FError sending: F "* ]] ||
    fail "$doc cron: a run that could not open its port: $(sed -n 3p <<<"$log")"
done

# 2. The manual's qsy script: exit 0 when confirmed; else exit 1 and one
#    line in the system log, telling zorvik's statuses from the shell's.
qsy=$(manual_block "# qsy: set the HF radio")
[ -n "$qsy" ] || fail "no qsy script in the manual"
run_qsy() { # device, PATH; the log line is left in $logged
  rm -f "$scratch/syslog"
  printf '%s\n' "${qsy//$usb_manual/$1}" >"$scratch/qsy"
  local status=0
  PATH=$2 /bin/sh "$scratch/qsy" 14111.510 || status=$?
  logged=$(cat "$scratch/syslog" 2>/dev/null || true)
  return "$status"
}
run_qsy "$on" "$PATH" || fail "qsy on a radio that confirms: exit $?"
expect_eq "qsy on a radio that confirms: logged" "" "$logged"
if run_qsy "$off" "$PATH"; then fail "qsy on a radio that is off: exit 0"; fi
expect_eq "qsy on a radio that is off" \
  "-t qsy the radio did not confirm 14111.510 kHz: zorvik: COM1 ($off): not confirmed: the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?" \
  "$logged"
if run_qsy "$missing" "$PATH"; then fail "qsy without its device: exit 0"; fi
[[ $logged == "-t qsy zorvik did not send 14111.510 kHz: zorvik: COM1 ($missing): cannot open: No such file or directory"* ]] ||
  fail "qsy without its device: logged [$logged]"
mkdir -p "$scratch/logger-only"
ln -s "$scratch/bin/logger" "$scratch/logger-only/logger"
if run_qsy "$on" "$scratch/logger-only:/usr/bin:/bin"; then fail "qsy without zorvik: exit 0"; fi
[[ $logged == "-t qsy zorvik did not run (status 127): "* ]] || fail "qsy without zorvik: logged [$logged]"
PATH=$scratch/bin:$PATH

# 3. README's examples for script authors and BBS forward files.
authors=$(readme_block 'out=$(ZORVIK_STRICT=1 ZORVIK_CONFIRM=1 zorvik 1 5 14111.510')
expect_eq "script authors, confirmed" "sent and confirmed: ;FA00014111510;" \
  "$(ZORVIK_COM1=$on /bin/sh -c "$authors")"
expect_eq "script authors, not confirmed" \
  "sent, but the radio did not confirm it: Command sent to radio = ;FA00014111510;zorvik: COM1 ($off): not confirmed: the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?" \
  "$(ZORVIK_COM1=$off /bin/sh -c "$authors")"
expect_eq "script authors, no port" \
  "not sent whole: zorvik: COM1 ($missing): cannot open: No such file or directory" \
  "$(ZORVIK_COM1=$missing /bin/sh -c "$authors" | sed -n 1p)"

forward=$(readme_block "export ZORVIK_CONFIRM=1 ZORVIK_STRICT=1")
printf '%s\n' "${forward//$usb_readme/$on}" >"$scratch/forward"
/bin/sh "$scratch/forward" || fail "forward step on a radio that confirms: exit $?"
printf '%s\n' "${forward//$usb_readme/$off}" >"$scratch/forward"
status=0
err=$(/bin/sh "$scratch/forward" 2>&1) || status=$?
expect_eq "forward step on a radio that is off: exit" 1 "$status"
expect_eq "forward step on a radio that is off" \
  "zorvik: COM1 ($off): not confirmed: the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?
the radio did not confirm 14111.510 kHz" "$err"

memory=$(readme_block "zorvik 1 13 9 14111.510 1 </dev/null")
expect_eq "memory write" "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;" \
  "$(ZORVIK_COM1=$on /bin/sh -c "$memory")"

# 4. --status: the lines README shows, from a radio set as they say, and the
#    check after them.
fresh=$scratch/ts440-fresh
start_radio "$fresh"
ZORVIK_COM1=$fresh zorvik 1 5 14111.510 >/dev/null
status_example=$(readme_block '$ zorvik --status 1')
shown=$(sed -n '2,/^\$ /p' <<<"$status_example" | sed '$d')
expect_eq "--status" "$shown" "$(ZORVIK_COM1=$fresh zorvik --status 1)"
check=$(grep '^\$ \[' <<<"$status_example" | cut -c 3-)
ZORVIK_COM1=$fresh /bin/sh -c "$check" || fail "the --status check fails on VFO A"
ZORVIK_COM1=$fresh zorvik 1 6 >/dev/null
if ZORVIK_COM1=$fresh /bin/sh -c "$check"; then fail "the --status check passes on VFO B"; fi

# 5. The manual's plain examples, each line a run that ends with status 0.
for first in "zorvik 1 5 14111.510" "zorvik 1 6" "zorvik 1 13 9 14111.510 1" \
  "echo 1 8 2 | zorvik" "ZORVIK_COM1=file:/tmp/radio.txt"; do
  block=$(manual_block "$first")
  [ -n "$block" ] || fail "the manual has no example [$first]"
  while IFS= read -r line; do
    line=${line//\/tmp\/radio.txt/$scratch/radio.txt}
    ZORVIK_COM1=$on /bin/sh -c "$line" </dev/null >/dev/null || fail "[$line]: exit $?"
  done <<<"$block"
done
expect_eq "the dry run's file" ";FA00014111510;" "$(cat "$scratch/radio.txt")"

# 6. README's samples of what a run prints, run as they are shown.
sample_run() { # the fixed text of the block, then what stands for the device
  local block command shown
  block=$(readme_block "$1")
  command=$(sed -n 's/^\$ //p' <<<"$block" | sed -n 1p)
  shown=$(sed '1d' <<<"$block")
  expect_eq "[$command]" "$shown" "$(ZORVIK_COM1=$2 /bin/sh -c "$command" 2>&1 | sed "s|$2|${3:-$2}|g")"
}
sample_run '$ zorvik 1 65539' "$on"
sample_run '$ ZORVIK_COM1=/dev/full zorvik 1 2' /dev/full
sample_run '$ ZORVIK_STRICT=1 zorvik 1 5 14111,510' "$on"
sample_run '$ ZORVIK_CONFIRM=1 zorvik 1 8 9' "$on" /dev/ttyUSB0
# README's line-setting refusals, each as a run with that value.
refusals=0
while IFS= read -r line; do
  refusals=$((refusals + 1))
  value=${line#zorvik: ZORVIK_COM1_LINE=}
  value=${value%% is not a line setting:*}
  expect_eq "ZORVIK_COM1_LINE=$value" "$line" \
    "$(ZORVIK_COM1=$on ZORVIK_COM1_LINE=$value zorvik 1 2 2>&1 >/dev/null)"
done < <(sed -n 's/^    \(zorvik: ZORVIK_COM1_LINE=.* is not a line setting: .*\)$/\1/p' "$readme")

((refusals > 0)) || fail "README shows no line-setting refusal"
# Lines README quotes, each from the run its text describes.
expect_eq "ZORVIK_CONFIRM=maybe" \
  "$(sed -n 's/^    \(zorvik: ZORVIK_CONFIRM=maybe .*\)$/\1/p' "$readme")" \
  "$(ZORVIK_COM1=$on ZORVIK_CONFIRM=maybe zorvik 1 2 2>&1 >/dev/null)"
expect_eq "ZORVIK_COM" \
  "$(sed -n 's/^    \(zorvik: warning: ZORVIK_COM is not .*\)$/\1/p' "$readme")" \
  "$(ZORVIK_COM1=$on ZORVIK_COM=x zorvik 1 2 2>&1 >/dev/null)"
# README's dry runs, run as written in its text (`...`), the file in the
# scratch folder and build/zorvik the binary under test.
for first in 'ZORVIK_COM1=/dev/null build/zorvik 1 2' 'ZORVIK_COM1=file:/tmp/radio.txt zorvik 1 5 7050'; do
  grep -qF "\`$first\`" "$readme" || fail "README has no [$first]"
  line=${first//\/tmp\/radio.txt/$scratch/dry.txt}
  line=${line//build\/zorvik/zorvik}
  /bin/sh -c "$line" >/dev/null || fail "[$first]: exit $?"
done
expect_eq "README's dry run into a file" ";FA00007050000;" "$(cat "$scratch/dry.txt")"

# 7. zorvik-radio's examples, one after another in one shell as its page
#    gives them, the link in the scratch folder: the radio started, zorvik
#    and rigctl (when it is installed) pointed at it, the radio ended.
radio_manual=$build_dir/man/zorvik-radio.1
if [ -f "$radio_manual" ]; then
  ln -s "$radio" "$scratch/bin/zorvik-radio"
  session=$(manual_page="$radio_manual" manual_block "zorvik-radio --link /tmp/ts440")
  for first in "ZORVIK_COM1=/tmp/ts440 zorvik" "rigctl -m 2002" "kill %1"; do
    block=$(manual_page="$radio_manual" manual_block "$first")
    [ -n "$block" ] || fail "zorvik-radio(1) has no example [$first]"
    if [[ $first == rigctl* ]] && ! command -v rigctl >/dev/null; then continue; fi
    # The link is there before the first run, as it is for a person.
    [[ $first == ZORVIK* ]] && session+=$'\nwhile [ ! -e /tmp/ts440 ]; do sleep 0.05; done'
    session+=$'\n'"$block"
  done
  session+=$'\nwait'
  out=$(cd "$scratch/home" && bash -c "${session//\/tmp\/ts440/$scratch/radio-link}" 2>"$scratch/session.err") ||
    fail "zorvik-radio's examples: exit $?: $out $(cat "$scratch/session.err")"
  expect_eq "zorvik-radio's examples: what they print" \
    "Command sent to radio = ;FA00014111510;$(command -v rigctl >/dev/null && printf '14111510')" \
    "$out"
  grep -q "^VFO A: $(command -v rigctl >/dev/null && echo 7050.000 || echo 14111.510) kHz" \
    "$scratch/home/radio.log" || fail "zorvik-radio's examples: the state: $(cat "$scratch/home/radio.log")"
  [ ! -e "$scratch/radio-link" ] || fail "zorvik-radio's examples: the link is left"
fi

if ((failures)); then
  echo "$failures example(s) do not do what the documents say" >&2
  exit 1
fi
echo "every documented example that runs here does what the documents say"
