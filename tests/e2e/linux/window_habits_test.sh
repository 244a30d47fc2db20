#!/usr/bin/env bash
# End to end with the desktop habits of a user: the real Linux program on a private Xvfb
# display with two monitors (left 1024 x 768 at +0+0, the primary 1280 x 768 at +1024+0),
# openbox, trayer and the logind stand-in of session.sh, driven with xdotool.
#   1. the corner button stands flush at the primary's top-right corner, in the layer beneath
#      the ordinary windows: a maximized window started before the program, after it, after
#      the button's own menu and while a box of the button's is up covers it, and a real click
#      on the screen's top-right pixel reaches that window and requests nothing, nor do double
#      and triple clicks there, on one maximized window or on two closed in a row; with no
#      window over it a click on the button requests;
#   2. the countdown, restored, stands at the primary's bottom right;
#   3. 確認 is listed as an ordinary window, does not take the activation when it opens (a tray
#      menu open then stays open), and Alt+Tab reaches it; its キャンセル stops the countdown;
#   4. Enter, after Tab went round 指定時間後 and 設定, presses OK.
#   window_habits_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=window_habits
fail_details() {
  echo "--- stacking: $(xprop -root _NET_CLIENT_LIST_STACKING 2>&1)"
  local w
  for w in $(xdotool search --classname '^vaskor$' 2>/dev/null); do
    echo "    $w '$(xdotool getwindowname "$w")' $(xwininfo -id "$w" | grep 'Map State')"
  done
}

# --- the desktop: two monitors laid out before the window manager starts -------------------
session_xvfb "$dir" 2304x768x24 || fail "no display"
monitors=$(/usr/bin/python3 "$here/set_monitors.py" 'left=1024x768+0+0' '*main=1280x768+1024+0')
[ "$(sort <<<"$monitors" | tr '\n' ' ')" = "0 0 0 1024 768 1 1024 0 1280 768 " ] ||
  fail "monitors: $monitors"
session_wm
session_trayer || fail "no tray host"
session_logind "$dir" || fail "no logind stand-in"
logind_grant
requests() { grep -cE '(PowerOff|Reboot)(WithFlags)? [0-9]+$' "$dir/logind.log" || true; }
requests_are() { [ "$(requests)" -eq "$1" ]; }

# --- helpers ---------------------------------------------------------------------------------
hex() { printf '0x%x' "$1"; }
# The place of a client in the window manager's stacking order, bottom first (-1: not there).
stack_index() {
  local list i=0 w
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $list; do
    [ "$((w))" -eq "$1" ] && { echo "$i"; return 0; }
    i=$((i + 1))
  done
  echo -1
}
# The screen's top-right pixel: the client whose frame the pointer stands on there.
top_right_x=2303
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
client_at_top_right() { # client
  local WINDOW X Y SCREEN
  xdotool mousemove "$top_right_x" 0
  eval "$(xdotool getmouselocation --shell)"
  [ "$WINDOW" -eq "$(frame_of "$1")" ]
}
net_state() { xprop -id "$1" _NET_WM_STATE; }
# A deliberate click on the button just uncovered comes after the user's hand has rested longer
# than a double click takes (Qt's 400 ms): sooner, the button takes it for the close box's.
rest() { sleep 0.6; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }

# A window of another program, maximized the way a user does it: a double click on its title.
cover=""
cover_pid=""
start_cover() {
  # One more over those there already.
  local others
  others=$(xdotool search --onlyvisible --classname '^cover$' 2>/dev/null || true)
  xmessage -name cover -geometry +1300+200 "a window over the corner" >/dev/null 2>&1 &
  cover_pid=$!
  session_pids+=("$cover_pid")
  find_cover() {
    cover=$(xdotool search --onlyvisible --classname '^cover$' 2>/dev/null | grep -vxF "${others:-none}" | head -1)
    [ -n "$cover" ] && xprop -id "$cover" _NET_FRAME_EXTENTS | grep -q =
  }
  wait_for 10 find_cover || fail "the other program's window did not come"
  local info x y top
  info=$(xwininfo -id "$cover")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  top=$(xprop -id "$cover" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3)
  xdotool mousemove $((x + 30)) $((y - top / 2)) click --repeat 2 --delay 80 1
  maximized() { net_state "$cover" | grep -q MAXIMIZED_VERT && net_state "$cover" | grep -q MAXIMIZED_HORZ; }
  wait_for 10 maximized || fail "the other program's window was not maximized: $(net_state "$cover")"
}
cover_closed() {
  wait_for 10 eval '[ -z "$(xdotool search --onlyvisible --classname "^cover\$" 2>/dev/null)" ]' ||
    return 1
  wait "$cover_pid" 2>/dev/null || true
}

# The program has taken every input sent so far once a menu it opens after them is up.
open_menu() { # button
  # QUIRK(x11-wm): a menu opened while the window manager still moves the activation (to a
  # window clicked a moment before, or away from one that has just closed) closes at once: the
  # user clicks again. Each such retry is told on stderr.
  local try
  # A box of the program's that is still going would pass for the menu.
  wait_for 10 menu_closed || fail "a window of the program's stayed: $(windows_named Vaskor)"
  for try in 1 2 3; do
    xdotool mousemove --window "$icon" 8 8 click "$1"
    wait_for 4 find_menu && return 0
    echo "no menu after click $try with button $1 on the icon (lines ${BASH_LINENO[*]})" >&2
  done
  fail "no menu after clicking button $1 on the icon"
}
# An item of the main menu by its keys, until what it opens is there: a menu that a change of
# the activation (a window of the program's closing a moment before) closes under the keys
# is opened again.
choose() { # check keys...
  local check=$1 try
  shift
  for try in 1 2 3; do
    open_menu 3
    xdotool key "$@"
    wait_for 5 "$check" && return 0
    echo "menu keys $* did not take (try $try)" >&2
    find_menu && xdotool key Escape
  done
  return 1
}
settled() {
  open_menu 3
  xdotool key Escape
  wait_for 10 menu_closed || fail "the menu stayed after Esc"
}

# The maximized window covers the corner button: below it in the stack, and what a click on
# the top-right pixel reaches; that pixel is the window's close box, so the click closes that
# window and asks for nothing.
covered() { # step
  local before
  before=$(requests)
  [ "$(stack_index "$corner")" -lt "$(stack_index "$cover")" ] ||
    fail "$1: the corner button lies above the maximized window"
  client_at_top_right "$cover" || fail "$1: the top-right pixel is not the maximized window's"
  xdotool mousemove "$top_right_x" 0 click 1
  cover_closed || fail "$1: the click on the top-right pixel did not close the maximized window"
  settled
  requests_are "$before" || fail "$1: a click on the maximized window asked for a shutdown"
}

# --- 1. the corner button ------------------------------------------------------------------
start_cover
vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"
corner=""
find_corner() { corner=$(windows_named Form1) && [ -n "$corner" ]; }
wait_for 10 find_corner || fail "no corner button"
eval "$(xdotool getwindowgeometry --shell "$corner")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "2288,0,16,14" ] || fail "corner button at $X,$Y ${WIDTH}x$HEIGHT"
net_state "$corner" | grep -q _NET_WM_STATE_BELOW || fail "corner button: $(net_state "$corner")"
net_state "$corner" | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the corner button is listed"
covered "maximized before the start"

client_at_top_right "$corner" || fail "the uncovered corner button is not at the top-right pixel"
# Its menu (a right press), and away again.
rest
xdotool mousemove "$top_right_x" 0 click 3
wait_for 10 find_menu || fail "no menu from the corner button"
xdotool key Escape
wait_for 10 menu_closed || fail "the corner button's menu stayed"
start_cover
covered "maximized after the start and the button's menu"

# A refused request: the button's box, a maximized window opened meanwhile, the box answered.
logind_refuse
before=$(requests)
rest
xdotool mousemove "$top_right_x" 0 click 1
wait_for 10 requests_are $((before + 1)) || fail "the corner button's click did not request"
wait_for 10 find_box || fail "no box for the refused request"
start_cover
xdotool windowactivate --sync "$box" key Return
box_gone() { ! xdotool search --onlyvisible --classname '^vaskor$' 2>/dev/null | grep -qx "$box"; }
wait_for 10 box_gone || fail "the box stayed"
covered "maximized while the button's box was up"

# Double and triple clicks on the close box of a maximized window, and on those of two
# maximized windows closed in a row: the presses that land on the button just uncovered are the
# close box's (windows, clicks, ms between them).
logind_grant
for stray in "1 2 80" "1 2 300" "1 3 80" "1 3 300" "2 3 120" "2 3 300"; do
  read -r windows clicks gap <<<"$stray"
  before=$(requests)
  for _ in $(seq "$windows"); do start_cover; done
  client_at_top_right "$cover" || fail "$stray: the top-right pixel is not the maximized window's"
  xdotool mousemove "$top_right_x" 0 click --repeat "$clicks" --delay "$gap" 1
  cover_closed || fail "$stray: the clicks did not close the maximized windows"
  settled
  requests_are "$before" || fail "$windows window(s), $clicks clicks $gap ms apart asked for a shutdown"
done

# A double click begun on the desktop just beside the button: its second press, on the button,
# is not the button's either.
rest
before=$(requests)
xdotool mousemove $((top_right_x - 17)) 0 mousedown 1 mouseup 1 sleep 0.1 \
  mousemove $((top_right_x - 14)) 0 mousedown 1 mouseup 1
settled
requests_are "$before" || fail "a double click begun beside the button asked for a shutdown"

# Nothing over it: the click is the button's again, in the setting's mode (ordinary).
rest
before=$(requests)
client_at_top_right "$corner" || fail "the corner button is not back at the top-right pixel"
xdotool mousemove "$top_right_x" 0 click 1
wait_for 10 requests_are $((before + 1)) || fail "the uncovered corner button did not request"
grep -q 'PowerOffWithFlags 1$' "$dir/logind.log" || fail "not the ordinary shutdown"

# --- 2. the countdown at the primary's bottom right ----------------------------------------
choose find_countdown Down Down Down Right Down Down Down Down Down Down Return ||
  fail "no countdown window"
xdotool windowactivate --sync "$countdown"
wait_for 10 viewable "$countdown" || fail "the countdown could not be restored"
# 400 twips (26 pixels) above the primary's bottom, flush with its right edge.
at_bottom_right() { [ "$(frame_edges "$countdown")" = "2304,741" ]; }
wait_for 5 at_bottom_right || fail "restored countdown's outer right/bottom at $(frame_edges "$countdown")"
# Another window of the program's brought to the front does not bring the corner button along.
start_cover
xdotool windowactivate --sync "$countdown"
covered "maximized under the program's active countdown"

# --- 3. 確認 --------------------------------------------------------------------------------
down() { xdotool mousemove --window "$countdown" 8 24 click 1; }
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:01: ]]' || fail "first ▼: '$(caption)'"
down
wait_for 5 eval '[[ "$(caption)" =~ ^00:00: ]]' || fail "second ▼: '$(caption)'"
# The user works in a maximized window of another program, then opens the tray menu; the
# confirmation opens over both by itself.
wait_for 45 eval '[[ "$(caption)" =~ ^00:00:(3[6-9]|[45][0-9]) ]]' || fail "caption '$(caption)'"
start_cover
wait_for 45 eval '[[ "$(caption)" =~ ^00:00:3[2-4] ]]' || fail "caption '$(caption)'"
open_menu 3
confirm=""
find_confirm() { confirm=$(windows_named 確認) && [ -n "$confirm" ]; }
wait_for 45 find_confirm || fail "no confirmation window in the last 30 seconds"
sleep 0.5
[ -n "$(vaskor_popups)" ] || fail "the confirmation closed the tray menu"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu stayed after Esc"
[ "$(active_window)" = "$(hex "$cover")" ] ||
  fail "the user's window lost the activation to $(active_window)"
[ "$(stack_index "$confirm")" -gt "$(stack_index "$cover")" ] ||
  fail "the confirmation opened under the user's window"
net_state "$confirm" | grep -q SKIP_ && fail "the confirmation is not listed: $(net_state "$confirm")"
[ "$(xprop -id "$confirm" _NET_WM_WINDOW_TYPE | sed 's/.*= //')" = _NET_WM_WINDOW_TYPE_NORMAL ] ||
  fail "the confirmation is no ordinary window: $(xprop -id "$confirm" _NET_WM_WINDOW_TYPE)"
xprop -id "$confirm" WM_TRANSIENT_FOR | grep -q 'not found' ||
  fail "the confirmation belongs to another window: $(xprop -id "$confirm" WM_TRANSIENT_FOR)"
xprop -id "$confirm" WM_HINTS | grep -q 'accepts input or input focus: True' ||
  fail "the confirmation takes no input: $(xprop -id "$confirm" WM_HINTS)"
xprop -root _NET_CLIENT_LIST | grep -q "$(hex "$confirm")" ||
  fail "the window manager does not list the confirmation"
confirm_active() { [ "$(active_window)" = "$(hex "$confirm")" ]; }
for _ in 1 2 3 4; do
  xdotool key alt+Tab
  wait_for 3 confirm_active && break
done
confirm_active || fail "Alt+Tab did not reach the confirmation"
before=$(requests)
# キャンセル, then the countdown's question: Enter is its Yes.
xdotool mousemove --window "$confirm" $((1440 / 15 + 40)) $((1200 / 15 + 16)) click 1
wait_for 10 find_box || fail "no question after キャンセル"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "キャンセル left the countdown running"
wait_for 10 eval '[ -z "$(windows_named 確認)" ]' || fail "the confirmation stayed"
requests_are "$before" || fail "キャンセル ended in a request"
covered "maximized while the confirmation was up"

# --- 4. Enter after Tab went round ----------------------------------------------------------
# 指定時間後: hours, minutes, then Tab four times (OK, キャンセル, hours, minutes) and Enter.
dialog=""
find_dialog() { dialog=$(windows_named タイマーの時間設定) && [ -n "$dialog" ]; }
choose find_dialog Down Down Down Right Down Down Down Down Down Down Down Return ||
  fail "no 指定時間後 dialog"
xdotool windowactivate --sync "$dialog" type 0
xdotool key Tab type 5
xdotool key Tab Tab Tab Tab Return
wait_for 10 find_countdown || fail "Enter after Tab went round 指定時間後 did not press OK"
[[ "$(caption)" =~ ^00:0[45]:[0-9][0-9]\ -\ 残り時間\ -\ $ ]] || fail "caption '$(caption)'"
[ -z "$(windows_named タイマーの時間設定)" ] || fail "the dialog stayed"
xdotool windowactivate --sync "$countdown" key alt+F4
wait_for 10 find_box || fail "no question when the countdown was closed"
xdotool windowactivate --sync "$box" key Return
wait_for 10 countdown_gone || fail "the countdown stayed"

# 設定: the corner button's check box off (Space), Tab five times round, Enter: OK writes it.
find_settings() { dialog=$(windows_named 'Vaskor  -Propaty-') && [ -n "$dialog" ]; }
choose find_settings Up Up Return || fail "no settings window"
xdotool windowactivate --sync "$dialog" key space
xdotool key Tab Tab Tab Tab Tab Return
settings_gone() { [ -z "$(windows_named 'Vaskor  -Propaty-')" ]; }
wait_for 10 settings_gone || fail "Enter after Tab went round 設定 did not press OK"
grep -q '^Visible=0' "$dir/app/VSK.INI" || fail "OK did not write the setting: $(cat "$dir/app/VSK.INI")"

# The program ends from its menu.
choose ended Up Return || fail "the program did not end"
vaskor_exit_ok
[ "$(requests)" -eq 2 ] || fail "$(requests) requests, not the two clicks' on the corner button"

echo "window habits: 4 passed, 0 failed"
