#!/usr/bin/env bash
# Builds everything and runs every test.
#   scripts/test.sh [build-dir]      (BRENVO_SANITIZE=ON in the environment adds ASan+UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRENVO_SANITIZE="${BRENVO_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
