#!/usr/bin/env bash
# End to end: a watch on a real program, as a user arms it. The real Linux program under a
# private Xvfb display with openbox and trayer, its requests observed at the logind stand-in on
# a private system bus; xdotool as the user.
#   1. right click, "作業の後で終了" > "プログラムの終了後...": the dialog lists a real process
#      started for the test; its name typed in the filter box leaves its line, which is
#      clicked; the grace set to 3 s; Enter arms the watch and the countdown's window waits
#      for it, its caption naming the program; nothing is asked;
#   2. the process ends and another of its name starts within the grace: the watch goes on
#      with it and 確認 waits; that one ends: 確認 after the grace; a real click on
#      "１０分延長" closes it, the caption waits for the grace again and nothing is asked
#      when the 30 s it had are over;
#   3. armed again on a new process that ends: 確認; a real click on キャンセル, Yes to the
#      question: both windows go and nothing is asked;
#   4. armed again on a new process that ends: 確認 after the grace, and the one ordinary
#      shutdown reaches logind only after 確認 was on the screen for its whole 30 s;
#   5. vaskor.log beside VSK.INI tells the story.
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

# The work: programs of a name of their own.
cp "$(command -v sleep)" "$dir/vkwork"
work_start() { "$dir/vkwork" 600 & worker_pid=$!; }
work_end() {
  kill "$worker_pid"
  wait "$worker_pid" 2>/dev/null || true
  worker_pid=""
}
work_start

vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"

dialog=""
find_dialog() {
  dialog=$(windows_named "プログラムの終了後" | head -1)
  [ -n "$dialog" ]
}
waiting=""
find_waiting() {
  waiting=$(xdotool search --name '^待機中: vkwork$' 2>/dev/null | head -1)
  [ -n "$waiting" ]
}
# The fourth item of the main menu, its first item; the one running vkwork chosen, the grace
# 3 s, Enter.
arm() {
  xdotool mousemove --window "$icon" 8 8 click 3
  wait_for 10 find_menu || fail "no menu"
  xdotool key Down Down Down Down Right Return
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
  wait_for 10 find_waiting || fail "no countdown window waiting for vkwork"
}
# 確認's buttons at 96 dpi: キャンセル (480, 1200 twips), "１０分延長" (2385, 1200).
click_confirmation() {
  xdotool mousemove --window "$confirmation" $(($1 / 15 + 40)) $((1200 / 15 + 16)) click 1
}

# 1. Armed; nothing asked while the program runs.
arm
grep -q '^ProcessGrace=3' "$dir/app/VSK.INI" || fail "the grace was not kept"
sleep 3
[ "$(calls 'PowerOffWithFlags [0-9]*')" -eq 0 ] || fail "a request while the program runs"

# 2. It ends and starts again under its name within the grace: watched, no 確認 while it runs.
work_end
work_start
restarted() { grep -qF "同じ名前のプログラムを監視: vkwork" "$dir/app/vaskor.log"; }
wait_for 10 restarted || fail "the program started again within the grace was not watched"
wait_for 10 find_waiting || fail "the caption does not wait for the restarted program"
sleep 5  # longer than the grace
no_confirmation || fail "確認 while the restarted program runs"
work_end
wait_for 20 find_confirmation || fail "no 確認 after the restarted program ended"
shown_at=$(date +%s)
click_confirmation 2385
wait_for 10 no_confirmation || fail "確認 stayed after １０分延長"
graced() { xdotool getwindowname "$waiting" 2>/dev/null | grep -Eq '^終了後の猶予 (10:00|09:[0-9]{2}): vkwork$'; }
wait_for 10 graced || fail "after １０分延長 the caption is '$(xdotool getwindowname "$waiting")'"
extended() { [ $(($(date +%s) - shown_at)) -ge 35 ]; }
wait_for 60 extended
no_confirmation || fail "確認 came back within the ten minutes"
[ "$(calls 'PowerOffWithFlags [0-9]*')" -eq 0 ] || fail "a request after １０分延長"
graced || fail "the watch stopped waiting: '$(xdotool getwindowname "$waiting")'"

# 3. Armed anew; キャンセル on its 確認, Yes to the question.
work_start
arm
work_end
wait_for 20 find_confirmation || fail "no 確認 after the program ended"
click_confirmation 480
wait_for 10 find_box || fail "no question after キャンセル"
xdotool windowactivate --sync "$box" key Return
wait_for 10 no_confirmation || fail "確認 stayed after キャンセル"
# Closed, the countdown's window is withdrawn: neither on the screen nor minimized.
withdrawn() { ! xprop -id "$waiting" WM_STATE 2>/dev/null | grep -Eq 'Normal|Iconic'; }
wait_for 10 withdrawn || fail "キャンセル left the countdown's window"
[ "$(calls 'PowerOffWithFlags [0-9]*')" -eq 0 ] || fail "a request after キャンセル"

# 4. Armed anew; its end; 確認 after the grace; the request after the whole 30 s.
work_start
arm
work_end
ended_at=$(date +%s)
wait_for 20 find_confirmation || fail "no 確認 after the program ended"
shown_at=$(date +%s)
[ $((shown_at - ended_at)) -ge 2 ] || fail "確認 came before the grace was over"
wait_for 45 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after 確認"
asked_at=$(date +%s)
[ $((asked_at - shown_at)) -ge 29 ] || fail "asked $((asked_at - shown_at)) s after 確認 opened"
[ "$(calls 'PowerOffWithFlags 16')" -eq 0 ] || fail "a forced shutdown was asked for"

# 5. The log.
for line in "監視開始 (プログラムの終了後): vkwork" "終了を確認: vkwork" "確認を表示" \
  "確認: １０分延長" "１０分延長: 監視を続行" "確認: キャンセル" \
  "シャットダウンを要求: 受け付けられました"; do
  grep -qF "$line" "$dir/app/vaskor.log" || fail "the log lacks '$line'"
done

echo "work e2e: 5 passed, 0 failed"
