#!/usr/bin/env bash
# Checks of what the project ships: the installed tree, the manual pages and
# the Debian package. Run by CTest as
#   packaging_test.sh install BUILD_DIR RADIO
#   packaging_test.sh manual  BUILD_DIR SOURCE_DIR ZORVIK_BINARY [RADIO_BINARY]
#   packaging_test.sh deb     BUILD_DIR SOURCE_DIR RADIO LIBC_ONLY
# where RADIO is 1 when the build has the zorvik-radio program, else 0,
# LIBC_ONLY is 1 when the programs carry their C++ runtime (the default
# build; a sanitizer build does not), so that the package needs the C
# library alone, and
# RADIO_BINARY is the built zorvik-radio, when there is one. The manual pages
# checked are the ones the build made (BUILD_DIR/man), version filled in.
# Every COM port the program may open is mapped to a scratch file.
# Exits with 77 (CTest's "skipped") when a tool the check needs is missing.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() {  # what, expected, actual
  [[ "$2" == "$3" ]] || fail "$1: expected [$2], got [$3]"
}
skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
# Compressed as Debian wants it: gzip -9 without name or time, so the file is
# exactly what `gzip -9n` makes of its contents.
expect_gzip_9n() {  # file
  gzip -t "$1" || {
    fail "$1: not a valid gzip file"
    return
  }
  gzip -dc "$1" | gzip -9n | cmp -s - "$1" || fail "$1: not compressed with gzip -9n"
}

scratch=$(mktemp -d /tmp/zorvik-packaging.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# Nothing of the caller's own settings reaches the programs run here.
for name in $(compgen -v ZORVIK_); do unset "$name"; done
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
  local pages=(zorvik) name page
  if [[ "$radio" == 1 ]]; then
    pages+=(zorvik-radio)
  else
    [[ ! -e "$root$prefix/share/man/man1/zorvik-radio.1.gz" ]] ||
      fail "$root: a manual page for zorvik-radio, which was not built"
  fi
  for name in "${pages[@]}"; do
    page="$root$prefix/share/man/man1/$name.1.gz"
    if [[ ! -f "$page" ]]; then
      fail "$root: no manual page $prefix/share/man/man1/$name.1.gz"
      continue
    fi
    expect_gzip_9n "$page"
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$page: man -l shows no NAME"
  done
  expect_eq "installed zorvik --version" "ZORVIK 1.1c" "$("$root$prefix/bin/zorvik" --version)"
}

case_install() {
  local build=$1 radio=$2
  DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr >/dev/null
  check_tree "$scratch/stage" /usr "$radio"
  cmake --install "$build" --prefix "$scratch/opt" >/dev/null
  check_tree "$scratch/opt" "" "$radio"
}

# A page is clean roff that man shows within 80 columns.
check_roff() {  # page
  local page=$1 out macros
  for macros in -man -mandoc; do
    out=$(groff -ww -z "$macros" "$page" 2>&1) || fail "groff $macros $page failed"
    expect_eq "groff -ww -z $macros $page" "" "$out"
  done
  # In the C locale man writes plain ASCII, one byte to a column.
  out=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt") ||
    fail "man -l $page failed"
  expect_eq "man --warnings -l $page" "" "$out"
  local wide
  wide=$(awk 'length > 80' "$scratch/page.txt")
  expect_eq "$page: lines wider than 80 columns" "" "$wide"
}

# The page's text, one paragraph per line, so that every phrase can be
# looked up whole.
page_text() {  # page
  groff -man -Tascii -P-cbou -rLL=2000n "$1" 2>/dev/null | sed 's/^ *//'
}

# The manual pages are clean roff, and what they quote from the programs is
# what the programs say.
case_manual() {
  local build=$1 source=$2 zorvik=$3 radio=${4:-}
  local page="$build/man/zorvik.1"
  local version
  version=$("$zorvik" --version)

  # The version is written once, in CMakeLists.txt: the pages' sources leave
  # it to the build.
  local in
  for in in "$source"/doc/*.1.in; do
    ! grep -nF -- "${version#ZORVIK }" "$in" || fail "$in: the version written out"
  done

  check_roff "$page"
  local text
  text=$(page_text "$page")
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
  grep -q "^\.TH ZORVIK 1 [^ ]* \"$version\"" "$page" || fail "the page header does not say $version"

  [[ -n "$radio" ]] && check_radio_page "$build/man/zorvik-radio.1" "$radio" "$version"
  return 0
}

# zorvik-radio(1) has an entry for every option that `zorvik-radio --help`
# lists, with its value's name ("--link PATH" as "--link path"), whatever
# else the usage text says.
check_radio_page() {  # page radio_binary version
  local page=$1 radio=$2 version=$3
  [[ -f "$page" ]] || {
    fail "no manual page $page"
    return
  }
  check_roff "$page"
  grep -q "^\.TH ZORVIK-RADIO 1 [^ ]* \"$version\"" "$page" ||
    fail "the zorvik-radio page header does not say $version"
  local help text option
  help=$("$radio" --help) || fail "zorvik-radio --help failed"
  text=$(page_text "$page")
  local options
  options=$(grep -oE -- '--[a-z][a-z-]*( [A-Z]+)?' <<<"$help" | sort -u)
  [[ -n "$options" ]] || fail "zorvik-radio --help lists no options"
  while IFS= read -r option; do
    [[ -n "$option" ]] || continue
    # An entry of its own: a line of the page's text that begins with it.
    grep -qiE -- "^$option([ ,]|\$)" <<<"$text" || fail "zorvik-radio(1) does not document [$option]"
  done <<<"$options"
}

# The shared libraries a program loads (ldd), one soname a line, less the
# kernel's vDSO and the dynamic loader.
loaded_libraries() {  # program
  ldd "$1" | awk '$1 !~ /^linux-vdso/ && $1 !~ /ld-linux/ {print $1}'
}

case_deb() {
  local build=$1 source=$2 radio=$3 libc_only=${4:-0}
  command -v lintian >/dev/null || skip "lintian is not installed (scripts/test.sh installs it)"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
    {
      cat "$scratch/cpack.log" >&2
      fail "cpack -G DEB failed"
      return
    }
  local packages=("$scratch"/deb/*.deb)
  expect_eq "packages made" 1 "${#packages[@]}"
  local deb=${packages[0]}
  local version
  version=$(dpkg-deb -f "$deb" Version)
  expect_eq "package name" zorvik "$(dpkg-deb -f "$deb" Package)"
  # The program's version and the revision of its Debian packaging.
  expect_eq "package version" 1.1c-1 "$version"
  dpkg --validate-version "$version" || fail "dpkg rejects the version"
  [[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer"
  [[ -n "$(dpkg-deb -f "$deb" Description)" ]] || fail "no Description"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libc6 (>=' <<<"$depends" || fail "Depends does not name libc6"
  if [[ "$libc_only" == 1 ]]; then
    # The C library alone: the C++ runtime is in the programs, and the
    # terminfo library is loaded only when a screen is cleared.
    expect_eq "Depends beside libc6" "" \
      "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -v '^libc6 (>=' || true)"
  fi

  local listing
  listing=$(dpkg-deb -c "$deb")
  local file
  for file in usr/bin/zorvik usr/share/man/man1/zorvik.1.gz usr/share/doc/zorvik/copyright \
    usr/share/doc/zorvik/changelog.Debian.gz usr/share/lintian/overrides/zorvik; do
    grep -qE " \./${file//./\\.}\$" <<<"$listing" || fail "package lacks /$file"
  done
  awk '$2 != "root/root" {print}' <<<"$listing" | grep . && fail "files not owned by root/root"

  dpkg-deb -x "$deb" "$scratch/unpacked"
  dpkg-deb -e "$deb" "$scratch/control"
  check_tree "$scratch/unpacked" /usr "$radio"
  if [[ "$libc_only" == 1 ]]; then
    local program
    for program in "$scratch"/unpacked/usr/bin/*; do
      expect_eq "the libraries $(basename "$program") loads" libc.so.6 \
        "$(loaded_libraries "$program" | tr '\n' ' ' | sed 's/ $//')"
    done
  fi
  local name
  for name in zorvik zorvik-radio; do
    [[ -f "$scratch/unpacked/usr/share/man/man1/$name.1.gz" ]] || continue
    zcat "$scratch/unpacked/usr/share/man/man1/$name.1.gz" | cmp -s - "$build/man/$name.1" ||
      fail "the packaged manual page differs from $build/man/$name.1"
  done
  (cd "$scratch/unpacked" && md5sum --quiet -c "$scratch/control/md5sums") ||
    fail "the package's files do not match its md5sums"

  # The licence: LICENSE in the source, and in the package the same text in
  # Debian's machine-readable copyright format.
  local doc="$scratch/unpacked/usr/share/doc/zorvik"
  grep -qxF "Copyright (c) 2026 The ZORVIK developers" "$source/LICENSE" ||
    fail "LICENSE does not name the copyright holders"
  local copyright="$doc/copyright"
  expect_eq "copyright format" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(head -n1 "$copyright")"
  local field
  for field in "Upstream-Name: zorvik" "Files: *" "Copyright: 2026 The ZORVIK developers" \
    "License: MIT"; do
    grep -qxF -- "$field" "$copyright" || fail "copyright lacks [$field]"
  done
  # The text after the last "License: MIT", unfolded, is LICENSE's from its
  # first word of permission.
  expect_eq "the licence text in copyright" \
    "$(sed -n '/^Permission/,$p' "$source/LICENSE")" \
    "$(awk '/^License: MIT$/ {body = ""; inside = 1; next}
            inside && /^ / {line = substr($0, 2); body = body (line == "." ? "" : line) "\n"}
            END {printf "%s", body}' "$copyright")"

  # The Debian changelog: compressed as policy asks, and its latest entry is
  # the package's version.
  expect_gzip_9n "$doc/changelog.Debian.gz"
  gzip -dc "$doc/changelog.Debian.gz" >"$scratch/changelog"
  expect_eq "the changelog's version" "$version" \
    "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)"

  # Every override of a lintian tag comes with the reason for it: a comment
  # right above.
  local overrides="$scratch/unpacked/usr/share/lintian/overrides/zorvik"
  awk '/^#/ {reason = 1; next}
       /^[[:space:]]*$/ {reason = 0; next}
       !reason {print "override without a reason: " $0}' "$overrides" | grep . &&
    fail "$overrides: an override without its reason"

  # lintian finds no error nor warning that an override does not explain,
  # and no override is left that matches nothing.
  local report
  report=$(lintian --profile debian --display-info --show-overrides "$deb" 2>&1) && status=0 ||
    status=$?
  if grep -qE '^[EW]: |unused-override|mismatched-override' <<<"$report" || ((status > 1)); then
    printf 'lintian says:\n%s\n' "$report" >&2
    fail "lintian reports errors or warnings (status $status)"
  fi
}

what=$1
shift
"case_$what" "$@"
if ((failures)); then
  echo "packaging $what: $failures failed" >&2
  exit 1
fi
echo "packaging $what: all checks passed"
