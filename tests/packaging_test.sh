#!/usr/bin/env bash
# Checks of what the project ships: the installed tree, the manual page and
# the Debian package. Run by CTest as
#   packaging_test.sh install BUILD_DIR RADIO
#   packaging_test.sh manual  SOURCE_DIR ZORVIK_BINARY
#   packaging_test.sh deb     BUILD_DIR SOURCE_DIR RADIO
# where RADIO is 1 when the build has the zorvik-radio program, else 0.
# Every COM port the program may open is mapped to a scratch file.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() {  # what, expected, actual
  [[ "$2" == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

scratch=$(mktemp -d /tmp/zorvik-packaging.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for n in 1 2 3 4 5 6 7 8 9; do export "ZORVIK_COM$n=$scratch/port"; done

# The programs and the manual page under the root `root` with prefix `prefix`.
check_tree() {  # root prefix radio
  local root=$1 prefix=$2 radio=$3
  [[ -x "$root$prefix/bin/zorvik" ]] || fail "$root: no executable $prefix/bin/zorvik"
  if [[ "$radio" == 1 ]]; then
    [[ -x "$root$prefix/bin/zorvik-radio" ]] || fail "$root: no $prefix/bin/zorvik-radio"
  else
    [[ ! -e "$root$prefix/bin/zorvik-radio" ]] || fail "$root: unexpected zorvik-radio"
  fi
  local page="$root$prefix/share/man/man1/zorvik.1.gz"
  if [[ ! -f "$page" ]]; then
    fail "$root: no manual page $prefix/share/man/man1/zorvik.1.gz"
    return
  fi
  gzip -t "$page" || fail "$page: not a valid gzip file"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$page: man -l shows no NAME"
  expect_eq "installed zorvik --version" "ZORVIK 1.1c" "$("$root$prefix/bin/zorvik" --version)"
}

case_install() {
  local build=$1 radio=$2
  DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr >/dev/null
  check_tree "$scratch/stage" /usr "$radio"
  cmake --install "$build" --prefix "$scratch/opt" >/dev/null
  check_tree "$scratch/opt" "" "$radio"
}

# The manual page is clean roff, and what it quotes from the program is what
# the program says.
case_manual() {
  local source=$1 zorvik=$2
  local page="$source/doc/zorvik.1"
  local out
  for macros in -man -mandoc; do
    out=$(groff -ww -z "$macros" "$page" 2>&1) || fail "groff $macros failed"
    expect_eq "groff -ww -z $macros $page" "" "$out"
  done
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt") || fail "man -l failed"
  expect_eq "man --warnings -l" "" "$out"
  local wide
  wide=$(awk 'length > 80' "$scratch/page.txt")
  expect_eq "lines wider than 80 columns" "" "$wide"

  # One paragraph per line, so that every phrase can be looked up whole.
  local text
  text=$(groff -man -Tascii -P-cbou -rLL=2000n "$page" 2>/dev/null | sed 's/^ *//')
  has() {  # what, phrase
    grep -qF -- "$2" <<<"$text" || fail "the manual does not say $1: [$2]"
  }

  # Every command: its menu label and, for the fixed ones, the text sent.
  local menu
  menu=$("$zorvik" 1 </dev/null 2>/dev/null || true)
  local number label sent
  for number in $(seq 0 36); do
    label=$( (
      cut -c1-35 <<<"$menu"
      cut -c36- <<<"$menu"
    ) | sed -n "s/^ *$number - \(.*\)$/\1/p" | sed 's/ *$//')
    [[ "$number" == 0 ]] && label=EXIT
    : >"$scratch/port"
    sent=$("$zorvik" 1 "$number" </dev/null 2>/dev/null) && status=0 || status=$?
    if ((status == 0)); then
      expect_eq "command $number echo" "Command sent to radio = $(cat "$scratch/port")" "$sent"
      if [[ -n "$label" ]]; then
        has "command $number" "$label: $(cat "$scratch/port")"
      else
        has "what the reserved command $number sends" "reserved: $(cat "$scratch/port")"
      fi
    else
      # It asked for a value: a command built from its parameters.
      [[ -n "$label" ]] || fail "command $number asks for values but has no label"
      has "command $number" "$label ("
    fi
  done
  expect_eq "command 37 output" "" "$("$zorvik" 1 37 </dev/null 2>/dev/null || true)"

  # The prompts, the menu's words and the program's messages.
  local said
  said=$(
    "$zorvik" </dev/null 2>&1 || true
    echo
    printf '99' | "$zorvik" 1 2>&1 || true
    echo
    printf '9 14111.510' | "$zorvik" 1 13 2>&1 || true
    echo
    printf 'x' | "$zorvik" 1 5 2>&1 || true
    echo
    "$zorvik" 0 0 </dev/null 2>&1 || true
    echo
    "$zorvik" 1 5 1e9 </dev/null 2>&1 || true
  )
  local phrase
  while IFS= read -r phrase; do
    has "the prompt" "\"$phrase\""
  done < <(grep -oE '(Enter [^:]*|Make your selection|Press 1 [^:]*): ' <<<"$said")
  has "the menu's title" "\"$(grep -m1 -o 'ZORVIK  Version [^ ]*' <<<"$said")\""
  has "the menu's last line" "\"$(grep -m1 -oE '0 - EXIT +99 - HELP' <<<"$said")\""
  local mode
  while IFS= read -r mode; do has "the mode list" "\"$mode\""; done \
    < <(grep -E '^[1-6]- [A-Z]+$' <<<"$said")
  while IFS= read -r phrase; do
    phrase=${phrase#zorvik: }
    phrase=${phrase/COM0 /COMn }
    phrase=${phrase/frequency 1e9 kHz/frequency entry kHz}
    has "the message" "$phrase"
  done < <(grep -oE 'zorvik: .*' <<<"$said")
  # The network forms of a port's name that --help gives.
  local form
  while IFS= read -r form; do
    has "the network form" "${form/HOST:PORT/host:port}"
  done < <("$zorvik" --help | grep -oE '[a-z0-9]+://HOST:PORT')
  [[ -n "$("$zorvik" --help | grep -oE '[a-z0-9]+://HOST:PORT')" ]] || fail "--help names no network form"
  local version
  version=$("$zorvik" --version)
  grep -q "^\.TH ZORVIK 1 [^ ]* \"$version\"" "$page" || fail "the page header does not say $version"
}

case_deb() {
  local build=$1 source=$2 radio=$3
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
    {
      cat "$scratch/cpack.log" >&2
      fail "cpack -G DEB failed"
      return
    }
  local packages=("$scratch"/deb/*.deb)
  expect_eq "packages made" 1 "${#packages[@]}"
  local deb=${packages[0]}
  expect_eq "package name" zorvik "$(dpkg-deb -f "$deb" Package)"
  expect_eq "package version" 1.1c "$(dpkg-deb -f "$deb" Version)"
  dpkg --validate-version "$(dpkg-deb -f "$deb" Version)" || fail "dpkg rejects the version"
  [[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer"
  [[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no Description"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "Depends does not name libc6"

  local listing
  listing=$(dpkg-deb -c "$deb")
  grep -qE ' \./usr/bin/zorvik$' <<<"$listing" || fail "package lacks /usr/bin/zorvik"
  grep -qE ' \./usr/share/man/man1/zorvik\.1\.gz$' <<<"$listing" ||
    fail "package lacks /usr/share/man/man1/zorvik.1.gz"
  awk '$2 != "root/root" {print}' <<<"$listing" | grep . && fail "files not owned by root/root"

  dpkg-deb -x "$deb" "$scratch/unpacked"
  check_tree "$scratch/unpacked" /usr "$radio"
  zcat "$scratch/unpacked/usr/share/man/man1/zorvik.1.gz" | cmp -s - "$source/doc/zorvik.1" ||
    fail "the packaged manual page differs from doc/zorvik.1"
}

what=$1
shift
"case_$what" "$@"
if ((failures)); then
  echo "packaging $what: $failures failed" >&2
  exit 1
fi
echo "packaging $what: all checks passed"
