#!/usr/bin/env bash
# Builds only what a run needs (the client with Trallo.exe and the report
# templates beside it, and the stand-in server), starts the server with demo
# data on the user's default database when nothing listens on 127.0.0.1:12369
# yet, then starts the client. The server it started ends with the client.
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
# Ends the server this script started, and waits for its stop: closing the
# client's main window or Ctrl+C ends both.
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
if ! (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null; then
  say "starting brenvo-server with demo data on 127.0.0.1:12369 (the user's default database: what is changed stays)"
  "$build/bin/brenvo-server" --demo &
  server_pid=$!
  trap stop_server EXIT
  # Until it listens, or it ends with its reason on standard error (another
  # server already holds the default database, the port is taken, ...).
  until (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null; do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      status=0
      wait "$server_pid" || status=$?
      server_pid=""
      say "brenvo-server ended (exit status $status) before it listened; the client is not started"
      exit 1
    fi
    sleep 0.1
  done
else
  say "a server already listens on 127.0.0.1:12369; using it"
fi
say "starting the client ($build/bin/Brenvo); demo login 13800000000 / demo123456"
"$build/bin/Brenvo"
