#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite twice: in an
# ordinary build and, last, in an AddressSanitizer + UndefinedBehaviorSanitizer
# build. In between it fuzzes picture loading for a minute (clang's
# libFuzzer), after running every input that ever found a fault there
# (tests/regressions).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAGNIFIER_WERROR=ON
cmake --build build/test -j"$jobs"
ctest --test-dir build/test -j"$jobs" --output-on-failure --timeout 120

fuzz=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAGNIFIER_WERROR=ON \
  -DMAGNIFIER_FUZZ=ON -DMAGNIFIER_TESTS=OFF
cmake --build "$fuzz" -j"$jobs" --target load_picture_fuzzer make_fuzz_seeds
ctest --test-dir "$fuzz/fuzz" --output-on-failure --timeout 300
# Seeds: a small picture in every format the decoder writes, the hostile
# headers of the unit tests and the program's own picture.
"$fuzz/fuzz/make_fuzz_seeds" "$fuzz/seeds" data/Quiravel.gif
mkdir -p "$fuzz/corpus" "$fuzz/artifacts"
# An input that finds a fault is left in $fuzz/artifacts: add it to
# tests/regressions/.
"$fuzz/fuzz/load_picture_fuzzer" "$fuzz/corpus" "$fuzz/seeds" -fork=4 -max_total_time=60 \
  -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$fuzz/artifacts/"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DMAGNIFIER_WERROR=ON -DMAGNIFIER_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
# Leak checks stay on everywhere; lsan.supp names only the graphics driver.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j"$jobs" --output-on-failure --timeout 300
