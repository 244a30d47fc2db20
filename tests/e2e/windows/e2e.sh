#!/usr/bin/env bash
# End to end: the real vaskor.exe in a throwaway Wine prefix, driven as a user would through
# the tray callback, its menus, clicks and answers (e2e_tool), with the shutdown request seen
# where the system sees it: ExitWindowsEx ends the prefix's session, and a witness window of
# the same session logs WM_QUERYENDSESSION for an ordinary request and nothing for a forced
# one, which kills it at once; the execution state a countdown sets, as Wine's ntdll warns of it;
# the sleep requests, as Wine's relay trace of powrprof shows them.
#   e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$here/../../../scripts/with-display.sh" bash "$0" "$@"; fi
# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"

exe=$1 tool=$2
wine_app "$3" "$exe" "$tool"
log="$work/witness.log"
ini="$work/app/VSK.INI"


wine_prefix "$WINEPREFIX"

# One Wine session: the witness, then the program; MENU is the program's hidden window.
start_session() {
  rm -f "$log"
  wine_witness "$log" || fail "the witness did not start"
  (cd "$work/app" && WINEDEBUG="${VASKOR_WINEDEBUG:--all}" exec wine vaskor.exe) >/dev/null \
    2>"$work/vaskor.err" &
  vaskor=$!
  MENU=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"
}
# The session must end: every process of the prefix gone within the limit.
expect_session_end() {
  timeout 30 wineserver -w || fail "the session did not end"
  if kill -0 "$vaskor" 2>/dev/null; then fail "vaskor.exe still runs after the session ended"; fi
}
open_menu() {  # open_menu LPARAM KEYS...: the tray callback, then keys in the pop-up
  local lparam=$1
  shift
  t post "$MENU" 519 1 "$lparam" >/dev/null
  t menu 5000 "$@" || fail "no pop-up menu after the tray callback $lparam"
}

step "start: the corner button sits flush in the top-right corner"
start_session
corner=$(t find VaskorForm Form1 5000) || fail "no corner button"
info=$(t info "$corner")
screen_w=$(sed -E 's/.*screen=([0-9]+),.*/\1/' <<<"$info")
[[ $info == *"rect=$((screen_w - 16)),0,$screen_w,14 "* ]] || fail "corner button at: $info"

step "tray: a left press shows the five immediate items, a right press the main menu of seven"
left=$(open_menu 513)
t menu 2000 escape >/dev/null
t gone '#32768' '' 5000 || true
right=$(open_menu 516)
t menu 2000 escape >/dev/null
t gone '#32768' '' 5000 || true
# Both have one separator and the same borders: the right press's two items more are the
# difference (seven items against five).
item=$(((right - left) / 2))
[ "$item" -ge 12 ] && [ "$item" -le 40 ] && [ "$left" -gt $((5 * item)) ] &&
  [ "$left" -lt $((7 * item)) ] || fail "menu heights: left press $left, right press $right"

step "a second start in the session: its box says so, it ends with status 0, and the first goes on"
tray=$(t find '*' "Wine System Tray" 5000) || fail "no tray window"
tray_before=$(t info "$tray" | sed -E 's/.*(rect=[^ ]*).*/\1/')
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>>"$work/vaskor.err" &
second=$!
already=$(t find '#32770' Vaskor 15000) || fail "no box at the second start"
t has "$already" "Vaskorは既に起動しています。" || fail "the box does not say that Vaskor runs already"
t answer Vaskor ok 5000 || fail "the box has no OK"
status=0
wait "$second" || status=$?
[ "$status" = 0 ] || fail "the second copy ended with status $status"
[ "$(t count VaskorForm Form1)" = 1 ] || fail "$(t count VaskorForm Form1) corner buttons"
tray_after=$(t info "$tray" | sed -E 's/.*(rect=[^ ]*).*/\1/')
[ "$tray_after" = "$tray_before" ] || fail "the tray grew from $tray_before to $tray_after: a second icon"
open_menu 516 >/dev/null
t menu 2000 escape >/dev/null
t gone '#32768' '' 5000 || fail "the first copy's menu did not close"

step "３分後: the countdown opens minimized with the remaining time in its caption"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
info=$(t info "$timer")
[[ $info == *"iconic=1 visible=1"* ]] || fail "countdown window not minimized: $info"
[[ $info == *"caption=00:03:00 - 残り時間 - "* || $info == *"caption=00:02:59 - 残り時間 - "* ]] ||
  fail "countdown caption: $info"

step "▼ three times: the target passes, 確認 has its whole 30 s, then the ordinary shutdown request reaches the session"
for _ in 1 2 3; do t click "$timer" "▼"; done
downed=$(date +%s)
t find VaskorForm "確認" 5000 >/dev/null || fail "no 確認 after ▼ passed the target"
sleep 5
kill -0 "$vaskor" 2>/dev/null || fail "the session ended before 確認's time"
timeout 60 wineserver -w || fail "the session did not end"
[ $(($(date +%s) - downed)) -ge 28 ] || fail "the session ended $(($(date +%s) - downed)) s after ▼"
if kill -0 "$vaskor" 2>/dev/null; then fail "vaskor.exe still runs after the session ended"; fi
grep -q query "$log" || fail "the witness saw no WM_QUERYENDSESSION: not an ordinary request"

step "corner button with ExitButton/Doing=False: a click requests the forced shutdown at once"
printf '[ExitButton]\r\nDoing=False\r\n' >"$ini"
start_session
corner=$(t find VaskorForm Form1 5000) || fail "no corner button"
t click "$corner" "" || fail "cannot click the corner picture"
expect_session_end
grep -q start "$log" || fail "the witness never ran"
if grep -q query "$log"; then fail "the witness was asked: not a forced request"; fi

step "設定, OK: the three keys are written in order"
rm -f "$ini"
start_session
# The resident program leaves the common controls (and their visual style) to the first dialog.
t loaded "$MENU" comctl32.dll && fail "comctl32 is loaded before any dialog opened"
open_menu 516 up up return >/dev/null
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
t loaded "$MENU" comctl32.dll || fail "the settings window's controls came without comctl32"
t has "$settings" "右上に終了ボタンを表示" || fail "the check box does not name the top right corner"
t press "$settings" "OK" || fail "no OK button"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "the settings window stayed open"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' ' ')
# Without Timer/Doing the countdown asks for the ordinary shutdown, and the window shows so.
[ "$keys" = "[ExitButton] Visible=1 Doing=True [Timer] Doing=True " ] || fail "VSK.INI: $keys"

step "設定: a real click on スリープ under タイマー, then on OK: Timer/Action=Sleep beside Doing"
open_menu 516 up up return >/dev/null
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
t realclick "$settings" "スリープ" 1 || fail "スリープ never came under the cursor"
t realclick "$settings" "OK" 1 || fail "OK never came under the cursor"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "the settings window stayed open"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' ' ')
[ "$keys" = "[ExitButton] Visible=1 Doing=True [Timer] Doing=True Action=Sleep " ] ||
  fail "VSK.INI after スリープ: $keys"
printf '[ExitButton]\r\nVisible=1\r\nDoing=True\r\n[Timer]\r\nDoing=True\r\n' >"$ini"

step "設定 by the keyboard: Tab reaches each frame's choice, the arrows go round all four of タイマー"
open_menu 516 up up return >/dev/null
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
# Windows keeps the note on the NT limit of the modes.
t has "$settings" "NTでは使用不可" || fail "the settings window has no note on NT"
focus_is() { # WANT: the focused control, "TEXT in FRAME"
  local got
  got=$(t focus "$settings")
  [ "$got" = "$1" ] || fail "the focus is on '$got', not '$1'"
}
press_to() { # KEY WANT: a real key press, then the focus is on WANT
  t type "$settings" "$1" || fail "no key $1 for the settings window"
  focus_is "$2"
}
t type "$settings" "{tab}" "{tab}" "{tab}" || fail "no keys for the settings window"
focus_is "通常終了 in "
press_to "{down}" "強制終了 in "
press_to "{down}" "通常終了 in "
press_to "{tab}" "通常終了 in タイマー"
# Each arrow selects the choice it reaches, round from the last to the first and back.
for move in "{down} 強制終了" "{down} スリープ" "{down} 休止状態" "{down} 通常終了" "{up} 休止状態" \
  "{up} スリープ"; do
  press_to "${move%% *}" "${move#* } in タイマー"
done
t type "$settings" "{return}" || fail "no Enter for the settings window"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "Enter did not press OK"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' ' ')
[ "$keys" = "[ExitButton] Visible=1 Doing=True [Timer] Doing=True Action=Sleep " ] ||
  fail "VSK.INI after スリープ by the keyboard: $keys"
# Tab now stops at スリープ, the selected choice; one arrow on, 休止状態.
open_menu 516 up up return >/dev/null
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
t type "$settings" "{tab}" "{tab}" "{tab}" || fail "no keys for the settings window"
press_to "{tab}" "スリープ in タイマー"
t type "$settings" "{right}" "{return}" || fail "no arrow and Enter for the settings window"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "Enter did not press OK"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' ' ')
[ "$keys" = "[ExitButton] Visible=1 Doing=True [Timer] Doing=True Action=Hibernate " ] ||
  fail "VSK.INI after 休止状態 by the keyboard: $keys"
printf '[ExitButton]\r\nVisible=1\r\nDoing=True\r\n[Timer]\r\nDoing=True\r\n' >"$ini"

step "設定 on a VSK.INI that cannot be read (a folder): told with the path; nothing written over it"
mv "$ini" "$ini.kept"
mkdir "$ini"  # a folder of that name: the real profile functions neither read nor write it
open_menu 516 up up return >/dev/null
read_box=$(t find '#32770' Vaskor 5000) || fail "no box telling that the settings were not read"
told=$(printf '設定を読み込めませんでした。次のファイルを読み込めません。\n\n%s\n\n%s\n\n%s' \
  "$(winpath "$ini")" "同じ名前のフォルダーがあります。" "この画面には既定の設定を表示しています。")
t has "$read_box" "$told" || fail "the box does not name the file and the reason"
t answer Vaskor ok 5000 || fail "the box has no OK"
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
# OK while the folder is still there: the write fails, the user is told, the window stays.
t press "$settings" "OK" || fail "no OK button"
t answer Vaskor ok 5000 || fail "no box telling that the settings were not saved"
t find VaskorForm "Vaskor  -Propaty-" 2000 >/dev/null || fail "the settings window closed"
# The user's file is back: OK asks first, and No keeps it.
rmdir "$ini"
printf '[ExitButton]\r\nVisible=1\r\nDoing=False\r\n[Timer]\r\nDoing=False\r\n' >"$ini"
cp "$ini" "$work/users.ini"
t press "$settings" "OK" || fail "no OK button"
t find '#32770' Vaskor 5000 >/dev/null || fail "no question before writing over the file"
cmp -s "$ini" "$work/users.ini" || fail "written before the answer: $(cat "$ini")"
t answer Vaskor no 5000 || fail "the question has no No"
t find VaskorForm "Vaskor  -Propaty-" 2000 >/dev/null || fail "the settings window closed on No"
cmp -s "$ini" "$work/users.ini" || fail "No wrote over the user's settings: $(cat "$ini")"
t press "$settings" "キャンセル" || fail "no cancel button"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "the settings window stayed open"
cmp -s "$ini" "$work/users.ini" || fail "the user's settings changed: $(cat "$ini")"
mv "$ini.kept" "$ini"

# The countdown, restored, at its designed place: its right edge on the screen's, its bottom
# 400 twips (26 or 27 pixels, as rounded) above the screen's bottom; and its X window where
# Wine shows it, inside that rectangle (the manager and Wine agree).
timer_x() { xdotool search --name '^[0-9]{2}:[0-9]{2}:[0-9]{2} - ' | head -1; }
at_place() {  # at_place HWND XWINDOW
  local info l tp r b sw sh X Y WIDTH HEIGHT
  info=$(t info "$1")
  [[ $info == *"iconic=0 visible=1"* ]] || return 1
  read -r l tp r b sw sh < <(sed -E 's/.*rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) screen=([0-9]+),([0-9]+).*/\1 \2 \3 \4 \5 \6/' <<<"$info")
  [ "$r" = "$sw" ] && { [ "$b" = $((sh - 26)) ] || [ "$b" = $((sh - 27)) ]; } || return 1
  # xwininfo's absolute corner (xdotool's geometry adds the frame's offset once more).
  read -r X Y WIDTH HEIGHT < <(xwininfo -id "$2" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }')
  [ "$X" -ge "$l" ] && [ "$Y" -ge "$tp" ] && [ $((X + WIDTH)) -le "$r" ] && [ $((Y + HEIGHT)) -le "$b" ]
}

step "two quick real clicks on ▲ move the target two minutes"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
t restore "$timer" || fail "the countdown window cannot be restored"
# Restored, mapped and settled at its place: the same rectangle twice running (realclick then
# waits until ▲ itself is under the cursor).
last=""
for _ in $(seq 100); do
  info=$(t info "$timer")
  rect=$(sed -E 's/.*(rect=[^ ]*).*/\1/' <<<"$info")
  [[ $info == *"iconic=0 visible=1"* && $rect == "$last" ]] && break
  last=$rect
  sleep 0.1
done
[[ $info == *"iconic=0 visible=1"* && $rect == "$last" ]] || fail "the countdown did not settle: $info"
# Wine may show it where the manager first put it for a moment: polled, bounded.
for _ in $(seq 50); do at_place "$timer" "$(timer_x)" && break; sleep 0.1; done
at_place "$timer" "$(timer_x)" || fail "restored by the program, not at its place: $(t info "$timer")"
remaining() {  # seconds left, from the caption
  local hms
  hms=$(t info "$timer" | sed -E 's/.*caption=([0-9]+):([0-9]+):([0-9]+) .*/\1 \2 \3/')
  read -r h m sec <<<"$hms"
  echo $((10#$h * 3600 + 10#$m * 60 + 10#$sec))
}
before=$(remaining)
since=$(date +%s)
t realclick "$timer" "▲" 2 || fail "▲ never came under the cursor"
# Until both clicks are seen (bounded): two minutes on, less the seconds the countdown went on
# meanwhile, however long the machine took; one click is 60, three 180.
for _ in $(seq 50); do
  after=$(remaining)
  [ $((after - before)) -ge 100 ] && break
  sleep 0.1
done
elapsed=$(($(date +%s) - since))
moved=$((after - before))
[ "$moved" -ge $((118 - elapsed)) ] && [ "$moved" -le 120 ] ||
  fail "the target moved by ${moved}s for two clicks (${elapsed}s went by)"
t click "$timer" "▼"
t click "$timer" "▼"
timer_close() {  # the countdown asks before it stops
  t post "$timer" 0x0112 0xF060 0 >/dev/null
  t answer Vaskor yes 5000 || fail "no stop question"
  t gone VaskorForm "00:0" 5000 || fail "the countdown window stayed open"
}
timer_close

step "the countdown restored through the window manager, as a taskbar does, comes back at its place"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
xid=$(timer_x)
[ -n "$xid" ] || fail "no X window for the countdown"
for round in 1 2; do
  # _NET_ACTIVE_WINDOW, the request a taskbar sends for a click on the window's button.
  xdotool windowactivate "$xid" 2>/dev/null || true
  for _ in $(seq 50); do at_place "$timer" "$xid" && break; sleep 0.1; done
  at_place "$timer" "$xid" || fail "restore $round through the manager: $(t info "$timer")"
  # Where the manager's own placement arrives late, it does not win.
  sleep 1
  at_place "$timer" "$xid" || fail "restore $round did not stay at its place: $(t info "$timer")"
  xdotool windowminimize "$xid"
  for _ in $(seq 50); do [[ $(t info "$timer") == *"iconic=1"* ]] && break; sleep 0.1; done
  [[ $(t info "$timer") == *"iconic=1"* ]] || fail "the countdown did not minimize"
done
timer_close

step "キャンセル in 確認 answered いいえ keeps the countdown; はい closes both windows and no request follows"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
# Two minutes off once fewer than 2:40 remain leaves under 40 seconds: 確認 opens within
# ten, by itself, while the tray menu is open; the menu keeps the activation and stays.
for _ in $(seq 120); do
  caption=$(t info "$timer" | sed -E 's/.*caption=//')
  [[ $caption < "00:02:40" ]] && break
  sleep 0.5
done
t click "$timer" "▼"
t click "$timer" "▼"
t post "$MENU" 519 1 516 >/dev/null
t menu 5000 >/dev/null || fail "no pop-up menu"
check=$(t find VaskorForm "確認" 15000) || fail "確認 did not open"
sleep 1
t menu 0 >/dev/null || fail "the tray menu closed when 確認 opened"
[[ $(t info "$check") == *"visible=1"* ]] || fail "確認 is not shown"
t has "$check" "Windowsを終了します。" || fail "確認 does not name Windows"
t menu 0 escape >/dev/null
t gone '#32768' '' 3000 || fail "the menu did not close"
t realclick "$check" "キャンセル" 1 || fail "no キャンセル button"
t answer Vaskor no 5000 || fail "no stop question"
sleep 1
t find VaskorForm "確認" 1000 >/dev/null || fail "いいえ closed 確認"
t find VaskorForm "00:0" 1000 >/dev/null || fail "いいえ stopped the countdown"
t realclick "$check" "キャンセル" 1 || fail "no キャンセル button the second time"
t answer Vaskor yes 5000 || fail "no stop question the second time"
t gone VaskorForm "確認" 5000 || fail "確認 stayed open"
t gone VaskorForm "00:0" 5000 || fail "the countdown window stayed open"
sleep 2  # a second tick would have asked for the shutdown by now
if grep -q query "$log"; then fail "a shutdown request followed the cancel"; fi
t find VaskorForm Menu 1000 >/dev/null || fail "the program is no longer resident"

step "指定時間後 typed with the input method on: １ / ２０ read as 1:20, no past-target question"
rm -f "$ini"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down down return >/dev/null
entry=$(t find VaskorForm "タイマーの時間設定" 5000) || fail "no 指定時間後 dialog"
# Real key input of the full-width text, as the input method hands it over; Tab to the minutes.
t type "$entry" "１" "{tab}" "２０" "{return}" || fail "cannot type into the dialog"
t gone VaskorForm "タイマーの時間設定" 5000 || fail "the dialog stayed open: $(t count '#32770' Vaskor) boxes"
timer=$(t find VaskorForm "01:" 5000) || fail "no countdown of 1:20: $(t find VaskorForm '00:' 100)"
info=$(t info "$timer")
[[ $info == *"iconic=1 visible=1"* ]] || fail "countdown window not minimized: $info"
[[ $info == *"caption=01:20:00 - 残り時間 - "* || $info == *"caption=01:19:5"* ]] ||
  fail "countdown caption: $info"
[ "$(t count '#32770' Vaskor)" = 0 ] || fail "a box opened (the past-target question?)"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' '|')
[[ $keys =~ \|TimerH=\ ?1\| && $keys =~ \|TimerM=\ ?20\| ]] || fail "VSK.INI: $keys"
t post "$timer" 0x0112 0xF060 0 >/dev/null
t answer Vaskor yes 5000 || fail "no stop question"
t gone VaskorForm "01:" 5000 || fail "the countdown window stayed open"
if grep -q query "$log"; then fail "a shutdown request followed the typed entry"; fi

step "常駐終了: the program removes its icon and ends; the session goes on"
# Without a tray host Wine shows the icons in a window of its own, hidden when none is left.
tray=$(t find '*' "Wine System Tray" 2000) || fail "no tray window"
[[ $(t info "$tray") == *"visible=1"* ]] || fail "the icon is not in the tray"
open_menu 516 up return >/dev/null
for _ in $(seq 100); do kill -0 "$vaskor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$vaskor" 2>/dev/null; then fail "vaskor.exe still runs after 常駐終了"; fi
t gone VaskorForm Menu 2000 || fail "the hidden window outlived the program"
if grep -q query "$log"; then fail "the exit asked for a shutdown"; fi
[[ $(t info "$tray") == *"visible=0"* ]] || fail "the icon is still in the tray"

step "a countdown keeps the system awake from its start to its close, once for two countdowns"
# Wine's ntdll warns of every execution state set, with its flags: ES_CONTINUOUS is 0x80000000,
# ES_SYSTEM_REQUIRED 0x1.
wineserver -k 2>/dev/null || true
VASKOR_WINEDEBUG=-all,warn+ntdll start_session
states() { grep -Eo 'NtSetThreadExecutionState[^0-9]*0x[0-9a-fA-F]+' "$work/vaskor.err" | sed 's/.*0x/0x/'; }
[ -z "$(states)" ] || fail "an execution state set before any countdown: $(states | tr '\n' ' ')"
for _ in 1 2; do  # ３分後, then ３分後 again while it runs
  open_menu 516 down down down right >/dev/null
  t menu 3000 down down down down down down return >/dev/null
  timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
done
for _ in $(seq 100); do [ -n "$(states)" ] && break; sleep 0.05; done
[ "$(states | tr '\n' ' ')" = "0x80000001 " ] || fail "at the start: $(states | tr '\n' ' ')"
timer_close
for _ in $(seq 100); do [ "$(states | wc -l)" -ge 2 ] && break; sleep 0.05; done
[ "$(states | tr '\n' ' ')" = "0x80000001 0x80000000 " ] ||
  fail "execution states at the start and the close: $(states | tr '\n' ' ')"

step "sleep: スリープ and 休止状態 clicked in the short menu and a countdown's end each ask once"
# Wine traces the two powrprof calls and nothing else; its SetSuspendState is a stub that
# answers yes, so no machine sleeps and no box comes.
wineserver -k 2>/dev/null || true
wineserver -w || true
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
  /d 'powrprof.SetSuspendState;powrprof.GetPwrCapabilities' /f >/dev/null 2>&1
rm -f "$ini"
VASKOR_WINEDEBUG=-all,+relay start_session
suspends() { grep -Eo 'Call powrprof\.SetSuspendState\([0-9a-f,]*\)' "$work/vaskor.err" | sed 's/.*(//; s/)//'; }
asked() { grep -c 'Call powrprof\.GetPwrCapabilities' "$work/vaskor.err" || true; }
[ -z "$(suspends)" ] || fail "a sleep asked for at the start: $(suspends)"
for choice in "休止状態 1 00000001,00000000,00000000" "スリープ 2 00000000,00000000,00000000"; do
  read -r name row args <<<"$choice"
  before=$(asked)
  t post "$MENU" 519 1 513 >/dev/null
  read -r ml mt mr mb <<<"$(t menurect 5000)" || fail "no short menu for $name"
  for _ in $(seq 100); do [ "$(asked)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(asked)" -gt "$before" ] || fail "the power capabilities were not asked as the menu opened"
  # The last item stands just above the bottom border, スリープ one item higher. A click
  # sooner than the double-click time after the menu opened would be taken for the second click
  # of the one that opened it.
  sleep 0.6
  xdotool mousemove $(((ml + mr) / 2)) $((mb - 9 - (row - 1) * item)) click 1
  for _ in $(seq 100); do suspends | grep -qx "$args" && break; sleep 0.05; done
  suspends | grep -qx "$args" || fail "$name: no SetSuspendState($args): $(suspends | tr '\n' ' ')"
  t gone '#32768' '' 3000 || fail "the menu stayed after $name"
done
[ "$(suspends | wc -l)" = 2 ] || fail "requests for two clicks: $(suspends | tr '\n' ' ')"
[ "$(t count '#32770' Vaskor)" = 0 ] || fail "a box after a request the system took"
printf '[Timer]\r\nAction=Sleep\r\nDoing=False\r\n' >"$ini"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
for _ in 1 2 3; do t click "$timer" "▼"; done
# The target passed: 確認 for its whole 30 s, then the sleep.
t find VaskorForm "確認" 5000 >/dev/null || fail "no 確認 for the countdown's sleep"
sleep 5
[ "$(suspends | wc -l)" = 2 ] || fail "a sleep before 確認's time: $(suspends | tr '\n' ' ')"
for _ in $(seq 800); do [ "$(suspends | wc -l)" -ge 3 ] && break; sleep 0.05; done
[ "$(suspends | sed -n 3p)" = "00000000,00000000,00000000" ] ||
  fail "the countdown's end: $(suspends | tr '\n' ' ')"
t gone VaskorForm "00:0" 3000 || fail "the countdown window stayed after its sleep"
sleep 2  # would hold two more ticks of a countdown still running
[ "$(suspends | wc -l)" = 3 ] || fail "asked again after the countdown's end: $(suspends | tr '\n' ' ')"
[ "$(t count '#32770' Vaskor)" = 0 ] || fail "a box after the countdown's sleep"
t find VaskorForm Menu 1000 >/dev/null || fail "the program is no longer resident"
if grep -q query "$log"; then fail "a sleep asked for a shutdown"; fi
wine reg delete 'HKCU\Software\Wine\Debug' /v RelayInclude /f >/dev/null 2>&1 || true
rm -f "$ini"

step "refused: an expired countdown whose request the system refuses tells once and stays usable"
wineserver -k 2>/dev/null || true
wineserver -w || true
# Wine's ExitWindowsEx starts wineboot.exe from the 64-bit system folder; without it the call
# fails (error 2), as a refusing system's would. Put back before anything else runs here.
boot="$WINEPREFIX/drive_c/windows/system32/wineboot.exe"
mv "$boot" "$boot.off"
trap '[ ! -e "$boot.off" ] || mv "$boot.off" "$boot"; session_cleanup' EXIT
rm -f "$ini"
# Wine logs each failed ExitWindowsEx: the requests can be counted.
VASKOR_WINEDEBUG=-all,err+graphics start_session
requests() { grep -c "Failed to run" "$work/vaskor.err" || true; }
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
for _ in 1 2 3; do t click "$timer" "▼"; done
t find '#32770' Vaskor 45000 >/dev/null || fail "no box told of the refused request"
sleep 3
[ "$(t count '#32770' Vaskor)" = 1 ] || fail "$(t count '#32770' Vaskor) boxes for one countdown"
n1=$(requests)
sleep 2
n2=$(requests)
[ "$n1" -ge 1 ] && [ "$n2" -gt "$n1" ] || fail "the request was not repeated: $n1, then $n2"
t answer Vaskor ok 5000 || fail "the box has no OK"
t gone '#32770' Vaskor 3000 || fail "the box stayed"
sleep 2
[ "$(t count '#32770' Vaskor)" = 0 ] || fail "a second box for the same countdown"
n3=$(requests)
[ "$n3" -gt "$n2" ] || fail "the request was not repeated after the box: $n2, then $n3"
t find VaskorForm Menu 1000 >/dev/null || fail "the program is no longer resident"

step "refused: the tray menu stays open through the repeated requests; 常駐終了 ends the program"
t post "$MENU" 519 1 516 >/dev/null
t menu 5000 >/dev/null || fail "no pop-up menu"
sleep 3
t menu 0 >/dev/null || fail "the tray menu closed while the countdown repeated its request"
[ "$(requests)" -gt "$n3" ] || fail "no request while the menu was open"
t menu 0 up return >/dev/null
t answer Vaskor yes 5000 || fail "no stop question for the open countdown"
for _ in $(seq 100); do kill -0 "$vaskor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$vaskor" 2>/dev/null; then fail "vaskor.exe still runs after 常駐終了"; fi
wineserver -k 2>/dev/null || true
wineserver -w || true
mv "$boot.off" "$boot"

step "real clicks: a right click on the icon docked in trayer, a click on 常駐終了; the process ends"
session_trayer bottom left --expand false || fail "trayer did not start"
tw=$(xdotool search --onlyvisible --class '^trayer$' | head -1) || fail "trayer did not start"
start_session
t find '*' "Wine System Tray" 2000 >/dev/null && fail "the icon went to Wine's own tray, not trayer"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$tw")"
xdotool mousemove $((X + 10)) $((Y + HEIGHT / 2)) click 3
read -r ml mt mr mb <<<"$(t menurect 5000)" || fail "no menu after the right click on the icon"
# 常駐終了 is the last item: just above the menu's bottom border; chosen once the menu has been
# open longer than a double click takes.
sleep 0.6
xdotool mousemove $(((ml + mr) / 2)) $((mb - 9)) click 1
for _ in $(seq 100); do kill -0 "$vaskor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$vaskor" 2>/dev/null; then fail "vaskor.exe still runs after 常駐終了 chosen by real clicks"; fi
t gone VaskorForm Menu 2000 || fail "the hidden window outlived the program"
if grep -q query "$log"; then fail "the exit asked for a shutdown"; fi
kill "$session_trayer_pid" 2>/dev/null || true

wineserver -k || true
wineserver -w || true
rm -rf "$work/prefix"
echo "PASS"
