#!/usr/bin/env bash
# Fails when a C++ file the repository tracks differs from what clang-format makes of it
# (the house style in .clang-format). Prints the files that differ; `--fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."

format="${CLANG_FORMAT:-clang-format}"
command -v "$format" >/dev/null || { echo "check-format: $format is not installed" >&2; exit 1; }

fix=0
[ "${1:-}" = "--fix" ] && fix=1

status=0
while IFS= read -r -d '' file; do
  if [ "$fix" -eq 1 ]; then
    "$format" -i "$file"
  elif ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file" >&2
    status=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ "$status" -ne 0 ]; then
  echo "run scripts/check-format.sh --fix (clang-format, see .clang-format)" >&2
else
  echo "format: ok"
fi
exit "$status"
