#!/usr/bin/env bash
# Soak: runs the program for tens of thousands of frames (default 30000, or
# the first argument) in its own Xvfb, with the pointer sweeping the picture
# and the zoom going up and down, and prints its resident memory every 1000
# frames. Fails if it grows by 1 MiB or more after the first 3000 frames.
# Takes a few minutes; not part of scripts/test.sh.
#
#   bash scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${1:-30000}
bash scripts/install-deps.sh

build=build/soak
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target magnifier e2e_tests >/dev/null
# Counts the frames the program shows; preloaded into it by the soak test.
cc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$build/libsoak_frame_counter.so" scripts/soak_frame_counter.c -ldl

SOAK_FRAMES=$frames SOAK_FRAME_COUNTER=$PWD/$build/libsoak_frame_counter.so \
  "$build/tests/e2e_tests" --gtest_also_run_disabled_tests --gtest_filter='Soak.*'
