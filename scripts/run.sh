#!/usr/bin/env bash
# Builds only what a run needs (the client with Trallo.exe and the report
# templates beside it, and the stand-in server), starts the server with demo
# data when nothing listens on 127.0.0.1:12369 yet, then starts the client.
#   scripts/run.sh [build-dir]      (default build-run; tests, benchmarks and
#                                    fuzz targets are not built there)
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "run.sh: $*"; }

say "checking the Debian packages (scripts/install-deps.sh)"
bash scripts/install-deps.sh
build="${1:-build-run}"
say "configuring $build (client and server only)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRENVO_BUILD_TESTS=OFF -DBRENVO_BUILD_BENCH=OFF -DBRENVO_BUILD_FUZZ=OFF >/dev/null
say "building Brenvo, Trallo.exe, the report templates and brenvo-server (a first build takes a few minutes)"
cmake --build "$build" -j"$(nproc)" --target Brenvo Trallo brenvo_report_templates brenvo-server
server_pid=""
if ! (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null; then
  say "starting brenvo-server with demo data on 127.0.0.1:12369"
  "$build/bin/brenvo-server" --demo &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null && break; sleep 0.1; done
else
  say "a server already listens on 127.0.0.1:12369; using it"
fi
say "starting the client ($build/bin/Brenvo); demo login 13800000000 / demo123456"
"$build/bin/Brenvo"
