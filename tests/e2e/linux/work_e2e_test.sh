#!/usr/bin/env bash
# End to end: a watch on a real program, as a user arms it. The real Linux program under a
# private Xvfb display with openbox and trayer, its requests observed at the logind stand-in on
# a private system bus; xdotool as the user.
#   1. right click, "作業の後で終了" > "プログラムの終了後...": the dialog lists a real process
#      started for the test; its name typed in the filter box leaves its line, which is
#      clicked; the grace set to 3 s; Enter arms the watch and the countdown's window waits
#      for it, its caption naming the program; nothing is asked;
#   2. the process ends: 確認 opens after the grace, and the one ordinary shutdown reaches
#      logind only after 確認 was on the screen for its whole 30 s;
#   3. vaskor.log beside VSK.INI tells the story.
#   work_e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
worker_pid=""
trap '[ -n "$worker_pid" ] && kill "$worker_pid" 2>/dev/null; session_cleanup; rm -rf "$dir"' EXIT
fail_name=work_e2e
fail_details() { cat "$dir/app/vaskor.log" 2>/dev/null || true; }

session_start "$dir" || fail "no session"
logind_grant
calls() { grep -c "$1\$" "$dir/logind.log" || true; }
calls_at_least() { [ "$(calls "$1")" -ge "$2" ]; }

# The work: a program of a name of its own.
cp "$(command -v sleep)" "$dir/vkwork"
"$dir/vkwork" 600 &
worker_pid=$!

vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"

# 1. The fourth item of the main menu, its first item.
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no menu"
xdotool key Down Down Down Down Right Return
dialog=""
find_dialog() {
  dialog=$(windows_named "プログラムの終了後" | head -1)
  [ -n "$dialog" ]
}
wait_for 10 find_dialog || fail "no dialog after プログラムの終了後..."
wait_for 10 viewable "$dialog" || fail "the dialog is not shown"
# The filter box has the focus; the list follows it within a second.
xdotool windowactivate --sync "$dialog"
xdotool type --delay 50 vkwork
sleep 1.5
# The list's first line, then the grace box (both where the design puts them at 96 dpi).
xdotool mousemove --window "$dialog" 60 68 click 1
xdotool mousemove --window "$dialog" 160 278 click --repeat 2 1
xdotool key ctrl+a type 3
xdotool key Return
waiting=""
find_waiting() {
  waiting=$(xdotool search --name '^待機中: vkwork$' 2>/dev/null | head -1)
  [ -n "$waiting" ]
}
wait_for 10 find_waiting || fail "no countdown window waiting for vkwork"
grep -q '^ProcessGrace=3' "$dir/app/VSK.INI" || fail "the grace was not kept"
sleep 3
[ "$(calls PowerOffWithFlags)" -eq 0 ] || fail "a request while the program runs"

# 2. Its end; 確認 after the grace; the request after the whole 30 s.
kill "$worker_pid"
wait "$worker_pid" 2>/dev/null || true
worker_pid=""
ended_at=$(date +%s)
confirmation=""
find_confirmation() {
  confirmation=$(windows_named "確認" | head -1)
  [ -n "$confirmation" ]
}
wait_for 20 find_confirmation || fail "no 確認 after the program ended"
shown_at=$(date +%s)
[ $((shown_at - ended_at)) -ge 2 ] || fail "確認 came before the grace was over"
wait_for 45 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after 確認"
asked_at=$(date +%s)
[ $((asked_at - shown_at)) -ge 29 ] || fail "asked $((asked_at - shown_at)) s after 確認 opened"
[ "$(calls 'PowerOffWithFlags 16')" -eq 0 ] || fail "a forced shutdown was asked for"

# 3. The log.
for line in "監視開始 (プログラムの終了後): vkwork" "終了を確認: vkwork" "確認を表示" \
  "シャットダウンを要求: 受け付けられました"; do
  grep -qF "$line" "$dir/app/vaskor.log" || fail "the log lacks '$line'"
done

echo "work e2e: 3 passed, 0 failed"
