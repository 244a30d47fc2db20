#!/usr/bin/env bash
# End to end under Wine, with real input: the watch on a real notepad armed through the menu's
# 作業の後で終了 and its dialog (the program chosen by keys), and X's own pointer (xdotool) on
# 確認's buttons:
#   1. armed, nothing is asked while notepad runs;
#   2. notepad closed and another started within the grace: the watch goes on with it, no 確認;
#   3. that one closed: 確認 after the grace; a real click on １０分延長 closes it, the watch
#      waits ten minutes more, and nothing is asked when 確認's 30 s would have been over;
#   4. armed anew, notepad closed: 確認; a real click on キャンセル, Yes to the question: both
#      windows go and nothing is asked;
#   5. armed anew, notepad closed: 確認 after the grace, then one ordinary shutdown request,
#      which ends the prefix's session, no sooner than 確認's whole 30 s after it opened;
#   6. vaskor.log beside VSK.INI tells the story.
#   work_e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$here/../../../scripts/with-display.sh" bash "$0" "$@"; fi
# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"

exe=$1 tool=$2
wine_app "$3" "$exe" "$tool"
log="$work/witness.log"

wine_prefix "$WINEPREFIX"
# A short grace, so that the test waits seconds, not the minute of the default.
printf '[Work]\r\nProcessGrace=5\r\n' >"$work/app/VSK.INI"

wine_witness "$log" || fail "the witness did not start"
queries() { grep -c query "$log" || true; }
notepad=""
notepad_start() { wine notepad >/dev/null 2>&1 & notepad=$(t find Notepad '' 15000) || fail "notepad did not open"; }
notepad_close() {
  t post "$notepad" 16 0 0 >/dev/null
  t gone Notepad '' 10000 || fail "notepad did not close"
}
notepad_start
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>"$work/vaskor.err" &
vaskor=$!
menu=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"

# 作業の後で終了 → プログラムの終了後...: notepad found by its name and chosen by keys.
timer=""
arm() {
  t post "$menu" 519 1 516 >/dev/null
  t menu 5000 down down down down right >/dev/null || fail "no tray menu"
  t menu 3000 return >/dev/null || fail "no 作業の後で終了 submenu"
  dialog=$(t find VaskorForm "プログラムの終了後" 5000) || fail "no dialog プログラムの終了後"
  t type "$dialog" notepad || fail "cannot type in the dialog"
  # The filter takes at the list's next reading: the line is chosen once only notepad is listed.
  t listed "$dialog" notepad 10000 || fail "the list was not filtered to notepad"
  t type "$dialog" "{tab}" "{down}" || fail "cannot choose in the dialog"
  sleep 1.5  # the list is read again each second: the choice must stay on notepad
  t type "$dialog" "{return}" || fail "cannot press Enter in the dialog"
  t gone VaskorForm "プログラムの終了後" 5000 || fail "the dialog stayed: $(t zlist | head -5)"
  timer=$(t find VaskorForm "待機中: notepad.exe" 5000) || fail "no countdown window waiting for notepad"
  [[ $(t info "$timer") == *"iconic=1"* ]] || fail "the waiting window is not minimized"
}
check=""
confirmation() { check=$(t find VaskorForm "確認" 30000) || fail "no 確認 after the grace: $*"; }
# A real click of X's pointer on one of 確認's buttons.
press() {
  local x y
  read -r x y < <(t middle "$check" "$1") || fail "確認 has no $1"
  xdotool mousemove "$x" "$y" click 1
}

step "1. armed on notepad: nothing asked while it runs"
arm
sleep 3
[ "$(t count VaskorForm 確認)" = 0 ] || fail "確認 while notepad still runs"

step "2. notepad closed, another started within the grace: watched in turn"
notepad_close
notepad_start
t find VaskorForm "待機中: notepad.exe" 10000 >/dev/null || fail "the new notepad is not watched"
sleep 7  # longer than the grace
[ "$(t count VaskorForm 確認)" = 0 ] || fail "確認 while the restarted notepad runs"

step "3. closed: 確認 after the grace; １０分延長 by a real click; nothing asked"
notepad_close
t find VaskorForm "終了後の猶予" 5000 >/dev/null || fail "no grace shown after notepad ended"
confirmation "after the restarted notepad ended"
shown=$(date +%s)
press "１０分延長"
t gone VaskorForm "確認" 5000 || fail "確認 stayed after １０分延長"
t find VaskorForm "終了後の猶予 10:00" 5000 >/dev/null || t find VaskorForm "終了後の猶予 09:" 1 >/dev/null ||
  fail "after １０分延長 the watch does not wait ten minutes: $(t zlist | head -5)"
while [ $(($(date +%s) - shown)) -lt 35 ]; do sleep 1; done
[ "$(t count VaskorForm 確認)" = 0 ] || fail "確認 came back within the ten minutes"
[ "$(queries)" = 0 ] || fail "a request after １０分延長"

step "4. armed anew: キャンセル by a real click, Yes: both windows go, nothing asked"
notepad_start
arm
notepad_close
confirmation "after notepad ended"
press "キャンセル"
t answer Vaskor yes 5000 || fail "no stop question after キャンセル"
t gone VaskorForm "確認" 5000 || fail "確認 stayed after キャンセル"
timer_shown() { [[ $(t info "$timer") == *"visible=1"* ]]; }
for _ in $(seq 50); do timer_shown || break; sleep 0.1; done
! timer_shown || fail "the countdown window stayed after キャンセル: $(t info "$timer")"
sleep 2
[ "$(queries)" = 0 ] || fail "a request after キャンセル"

step "5. armed anew: 確認 for its whole 30 s, then one ordinary request"
notepad_start
arm
notepad_close
t find VaskorForm "終了後の猶予" 5000 >/dev/null || fail "no grace shown after notepad ended"
confirmation "after notepad ended"
shown=$(date +%s)
sleep 5
kill -0 "$vaskor" 2>/dev/null || fail "the session ended before 確認's time"
timeout 90 wineserver -w || fail "the session did not end"
waited=$(($(date +%s) - shown))
[ "$waited" -ge 29 ] || fail "the session ended $waited s after 確認 appeared"
[ "$(queries)" = 1 ] || fail "requests seen by the witness: $(queries)"

step "6. the log"
for line in "監視開始 (プログラムの終了後): notepad.exe" "同じ名前のプログラムを監視: notepad.exe" \
  "終了を確認: notepad.exe" "確認を表示" "確認: １０分延長" "１０分延長: 監視を続行" "確認: キャンセル" \
  "シャットダウンを要求"; do
  grep -qF "$line" "$work/app/vaskor.log" || fail "the log lacks '$line': $(cat "$work/app/vaskor.log")"
done
rm -rf "$work/prefix"
echo "PASS"
