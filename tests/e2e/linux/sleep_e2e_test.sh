#!/usr/bin/env bash
# End to end, sleep and hibernation: the real Linux program under a private Xvfb display with
# openbox and trayer, its requests observed at the logind stand-in on a private system bus
# (scripts/session.sh), driven with real X input (xdotool). The menus' rows are read from
# the menu's own pixels: a row of text, greyed text, or the separator's line.
#   1. left click: the short menu reads 通常終了, 強制終了, 再起動, a separator, スリープ,
#      休止状態, all enabled; a real click on スリープ sends one Suspend(true), on 休止状態 one
#      Hibernate(true), and nothing else;
#   2. logind says "no" to one, then the other, then both: that row is greyed in the short
#      menu and in the main menu's コンピューターの終了, and a click on it sends nothing (a later
#      request that does go out shows that none went before it);
#   3. a countdown with [Timer] Action=Sleep in VSK.INI: at its end one Suspend, the countdown's
#      window gone, no sleep inhibitor of the program held when logind took the Suspend, no box;
#   4. logind refuses: a countdown with Action=Hibernate ends in one Hibernate and one warning
#      box, and is gone; 休止状態 from the menu: one request, one box; 設定 by real clicks and
#      by the keyboard (Tab, the arrows round the four タイマー choices, Enter), with no note on NT;
#   5. 常駐終了 ends the program.
#   sleep_e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=linux_sleep_e2e

session_start "$dir" || fail "no session"
logind_grant
logind_sleep_grant
logind_can yes yes
calls() { grep -c " $1\$" "$dir/logind.log" || true; }
calls_at_least() { [ "$(calls "$1")" -ge "$2" ]; }
# Every request the program may make, granted or refused.
requests() { grep -cE ' (PowerOff|Reboot|Suspend|Hibernate)[A-Za-z]* (True|False|[0-9]+)$' \
  "$dir/logind.log" || true; }
fail_details() {
  echo "--- VSK.INI:"
  cat "$dir/app/VSK.INI" 2>/dev/null || true
}

vaskor_start "$vaskor"
wait_for 20 find_icon || fail "no tray icon in the tray"

# Clicks on the icon, each apart from the one before by more than the double-click time (Qt's
# 400 ms): a sooner press would be the second click of a double click, which opens nothing.
last_click=0
open_menu() { # button
  local now
  now=$(date +%s%3N)
  [ $((now - last_click)) -ge 600 ] || sleep 0.6
  xdotool mousemove --window "$icon" 8 8 click "$1"
  last_click=$(date +%s%3N)
  wait_for 10 find_menu || fail "no menu after clicking button $1 on the icon"
}

# The rows of a menu window as its pixels show them, top to bottom, one a line: "text CENTRE",
# "grey CENTRE" (text drawn in the disabled colour) or "line CENTRE" (a separator). A row is a
# run of pixel lines with ink (darker than 230 of 255) inside the frame; text is black, about 0
# to 80, greyed text about 190; a separator is one or two lines long across the width.
menu_rows() { # WINDOW
  local width height
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  width=$WIDTH height=$HEIGHT
  import -window "$1" -colorspace gray -depth 8 "gray:$dir/menu.gray" 2>/dev/null || return 1
  /usr/bin/python3 - "$dir/menu.gray" "$width" "$height" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
w, h = int(sys.argv[2]), int(sys.argv[3])
if len(data) != w * h:
    sys.exit(1)
rows, run = [], []
for y in range(1, h - 1):
    line = data[y * w + 2:(y + 1) * w - 2]
    ink = [v for v in line if v < 230]
    if ink:
        run.append((y, min(ink), len(ink)))
    elif run:
        rows.append(run)
        run = []
if run:
    rows.append(run)
for run in rows:
    top, bottom = run[0][0], run[-1][0]
    darkest = min(r[1] for r in run)
    centre = (top + bottom) // 2
    if bottom - top <= 1 and max(r[2] for r in run) > (w - 4) // 2:
        print('line', centre)
    elif darkest <= 100:
        print('text', centre)
    elif darkest >= 150:
        print('grey', centre)
    else:
        print('unclear', centre)
PY
}
# The kinds of the rows, as "text text text line grey text".
row_kinds() { menu_rows "$1" | cut -d' ' -f1 | tr '\n' ' ' | sed 's/ $//'; }
# Waits until the menu reads as expected (its rows are drawn a moment after it is mapped) and
# keeps where its rows are, read before the pointer moved over it and lit one.
declare -A row_y=()
menu_reads() { [ "$(row_kinds "$1")" = "$2" ]; }
expect_rows() { # WINDOW KINDS WHAT
  wait_for 10 menu_reads "$1" "$2" || fail "$3 reads '$(row_kinds "$1")', not '$2'"
  local n=0 y
  while read -r _ y; do
    n=$((n + 1))
    row_y[$1.$n]=$y
  done < <(menu_rows "$1")
}
# Clicks row N (from 1, separators counted) of a menu that expect_rows read.
click_row() { # WINDOW N
  local y=${row_y[$1.$2]:-} WIDTH HEIGHT
  [ -n "$y" ] || fail "no row $2 was read of the menu"
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  # A click sooner than a double click's time after the menu opened is taken for the second
  # click of the one that opened it.
  sleep 0.5
  xdotool mousemove --window "$1" $((WIDTH / 2)) "$y" click 1
}

# The main menu's first row opens コンピューターの終了; the submenu is the popup that is not the main
# menu.
submenu=""
find_submenu() {
  submenu=$(vaskor_popups | grep -vx "$menu" | head -1)
  [ -n "$submenu" ]
}
open_windows_exit() {
  open_menu 3
  expect_rows "$menu" "text text text text line text text text" "the main menu"
  click_row "$menu" 1
  wait_for 10 find_submenu || fail "コンピューターの終了 did not open"
}

# Opens a menu with OPENER until the menu in VAR reads KINDS. The sleep items show logind's
# answer as it stood when the menu opened; an answer slower than the program waits for (a loaded
# machine) shows at the next opening, so a menu that reads otherwise is closed and opened again,
# three times at most.
open_reading() { # OPENER VAR KINDS WHAT
  local try
  for try in 1 2 3; do
    $1
    if wait_for 5 menu_reads "${!2}" "$3"; then
      expect_rows "${!2}" "$3" "$4"
      return
    fi
    [ "$try" -lt 3 ] || break
    xdotool key Escape Escape
    wait_for 10 menu_closed || fail "the menu stayed after Esc"
  done
  fail "$4 reads '$(row_kinds "${!2}")', not '$3'"
}

all_enabled="text text text line text text"

# 1. The short menu: the five items and the separator; a click on スリープ, then on 休止状態.
open_reading "open_menu 1" menu "$all_enabled" "the short menu"
click_row "$menu" 5
wait_for 10 calls_at_least 'Suspend True' 1 || fail "スリープ did not reach logind"
wait_for 10 menu_closed || fail "the menu stayed after スリープ"
open_reading "open_menu 1" menu "$all_enabled" "the short menu"
click_row "$menu" 6
wait_for 10 calls_at_least 'Hibernate True' 1 || fail "休止状態 did not reach logind"
wait_for 10 menu_closed || fail "the menu stayed after 休止状態"
[ "$(requests)" -eq 2 ] || fail "$(requests) requests for スリープ and 休止状態: $(grep -E 'Suspend|Hibernate|PowerOff|Reboot' "$dir/logind.log")"
[ -z "$(vaskor_popups)" ] || fail "a box after requests logind took"

# 2. Greyed where logind says no. A click on a greyed row sends nothing: the next request that
# does go out is the only one after it.
logind_can no yes
open_reading "open_menu 1" menu "text text text line grey text" "the short menu with sleep refused"
click_row "$menu" 5
click_row "$menu" 6
wait_for 10 calls_at_least 'Hibernate True' 2 || fail "休止状態 beside a greyed スリープ asked nothing"
[ "$(calls 'Suspend True')" -eq 1 ] || fail "the greyed スリープ was asked for"
wait_for 10 menu_closed || fail "the menu stayed"

logind_can yes no
open_reading open_windows_exit submenu "text text text line text grey" "コンピューターの終了 with hibernation refused"
click_row "$submenu" 6
click_row "$submenu" 5
wait_for 10 calls_at_least 'Suspend True' 2 || fail "スリープ of コンピューターの終了 asked nothing"
[ "$(calls 'Hibernate True')" -eq 2 ] || fail "the greyed 休止状態 was asked for"
wait_for 10 menu_closed || fail "the menus stayed"

logind_can no na
open_reading "open_menu 1" menu "text text text line grey grey" "the short menu with neither"
click_row "$menu" 5
click_row "$menu" 6
xdotool key Escape
wait_for 10 menu_closed || fail "the menu stayed after Esc"
open_reading open_windows_exit submenu "text text text line grey grey" "コンピューターの終了 with neither"
click_row "$submenu" 5
click_row "$submenu" 6
click_row "$submenu" 1
wait_for 10 calls_at_least 'PowerOffWithFlags 1' 1 || fail "通常終了 beside greyed rows asked nothing"
wait_for 10 menu_closed || fail "the menus stayed after 通常終了"
[ "$(requests)" -eq 5 ] || fail "greyed rows were asked for: $(grep -E 'Suspend|Hibernate' "$dir/logind.log")"

# 3. A countdown that ends in sleep: "時間後の終了" > "３分後", restored, "▼" until it ends.
logind_can yes yes
countdown_to_end() { # WHAT REASON
  open_menu 3
  xdotool key Down Down Down Right Down Down Down Down Down Down Return
  wait_for 10 find_countdown || fail "no countdown window for $1"
  wait_for 10 sleep_inhibited || fail "no sleep inhibitor while the countdown for $1 runs"
  sleep_reason "$2" || fail "the inhibitor for $1 does not say '$2': $(logind_inhibitors | tr -d '\n')"
  xdotool windowactivate --sync "$countdown"
  wait_for 10 viewable "$countdown" || fail "the countdown for $1 could not be restored"
  # "▼" until less than a minute is left; the one that passes the target gives 確認 its whole
  # 30 s, and only then is the system asked.
  local _
  for _ in $(seq 4); do
    xdotool mousemove --window "$countdown" 8 24 click 1 2>/dev/null || true
    sleep 0.5
  done
  local confirm_seen=0
  seen_or_gone() {
    [ -n "$(windows_named 確認)" ] && confirm_seen=1
    countdown_gone
  }
  wait_for 45 seen_or_gone || fail "the countdown for $1 did not end: '$(caption)'"
  [ "$confirm_seen" -eq 1 ] || fail "the countdown for $1 ended without 確認"
}
sleep_reason() {
  logind_inhibitors | tr -d '\n' | grep -q "string \"$1\""
}
printf '[Timer]\r\nAction=Sleep\r\n' >"$dir/app/VSK.INI"
before=$(requests)
countdown_to_end sleep 予約されたスリープを待っています。
wait_for 10 calls_at_least 'Suspend True' 3 || fail "the countdown's end did not ask for sleep"
grep -q 'while sleep is inhibited' "$dir/logind.log" &&
  fail "sleep was asked for while the countdown still held its inhibitor"
sleep_inhibited && fail "the inhibitor outlived the countdown"
# A request after it: the countdown asked once, and nothing of it is left to ask again.
open_reading "open_menu 1" menu "$all_enabled" "the short menu after the countdown"
click_row "$menu" 1
wait_for 10 calls_at_least 'PowerOffWithFlags 1' 2 || fail "通常終了 after the countdown asked nothing"
[ "$(requests)" -eq $((before + 2)) ] || fail "$(($(requests) - before - 1)) requests of the sleep countdown"
[ -z "$(vaskor_popups)" ] || fail "a box after the sleep logind took"

# 4. logind refuses: the countdown that ends in hibernation asks once and tells it in one box.
logind_sleep_refuse
boxes() { vaskor_popups | wc -l; }
printf '[Timer]\r\nAction=Hibernate\r\n' >"$dir/app/VSK.INI"
before=$(calls 'Hibernate True')
countdown_to_end hibernation 予約された休止状態を待っています。
wait_for 10 calls_at_least 'Hibernate True' $((before + 1)) || fail "the countdown did not ask to hibernate"
wait_for 10 find_box || fail "no box for the refused hibernation"
[ "$(boxes)" -eq 1 ] || fail "$(boxes) windows for one refusal"
xdotool windowactivate --sync "$box" key Return
wait_for 10 eval '[ "$(boxes)" -eq 0 ]' || fail "the box stayed"
countdown_gone || fail "the refused countdown came back"
# From the menu: one request, one box; a shutdown then shows that nothing more was asked.
open_reading "open_menu 1" menu "$all_enabled" "the short menu after the refusal"
click_row "$menu" 6
wait_for 10 calls_at_least 'Hibernate True' $((before + 2)) || fail "休止状態 did not reach logind"
wait_for 10 find_box || fail "no box for the refused 休止状態"
[ "$(boxes)" -eq 1 ] || fail "$(boxes) windows for the refused 休止状態"
xdotool windowactivate --sync "$box" key Return
wait_for 10 eval '[ "$(boxes)" -eq 0 ]' || fail "the box stayed"
open_reading "open_menu 1" menu "$all_enabled" "the short menu after the boxes"
click_row "$menu" 1
wait_for 10 calls_at_least 'PowerOffWithFlags 1' 3 || fail "通常終了 after the refusals asked nothing"
[ "$(calls 'Hibernate True')" -eq $((before + 2)) ] || fail "a refused hibernation was asked again"
[ "$(boxes)" -eq 0 ] || fail "a box came again"

# 4b. 設定 by real clicks: スリープ under タイマー, then OK, writes Timer/Action=Sleep beside Doing.
printf '[Timer]\r\nDoing=True\r\n' >"$dir/app/VSK.INI"
settings=""
find_settings() {
  settings=$(windows_named 'Vaskor  -Propaty-' | head -1)
  [ -n "$settings" ]
}
settings_gone() { [ -z "$(windows_named 'Vaskor  -Propaty-')" ]; }
open_menu 3
xdotool key Up Up Return
wait_for 10 find_settings || fail "no settings window after 設定"
wait_for 10 viewable "$settings" || fail "the settings window is not shown"
# Their designed places in the client area, twips / 15 at 96 dpi: the middle of スリープ's text in
# the タイマー frame, then the middle of OK.
xdotool mousemove --window "$settings" 228 124 click 1
xdotool mousemove --window "$settings" 56 224 click 1
wait_for 10 settings_gone || fail "the settings window stayed after OK"
keys=$(tr -d '\r' <"$dir/app/VSK.INI" | sed -n '/^\[Timer\]/,/^\[/p' | grep -v '^\[' | tr '\n' ' ')
[ "$keys" = "Doing=True Action=Sleep " ] || fail "the timer's keys after スリープ and OK: $keys"

# 4c. 設定 by the keyboard: Tab stops at each frame's choice and the arrows go round all four of
# タイマー, each selecting the one it reaches (a key too many finds 通常終了 past 休止状態 only
# when they go round); Enter presses OK. No note on Windows NT's limit, in red, shows here.
open_settings() {
  open_menu 3
  xdotool key Up Up Return
  wait_for 10 find_settings || fail "no settings window after 設定"
  wait_for 10 viewable "$settings" || fail "the settings window is not shown"
  xdotool windowactivate --sync "$settings"
}
red_pixels() { # WINDOW: how many of its pixels are red, as the notes' text is
  import -window "$1" -depth 8 "rgb:$dir/settings.rgb" 2>/dev/null || return 1
  /usr/bin/python3 - "$dir/settings.rgb" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
print(sum(1 for i in range(0, len(data) - 2, 3)
          if data[i] > 200 and data[i + 1] < 90 and data[i + 2] < 90))
PY
}
timer_keys() { tr -d '\r' <"$dir/app/VSK.INI" | sed -n '/^\[Timer\]/,/^\[/p' | grep -v '^\[' | tr '\n' ' '; }
printf '[Timer]\r\nDoing=True\r\n' >"$dir/app/VSK.INI"
open_settings
red=$(red_pixels "$settings") || fail "cannot read the settings window's pixels"
[ "$red" -eq 0 ] || fail "the settings window shows red text ($red pixels): a note on NT"
xdotool key Tab Tab Tab Tab Down Down Return
wait_for 10 settings_gone || fail "Enter did not press OK in the settings window"
keys=$(timer_keys)
[ "$keys" = "Doing=True Action=Sleep " ] || fail "the timer's keys after スリープ by the keyboard: $keys"
open_settings
xdotool key Tab Tab Tab Tab Down Down Up Return
wait_for 10 settings_gone || fail "Enter did not press OK in the settings window"
keys=$(timer_keys)
[ "$keys" = "Doing=True Action=Hibernate " ] ||
  fail "the timer's keys after 休止状態 by the keyboard, round past the last: $keys"

# 5. Exit: the main menu's last item; no countdown runs, so no question.
open_menu 3
xdotool key Up Return
wait_for 15 ended || fail "the program did not end"
vaskor_exit_ok

echo "linux sleep e2e: 5 passed, 0 failed"
