#!/usr/bin/env bash
# End to end under Wine, with real input: the quiet watch armed through the menu's 作業の後で終了
# and its dialog (CPU alone, below 90 %, 1 minute) while a busy loop holds one processor. While
# it runs, past the arming delay, nothing ends: the caption and the log name the CPU. Once it is
# stopped, 確認 opens no sooner than the quiet minute after, then one ordinary shutdown request
# ends the prefix's session no sooner than 確認's whole 30 s after it opened.
#   quiet_e2e.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"

exe=$1 tool=$2
wine_app "$3" "$exe" "$tool"
witness="$work/witness.log" ini="$work/app/VSK.INI" decisions="$work/app/vaskor.log"
fail() {
  echo "FAIL: $*" >&2
  echo "--- vaskor.log:" >&2
  cat "$decisions" >&2 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  exit 1
}
now_ms() { date +%s%3N; }
past() { [ $(($(now_ms) - $1)) -ge "$2" ]; }
logged() { grep -Eq "$1" "$decisions" 2>/dev/null; }
confirmations() { t count VaskorForm 確認; }

# A display of its own: the keys typed into the dialog go to no other test's windows.
session_display "$work" || fail "no display"
wine_prefix "$work/prefix"
wine_witness "$witness" || fail "the witness did not start"
(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>"$work/vaskor.err" &
menu=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"

step "a busy loop on processor 0, started before the watch is armed"
taskset -c 0 bash -c 'while :; do :; done' &
load=$!
session_pids+=("$load")

step "作業の後で終了 → パソコンが静かになったら...: CPU alone, below 90 %, 1 minute, by keys"
t post "$menu" 519 1 516 >/dev/null
t menu 5000 down down down down right >/dev/null || fail "no tray menu"
t menu 3000 down return >/dev/null || fail "no 作業の後で終了 submenu"
dialog=$(t find VaskorForm "パソコンが静かになったら" 5000) || fail "no dialog パソコンが静かになったら"
# From CPU, the first stop: its threshold, ネットワーク unchecked, then past its box and the disk's
# (this system counts no disk: its check box is off, no stop) to the input's check box, left
# off, and on to the minutes; each box's text is selected as Tab enters it.
t type "$dialog" "{tab}" "90" "{tab}" "{space}" "{tab}" "{tab}" "{tab}" ||
  fail "cannot type in the dialog"
[ "$(t focus "$dialog")" = "キーボード・マウスの操作なし in " ] ||
  fail "Tab did not reach the input's check box: $(t focus "$dialog")"
t type "$dialog" "{tab}" "1" || fail "cannot type the minutes"
t checked "$dialog" "CPU (最も忙しいプロセッサ)" || fail "CPU is not chosen"
for other in "ネットワーク (送受信)" "ディスク (読み書き)" "キーボード・マウスの操作なし"; do
  t checked "$dialog" "$other" && fail "$other is chosen"
done
t type "$dialog" "{return}" || fail "cannot press Enter in the dialog"
t gone VaskorForm "パソコンが静かになったら" 5000 || fail "the dialog stayed: $(t zlist | head -5)"
armed=$(now_ms)
kept=$(tr -d '\r' <"$ini" | sed -n '/^\[Work\]/,/^\[/p' | grep '^Quiet' | sort | tr '\n' ' ')
[[ $kept == "QuietCpu=1 QuietCpuBelow=90 QuietDisk=0 "*"QuietInput=0 QuietMinutes=1 QuietNetwork=0 "* ]] ||
  fail "VSK.INI [Work]: $kept"
timer=$(t find VaskorForm "静か " 5000) || fail "no countdown window waiting for the quiet"
[[ $(t info "$timer") == *"iconic=1"* ]] || fail "the waiting window is not minimized"
logged "監視開始 \(静かになったら\): CPU 90% 未満、1 分$" || fail "the arming is not logged"

step "the load runs past the arming delay: held back by the CPU, no 確認, no request"
wait_for 120 logged "静かな時間 00:00 をやり直し: CPU (9[0-9]|100)%$" ||
  fail "the log does not tell the CPU holding the quiet back"
wait_for 120 past "$armed" 75000
caption=$(t info "$timer" | sed -n 's/.* caption=//p')
[[ $caption =~ ^静か\ 00:0[0-9]\ /\ 01:00\ CPU\ (9[0-9]|100)%$ ]] || fail "caption: $caption"
[ "$(confirmations)" = 0 ] || fail "確認 while the load runs"
if grep -q query "$witness"; then fail "a request while the load runs"; fi

step "the load stopped: 確認 after the quiet minute, then one ordinary request 30 s on"
kill "$load" || fail "the busy loop had ended by itself"
wait "$load" 2>/dev/null || true
stopped=$(now_ms)
t find VaskorForm 確認 240000 >/dev/null || fail "no 確認 within 4 minutes of the load's stop"
shown=$(now_ms)
# The quiet time starts at the last second measured busy, which ended up to a second before the
# stop.
[ $((shown - stopped)) -ge 59000 ] || fail "確認 opened $((shown - stopped)) ms after the stop"
logged "静かになりました: 確認を表示$" || fail "the end of the quiet is not logged"
timeout 90 wineserver -w || fail "the session did not end"
[ "$(grep -c query "$witness")" = 1 ] ||
  fail "ordinary requests seen by the witness: $(grep -c query "$witness")"
[ "$(grep -c "シャットダウンを要求: 受け付けられました$" "$decisions")" = 1 ] ||
  fail "the request is not logged once"
asked=$(sed -n 's/^query //p' "$witness")
[ $((asked - shown)) -ge 29000 ] || fail "the request came $((asked - shown)) ms after 確認 opened"
echo "確認 $((shown - stopped)) ms after the stop, the request $((asked - shown)) ms after 確認"
rm -rf "$work/prefix"
echo "PASS"
