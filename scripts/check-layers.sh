#!/usr/bin/env bash
# Fails when a folder includes a folder above it or, for the page folders, beside it.
# From the bottom up:
#   platform/  <  shell/  <  staff/ numbers/ plans/ stats/  <  app/
# server/ and layoutlib/ stand apart: of the repository's folders, server/
# includes only itself, platform/object, platform/text and shell/api, and
# layoutlib/ only itself and platform/object. platform/object, platform/text,
# shell/api, server/ and layoutlib/ stay free of Qt: no <Q...> include and
# nothing of platform/ui/ or platform/pool/. Prints every offending include.
# Also fails on a thread started through Qt (QThread, QThreadPool, QRunnable,
# QtConcurrent) in any tracked C++ file outside tests/.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# The include lines of a folder that match a pattern, as "file:line:text".
includes() {
  grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+$2" "$1" \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' || true
}
check() {
  local folder="$1" forbidden="$2"
  [ -d "$folder" ] || return 0
  local hits
  hits="$(includes "$folder" "\"($forbidden)/")"
  if [ -n "$hits" ]; then
    echo "$folder must not include $forbidden:" >&2
    echo "$hits" >&2
    status=1
  fi
}
# A folder that stands apart: any include of a folder of the repository other
# than itself and the allowed ones is refused.
check_apart() {
  local folder="$1" allowed="$2"
  [ -d "$folder" ] || return 0
  local hits
  hits="$(includes "$folder" "\"($repository_folders)/" |
          grep -vE "^[^:]+:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]+\"($folder|$allowed)/" || true)"
  if [ -n "$hits" ]; then
    echo "$folder may include, besides itself, only ${allowed//|/, }:" >&2
    echo "$hits" >&2
    status=1
  fi
}
repository_folders="$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' | paste -sd'|')"

check platform 'shell|staff|numbers|plans|stats|app|server|layoutlib'
check shell 'staff|numbers|plans|stats|app|server|layoutlib'
# A page folder stands on shell/ and platform/ only, never on another page folder.
pages=(staff numbers plans stats)
for sub in "${pages[@]}"; do
  others="$(printf '%s\n' "${pages[@]}" | grep -vx "$sub" | paste -sd'|')"
  check "$sub" "app|server|layoutlib|$others"
done
check_apart server 'platform/object|platform/text|shell/api'
check_apart layoutlib 'platform/object'
# The Qt-free libraries stay Qt-free.
for qt_free in platform/object platform/text shell/api server layoutlib; do
  [ -d "$qt_free" ] || continue
  hits="$(includes "$qt_free" '[<"](Q[A-Za-z]+|platform/ui/|platform/pool/)')"
  if [ -n "$hits" ]; then
    echo "$hits" >&2
    echo "$qt_free must stay free of Qt and the window layer" >&2
    status=1
  fi
done
# Threads are the project's own (std::thread, platform/pool), never Qt's: the
# ThreadSanitizer set-up (tests/common/test_env.cpp) leaves threads started from
# inside Qt's libraries unwatched, so a thread the project started through Qt
# would run unchecked. Every C++ file the repository tracks outside tests/ is
# read, listed as scripts/check-format.sh lists them. Refused: a QThread object
# or subclass (new QThread, QThread::create, class X : public QThread, ...),
# QThreadPool, QRunnable and QtConcurrent. Asking which thread runs is fine:
# QThread::currentThread() in any expression, a QThread* (it only points at a
# thread made elsewhere) and the include.
sources=()
while IFS= read -r -d '' file; do sources+=("$file"); done < <(git ls-files -z -- '*.cpp' '*.h' ':!:tests/')
if [ "${#sources[@]}" -eq 0 ]; then
  echo "check-layers: git ls-files lists no C++ file outside tests/ (not a git checkout?), so Qt threads went unchecked" >&2
  exit 1
fi
qt_threads="$(grep -nHE '\bQ(Thread|ThreadPool|Runnable)\b|QtConcurrent' -- "${sources[@]}" |
              perl -ne '(my $t = $_) =~ s/^.*?:\d+://;
                        my $made = $t =~ /\bnew\s+QThread\b/;
                        $t =~ s/QThread::currentThread\(\)|#\s*include\s*<(QtCore\/)?QThread>|\bQThread\s*\*//g;
                        print if $made || $t =~ /\bQ(Thread|ThreadPool|Runnable)\b|QtConcurrent/' || true)"
if [ -n "$qt_threads" ]; then
  echo "start threads with std::thread or platform/pool, not through Qt (ThreadSanitizer does not watch Qt's):" >&2
  echo "$qt_threads" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "layers: ok"
exit "$status"
