#!/usr/bin/env bash
# Runs the built suite again as an unprivileged user (default: nobody), so that a pass that only
# root gets (past a tty's exclusive flag, past file permissions) cannot land. Needs root; run ./test first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${BUILD_DIR:-$ROOT/build}" && pwd)
RUN_AS=${RUN_AS:-nobody}

if [ "$(id -u)" -ne 0 ]; then
  echo "test-unprivileged: needs root to switch to $RUN_AS; as a normal user ./test already is that run" >&2
  exit 1
fi

# The user must reach the build: every directory above it needs search permission for others.
dir=$BUILD
while [ "$dir" != / ]; do
  runuser -u "$RUN_AS" -- test -x "$dir" || chmod o+x "$dir"
  dir=$(dirname "$dir")
done
# The test list is brought up to date here, as root: the user cannot write it.
ctest --test-dir "$BUILD" -N >/dev/null
# CTest writes its logs under Testing/; everything else of the build stays read-only to the user.
mkdir -p "$BUILD/Testing"
chmod -R a+rwX "$BUILD/Testing"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown "$RUN_AS" "$home"
chmod 700 "$home"

runuser -u "$RUN_AS" -- env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home" TMPDIR=/tmp \
  QT_QPA_PLATFORM=offscreen LANG="${LANG:-C.UTF-8}" \
  ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
