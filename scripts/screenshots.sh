#!/usr/bin/env bash
# Starts brenvo-server with demo data on a free port, opens every window of the
# client against it and writes one PNG per window.
#   scripts/screenshots.sh [build-dir] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/screenshots/windows}"
if [ ! -x "$build/bin/brenvo-server" ] || [ ! -x "$build/bin/brenvo-screenshots" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target brenvo-server brenvo-screenshots
fi
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/server.out"  # the wait below may read it before the server has opened it
"$build/bin/brenvo-server" --demo --port 0 --db "$work/server.db" >"$work/server.out" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 100); do
  url="$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$work/server.out")"
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.out" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "brenvo-server did not start" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
echo "screenshots in $(cd "$out" && pwd):"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/brenvo-screenshots" "$url" "$out"
