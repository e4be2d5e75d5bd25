#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: asks apt-get only for what is missing. Runs as root, or with sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  freeglut3-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev libglew-dev
  libfreeimage-dev
  xvfb libx11-dev libxtst-dev
  libgtest-dev
  clang libclang-rt-dev valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
