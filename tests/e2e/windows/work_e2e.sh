#!/usr/bin/env bash
# End to end under Wine, with real input: the watch on a real notepad armed through the menu's
# 作業の後で終了 and its dialog, notepad closed, 確認 after the grace, then one ordinary shutdown
# request, which ends the prefix's session, no sooner than 確認's whole 30 s after it opened.
#   work_e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$here/../../../scripts/with-display.sh" bash "$0" "$@"; fi
# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"

exe=$1 tool=$2 work=$3
rm -rf "$work"
mkdir -p "$work/app"
work=$(cd "$work" && pwd)
cp "$exe" "$work/app/vaskor.exe"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
log="$work/witness.log"
winpath() { echo "Z:${1//\//\\}"; }
fail() {
  echo "FAIL: $*" >&2
  wineserver -k 2>/dev/null || true
  exit 1
}
step() { echo "== $*"; }
t() { wine "$tool" "$@" | tr -d '\r'; }

wine_prefix "$WINEPREFIX"
# A short grace, so that the test waits seconds, not the minute of the default.
printf '[Work]\r\nProcessGrace=5\r\n' >"$work/app/VSK.INI"

wine "$tool" witness "$(winpath "$log")" >/dev/null 2>&1 &
for _ in $(seq 200); do grep -q start "$log" 2>/dev/null && break; sleep 0.05; done
grep -q start "$log" || fail "the witness did not start"
wine notepad >/dev/null 2>&1 &
notepad=$(t find Notepad '' 15000) || fail "notepad did not open"
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>"$work/vaskor.err" &
vaskor=$!
menu=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"

step "作業の後で終了 → プログラムの終了後...: notepad found by its name and chosen by keys"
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
sleep 3
[ "$(t count VaskorForm 確認)" = 0 ] || fail "確認 while notepad still runs"

step "notepad closed: the grace, then 確認 for its whole 30 s, then one ordinary request"
t post "$notepad" 16 0 0 >/dev/null
t gone Notepad '' 10000 || fail "notepad did not close"
t find VaskorForm "終了後の猶予" 5000 >/dev/null || fail "no grace shown after notepad ended"
t find VaskorForm "確認" 30000 >/dev/null || fail "no 確認 after the grace"
shown=$(date +%s)
sleep 5
kill -0 "$vaskor" 2>/dev/null || fail "the session ended before 確認's time"
timeout 90 wineserver -w || fail "the session did not end"
waited=$(($(date +%s) - shown))
[ "$waited" -ge 29 ] || fail "the session ended $waited s after 確認 appeared"
[ "$(grep -c query "$log")" = 1 ] || fail "requests seen by the witness: $(grep -c query "$log")"
rm -rf "$work/prefix"
echo "PASS"
