#!/usr/bin/env bash
# The suite under AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer,
# then every fuzz target for a short run from a copy of its seed corpus. Fails on any report.
# Usage: scripts/sanitizer-builds.sh [asan] [tsan] [fuzz]   (all three when none is named)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
ensure_packages clang libclang-rt-14-dev

SUPP="$ROOT/sanitizers"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
FUZZ_TARGETS=(str_to_int_fuzz profile_file_fuzz logon_answer_fuzz display_rx_fuzz)
export QT_QPA_PLATFORM=offscreen
# Only what the tests need: the benchmarks and tools are built by ./test already.
LEAN=(-DPELISKO_BENCH=OFF -DPELISKO_TOOLS=OFF)

stage() { printf '\n==== %s ====\n' "$*"; }

run_asan() {
  stage "AddressSanitizer + UndefinedBehaviorSanitizer: build-asan"
  build_tree "$ROOT/build-asan" -DPELISKO_SANITIZE=address,undefined "${LEAN[@]}"
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1 \
  LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$(nproc)"
}

run_tsan() {
  stage "ThreadSanitizer: build-tsan"
  build_tree "$ROOT/build-tsan" -DPELISKO_SANITIZE=thread "${LEAN[@]}"
  # Qt is not built with ThreadSanitizer: its own locks (futexes) are invisible, so memory
  # accesses made inside Qt's code are not checked; every access our code makes is.
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$SUPP/tsan.supp" \
    ctest --test-dir "$ROOT/build-tsan" --output-on-failure -j "$(nproc)"
}

run_fuzz() {
  stage "Fuzz targets (clang, libFuzzer): build-fuzz"
  if [ ! -f "$ROOT/build-fuzz/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPELISKO_FUZZ=ON -DBUILD_TESTING=OFF "${LEAN[@]}" >/dev/null
  fi
  cmake --build "$ROOT/build-fuzz" -j "$(nproc)" --target "${FUZZ_TARGETS[@]}"
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  for target in "${FUZZ_TARGETS[@]}"; do
    stage "fuzz: $target for ${FUZZ_SECONDS} s"
    # A copy: new inputs and any crash file go there, never into the repository.
    mkdir -p "$work/$target"
    cp -R "$ROOT/fuzz/corpus/$target/." "$work/$target/"
    local log="$work/$target.log" status=0
    LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
      "$ROOT/build-fuzz/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      -artifact_prefix="$work/$target-" "$work/$target" >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$log"
      echo "fuzz: $target failed (exit $status)" >&2
      return 1
    fi
  done
}

stages=("$@")
((${#stages[@]})) || stages=(asan tsan fuzz)
for s in "${stages[@]}"; do
  started=$SECONDS
  case $s in
    asan) run_asan ;;
    tsan) run_tsan ;;
    fuzz) run_fuzz ;;
    *) echo "unknown stage: $s" >&2; exit 2 ;;
  esac
  echo "---- $s: $((SECONDS - started)) s"
done
