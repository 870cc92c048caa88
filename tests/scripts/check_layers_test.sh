#!/usr/bin/env bash
# scripts/check-layers.sh on a scratch repository of its own. Every allowed
# include, each in a file of its own, added at once: the check passes. Every
# forbidden one, each in a file of its own, added at once: the check fails and
# names each of them.
#   tests/scripts/check_layers_test.sh <path of check-layers.sh>
set -euo pipefail
script="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
git -c init.defaultBranch=main init -q
mkdir scripts
cp "$script" scripts/check-layers.sh
for folder in platform/object platform/text platform/ui platform/pool platform/sheet shell shell/api \
              staff numbers plans stats app server layoutlib resources; do
  mkdir -p "$folder"
  printf '#pragma once\n' >"$folder/a.h"
done
git add -A

allowed=(
  # server/ stands on platform/object, platform/text and shell/api.
  server/1.cpp '#include <vector>'
  server/2.cpp '#include "server/a.h"'
  server/3.cpp '#include "platform/object/a.h"'
  server/4.cpp '#include "platform/text/a.h"'
  server/5.h '#include "shell/api/a.h"'
  server/6.cpp '#include <sqlite3.h>'
  # layoutlib/ stands on platform/object only.
  layoutlib/1.cpp '#include "layoutlib/a.h"'
  layoutlib/2.h '#include "platform/object/a.h"'
  layoutlib/3.cpp '#include <X11/Xlib.h>'
  # The other layers.
  app/1.cpp '#include "server/a.h"'
  staff/1.cpp '#include "shell/a.h"'
  shell/1.cpp '#include "platform/ui/a.h"'
)
forbidden=(
  server/1.cpp '#include "platform/ui/form.h"'
  server/2.h '  #  include   "platform/pool/a.h"'
  server/3.cpp '#include "platform/sheet/a.h"'
  server/4.cpp '#include "shell/a.h"'
  server/5.cpp '#include "staff/a.h"'
  server/6.cpp '#include "app/a.h"'
  server/7.cpp '#include "layoutlib/a.h"'
  server/8.cpp '#include "resources/a.h"'
  server/9.cpp '#include <QString>'
  server/sub/1.cpp '#include <QtCore/QString>'
  layoutlib/1.cpp '#include "platform/text/a.h"'
  layoutlib/2.cpp '#include "shell/api/calls.h"'
  layoutlib/3.cpp '#include "platform/ui/a.h"'
  layoutlib/4.cpp '#include "server/a.h"'
  layoutlib/5.cpp '#include <QWidget>'
  staff/1.cpp '#include "plans/a.h"'
  shell/1.cpp '#include "app/a.h"'
  shell/api/1.cpp '#include <QString>'
  platform/text/1.cpp '#include "platform/pool/a.h"'
)

failures=0
fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}
# add <file> <line> ...: each file holding its one line, added to the index.
add() {
  local files=()
  while [ "$#" -gt 0 ]; do
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$2" >"$1"
    files+=("$1")
    shift 2
  done
  git add -- "${files[@]}"
}
# clear_files <file> <line> ...
clear_files() {
  local files=()
  while [ "$#" -gt 0 ]; do
    files+=("$1")
    shift 2
  done
  git rm -q -f -- "${files[@]}"
}

add "${allowed[@]}"
if ! bash scripts/check-layers.sh >output 2>&1; then
  fail "allowed includes were refused:"
  sed 's/^/  /' output >&2
fi
clear_files "${allowed[@]}"

add "${forbidden[@]}"
if bash scripts/check-layers.sh >output 2>&1; then
  fail "forbidden includes passed"
fi
set -- "${forbidden[@]}"
while [ "$#" -gt 0 ]; do
  grep -qF "$1:1:$2" output || fail "$1 holding '$2' was not refused"
  shift 2
done
[ "$failures" -eq 0 ] || sed 's/^/  /' output >&2

if [ "$failures" -ne 0 ]; then
  echo "check-layers: $failures case(s) failed" >&2
  exit 1
fi
echo "check-layers cases: ok"
