#!/usr/bin/env bash
# Sourced by ./run and ./test: installs missing Debian packages, then configures and builds a build tree.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev xvfb xauth)
# How long the package step waits for another apt-get or dpkg (an upgrade, another checkout's setup) to finish.
PACKAGE_LOCK_WAIT_SECONDS=${PACKAGE_LOCK_WAIT_SECONDS:-900}
PACKAGE_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# Whether another process holds one of the package system's locks: they are POSIX locks, which /proc/locks
# lists by device and inode ("fe:00:408225").
package_lock_held() {
  local lock dev id
  for lock in "${PACKAGE_LOCKS[@]}"; do
    dev=$(stat -c %D "$lock" 2>/dev/null) || continue
    dev=$((16#$dev))
    id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
      "$(stat -c %i "$lock")")
    grep -q " $id " /proc/locks && return 0
  done
  return 1
}

# apt-get update fails at once on a held lock, whatever its time-out says: wait here first, and say so.
wait_for_package_lock() {
  package_lock_held || return 0
  echo "Waiting for another apt-get or dpkg to finish (up to $PACKAGE_LOCK_WAIT_SECONDS s)..."
  local deadline=$((SECONDS + PACKAGE_LOCK_WAIT_SECONDS))
  while package_lock_held; do
    if ((SECONDS >= deadline)); then
      echo "The package lock is still held after $PACKAGE_LOCK_WAIT_SECONDS s; try again when it is free." >&2
      return 1
    fi
    sleep 2
  done
}

ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # The lock time-out covers a package manager that starts between the wait and apt-get's own locking.
    local wait=(-o "DPkg::Lock::Timeout=$PACKAGE_LOCK_WAIT_SECONDS")
    wait_for_package_lock
    $sudo apt-get "${wait[@]}" update -qq
    wait_for_package_lock
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Configures the tree on first use (further arguments are CMake settings), then builds it. Ninja shows its
# progress, and a failed step's compiler output; a failure ends the calling script with a non-zero status.
# PELISKO_WERROR=ON (CI sets it) makes every compiler warning an error; the tree keeps that setting.
build_tree() {
  local dir=$1; shift
  local werror=()
  [ -z "${PELISKO_WERROR:-}" ] || werror=("-DCMAKE_COMPILE_WARNING_AS_ERROR=$PELISKO_WERROR")
  if [ ! -f "$dir/build.ninja" ]; then
    echo "Configuring $dir (the first build takes a few minutes)"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" "${werror[@]}" >/dev/null
  elif ((${#werror[@]})); then
    cmake -S "$ROOT" -B "$dir" "${werror[@]}" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ensure_packages "${PACKAGES[@]}"
