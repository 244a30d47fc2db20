#!/usr/bin/env bash
# The desktop's logout as the real Linux program meets it: a session manager stand-in (XSMP,
# session_manager_standin) on the program's private display asks it the logout's question while
# a countdown runs.
#   1. the question, then the logout cancelled (another program refused it): the countdown and
#      the program are still there, and the countdown still counts;
#   2. the question again, then the session's end (Die): the program ends at once, with status
#      0, with no stop question, and with no shutdown request of its own.
#   session_end_test.sh path/to/vaskor path/to/session_manager_standin
set -euo pipefail
vaskor=$1
standin=$2
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'exec 3>&- || true; session_cleanup; rm -rf "$dir"' EXIT
fail_name=session_end
fail_details() {
  echo "--- session manager stand-in:"
  cat "$dir/sm.log"
}

session_start "$dir" || fail "no session"
logind_grant
calls() { grep -c "$1" "$dir/logind.log" || true; }

mkfifo "$dir/sm.in"
"$standin" <"$dir/sm.in" >"$dir/sm.log" 2>&1 &
standin_pid=$!
session_pids+=("$standin_pid")
exec 3>"$dir/sm.in"
sm() {
  kill -0 "$standin_pid" 2>/dev/null || fail "the session manager stand-in has ended"
  echo "$1" >&3
}
said() { [ "$(grep -cx "$1" "$dir/sm.log" || true)" -ge "$2" ]; }
listening() { grep -q '^listening ' "$dir/sm.log"; }
wait_for 10 listening || fail "the session manager stand-in does not listen"
SESSION_MANAGER=$(sed -n 's/^listening //p' "$dir/sm.log")
export SESSION_MANAGER

vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"
wait_for 10 said registered 1 || fail "the program did not register with the session manager"

# A countdown of three minutes: "時間後の終了" > "３分後" in the main menu.
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no main menu"
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown window"
first=$(caption)

# 1. The logout's question, answered; then the logout is cancelled.
sm save
wait_for 20 said "done 1" 1 || fail "no answer to the logout's question"
sm cancel
counted() { [ "$(caption)" != "$first" ]; }
wait_for 10 counted || fail "the countdown does not count after a cancelled logout"
find_countdown || fail "a cancelled logout closed the countdown"
ended && fail "a cancelled logout ended the program"
[ -z "$(vaskor_popups)" ] || fail "a box or menu after the logout's question"

# 2. The question again, and the session ends.
sm save
wait_for 20 said "done 1" 2 || fail "no answer to the second question"
sm die
wait_for 20 ended || fail "the program outlived its session"
vaskor_exit_ok
[ "$(calls 'PowerOff')" -eq 0 ] || fail "the session's end asked for a shutdown"
echo "PASS"
