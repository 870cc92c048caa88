#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs them (not part of CI: the
# sanitizer build there is ASan+UBSan).
#   scripts/tsan.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build-tsan}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVO_TSAN=ON \
  -DBRENVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E '^screenshots$'
