#!/usr/bin/env bash
# Sets up what is missing, builds the magnifier and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMAGNIFIER_TESTS=OFF >/dev/null
cmake --build build/release --target magnifier -j"$(nproc)" >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  echo "magnifier: no X display (DISPLAY is not set); to run it under a virtual X server: xvfb-run -s '-screen 0 1280x1024x24' bash scripts/run.sh" >&2
  exit 1
fi
exec build/release/stage/apps/magnifier/bin/magnifier "$@"
