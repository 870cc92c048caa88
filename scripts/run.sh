#!/usr/bin/env bash
# Builds the client and the stand-in server, starts the server with demo data
# when nothing listens on 127.0.0.1:12369 yet, then starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
server_pid=""
if [ -x "$build/bin/brenvo-server" ] && ! (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null; then
  "$build/bin/brenvo-server" --demo &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/12369) 2>/dev/null && break; sleep 0.1; done
fi
"$build/bin/Brenvo"
