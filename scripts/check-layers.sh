#!/usr/bin/env bash
# Fails when a folder includes a folder above it or, for the page folders, beside it.
# From the bottom up:
#   platform/  <  shell/  <  staff/ numbers/ plans/ stats/  <  app/
# (layoutlib/ and server/ stand apart: they include platform/ and shell/api/
# at most). Prints every offending include.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
  local folder="$1" forbidden="$2"
  [ -d "$folder" ] || return 0
  local hits
  hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($forbidden)/" "$folder" \
            --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' || true)"
  if [ -n "$hits" ]; then
    echo "$folder must not include $forbidden:" >&2
    echo "$hits" >&2
    status=1
  fi
}

check platform 'shell|staff|numbers|plans|stats|app|server|layoutlib'
check shell 'staff|numbers|plans|stats|app|server|layoutlib'
# A page folder stands on shell/ and platform/ only, never on another page folder.
pages=(staff numbers plans stats)
for sub in "${pages[@]}"; do
  others="$(printf '%s\n' "${pages[@]}" | grep -vx "$sub" | paste -sd'|')"
  check "$sub" "app|server|layoutlib|$others"
done
check layoutlib 'shell|staff|numbers|plans|stats|app|server'
check server 'staff|numbers|plans|stats|app|layoutlib|shell/[a-z_]+\.h'
# The Qt-free libraries stay Qt-free.
for qt_free in platform/object platform/text shell/api; do
  if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+[<"](Q[A-Za-z]+|platform/ui/|platform/pool/)' \
       "$qt_free" --include='*.h' --include='*.cpp' >&2; then
    echo "$qt_free must stay free of Qt and the window layer" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers: ok"
exit "$status"
