#!/usr/bin/env bash
# End to end with real X input (xdotool) against the real vaskor.exe under Wine, on a window
# manager (openbox, or xfwm4 with its focus-stealing prevention on): 確認 opens while the user
# types in a maximized notepad.
#   A "３分後" countdown, restored and made short with two real clicks on its "▼"; the user
#   clicks into the maximized notepad and types on while 確認 opens: every key reaches notepad,
#   which stays the foreground window; 確認 stands above it (the window under its middle, its
#   blue bar on the screen), topmost (_NET_WM_STATE_ABOVE), its taskbar button flashed
#   (_NET_WM_STATE_DEMANDS_ATTENTION, where the window manager keeps it: xfwm4; openbox drops
#   it for a Wine window); a real click on キャンセル still stops the countdown.
#   above.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR openbox|xfwm4
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"
exe=$1 tool=$2 wm=$4
wine_app "$3" "$exe" "$tool"

cleanup() {
  wineserver -k 2>/dev/null || true
  session_cleanup
}
trap cleanup EXIT
fail() {
  echo "FAIL ($wm): $*" >&2
  echo "--- stacking: $(xprop -root _NET_CLIENT_LIST_STACKING 2>&1)" >&2
  echo "--- active: $(xprop -root _NET_ACTIVE_WINDOW 2>&1)" >&2
  echo "--- typed: ${typed:-}" >&2
  exit 1
}

session_xvfb "$work" || fail "no display"
session_wm "$wm" || fail "no $wm"
session_trayer bottom left || fail "no tray host"  # or Wine shows a tray window of its own
wine_prefix "$WINEPREFIX"

hex() { printf '0x%x' "$1"; }
frame_of() {  # the window manager's frame of a client: its ancestor that is a child of the root
  local w=$1 parent
  while :; do
    parent=$(xwininfo -id "$w" -tree | sed -nE 's/.*Parent window id: (0x[0-9a-f]+).*/\1/p')
    xwininfo -id "$parent" | grep -q '(the root window)' && break
    w=$parent
  done
  printf '%d\n' "$w"
}
corner_of() {  # a client's top-left corner on the screen, "X Y"
  local info
  info=$(xwininfo -id "$1")
  echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
}
screen_pixel() {  # X Y: the colour shown there, RRGGBB
  import -window root "$work/screen.png" &&
    convert "$work/screen.png" -crop "1x1+$1+$2" +repage txt:- | sed -n '2s/.*#\([0-9A-F]\{6\}\).*/\1/p'
}
net_state() { xprop -id "$1" _NET_WM_STATE; }
caption_of() { t info "$1" | sed -E 's/.*caption=//'; }

step "a maximized notepad, then the program with a countdown made short by two real clicks"
(wine start /max notepad >/dev/null 2>&1 &)
notepad_x() { xdotool search --onlyvisible --name ' - メモ帳$' 2>/dev/null | head -1; }
wait_for 20 notepad_x >/dev/null || fail "notepad did not start"
notepad=$(notepad_x)
wait_for 10 eval 'net_state "$notepad" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ' ||
  fail "notepad is not maximized"
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>"$work/vaskor.err" &
vaskor=$!
MENU=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"
t post "$MENU" 519 1 516 >/dev/null
t menu 5000 down down down right >/dev/null || fail "no tray menu"
t menu 3000 down down down down down down return >/dev/null || fail "no submenu"
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
t restore "$timer" || fail "the countdown window cannot be restored"
# Settled at its place: the same rectangle on three looks running.
last="" same=0
for _ in $(seq 100); do
  rect=$(t info "$timer" | sed -E 's/.*(rect=[^ ]*).*/\1/')
  if [ "$rect" = "$last" ]; then same=$((same + 1)); else last=$rect same=0; fi
  [ "$same" -ge 2 ] && break
  sleep 0.1
done
read -r bx by < <(t middle "$timer" "▼") || fail "no ▼"
xdotool mousemove "$bx" "$by" click 1
wait_for 5 eval '[[ "$(caption_of "$timer")" == 00:01:* ]]' || fail "first ▼: $(caption_of "$timer")"
xdotool click 1
wait_for 5 eval '[[ "$(caption_of "$timer")" == 00:00:* ]]' || fail "second ▼: $(caption_of "$timer")"

step "the user types in notepad while 確認 opens: every key reaches notepad"
edit=$(t find Notepad "" 1000) || fail "no notepad window on the Win32 side"
xdotool mousemove --window "$notepad" 300 300 click 1
notepad_front() { [ "$(t foreground | cut -d' ' -f1)" = "$edit" ]; }
wait_for 10 notepad_front || fail "notepad did not come to the front: $(t foreground)"
wait_for 45 eval '[[ "$(caption_of "$timer")" =~ ^00:00:3[0-3] ]]' || fail "caption $(caption_of "$timer")"
typed=""
confirm=""
find_confirm() { confirm=$(xdotool search --onlyvisible --name '^確認$' 2>/dev/null | head -1) && [ -n "$confirm" ]; }
after=0
while [ "$after" -lt 4 ]; do
  chunk="$((${#typed} % 10))abcd"
  xdotool type --delay 40 "$chunk"
  typed+=$chunk
  if [ -n "$confirm" ] || find_confirm; then after=$((after + 1)); fi
  [ "${#typed}" -lt 1000 ] || fail "確認 did not open while the user typed"
done
all_typed() { [ "$(t text "$edit")" = "$typed" ]; }
wait_for 10 all_typed || fail "notepad has $(t text "$edit" | tr -d '\n' | wc -c) of ${#typed} keys: $(t text "$edit")"
notepad_front || fail "notepad lost the foreground to $(t foreground)"
[ "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')" = "$(hex "$notepad")" ] ||
  fail "the window manager moved the activation away from notepad"

step "確認 stands above notepad, topmost, its button flashed"
check=$(t find VaskorForm "確認" 1000) || fail "no 確認 on the Win32 side"
read -r cx cy < <(corner_of "$confirm")
eval "$(xdotool getwindowgeometry --shell "$confirm")"
xdotool mousemove $((cx + WIDTH / 2)) $((cy + 10))
eval "$(xdotool getmouselocation --shell)"
[ "$WINDOW" -eq "$confirm" ] || [ "$WINDOW" -eq "$(frame_of "$confirm")" ] ||
  fail "確認 is not on top: the pointer is over $WINDOW"
# The bar's left end (240, 720 twips, inside its 2-pixel border) is blue once a second went by.
bar=($((cx + 240 / 15 + 4)) $((cy + 720 / 15 + 6)))
bar_blue() { [ "$(screen_pixel "${bar[@]}")" = 0000FF ]; }
wait_for 10 bar_blue || fail "確認's bar is not on the screen: $(screen_pixel "${bar[@]}") at ${bar[*]}"
net_state "$confirm" | grep -q _NET_WM_STATE_ABOVE || fail "確認 is not topmost: $(net_state "$confirm")"
if [ "$wm" = xfwm4 ]; then
  net_state "$confirm" | grep -q _NET_WM_STATE_DEMANDS_ATTENTION ||
    fail "確認's button is not flashed: $(net_state "$confirm")"
fi

step "a real click on キャンセル stops the countdown"
read -r nx ny < <(t middle "$check" "キャンセル") || fail "no キャンセル"
xdotool mousemove "$nx" "$ny" click 1
t answer Vaskor yes 5000 || fail "no stop question after キャンセル"
t gone VaskorForm "確認" 5000 || fail "確認 stayed open"
t gone VaskorForm "00:0" 5000 || fail "the countdown window stayed open"
kill -0 "$vaskor" 2>/dev/null || fail "vaskor.exe ended"
rm -rf "$work/prefix"
echo "PASS"
