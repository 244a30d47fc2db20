#!/usr/bin/env bash
# End to end: the real Linux program's countdown when its wall clock jumps past the target, as
# after a night asleep or a clock set by hand. libfaketime moves the program's clock alone (a
# timestamp file read at every call), its monotonic clock left running; the shutdown requests
# are observed at the logind stand-in on a private system bus.
#   A "３分後" countdown from the tray menu, then the clock 15 minutes past its target: 確認
#   opens with the caption at 30 seconds, no request goes out while 確認 has been shown for 25
#   seconds, and the ordinary shutdown reaches logind after that.
#   clock_jump_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../package/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=clock_jump

preload=""
for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
  [ -e "$lib" ] && preload=$lib && break
done
[ -n "$preload" ] || fail "no libfaketime (Debian's faketime package)"

session_start "$dir" || fail "no session"
logind_grant
calls() { grep -c "$1\$" "$dir/logind.log" || true; }
calls_at_least() { [ "$(calls "$1")" -ge "$2" ]; }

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
confirm() { [ -n "$(windows_named 確認)" ]; }
confirm_or_asked() { confirm || calls_at_least 'PowerOffWithFlags 1' 1; }
wait_for 20 confirm_or_asked || fail "no 確認 after the jump: '$(caption)'"
shown=$(date +%s)
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "a shutdown was asked for at the jump"
[[ "$(caption)" =~ ^00:00:(30|2[0-9])\ -\ 残り時間\ -\ $ ]] || fail "caption after the jump '$(caption)'"

wait_for 60 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after 確認's time"
asked=$(date +%s)
[ $((asked - shown)) -ge 25 ] || fail "the shutdown came $((asked - shown)) s after 確認 opened"

echo "clock jump e2e: 1 passed, 0 failed"
