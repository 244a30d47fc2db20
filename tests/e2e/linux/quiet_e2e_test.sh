#!/usr/bin/env bash
# End to end: the watch "when the machine has gone quiet" over a real load that stops. The real
# Linux program under a private Xvfb display with openbox and trayer, its requests observed at
# the logind stand-in on a private system bus; xdotool as the user.
#   1. a busy loop pinned to the first processor runs before the watch is armed;
#   2. right click, "作業の後で終了" > "パソコンが静かになったら...": CPU alone chosen by real
#      clicks, its threshold 90 % (the machine is shared: a low one would never be met) and one
#      minute typed; Enter arms it, the choice is kept in VSK.INI [Work] and the countdown's
#      window waits minimized;
#   3. past the arming delay, while the load runs: no 確認, nothing asked, the caption names
#      the CPU holding the quiet back and the log the quiet time started again by it;
#   4. the load ends: 確認 no sooner than the quiet minute after it, the one ordinary
#      shutdown only after 確認 was on the screen for its whole 30 s, and no forced one.
#   quiet_e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
load_pid=""
trap '[ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null; session_cleanup; rm -rf "$dir"' EXIT
fail_name=quiet_e2e
fail_details() { cat "$dir/app/vaskor.log" 2>/dev/null || true; }
now_ms() { date +%s%3N; }

session_start "$dir" || fail "no session"
logind_grant
requests='PowerOffWithFlags [0-9]*'

# 1. The load: about all of one processor, which the busiest processor's figure shows.
taskset -c 0 sh -c 'while :; do :; done' &
load_pid=$!

vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"

# 2. The fourth item of the main menu, its second item.
dialog=""
find_dialog() {
  dialog=$(windows_named "パソコンが静かになったら" | head -1)
  [ -n "$dialog" ]
}
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no menu"
xdotool key Down Down Down Down Right Down Return
wait_for 10 find_dialog || fail "no dialog after パソコンが静かになったら..."
wait_for 10 viewable "$dialog" || fail "the dialog is not shown"
xdotool windowactivate --sync "$dialog"
# Where the design puts them at 96 dpi: the check boxes of the network and the disk (chosen
# by default), then the boxes of the CPU's threshold and of the minutes.
click_at() { xdotool mousemove --window "$dialog" "$(($1 / 15 + 10))" "$(($2 / 15 + 10))" click 1; }
click_at 240 960
click_at 240 1380
click_at 3180 510
xdotool key ctrl+a type 90
click_at 3180 2220
xdotool key ctrl+a type 1
xdotool key Return
armed_at=$(now_ms)
waiting=""
find_waiting() {
  waiting=$(xdotool search --name '^静か ' 2>/dev/null | head -1)
  [ -n "$waiting" ]
}
wait_for 10 find_waiting || fail "no countdown window waiting for the quiet"
wait_for 10 iconic "$waiting" || fail "the countdown's window does not wait minimized"
work_setting() { tr -d '\r' <"$dir/app/VSK.INI" | sed -n '/^\[Work\]/,/^\[/p' | grep -qx "$1"; }
for kept in QuietCpu=1 QuietCpuBelow=90 QuietNetwork=0 QuietDisk=0 QuietInput=0 QuietMinutes=1; do
  work_setting "$kept" || fail "VSK.INI [Work] lacks $kept: $(cat "$dir/app/VSK.INI")"
done

# 3. Past the arming delay with the load on: nothing may open or be asked on the way.
busy_past_delay() {
  no_confirmation || fail "確認 while the load runs"
  [ "$(calls "$requests")" -eq 0 ] || fail "a request while the load runs"
  [ $(($(now_ms) - armed_at)) -ge 75000 ]
}
wait_for 120 busy_past_delay || fail "the clock stood still"
held='^静か [0-9]{2}:[0-9]{2} / 01:00 CPU (9[0-9]|100)%$'
xdotool getwindowname "$waiting" | grep -Eq "$held" ||
  fail "with the load on the caption is '$(xdotool getwindowname "$waiting")'"
grep -Eq '静かな時間 [0-9:]+ をやり直し: CPU (9[0-9]|100)%$' "$dir/app/vaskor.log" ||
  fail "the log does not tell that the CPU started the quiet time again"

# 4. The load ends; the quiet minute, then 確認, then its whole 30 s.
kill "$load_pid"
wait "$load_pid" 2>/dev/null || true
load_pid=""
stopped_at=$(now_ms)
wait_for 240 find_confirmation || fail "no 確認 after the load stopped"
shown_at=$(now_ms)
# The second the load stopped in counts as quiet when less than 90 % of it was busy.
[ $((shown_at - stopped_at)) -ge 59000 ] ||
  fail "確認 $((shown_at - stopped_at)) ms after the load stopped"
wait_for 45 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after 確認"
asked_at=$(now_ms)
[ $((asked_at - shown_at)) -ge 29000 ] || fail "asked $((asked_at - shown_at)) ms after 確認 opened"
granted() { grep -qF "シャットダウンを要求: 受け付けられました" "$dir/app/vaskor.log"; }
wait_for 10 granted || fail "the log does not tell the request"
[ "$(calls "$requests")" -eq 1 ] || fail "asked $(calls "$requests") times"
[ "$(calls 'PowerOffWithFlags 16')" -eq 0 ] || fail "a forced shutdown was asked for"
for line in "監視開始 (静かになったら): CPU 90% 未満、1 分" "静かになりました: 確認を表示" "確認を表示"; do
  grep -qF "$line" "$dir/app/vaskor.log" || fail "the log lacks '$line'"
done

echo "quiet e2e: 4 passed, 0 failed (確認 $((shown_at - stopped_at)) ms after the load stopped, the request $((asked_at - shown_at)) ms after 確認)"
