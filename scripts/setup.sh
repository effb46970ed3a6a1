#!/usr/bin/env bash
# Sourced by ./run and ./test: installs missing Debian packages, then configures and builds into $BUILD_DIR.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev xvfb xauth)

ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Configures the tree on first use (further arguments are CMake settings), then builds it. Ninja shows its
# progress, and a failed step's compiler output; a failure ends the calling script with a non-zero status.
build_tree() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    echo "Configuring $dir (the first build takes a few minutes)"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ensure_packages "${PACKAGES[@]}"
