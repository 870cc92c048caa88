#!/usr/bin/env bash
# The settings tests that check what an ordinary user may not do (write into a read-only folder, read a file of
# mode 000), which root may do and so skips or leaves out. Run as root, this runs them again as uid 65534: the test
# program and the settings writer beside it are copied where that user reaches them (a build under a home that
# other users cannot enter stays out of reach otherwise), HOME and TMPDIR are a fresh folder of that user's (its path
# kept short: one test binds a socket inside), and any failure, any skip or a listed test that did not pass (a name
# that matches nothing) fails. Run as another user, it does nothing: ctest ran them as that user.
#   scripts/user-tests.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
tests=(
  SettingsFile.UnusableKeyIsLeftAloneAndNothingIsRemembered
  SettingsFile.AReadOnlyFolderStillLetsTheUsersOwnFileForget
  SettingsFile.AFileThatCannotBeReadIsNeverReplaced
  SettingsFile.ALongerWriteThatCannotFitLeavesTheFileWhole
)
if [ "$(id -u)" != 0 ]; then
  echo "user-tests: running as $(id -un), whose ctest run covered them"
  exit 0
fi
user=65534
cmake --build "$build" -j"$(nproc)" --target shell_tests settings_writer
folder="$(mktemp -d /tmp/brenvo.XXXXXX)"
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/bin" "$folder/u"
cp "$build/bin/shell_tests" "$build/bin/settings_writer" "$folder/bin/"
chmod 0755 "$folder" "$folder/bin"
chown "$user:$user" "$folder/u"
as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups
  env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR -u BRENVO_KEY_FILE
  HOME="$folder/u" TMPDIR="$folder/u")
if ! "${as_user[@]}" test -x "$folder/bin/shell_tests" -a -x "$folder/bin/settings_writer" -a -w "$folder/u"; then
  echo "user-tests: uid $user cannot reach $folder (its programs or its own folder)" >&2
  exit 1
fi
filter="$(IFS=:; echo "${tests[*]}")"
status=0
output="$(cd "$folder/u" && "${as_user[@]}" "$folder/bin/shell_tests" --gtest_filter="$filter" 2>&1)" || status=$?
echo "$output"
if [ "$status" != 0 ]; then
  echo "user-tests: failed as uid $user (exit $status)" >&2
  exit 1
fi
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "user-tests: a test skipped as uid $user" >&2
  exit 1
fi
for test in "${tests[@]}"; do
  if ! grep -qF "[       OK ] $test (" <<<"$output"; then
    echo "user-tests: $test did not pass as uid $user (no test of that name ran)" >&2
    exit 1
  fi
done
echo "user-tests: the listed tests passed as uid $user"
