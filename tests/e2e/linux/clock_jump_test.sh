#!/usr/bin/env bash
# End to end: the real Linux program's countdowns when its wall clock is set, as by hand or a
# time sync. libfaketime moves the program's wall clock alone (a timestamp file read at every
# call), its monotonic clocks left running; the shutdown requests are observed at the logind
# stand-in on a private system bus.
#   A "３分後" countdown from the tray menu, then the clock set 18 minutes ahead: a duration
#   counts real time, so its caption goes on from where it was, and nothing opens or is asked.
#   A clock time from 指定時に, then the clock set past it: 確認 opens with the caption at 30
#   seconds, no request goes out while 確認 has been shown for 25 seconds, and the ordinary
#   shutdown reaches logind after that.
#   clock_jump_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=clock_jump

preload=""
for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
  [ -e "$lib" ] && preload=$lib && break
done
[ -n "$preload" ] || fail "no libfaketime (Debian's faketime package)"

session_start "$dir" || fail "no session"
logind_grant

clock=$dir/clock
echo "+0" >"$clock"
vaskor_env=(LD_PRELOAD="$preload" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_NO_CACHE=1
            DONT_FAKE_MONOTONIC=1)
vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"

# Right click: the main menu; "時間後の終了" is its third item, "３分後" the seventh of it.
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no menu after the right click on the icon"
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown window"
[[ "$(caption)" =~ ^00:0[23]:[0-9][0-9]\ -\ 残り時間\ -\ $ ]] || fail "caption '$(caption)'"

# The clock jumps 18 minutes on: 15 past the target.
echo "+1080" >"$clock"
sleep 3
[[ "$(caption)" =~ ^00:0[12]:[0-9][0-9]\ -\ 残り時間\ -\ $ ]] || fail "a duration moved with the clock: '$(caption)'"
confirm() { [ -n "$(windows_named 確認)" ]; }
confirm && fail "確認 opened for a duration when the clock was set"
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "a shutdown was asked for at the clock set"
xdotool windowactivate --sync "$countdown" key alt+F4
wait_for 10 find_box || fail "no question when the countdown was closed"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "the countdown stayed"

# A clock time four minutes ahead of the program's clock, as 指定時に shows it from VSK.INI.
at=$(($(date +%s) + 1080 + 240))
printf '[Timer]\r\nTimeH=%d\r\nTimeM=%d\r\n' "$((10#$(date -d "@$at" +%H)))" \
  "$((10#$(date -d "@$at" +%M)))" >"$dir/app/VSK.INI"
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no menu for 指定時に"
xdotool key Down Down Right Down Down Down Down Down Down Down Return
entry=""
find_entry() {
  entry=$(windows_named タイマーの時間設定 | head -1)
  [ -n "$entry" ]
}
wait_for 10 find_entry || fail "no 指定時に dialog"
xdotool windowactivate --sync "$entry" key Return
wait_for 10 find_countdown || fail "no countdown window for the clock time"
[[ "$(caption)" =~ ^00:0[34]:[0-9][0-9]\ -\ 残り時間\ -\ $ ]] || fail "clock time caption '$(caption)'"

echo "+2280" >"$clock"
confirm_or_asked() { confirm || calls_at_least 'PowerOffWithFlags 1' 1; }
wait_for 20 confirm_or_asked || fail "no 確認 after the jump: '$(caption)'"
shown=$(date +%s)
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "a shutdown was asked for at the jump"
[[ "$(caption)" =~ ^00:00:(30|2[0-9])\ -\ 残り時間\ -\ $ ]] || fail "caption after the jump '$(caption)'"

wait_for 60 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after 確認's time"
asked=$(date +%s)
[ $((asked - shown)) -ge 25 ] || fail "the shutdown came $((asked - shown)) s after 確認 opened"

echo "clock jump e2e: 1 passed, 0 failed"
