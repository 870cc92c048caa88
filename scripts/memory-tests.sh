#!/usr/bin/env bash
# The server's resident-memory bounds, which a sanitizer's allocator hides: builds
# the server's tests without sanitizers and runs the tests that measure memory.
#   scripts/memory-tests.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-memory}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVO_SANITIZE=OFF \
  -DBRENVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target server_tests
ctest --test-dir "$build" -R 'Memory|^Executable\.Forms' --output-on-failure
