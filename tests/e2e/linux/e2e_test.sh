#!/usr/bin/env bash
# End to end: the real Linux program under a private Xvfb display with openbox and trayer as
# the tray host, its shutdown requests observed at a logind stand-in (python3-dbusmock) on a
# private system bus. Driven with xdotool as a user would: clicks on the tray icon, keys in the
# pop-up menus, clicks on the countdown's arrow, Enter on the question.
#   1. start-up: the tray icon embedded in the tray, the corner button flush top right and
#      left out of taskbars; a second start says that Vaskor runs already and ends with status 0,
#      and adds no icon or button;
#   1c. 設定 with VSK.INI a folder: a box before the window; OK once the user's file is back
#      asks first, and No (Enter) writes nothing;
#   2. left click on the icon, "強制終了": the forced shutdown reaches logind;
#   3. right click, "時間後の終了" > "３分後": the countdown opens minimized; restored it stands
#      flush right above the bottom; "▼" twice, then "確認" opens with no request yet, and a
#      tray menu open meanwhile stays open; "▼" once more and the ordinary shutdown reaches
#      logind, which takes it and answers the repeats that it is under way: no box; the
#      countdown is closed (its question, Yes); logind lists a sleep inhibitor of Vaskor
#      while the countdown runs and none once it is closed;
#   3b. "指定時間後" with "１" / "２０" typed as an input method gives them: a countdown of 1:20,
#      no past-target question; its stop question answered いいえ (Tab, Space) keeps it;
#   4. logind refuses: left click, "通常終了" shows one warning box; a countdown that expires
#      shows one box and sends one request, however many seconds pass;
#   5. right click, "常駐終了": the countdown's question, Enter (Yes), and the process ends;
#   6. a second start with no tray host and the corner button hidden in VSK.INI: a box says
#      so and the corner button comes all the same; a tray host started then takes the icon;
#      a right click on the corner button opens the main menu, whose "常駐終了" ends the process.
#   e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=linux_e2e

# The display with a window manager and the tray host at the bottom left, away from the corner
# button's top-right corner; the private system bus with the logind stand-in.
session_start "$dir" || fail "no session"
logind_grant

# --- the program, in a folder of its own (its VSK.INI goes beside it) -----------------------
vaskor_start "$vaskor"
geometry() { xdotool getwindowgeometry --shell "$1"; }

# 1. Start-up. Before any menu exists, the one "Vaskor" window is the embedded icon.
wait_for 20 find_icon || fail "no tray icon in the tray"
corner=$(windows_named Form1)
[ -n "$corner" ] || fail "no corner button"
eval "$(geometry "$corner")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "1008,0,16,14" ] || fail "corner button at $X,$Y ${WIDTH}x$HEIGHT"
# No taskbar entry: what taskbars and pagers read, on the window the window manager manages.
skips_taskbar() {
  xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR &&
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER
}
skips_taskbar "$corner" || fail "the corner button is listed: $(xprop -id "$corner" _NET_WM_STATE)"

# 1b. A second start in the same session (no session bus here: the runtime folder's lock) says
#     so and ends; the first keeps its one icon and corner button, and goes on below.
vaskor_second_start "$vaskor"
[ "$(tray_icon_of vaskor | wc -l)" -eq 1 ] || fail "$(tray_icon_of vaskor | wc -l) icons in the tray"
[ "$(windows_named Form1 | wc -l)" -eq 1 ] || fail "$(windows_named Form1 | wc -l) corner buttons"

open_menu() { # button
  xdotool mousemove --window "$icon" 8 8 click "$1"
  wait_for 10 find_menu || fail "no menu after clicking button $1 on the icon"
}

# 1c. 設定 on a VSK.INI that cannot be read (a folder stands there): a box first, then the
#     window; once the user's file is back, OK asks before writing over it, and Enter (No, the
#     default answer) leaves the file as it is and the window open.
ini=$dir/app/VSK.INI
mkdir "$ini"
open_menu 3
xdotool key Up Up Return
settings=""
settings_window() {
  settings=$(xdotool search --onlyvisible --name '^Vaskor  -Propaty-$' 2>/dev/null | head -1)
  [ -n "$settings" ]
}
wait_for 10 find_box || fail "no box about the settings that cannot be read"
settings_window && fail "the settings window showed the defaults before the box said so"
xdotool windowactivate --sync "$box" key Return
wait_for 10 settings_window || fail "no settings window after the box"
wait_for 10 menu_closed || fail "the box stayed"
rmdir "$ini"
printf '[ExitButton]\r\nVisible=0\r\nDoing=False\r\n[Timer]\r\nDoing=False\r\n' >"$ini"
cp "$ini" "$dir/users.ini"
xdotool windowactivate --sync "$settings" key Return
wait_for 10 find_box || fail "no question before the defaults were written over the file"
cmp -s "$ini" "$dir/users.ini" || fail "written before the answer: $(cat "$ini")"
xdotool windowactivate --sync "$box" key Return
wait_for 10 menu_closed || fail "the question stayed"
settings_window || fail "the settings window closed on No"
cmp -s "$ini" "$dir/users.ini" || fail "No wrote over the user's settings: $(cat "$ini")"
xdotool windowactivate --sync "$settings" key Escape
wait_for 10 eval '! settings_window' || fail "the settings window stayed after Esc"
cmp -s "$ini" "$dir/users.ini" || fail "the user's settings changed: $(cat "$ini")"
rm -f "$ini"

# 2. Left click: the three immediate items; the second is the forced shutdown.
open_menu 1
xdotool key Down Down Return
wait_for 10 calls_at_least 'PowerOffWithFlags 16' 1 || fail "no forced shutdown at logind"
wait_for 10 menu_closed || fail "the menu stayed"
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "an ordinary shutdown was asked for"

# 3. Right click: the main menu; "時間後の終了" is its third item, "３分後" the seventh of it.
open_menu 3
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown window"
[[ "$(caption)" =~ ^00:0[23]:[0-9][0-9]\ -\ 残り時間\ -\ $ ]] || fail "caption '$(caption)'"
wait_for 10 iconic "$countdown" || fail "the countdown did not open minimized"
# While it runs the system is kept from sleeping: one inhibitor at logind, taken once.
wait_for 10 sleep_inhibited || fail "no sleep inhibitor while the countdown runs"
grep -q 'Inhibit "sleep:idle" "Vaskor" "予約されたシャットダウンを待っています。" "block"$' \
  "$dir/logind.log" || fail "the inhibitor was not asked for as sleep:idle by Vaskor"

xdotool windowactivate --sync "$countdown"
wait_for 10 viewable "$countdown" || fail "the countdown could not be restored"
# Flush with the right edge, its bottom 400 twips (26 pixels) above the screen's.
edges_right() { [ "$(frame_edges "$countdown")" = "1024,741" ]; }
wait_for 5 edges_right || fail "restored countdown's outer right/bottom at $(frame_edges "$countdown")"

down() { xdotool mousemove --window "$countdown" 8 24 click 1; }
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:01: ]]' || fail "first ▼: '$(caption)'"
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:00: ]]' || fail "second ▼: '$(caption)'"
skips_taskbar "$countdown" && fail "the countdown has no taskbar entry"
# A tray menu opened a few seconds before "確認" opens by itself stays open through it.
wait_for 45 eval '[[ "$(caption)" =~ ^00:00:3[2-4] ]]' || fail "caption '$(caption)'"
open_menu 3
confirm() { [ -n "$(windows_named 確認)" ]; }
wait_for 45 confirm || fail "no confirmation window in the last 30 seconds"
sleep 1
[ -n "$(vaskor_popups)" ] || fail "the confirmation closed the tray menu"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu stayed after Esc"
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "a shutdown before the target"
# logind takes the first request of the expiry; the repeats hear that it is under way, which
# the user is not told of.
logind_take_first
# A "▼" that passes the target asks nothing yet: the target is 30 s from now, with 確認 from its
# start, and only then is the system asked.
down
downed=$(date +%s)
wait_for 5 eval '[[ "$(caption)" =~ ^00:00:(30|2[89]) ]]' || fail "▼ past the target: '$(caption)'"
[ "$(calls 'PowerOffWithFlags 1')" -eq 0 ] || fail "▼ past the target asked for a shutdown at once"
confirm || fail "no 確認 after ▼ past the target"
wait_for 45 calls_at_least 'PowerOffWithFlags 1' 1 || fail "no shutdown after the target"
[ $(($(date +%s) - downed)) -ge 28 ] || fail "the shutdown came $(($(date +%s) - downed)) s after ▼"
under_way() { grep -q 'PowerOffWithFlags raised: org.freedesktop.login1.OperationInProgress' \
  "$dir/logind.log"; }
wait_for 10 under_way || fail "the expired countdown did not repeat its request"
# Time for a box the answer would bring to be mapped.
sleep 2
[ -z "$(vaskor_popups)" ] || fail "a box while the shutdown logind took was under way"

# The countdown goes: its window's close, the question, Enter (Yes).
xdotool windowactivate --sync "$countdown" key alt+F4
wait_for 10 find_box || fail "no question when the countdown was closed"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "the countdown stayed"
wait_for 10 eval '! sleep_inhibited' || fail "the sleep inhibitor outlived the countdown"
[ "$(grep -c '^[0-9.]* Inhibit ' "$dir/logind.log")" -eq 1 ] || fail "the inhibitor was asked for again"

# 3b. "指定時間後" typed with the input method on: "１" hours, Tab, "２０" minutes, Enter. A
# countdown of 1:20 opens minimized, no past-target question comes, and the reading is stored.
rm -f "$dir/app/VSK.INI"
open_menu 3
# Each key after the window it goes to is up: on a busy machine a key sent sooner goes astray.
menus_viewable() {
  local shown=0 w
  for w in $(vaskor_popups); do
    xwininfo -id "$w" | grep -q IsViewable && shown=$((shown + 1))
  done
  [ "$shown" -ge "$1" ]
}
wait_for 10 menus_viewable 1 || fail "the main menu is not shown"
xdotool key Down Down Down Right
wait_for 10 menus_viewable 2 || fail "時間後の終了 did not open"
xdotool key Down Down Down Down Down Down Down Return
entry=""
find_entry() {
  entry=$(windows_named タイマーの時間設定 | head -1)
  [ -n "$entry" ]
}
wait_for 10 find_entry || fail "no 指定時間後 dialog"
xdotool windowactivate --sync "$entry"
focused() { [ "$(xdotool getwindowfocus)" = "$entry" ]; }
wait_for 10 focused || fail "the dialog did not take the focus"
# Xvfb's keyboard has no key for the full-width digits that the input method hands over: they
# go on F13..F22 for the test. (xdotool would remap a spare key for each character and put it
# back at once, and Qt, reading the keymap after that, loses the character.)
xkbcomp -xkb "$DISPLAY" "$dir/keymap.xkb" 2>/dev/null || fail "cannot read the keymap"
awk 'BEGIN { split("FK13 FK14 FK15 FK16 FK17 FK18 FK19 FK20 FK21 FK22", k, " ") }
  /^xkb_symbols/ { symbols = 1 }
  symbols && /^};/ { for (i = 0; i < 10; i++) printf "    key <%s> { [ UFF1%d ] };\n", k[i + 1], i; symbols = 0 }
  { print }' "$dir/keymap.xkb" >"$dir/fullwidth.xkb"
xkbcomp "$dir/fullwidth.xkb" "$DISPLAY" 2>/dev/null || fail "cannot give the full-width digits keys"
xdotool type "１"
xdotool key Tab
xdotool type "２０"
xdotool key Return
entry_gone() { [ -z "$(windows_named タイマーの時間設定)" ]; }
wait_for 10 entry_gone || fail "the dialog stayed open"
wait_for 10 find_countdown || fail "no countdown window after the typed entry"
[[ "$(caption)" =~ ^01:(20:00|19:5[0-9])\ -\ 残り時間\ -\ $ ]] || fail "caption '$(caption)'"
wait_for 10 iconic "$countdown" || fail "the typed entry's countdown did not open minimized"
[ -z "$(vaskor_popups)" ] || fail "a box opened (the past-target question?)"
stored=$(tr -d '\r' <"$dir/app/VSK.INI" | tr '\n' '|')
[[ "$stored" == *"|TimerH= 1|"* && "$stored" == *"|TimerM= 20|"* ]] || fail "VSK.INI: $stored"
# The stop question answered いいえ by the keyboard (Tab to it, Space) keeps the countdown.
xdotool windowactivate --sync "$countdown" key alt+F4
wait_for 10 find_box || fail "no question when the typed entry's countdown was closed"
xdotool windowactivate --sync "$box" key Tab space
box_gone() { [ -z "$(vaskor_popups)" ]; }
wait_for 10 box_gone || fail "the question stayed after いいえ"
sleep 1
find_countdown || fail "いいえ to the stop question stopped the countdown"
[[ "$(caption)" =~ ^01:(20:00|19:[0-9][0-9])\ -\ 残り時間\ -\ $ ]] || fail "caption after いいえ '$(caption)'"
xdotool windowactivate --sync "$countdown" key alt+F4
wait_for 10 find_box || fail "no question when the typed entry's countdown was closed again"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "the typed entry's countdown stayed"

# 4. logind refuses from now on. The menu's ordinary shutdown: one request, one box.
logind_refuse
boxes() { vaskor_popups | wc -l; }
boxes_at_least() { [ "$(boxes)" -ge "$1" ]; }
no_boxes() { [ "$(boxes)" -eq 0 ]; }
before=$(calls 'PowerOffWithFlags 1')
open_menu 1
xdotool key Down Return
wait_for 10 calls_at_least 'PowerOffWithFlags 1' $((before + 1)) ||
  fail "the refused request did not reach logind once"
wait_for 10 boxes_at_least 1 || fail "no box for the refused shutdown"
sleep 2
[ "$(boxes)" -eq 1 ] || fail "$(boxes) windows for one refusal"
[ "$(calls 'PowerOffWithFlags 1')" -eq $((before + 1)) ] || fail "the refused request was repeated"
box=$(vaskor_popups)
xdotool windowactivate --sync "$box" key Return
wait_for 10 no_boxes || fail "the box stayed"

# An expired countdown: one request and one box, not one a second.
before=$(calls 'PowerOffWithFlags 1')
open_menu 3
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no second countdown window"
xdotool windowactivate --sync "$countdown"
wait_for 10 viewable "$countdown" || fail "the second countdown could not be restored"
# "▼" until the target has passed (a click may land before the restored window takes it).
# Four "▼" pass the target: 確認 then has its whole 30 s before the request.
for _ in $(seq 4); do
  down
  sleep 0.5
done
wait_for 45 boxes_at_least 1 || fail "no box for the refused countdown: '$(caption)'"
sleep 4
[ "$(boxes)" -eq 1 ] || fail "$(boxes) boxes for the refused countdown"
[ "$(calls 'PowerOffWithFlags 1')" -eq $((before + 1)) ] ||
  fail "$(($(calls 'PowerOffWithFlags 1') - before)) requests for the refused countdown"
box=$(vaskor_popups)
xdotool windowactivate --sync "$box" key Return
wait_for 10 no_boxes || fail "the countdown's box stayed"
sleep 2
[ "$(boxes)" -eq 0 ] || fail "the refused countdown showed its box again"
[ "$(calls 'PowerOffWithFlags 1')" -eq $((before + 1)) ] || fail "the refused countdown asked again"

# 5. Exit: the last item of the main menu; the countdown asks once; Enter is its Yes.
open_menu 3
xdotool key Up Return
question() { find_box && [ "$box" != "$menu" ]; }
wait_for 10 question || fail "no question before the exit"
xdotool windowactivate --sync "$box" key Return
wait_for 15 ended || fail "the program did not end"
vaskor_exit_ok

# 6. No tray host, and the corner button hidden by the settings.
kill "$session_trayer_pid"
wait "$session_trayer_pid" 2>/dev/null || true
wait_for 10 eval '[ -z "$(xdotool search --class "^trayer\$" 2>/dev/null)" ]' ||
  fail "trayer did not end"
mkdir -p "$dir/app2"
printf '[ExitButton]\r\nVisible=0\r\n' >"$dir/app2/VSK.INI"
vaskor_start "$vaskor" app2
no_tray_box() {
  box=$(windows_named Vaskor | head -1)
  [ -n "$box" ]
}
wait_for 20 no_tray_box || fail "no box about the missing tray"
[ "$(windows_named Vaskor | wc -l)" -eq 1 ] || fail "more than the one box about the tray"
xdotool windowactivate --sync "$box" key Return
wait_for 10 eval '[ -n "$(windows_named Form1)" ]' || fail "no corner button without a tray"
corner=$(windows_named Form1)
eval "$(geometry "$corner")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "1008,0,16,14" ] || fail "corner button at $X,$Y ${WIDTH}x$HEIGHT"
skips_taskbar "$corner" || fail "the corner button is listed"

session_trayer || fail "trayer did not start"
icon=""
wait_for 20 find_icon || fail "the icon did not come to the tray that started later"

# The corner button's right click: the whole main menu; its last item ends the program.
xdotool mousemove --window "$corner" 8 7 click 3
wait_for 10 find_menu || fail "no menu from the corner button"
xdotool key Up Return
wait_for 15 ended || fail "the program did not end from the corner button's menu"
vaskor_exit_ok

echo "linux e2e: 6 passed, 0 failed"
