#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs them (not part of CI: the
# sanitizer build there is ASan+UBSan). Reports lying wholly inside uninstrumented
# system libraries are suppressed by scripts/tsan.supp, which the test programs
# also carry compiled in (cmake/Testing.cmake); every process prints the
# suppressions that matched it, with their counts. Threads Qt starts for itself
# are not watched (tests/common/test_env.cpp).
#   scripts/tsan.sh [build-dir]      (JOBS=n sets the build's and ctest's parallelism)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build-tsan}"
jobs="${JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVO_TSAN=ON \
  -DBRENVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
# Exported, so every test process ctest runs, and every process a test starts
# (the server executable), reads the same suppressions.
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp print_suppressions=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E '^screenshots$'
