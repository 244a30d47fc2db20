#!/usr/bin/env bash
# End to end: 確認 opens while the user types in a maximized window of another program, on a
# window manager (openbox, or xfwm4 with its focus-stealing prevention on), with the real Linux
# program, trayer and the logind stand-in of session.sh, driven with xdotool.
#   A "３分後" countdown made short with two real clicks on its "▼"; the user clicks into the
#   other program's maximized editor and types on while 確認 opens: every key reaches the
#   editor, which keeps the activation; 確認 stands above it (the window under its middle, its
#   blue bar on the screen), kept there (_NET_WM_STATE_ABOVE) and asking for attention
#   (_NET_WM_STATE_DEMANDS_ATTENTION); a real click on キャンセル still stops the countdown.
#   above_test.sh path/to/vaskor path/to/typing_pad openbox|xfwm4
set -euo pipefail
vaskor=$1 pad_program=$2 wm=$3
dir=$(mktemp -d)
# shellcheck source=../../../scripts/session.sh
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=above_$wm
fail_details() {
  echo "--- stacking: $(xprop -root _NET_CLIENT_LIST_STACKING 2>&1)"
  echo "--- active: $(xprop -root _NET_ACTIVE_WINDOW 2>&1)"
  echo "--- typed: ${typed:-}"
  echo "--- the editor has: $(cat "$dir/pad.txt" 2>&1)"
  [ -n "${confirm:-}" ] && xprop -id "$confirm" _NET_WM_STATE WM_HINTS
}

session_xvfb "$dir" || fail "no display"
session_wm "$wm" || fail "no $wm"
session_trayer || fail "no tray host"
session_logind "$dir" || fail "no logind stand-in"
logind_grant
requests() { grep -cE '(PowerOff|Reboot)(WithFlags)? [0-9]+$' "$dir/logind.log" || true; }

hex() { printf '0x%x' "$1"; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'; }
net_state() { xprop -id "$1" _NET_WM_STATE; }
# The window manager's frame of a client: its ancestor just below the root.
frame_of() {
  local w=$1 parent root
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  while :; do
    parent=$(xwininfo -tree -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$parent" ] && [ "$((parent))" -ne "$((root))" ] || break
    w=$parent
  done
  echo "$((w))"
}
corner_of() { # client: its client area's top-left corner on the screen, "X Y"
  local info
  info=$(xwininfo -id "$1")
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
}
screen_pixel() { # X Y: the colour shown there, RRGGBB
  import -window root "$dir/screen.png" &&
    convert "$dir/screen.png" -crop "1x1+$1+$2" +repage txt:- | sed -n '2s/.*#\([0-9A-F]\{6\}\).*/\1/p'
}

# --- a countdown, made short by the user -------------------------------------------------------
vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"
xdotool mousemove --window "$icon" 8 8 click 3
wait_for 10 find_menu || fail "no menu after the right click on the icon"
# "時間後の終了" is the main menu's third item, "３分後" the seventh of it.
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown window"
xdotool windowactivate --sync "$countdown"
wait_for 10 viewable "$countdown" || fail "the countdown could not be restored"
# Where the program places it, before the clicks: the same place on three looks running.
place=""
settled=0
at_place() {
  local now
  now=$(frame_edges "$countdown")
  if [ "$now" = "$place" ]; then settled=$((settled + 1)); else place=$now settled=0; fi
  [ "$settled" -ge 2 ]
}
wait_for 10 at_place || fail "the restored countdown did not settle: $(frame_edges "$countdown")"
down() { xdotool mousemove --window "$countdown" 8 24 click 1; }
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:01: ]]' || fail "first ▼: '$(caption)'"
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:00: ]]' || fail "second ▼: '$(caption)'"

# --- the other program's editor, opened then and maximized by a double click on its title ------
"$pad_program" "$dir/pad.txt" >"$dir/pad.log" 2>&1 &
session_pids+=($!)
pad=""
find_pad() {
  pad=$(xdotool search --onlyvisible --name '^pad$' 2>/dev/null | head -1)
  [ -n "$pad" ] && xprop -id "$pad" _NET_FRAME_EXTENTS | grep -q =
}
wait_for 20 find_pad || fail "the editor did not come"
read -r px py < <(corner_of "$pad")
top=$(xprop -id "$pad" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
xdotool mousemove $((px + 60)) $((py - top / 2)) click --repeat 2 --delay 80 1
maximized() { net_state "$pad" | grep -q MAXIMIZED_VERT && net_state "$pad" | grep -q MAXIMIZED_HORZ; }
wait_for 10 maximized || fail "the editor was not maximized: $(net_state "$pad")"

# --- the user in the editor, typing while 確認 opens -------------------------------------------
xdotool mousemove --window "$pad" 200 200 click 1
pad_active() { [ "$(active_window)" = "$(hex "$pad")" ]; }
wait_for 10 pad_active || fail "the editor did not take the activation"
wait_for 45 eval '[[ "$(caption)" =~ ^00:00:3[0-3] ]]' || fail "caption '$(caption)'"
typed=""
confirm=""
find_confirm() { confirm=$(windows_named 確認) && [ -n "$confirm" ]; }
after=0
while [ "$after" -lt 4 ]; do
  xdotool type --delay 40 "$((${#typed} % 10))abcd"
  typed+="$((${#typed} % 10))abcd"
  if [ -n "$confirm" ] || find_confirm; then after=$((after + 1)); fi
  [ "${#typed}" -lt 1000 ] || fail "確認 did not open while the user typed"
done
all_typed() { [ "$(cat "$dir/pad.txt")" = "$typed" ]; }
wait_for 10 all_typed || fail "$(( ${#typed} - $(wc -c <"$dir/pad.txt") )) of ${#typed} keys did not reach the editor"
pad_active || fail "the editor lost the activation to $(active_window)"
[ "$(requests)" -eq 0 ] || fail "a request before the target"

# 確認 above the editor: the window under its middle, its blue bar on the screen.
read -r cx cy < <(corner_of "$confirm")
eval "$(xdotool getwindowgeometry --shell "$confirm")"
xdotool mousemove $((cx + WIDTH / 2)) $((cy + 10))
eval "$(xdotool getmouselocation --shell)"
# xdotool names the client where it finds one under the pointer, else the frame.
[ "$WINDOW" -eq "$confirm" ] || [ "$WINDOW" -eq "$(frame_of "$confirm")" ] ||
  fail "確認 is not on top: the pointer is over $WINDOW"
# The bar's left end (240, 720 twips, inside its 2-pixel border) is blue once a second went by.
bar=($((cx + 240 / 15 + 4)) $((cy + 720 / 15 + 6)))
bar_blue() { [ "$(screen_pixel "${bar[@]}")" = 0000FF ]; }
wait_for 10 bar_blue || fail "確認's bar is not on the screen: $(screen_pixel "${bar[@]}") at ${bar[*]}"
net_state "$confirm" | grep -q _NET_WM_STATE_ABOVE || fail "確認 is not kept above: $(net_state "$confirm")"
net_state "$confirm" | grep -q _NET_WM_STATE_DEMANDS_ATTENTION ||
  fail "確認 does not ask for attention: $(net_state "$confirm")"

# A real click on キャンセル, then the countdown's question: Enter is its Yes.
xdotool mousemove --window "$confirm" $((1440 / 15 + 40)) $((1200 / 15 + 16)) click 1
wait_for 10 find_box || fail "no question after キャンセル"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "キャンセル left the countdown running"
wait_for 10 eval '[ -z "$(windows_named 確認)" ]' || fail "確認 stayed"
[ "$(requests)" -eq 0 ] || fail "キャンセル ended in a request"
echo "above ($wm): 1 passed, 0 failed"
