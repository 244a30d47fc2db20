#!/usr/bin/env bash
# The Linux program's command line, run as a user runs it:
#   1. --help and --version (and -h) answer on stdout, exit 0, and start no copy: on a private
#      Xvfb display no window of the program appears and the process is gone when it answers;
#   2. an unknown option or command: one line on stderr naming it and what was expected,
#      nothing on stdout, exit 2;
#   3. no display at all (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset): one line that
#      names DISPLAY, exit 1;
#   4. a display no server answers (:999, and a private display already ended): one line that
#      names it, exit 1, not Qt's abort.
#   command_line_test.sh path/to/vaskor VERSION
set -euo pipefail
vaskor=$1
version=$2
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
failures=0
check() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run LABEL ENV… -- ARGS…: the program with the given environment; status, out and err after.
run() {
  local label=$1
  shift
  local env=()
  while [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  set +e
  # A bound, not a pace: a copy that stays resident would hold the test until ctest ends it.
  timeout -k 2 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env[@]}" \
    "$vaskor" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  set -e
  [ "$status" -ne 124 ] || check "$label: still running after 20 s (a resident copy started)"
  out=$(cat "$dir/out")
  err=$(cat "$dir/err")
  echo "$label: status $status"
}

session_xvfb "$dir"
app="$dir/app"
mkdir "$app"
cp "$vaskor" "$app/vaskor"
vaskor="$app/vaskor"
usage_head="Usage: vaskor"

# 1. The questions, on a live display: the answer, exit 0, and no window and no settings file.
for args in --help -h --version; do
  run "$args" "DISPLAY=$DISPLAY" -- "$args"
  [ "$status" -eq 0 ] || check "$args: exit $status, not 0"
  [ -z "$err" ] || check "$args: wrote on stderr: $err"
  if [ "$args" = --version ]; then
    [ "$out" = "vaskor $version" ] || check "--version printed '$out', not 'vaskor $version'"
  else
    [[ "$out" == "$usage_head"* ]] || check "$args printed no usage: $out"
    grep -q -- "--version" <<<"$out" || check "$args: the usage names no --version"
  fi
done
# The process has ended when run returns; a copy would have left a window or its tray icon,
# and the child of a copy would still hold the display.
if xdotool search --classname '^vaskor$' >/dev/null 2>&1; then
  check "a window of the program is on the display after the questions"
fi
[ ! -e "$app/VSK.INI" ] || check "a question wrote VSK.INI"

# 2. What it does not know: one line on stderr, exit 2, nothing else started.
for args in --bogus -x "stray" "--help=x" "--versions"; do
  run "$args" "DISPLAY=$DISPLAY" -- "$args"
  [ "$status" -eq 2 ] || check "$args: exit $status, not 2"
  [ -z "$out" ] || check "$args: wrote on stdout: $out"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || check "$args: not one line on stderr: $err"
  grep -qF -- "'$args'" <<<"$err" || check "$args: stderr does not name it: $err"
  grep -qF -- "expected shutdown, force" <<<"$err" || check "$args: stderr says not what was expected: $err"
done
# An unknown word after a question is still refused when it comes first.
run "--bogus --help" "DISPLAY=$DISPLAY" -- --bogus --help
[ "$status" -eq 2 ] || check "--bogus --help: exit $status, not 2"

# 3. No display at all.
run "no display" --
[ "$status" -eq 1 ] || check "no display: exit $status, not 1"
[ "$(wc -l <"$dir/err")" -eq 1 ] || check "no display: not one line: $err"
grep -q "DISPLAY" <<<"$err" || check "no display: the line names no DISPLAY: $err"

# 4. A display nobody answers: a number no server has, and one whose server this test started and
# ended. That server takes a number of its own far above those -displayfd hands out (the lowest
# free), so that no other test's server takes it once it has ended; and it counts as ended once
# its process is gone: a server that is ending may still take a connection and then break it.
session_cleanup
session_pids=()
listening() { grep -q "/tmp/\.X11-unix/X$1\$" /proc/net/unix; }
n=900
while [ -e "/tmp/.X$n-lock" ] || listening "$n"; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wait_for 10 bash -c "xdpyinfo -display :$n >/dev/null 2>&1" || check "Xvfb on :$n did not start"
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
listening "$n" && check "Xvfb on :$n still listens after it ended"
live=":$n"
for display in :999 "$live"; do
  run "DISPLAY=$display" "DISPLAY=$display" --
  [ "$status" -eq 1 ] || check "DISPLAY=$display: exit $status, not 1"
  [ "$(wc -l <"$dir/err")" -eq 1 ] || check "DISPLAY=$display: not one line: $err"
  grep -qF "DISPLAY=$display" <<<"$err" || check "DISPLAY=$display: the line names it not: $err"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
