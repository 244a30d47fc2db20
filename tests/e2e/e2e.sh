#!/usr/bin/env bash
# End to end: the real vaskor.exe in a throwaway Wine prefix, driven as a user would through
# the tray callback, its menus, clicks and answers (e2e_tool), with the shutdown request seen
# where the system sees it: ExitWindowsEx ends the prefix's session, and a witness window of
# the same session logs WM_QUERYENDSESSION for an ordinary request and nothing for a forced
# one, which kills it at once.
#   e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$here/../../scripts/with-display.sh" bash "$0" "$@"; fi

exe=$1 tool=$2 work=$3
rm -rf "$work"
mkdir -p "$work/app"
work=$(cd "$work" && pwd)
cp "$exe" "$work/app/vaskor.exe"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
log="$work/witness.log"
ini="$work/app/VSK.INI"
winpath() { echo "Z:${1//\//\\}"; }

fail() {
  echo "FAIL: $*" >&2
  wineserver -k 2>/dev/null || true
  exit 1
}
step() { echo "== $*"; }
t() { wine "$tool" "$@" | tr -d '\r'; }

wineboot -i >/dev/null 2>&1 || true
wineserver -w

# One Wine session: the witness, then the program; MENU is the program's hidden window.
start_session() {
  rm -f "$log"
  wine "$tool" witness "$(winpath "$log")" >/dev/null 2>&1 &
  for _ in $(seq 200); do grep -q start "$log" 2>/dev/null && break; sleep 0.05; done
  (cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>&1 &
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

step "tray: a left press shows only the three immediate items, a right press the main menu"
left=$(open_menu 513)
t menu 2000 escape >/dev/null
t gone '#32768' '' 5000 || true
right=$(open_menu 516)
t menu 2000 escape >/dev/null
[ "$left" -gt 0 ] && [ "$right" -gt $((left * 3 / 2)) ] ||
  fail "menu heights: left press $left, right press $right"

step "３分後: the countdown opens minimized with the remaining time in its caption"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
info=$(t info "$timer")
[[ $info == *"iconic=1 visible=1"* ]] || fail "countdown window not minimized: $info"
[[ $info == *"caption=00:03:00 - 残り時間 - "* || $info == *"caption=00:02:59 - 残り時間 - "* ]] ||
  fail "countdown caption: $info"

step "▼ three times: the target passes and the ordinary shutdown request reaches the session"
for _ in 1 2 3; do t click "$timer" "▼"; done
expect_session_end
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
open_menu 516 up up return >/dev/null
settings=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
t press "$settings" "OK" || fail "no OK button"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "the settings window stayed open"
keys=$(tr -d '\r' <"$ini" | grep -v '^$' | tr '\n' ' ')
[ "$keys" = "[ExitButton] Visible=1 Doing=True [Timer] Doing=False " ] || fail "VSK.INI: $keys"

step "キャンセル in 確認: both windows close and no request follows"
open_menu 516 down down down right >/dev/null
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
# Two minutes off once fewer than 2:30 remain leaves under 30 seconds: 確認 opens.
for _ in $(seq 120); do
  caption=$(t info "$timer" | sed -E 's/.*caption=//')
  [[ $caption < "00:02:29" ]] && break
  sleep 0.5
done
t click "$timer" "▼"
t click "$timer" "▼"
check=$(t find VaskorForm "確認" 5000) || fail "確認 did not open"
t press "$check" "キャンセル" || fail "no キャンセル button"
t answer Vaskor no 5000 || fail "no stop question"
t gone VaskorForm "確認" 5000 || fail "確認 stayed open"
t gone VaskorForm "00:0" 5000 || fail "the countdown window stayed open"
sleep 2  # a second tick would have asked for the shutdown by now
if grep -q query "$log"; then fail "a shutdown request followed the cancel"; fi
t find VaskorForm Menu 1000 >/dev/null || fail "the program is no longer resident"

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
wineserver -k || true
wineserver -w || true
rm -rf "$work/prefix"
echo "PASS"
