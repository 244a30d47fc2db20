#!/usr/bin/env bash
# End to end: vaskor.exe's command line driving the copy in the tray, in a throwaway Wine prefix,
# run as a script runs it (its output through a pipe, its exit status):
#   1. no copy: status, cancel, snooze and /a answer that none runs (exit 1) and start none; bad
#      input is one line on stderr naming the word (exit 2);
#   2. shutdown +5 with no copy starts one (its hidden window and tray) and hands it the plan:
#      the countdown window shows it; status, snooze and /s /t 600 move it as the window shows;
#      a watch is refused (exit 2); cancel closes the countdown without the stop question;
#   3. a second plain start: the one-copy box, status 0;
#   4. a command while 設定 is open is carried out and 設定 stays; ログイン時に起動する
#      clicked, OK: the Run key holds the quoted path; 設定 opened again shows it checked, and
#      unchecked, OK removes it;
#   5. force now: the forced shutdown at once (no WM_QUERYENDSESSION at the witness).
#   command_line_e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$here/../../../scripts/with-display.sh" bash "$0" "$@"; fi

# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"
exe=$1 tool=$2
wine_app "$3" "$exe" "$tool"
log="$work/witness.log"

# cli ARGS…: the command line as a script runs it; status, out and err after.
cli() {
  set +e
  (cd "$work/app" && timeout -k 2 60 wine vaskor.exe "$@") >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}
expect() { # expect STATUS OUT-PATTERN: on stdout, nothing on stderr
  [ "$status" -eq "$1" ] || fail "exit $status, not $1 (out: $out; err: $err)"
  [[ "$out" =~ $2 ]] || fail "printed '$out', not /$2/"
  [ -z "$err" ] || fail "wrote on stderr: $err"
}
caption() { t info "$timer" | sed -E 's/.*caption=([^ ]*) - 残り時間 - .*/\1/'; }
# The window shows a new target from its next tick.
shows() { # shows PATTERN: within 5 s
  local _
  for _ in $(seq 50); do
    [[ "$(caption)" =~ $1 ]] && return 0
    sleep 0.1
  done
  return 1
}
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

wine_prefix "$WINEPREFIX"
wine_witness "$log" || fail "the witness did not start"

step "no copy: the questions start none, bad input is one line"
for command in status cancel snooze /a; do
  cli $command
  expect 1 '^no copy of Vaskor is running$'
done
cli shutdown 25:61
[ "$status" -eq 2 ] && [ -z "$out" ] || fail "25:61: exit $status, out '$out'"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "'25:61'" <<<"$err" || fail "25:61: $err"
cli /s /t -1
[ "$status" -eq 2 ] && grep -qF "/t '-1'" <<<"$err" || fail "/t -1: exit $status: $err"
[ "$(t count VaskorForm Menu)" = 0 ] || fail "a copy was started for a question or bad input"

step "shutdown +5 starts a copy and hands it the plan"
cli shutdown +5
expect 0 '^shutdown at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}(:[0-9]{2})? \(in 0:0[45]:[0-9]{2}\)$'
t find VaskorForm Menu 15000 >/dev/null || fail "no hidden window of the started copy"
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window for the plan"
[[ "$(caption)" =~ ^00:0[45]:[0-9]{2}$ ]] || fail "caption $(caption)"
cli status
expect 0 '\(in 0:0[45]:[0-9]{2}\)$'
cli snooze
expect 0 '\(in 0:1[45]:[0-9]{2}\)$'
shows '^00:1[45]:' || fail "snooze: the window shows $(caption)"
cli /s /t 600
expect 0 '^shutdown at .*\(in 0:10:00\)$'
shows '^00:(10:00|09:5)' || fail "/t 600: the window shows $(caption)"
cli after-exit no-such-program.exe
[ "$status" -eq 2 ] && [[ "$err" == *"no process has this name"* ]] ||
  fail "after-exit: exit $status: $err"
shows '^00:(10:00|09:)' || fail "a refused watch changed the plan: $(caption)"
cli cancel
expect 0 '^cancelled: shutdown at '
t gone VaskorForm "00:" 5000 || fail "the countdown stayed after cancel"
sleep 1
[ "$(t count '#32770' Vaskor)" = 0 ] || fail "cancel asked the stop question"
cli status
expect 1 '^nothing planned$'

step "a second plain start: its box, status 0"
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>&1 &
second=$!
t find '#32770' Vaskor 15000 >/dev/null || fail "no box at the second start"
t answer Vaskor ok 5000 || fail "the box has no OK"
code=0
wait "$second" || code=$?
[ "$code" = 0 ] || fail "the second copy ended with status $code"

step "a command while 設定 is open; ログイン時に起動する written, read back, removed"
MENU=$(t find VaskorForm Menu 5000)
open_settings() {
  t post "$MENU" 519 1 516 >/dev/null
  t menu 5000 up up return >/dev/null || fail "no menu"
  settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
}
open_settings
cli reboot +3
expect 0 '^restart at .*\(in 0:0[23]:[0-9]{2}\)$'
t find VaskorForm "00:0" 5000 >/dev/null || fail "no countdown for the plan made while 設定 was open"
t find VaskorForm "Vaskor  -Propaty-" 1000 >/dev/null || fail "設定 closed when the command came"
t checked "$settings" "ログイン時に起動する" && fail "the box is checked with no Run value"
t realclick "$settings" "ログイン時に起動する" 1 || fail "cannot click ログイン時に起動する"
t press "$settings" OK || fail "no OK"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "設定 stayed after OK"
value=$(wine reg query "$run_key" /v Vaskor 2>/dev/null | tr -d '\r' | grep -i vaskor.exe || true)
[[ "$value" == *'"'*'\app\vaskor.exe"'* ]] || fail "the Run value: '$value'"
open_settings
t checked "$settings" "ログイン時に起動する" || fail "設定 does not show the start at login"
t realclick "$settings" "ログイン時に起動する" 1 || fail "cannot click ログイン時に起動する again"
t press "$settings" OK || fail "no OK"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "設定 stayed after the second OK"
wine reg query "$run_key" /v Vaskor >/dev/null 2>&1 && fail "the Run value stayed"
cli cancel
expect 0 '^cancelled: restart at '

step "force now: asked at once"
cli force now
expect 0 '^forced shutdown now: asked the system$'
timeout 30 wineserver -w || fail "the session did not end"
grep -q start "$log" || fail "the witness never ran"
if grep -q query "$log"; then fail "the witness was asked: not a forced request"; fi
echo PASS
