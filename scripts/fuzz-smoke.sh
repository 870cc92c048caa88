#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRENVO_BUILD_FUZZ=ON -DBRENVO_BUILD_TESTS=OFF -DBRENVO_BUILD_BENCH=OFF \
  -DBRENVO_BUILD_CLIENT=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# Every library a fuzz target links carries the fuzzer's coverage and the
# sanitizers, so that the fuzzer explores it and faults inside it are caught.
for lib in brenvo_text brenvo_api brenvo_server brenvo_report_core brenvo_sheet; do
  archive=$(find "$build" -name "lib$lib.a" -print -quit)
  symbols=$( [ -n "$archive" ] && nm "$archive" 2>/dev/null || true)
  if ! grep -c '__sanitizer_cov_trace' <<<"$symbols" >/dev/null; then
    echo "fuzz smoke: $lib is built without coverage instrumentation" >&2
    exit 1
  fi
  if ! grep -c '__asan_report\|__asan_load\|__asan_store' <<<"$symbols" >/dev/null; then
    echo "fuzz smoke: $lib is built without AddressSanitizer" >&2
    exit 1
  fi
done
shopt -s nullglob
ran=0
for target in "$build"/bin/fuzz_*; do
  corpus="fuzz/corpus/$(basename "$target")"
  args=(-max_total_time=20 -rss_limit_mb=2048)
  if [ -d "$corpus" ]; then
    work=$(mktemp -d)
    cp -r "$corpus"/. "$work"/
    # The shipped report templates seed the template parser.
    if [ "$(basename "$target")" = fuzz_report_template ]; then cp resources/Report/*.grf "$work"/; fi
    "$target" "${args[@]}" "$work"
    rm -rf "$work"
  else
    "$target" "${args[@]}"
  fi
  ran=$((ran + 1))
done
echo "fuzz smoke: $ran target(s) ran"
