#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on, every finding fatal) in build-fuzz, and runs
# each for a bounded time from its seed corpus in fuzz/corpus/<target>.
# New inputs the fuzzer finds go to build-fuzz/corpus/<target>, never into
# the committed seeds. A crash leaves its input in build-fuzz/findings.
#
#   scripts/fuzz.sh                 (FUZZ_SECONDS=300 scripts/fuzz.sh for longer)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
targets=(command_line token_reader run network)
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DZORVIK_BUILD_TESTS=OFF -DZORVIK_BUILD_FUZZERS=ON -DZORVIK_STATIC_RUNTIME=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds} s"
  # A crash, a leak or any sanitizer report ends the run with a non-zero
  # status, which ends this script.
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${target}-" \
    "$corpus" "fuzz/corpus/$target" 2>"build-fuzz/${target}.log" ||
    { tail -n 60 "build-fuzz/${target}.log"; echo "fuzz: $target failed" >&2; exit 1; }
  # The last status line (coverage, corpus) and the totals.
  grep -E '^#[0-9]+' "build-fuzz/${target}.log" | tail -n 1 | sed 's/^/  /'
  grep -E '^Done |^stat::(average_exec_per_sec|peak_rss_mb)' "build-fuzz/${target}.log" | sed 's/^/  /'
done
echo "fuzz: ${#targets[@]} passed, 0 failed"
