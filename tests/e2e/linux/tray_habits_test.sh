#!/usr/bin/env bash
# End to end, the desktop's habits on the XEmbed tray: the real Linux program under a private
# Xvfb display with openbox and trayer, its shutdown requests observed at the logind stand-in
# on a private system bus (scripts/session.sh), driven with real X input (xdotool):
#   1. with the tray at each corner of the screen, a double click of either button on the icon
#      (120 and 250 ms between the clicks), also one whose second click drifted up to 16 px any
#      way, chooses nothing: no request, no window; a single click's menu opens 8 px beside the
#      cursor, away from the screen's edges; afterwards a single click and a real click on
#      "通常終了" ask for the shutdown;
#   2. while 設定, a time dialog or a box is open and covered by a large window, the tray icon
#      still opens its menu, and choosing the dialog's item brings the dialog to the front
#      (active, mapped, above the other window); a click on another window of the program does
#      nothing but bring the dialog or box to the front; nothing is requested;
#   3. a time dialog withdrawn from outside as it is shown is mapped again and takes input; one
#      that can never be mapped is closed with a notice; 設定 left on another desktop stays
#      there, open; the countdown's window and the tray then take input again.
#   tray_habits_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=tray_habits

session_start "$dir" || fail "no session"
logind_grant
# Every request, granted or refused (a refusal adds a "raised" line of its own).
requests() { grep -cE ' (PowerOff|Reboot|Suspend|Hibernate)[A-Za-z]* (True|False|[0-9]+)$' "$dir/logind.log" || true; }

vaskor_start "$vaskor"

override() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }
# Pop-up menus are the program's override-redirect windows.
menus() {
  local w
  for w in $(vaskor_windows); do [ "$w" != "$icon" ] && override "$w" && echo "$w"; done
  return 0
}
no_menu() { [ -z "$(menus)" ]; }
a_menu() {
  menu=$(menus | head -1)
  [ -n "$menu" ]
}
# Windows the window manager manages, besides the icon and the corner button: dialogs, boxes.
windows_up() {
  local w
  for w in $(vaskor_windows); do
    [ "$w" = "$icon" ] || [ "$w" = "$corner" ] || override "$w" || echo "$w"
  done
  return 0
}
no_window() { [ -z "$(windows_up)" ]; }
a_box() {
  box=$(windows_up | while read -r w; do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Vaskor ] && echo "$w"
  done | head -1)
  [ -n "$box" ]
}
rect() { # X Y WIDTH HEIGHT of a window
  (
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    echo "$X $Y $WIDTH $HEIGHT"
  )
}
pointer() { (
  eval "$(xdotool getmouselocation --shell)"
  echo "$X $Y"
); }

# Clicks on the icon, each apart from the one before by more than the double-click time (Qt's
# 400 ms): a second press sooner would be the second click of a double click, which opens
# nothing, as intended, and is not what these steps mean.
last_click=0
click_icon() { # xdotool click arguments…
  local now
  now=$(date +%s%3N)
  [ $((now - last_click)) -ge 600 ] || sleep 0.6
  xdotool mousemove --window "$icon" 10 10 click "$@"
  last_click=$(date +%s%3N)
}

# A click on a menu's item chooses it once the menu has been open longer than a double click
# takes; sooner, the press is taken for the opening click's second.
choice_rest() { sleep 0.5; }

# The embedded icon, in the strip of the session's trayer at the bottom left.
wait_for 20 find_icon bottom left || fail "no tray icon in the tray"
wait_for 10 eval '[ -n "$(windows_named Form1)" ]' || fail "no corner button"
corner=$(windows_named Form1)
no_window || fail "a window at start-up: $(windows_up)"

# A menu that stays after a double click must lie away from the cursor (unless the second click
# went beyond the clearance on purpose: "onto"); Esc then closes it.
settle_menus() {
  local end=$((SECONDS + 5)) x y width height px py
  read -r px py <<<"$(pointer)"
  while a_menu; do
    read -r x y width height <<<"$(rect "$menu")"
    if [ "${1:-}" != onto ] && [ "$px" -ge "$x" ] && [ "$px" -lt $((x + width)) ] && [ "$py" -ge "$y" ] &&
      [ "$py" -lt $((y + height)) ]; then
      fail "a menu at $x,$y ${width}x$height lies under the cursor at $px,$py"
    fi
    xdotool key Escape
    [ "$SECONDS" -lt "$end" ] || fail "the menu stays"
    sleep 0.1
  done
}

# A single click's menu: its corner beside the cursor, within the screen, away from the edges.
check_single_click() { # button edge align
  local x y width height px py
  click_icon "$1"
  wait_for 10 a_menu || fail "no menu after a click of button $1 ($2 $3)"
  read -r x y width height <<<"$(rect "$menu")"
  read -r px py <<<"$(pointer)"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1024 ] && [ $((y + height)) -le 768 ] ||
    fail "menu at $x,$y ${width}x$height leaves the screen ($2 $3)"
  # Its corner just outside the 8-pixel clearance about the point.
  if [ "$2" = top ]; then want_y=$((py + 9)); else want_y=$((py - 8 - height)); fi
  if [ "$3" = left ]; then want_x=$((px + 9)); else want_x=$((px - 8 - width)); fi
  [ "$x,$y" = "$want_x,$want_y" ] ||
    fail "menu of button $1 at $x,$y ${width}x$height, the cursor at $px,$py ($2 $3)"
  xdotool key Escape
  wait_for 10 no_menu || fail "the menu stayed after Esc"
}

# 1. Double clicks at each corner; the trayer of the session stands bottom left, and the last
# one stands there again.
for corner_of_tray in "top left" "top right" "bottom right" "bottom left"; do
  read -r edge align <<<"$corner_of_tray"
  kill "$session_trayer_pid"
  session_trayer "$edge" "$align" || fail "trayer did not start at $edge $align"
  wait_for 20 find_icon "$edge" "$align" || fail "no tray icon at $edge $align"
  for button in 1 3; do
    for delay in 120 250; do
      click_icon --repeat 2 --delay "$delay" "$button"
      settle_menus
      [ "$(requests)" -eq 0 ] || fail "a double click of button $button ($delay ms) at $edge $align asked logind"
      no_window || fail "a double click of button $button at $edge $align opened $(windows_up)"
    done
    check_single_click "$button" "$edge" "$align"
  done
  # Double clicks whose second click drifted (button dx dy ms): every way, up to the clearance
  # the menu keeps about the point, and beyond it onto the menu's items within the double-click
  # time.
  for drift in "1 4 4 80" "1 -4 4 300" "1 4 -4 300" "1 -4 -4 80" "1 8 0 80" "1 -8 0 300" \
    "1 0 8 300" "1 0 -8 80" "1 8 8 300" "1 -8 -8 300" "1 8 -8 80" "1 -8 8 80" \
    "1 16 16 80" "1 -16 16 300" "1 16 -16 300" "1 -16 -16 80" "3 4 4 80" "3 -4 -4 300" \
    "3 4 -4 300" "3 -4 4 80"; do
    read -r button dx dy gap <<<"$drift"
    now=$(date +%s%3N)
    [ $((now - last_click)) -ge 600 ] || sleep 0.6
    xdotool mousemove --window "$icon" 10 10 mousedown "$button" mouseup "$button" \
      sleep "0.$(printf '%03d' "$gap")" mousemove_relative -- "$dx" "$dy" \
      mousedown "$button" mouseup "$button"
    last_click=$(date +%s%3N)
    if [ "${dx#-}" -gt 8 ]; then settle_menus onto; else settle_menus; fi
    [ "$(requests)" -eq 0 ] || fail "a double click of button $button drifting $dx,$dy ($gap ms) at $edge $align asked logind"
    no_window || fail "a double click of button $button drifting $dx,$dy at $edge $align opened $(windows_up)"
  done
done

# Afterwards a single click and a real click on the short menu's first item, "通常終了".
click_icon 1
wait_for 10 a_menu || fail "no short menu"
read -r x y width height <<<"$(rect "$menu")"
choice_rest
xdotool mousemove $((x + width / 2)) $((y + height / 6)) click 1
wait_for 10 eval '[ "$(requests)" -ge 1 ]' || fail "通常終了 by a real click asked nothing"
grep -E ' (PowerOff|Reboot)' "$dir/logind.log" | grep -q 'PowerOffWithFlags 1$' ||
  fail "通常終了 asked another request"
wait_for 10 no_menu || fail "the menu stayed"
# And a real click on its last item, "休止状態", nearest the icon where the menu opens upwards.
click_icon 1
wait_for 10 a_menu || fail "no short menu"
read -r x y width height <<<"$(rect "$menu")"
choice_rest
xdotool mousemove $((x + width / 2)) $((y + height - 12)) click 1
wait_for 10 eval '[ "$(requests)" -ge 2 ]' || fail "休止状態 by a real click asked nothing"
grep -q ' Hibernate True$' "$dir/logind.log" || fail "休止状態 asked another request"
[ "$(requests)" = 2 ] || fail "$(requests) requests for 通常終了 and 休止状態"
wait_for 10 no_menu || fail "the menu stayed"
asked=$(requests)

# 2. A large window of another program covers the program's dialog or box.
cover=""
cover_up() {
  xmessage -geometry 900x700+0+0 "cover" >/dev/null 2>&1 &
  cover_pid=$!
  session_pids+=("$cover_pid")
  find_cover() {
    cover=$(xdotool search --onlyvisible --class '^Xmessage$' 2>/dev/null | head -1)
    [ -n "$cover" ]
  }
  wait_for 10 find_cover || fail "no covering window"
  wait_for 10 eval '[ "$(xdotool getactivewindow)" = "$cover" ]' || fail "the cover is not active"
}
cover_down() { kill "$cover_pid"; }
# Whether the first window stands above the second among the managed windows.
above() {
  local stack a b
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
  a=$(grep -nx "$(printf '0x%x' "$1")" <<<"$stack" | cut -d: -f1)
  b=$(grep -nx "$(printf '0x%x' "$2")" <<<"$stack" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
in_front() { # the window is active, mapped and above the cover
  [ "$(xdotool getactivewindow)" = "$1" ] && viewable "$1" && above "$1" "$cover"
}
dialog=""
open_from_tray() { # caption keys…
  local caption=$1
  shift
  click_icon 3
  wait_for 10 a_menu || fail "the tray icon opened no menu (for $caption)"
  xdotool key "$@"
  wait_for 10 no_menu || fail "the menu stayed"
  find_dialog() {
    dialog=$(windows_named "$caption" | head -1)
    [ -n "$dialog" ] && viewable "$dialog"
  }
  wait_for 10 find_dialog || fail "no window \"$caption\""
}
# The corner button is no part of the dialog: held off, its click asks nothing and opens
# nothing, and brings the dialog or box in front again.
click_held_off() { # the window in front
  xdotool windowraise "$cover"
  xdotool mousemove 1016 6 click 1
  wait_for 10 in_front "$1" || fail "a click on the held-off corner button did not bring $1 forward"
  [ "$(requests)" -eq "$asked" ] || fail "a click on the held-off corner button asked logind"
  no_menu || fail "the held-off corner button opened its menu"
}

check_reached() { # caption keys…
  open_from_tray "$@"
  local first=$dialog
  cover_up
  above "$cover" "$first" || fail "the cover is not above \"$1\""
  open_from_tray "$@"
  [ "$dialog" = "$first" ] || fail "a second \"$1\" opened"
  wait_for 10 in_front "$dialog" || fail "\"$1\" did not come to the front"
  click_held_off "$dialog"
  [ "$(windows_named "$1" | wc -l)" -eq 1 ] || fail "more than one \"$1\""
  xdotool key Escape
  wait_for 10 eval '[ -z "$(windows_named "$1")" ]' || fail "\"$1\" did not close on Esc"
  cover_down
  [ "$(requests)" -eq "$asked" ] || fail "\"$1\" asked logind"
}
check_reached "Vaskor  -Propaty-" Up Up Return
check_reached "タイマーの時間設定" Down Down Down Right Down Down Down Down Down Down Down Return
check_reached "タイマーの時間設定" Down Down Right Down Down Down Down Down Down Down Return

# A box: the refused ordinary shutdown's warning, covered; the tray still opens its menu.
logind_refuse
click_icon 1
wait_for 10 a_menu || fail "no short menu"
xdotool key Down Return
wait_for 10 no_menu || fail "the menu stayed"
wait_for 10 a_box || fail "no box for the refused request"
asked=$((asked + 1))
[ "$(requests)" -eq "$asked" ] || fail "the refused request was not asked once"
cover_up
click_icon 3
wait_for 10 a_menu || fail "the tray icon opened no menu beside the box"
xdotool key Escape
wait_for 10 no_menu || fail "the menu stayed"
click_held_off "$box"
xdotool key Return
wait_for 10 eval '! a_box' || fail "the box stayed"
cover_down
logind_grant

# 3. A countdown runs meanwhile (３分後).
click_icon 3
wait_for 10 a_menu || fail "no main menu"
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown"
wait_for 10 iconic "$countdown" || fail "the countdown did not open minimized"
wait_for 10 no_menu || fail "the menu stayed"

# The time dialog withdrawn from outside the moment it is shown.
click_icon 3
wait_for 10 a_menu || fail "no main menu"
xdotool key Down Down Down Right Down Down Down Down Down Down Down Return
wait_for 10 no_menu || fail "the menu stayed"
created() {
  local w
  dialog=""
  for w in $(xdotool search --classname '^vaskor$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = タイマーの時間設定 ] && dialog=$w && break
  done
  [ -n "$dialog" ]
}
wait_for 10 created || fail "no time dialog"
wait_for 10 viewable "$dialog" || fail "the time dialog was never mapped"
xdotool windowunmap --sync "$dialog"
viewable "$dialog" && fail "the window could not be withdrawn"
wait_for 15 viewable "$dialog" || fail "the withdrawn time dialog stayed unmapped"
wait_for 10 eval '[ "$(xdotool getactivewindow)" = "$dialog" ]' || {
  xdotool windowactivate --sync "$dialog" || true
}
xdotool key Escape
wait_for 10 eval '! created' || fail "the time dialog did not take its Esc"

# One that is withdrawn again whenever it is mapped is closed, and the user is told.
click_icon 3
wait_for 10 a_menu || fail "no main menu"
xdotool key Down Down Down Right Down Down Down Down Down Down Down Return
wait_for 10 no_menu || fail "the menu stayed"
wait_for 10 created || fail "no time dialog"
(
  while xwininfo -id "$dialog" >/dev/null 2>&1; do
    viewable "$dialog" && xdotool windowunmap "$dialog" 2>/dev/null
    sleep 0.05
  done
) &
withdrawer=$!
session_pids+=("$withdrawer")
wait_for 30 a_box || fail "no notice of the dialog that could not be shown"
created && viewable "$dialog" && fail "the dialog is on the screen"
kill "$withdrawer" 2>/dev/null || true
xdotool windowactivate --sync "$box" key Return
wait_for 10 eval '! a_box' || fail "the notice stayed"
grep -q 'could not be mapped' "$dir/vaskor.log" || fail "the program did not say why"

# 設定 left on a desktop the user switched away from is no lost window: it stays there,
# open and unmapped, and is on the screen again on the way back.
open_from_tray "Vaskor  -Propaty-" Up Up Return
settings=$dialog
shown_again=$(grep -c 'was not mapped' "$dir/vaskor.log" || true)
xdotool set_desktop 1
wait_for 10 eval '! viewable "$settings"' || fail "設定 stayed mapped on another desktop"
# Three ticks of the countdown: longer than the program lets a window it lost stay unmapped.
for tick in 1 2 3; do
  seen=$(caption)
  wait_for 10 eval '[ "$(caption)" != "$seen" ]' || fail "the countdown stopped"
done
viewable "$settings" && fail "設定 was brought to the other desktop"
[ "$(grep -c 'was not mapped' "$dir/vaskor.log" || true)" -eq "$shown_again" ] ||
  fail "設定 on another desktop was taken for lost"
xdotool set_desktop 0
wait_for 10 viewable "$settings" || fail "設定 is not there on the way back"
xdotool windowactivate --sync "$settings" key Escape
wait_for 10 eval '[ -z "$(windows_named "Vaskor  -Propaty-")" ]' || fail "設定 did not close on Esc"

# The countdown takes input again: restored, its ▼ moves the target a minute back.
xdotool windowactivate --sync "$countdown"
wait_for 10 viewable "$countdown" || fail "the countdown could not be restored"
# At its place, flush right above the bottom, before it is clicked.
wait_for 10 eval '[ "$(frame_edges "$countdown")" = 1024,741 ]' ||
  fail "the countdown at $(frame_edges "$countdown")"
before=$(caption)
[[ "$before" =~ ^00:0([12]): ]] || fail "countdown caption '$before'"
want="00:0$((BASH_REMATCH[1] - 1)):"
xdotool mousemove --window "$countdown" 8 24 click 1
wait_for 5 eval '[[ "$(caption)" == "$want"* ]]' || fail "▼ after the dialogs: '$before' → '$(caption)'"
click_icon 1
wait_for 10 a_menu || fail "the tray opened no menu at the end"
xdotool key Escape
wait_for 10 no_menu || fail "the menu stayed"
[ "$(requests)" -eq "$asked" ] || fail "a request nobody asked for"
kill -0 "$program" || fail "the program has ended"
echo "tray habits: ok"
