#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRENVO_BUILD_FUZZ=ON -DBRENVO_BUILD_TESTS=OFF -DBRENVO_BUILD_BENCH=OFF \
  -DBRENVO_BUILD_CLIENT=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
shopt -s nullglob
ran=0
for target in "$build"/bin/fuzz_*; do
  corpus="fuzz/corpus/$(basename "$target")"
  args=(-max_total_time=20 -rss_limit_mb=2048)
  if [ -d "$corpus" ]; then
    work=$(mktemp -d)
    cp -r "$corpus"/. "$work"/
    "$target" "${args[@]}" "$work"
    rm -rf "$work"
  else
    "$target" "${args[@]}"
  fi
  ran=$((ran + 1))
done
echo "fuzz smoke: $ran target(s) ran"
