#!/usr/bin/env bash
# End to end: the Linux program's command line driving the copy in the tray, on a private
# Xvfb display with openbox and trayer, a private session bus and the logind stand-in:
#   1. no copy: status, cancel and snooze answer that none runs (exit 1) and start none; bad
#      input is one line on stderr naming the word (exit 2) and starts none;
#   2. shutdown +5 with no copy starts one (resident, with its tray icon) and hands it the plan:
#      the countdown window shows it; status, snooze (the window shows the new time), the
#      interface called with gdbus, the Changed signal, a watch refused (exit 2), cancel
#      (the window goes without the stop question), status with nothing planned;
#   3. a second plain start: the one-copy box, status 0;
#   4. a command while 設定 is open is carried out, and 設定 stays;
#   5. 設定's ログイン時に起動する: checked and OK writes the autostart entry, the box shows it
#      checked when 設定 opens again (unchecked and OK removes it); an autostart folder that
#      cannot be made is told in a box, and the rest of the OK is written;
#   6. force now asks logind at once, as the menu's 強制終了 does;
#   7. after-exit on a real sleep (a copy under a name of its own): the waiting window, status
#      naming it, snooze refused while it waits; its end brings 確認 after the grace, then one
#      Suspend at logind no sooner than 確認's 30 s.
#   remote_e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=remote_e2e

session_start "$dir" || fail "no session"
session_bus "$dir" session
export DBUS_SESSION_BUS_ADDRESS=$session_bus_address
logind_grant
mkdir -p "$dir/app" "$dir/runtime"
chmod 700 "$dir/runtime"
cp "$vaskor" "$dir/app/vaskor"
export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config QT_QPA_PLATFORM=xcb

# cli ARGS…: the command line as a script runs it; status, out and err after.
cli() {
  set +e
  # A bound, not a pace: a command line that stays would hold the test until ctest ends it.
  timeout -k 2 60 "$dir/app/vaskor" "$@" >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  set -e
  out=$(cat "$dir/out")
  err=$(cat "$dir/err")
}
expect() { # expect STATUS OUT-PATTERN: on stdout, nothing on stderr
  [ "$status" -eq "$1" ] || fail "exit $status, not $1 (out: $out; err: $err)"
  [[ "$out" =~ $2 ]] || fail "printed '$out', not /$2/"
  [ -z "$err" ] || fail "wrote on stderr: $err"
}
bus_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:io.github.vaskor.Vaskor 2>/dev/null |
    awk '/uint32/ { print $2 }'
}
no_copy() { [ -z "$(bus_owner)" ] && [ -z "$(vaskor_windows)" ]; }

# 1. No copy runs.
for command in status cancel snooze; do
  cli "$command"
  expect 1 '^no copy of Vaskor is running$'
done
cli shutdown 25:61
[ "$status" -eq 2 ] || fail "25:61: exit $status"
[ -z "$out" ] || fail "25:61: wrote on stdout: $out"
[ "$(wc -l <"$dir/err")" -eq 1 ] || fail "25:61: not one line: $err"
grep -qF "'25:61'" <<<"$err" || fail "25:61: the line does not name it: $err"
no_copy || fail "a copy was started for a question or bad input"

# 2. A plan with no copy: one is started and takes it.
dbus-monitor --session "type='signal',interface='io.github.vaskor.Vaskor'" >"$dir/signals" 2>&1 &
session_pids+=($!)
cli shutdown +5
expect 0 '^shutdown at [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}(:[0-9]{2})? \(in 0:0[45]:[0-9]{2}\)$'
program=$(bus_owner)
[ -n "$program" ] || fail "no copy owns the name on the session bus"
session_pids+=("$program")
wait_for 20 find_icon || fail "the started copy has no tray icon"
wait_for 10 find_countdown || fail "no countdown window for the plan"
[[ "$(caption)" =~ ^00:0[45]:[0-9]{2}\ -\ 残り時間\ -\ $ ]] || fail "caption '$(caption)'"
planned=$out
cli status
expect 0 "^${planned% (in*} \\(in 0:0[45]:[0-9]{2}\\)$"

cli snooze
expect 0 '\(in 0:1[45]:[0-9]{2}\)$'
wait_for 5 eval '[[ "$(caption)" =~ ^00:1[45]: ]]' || fail "snooze: the window shows '$(caption)'"
cli snooze ２０
expect 0 '\(in 0:3[45]:[0-9]{2}\)$'
reply=$(gdbus call --session --dest io.github.vaskor.Vaskor --object-path /io/github/vaskor/Vaskor \
  --method io.github.vaskor.Vaskor.Status)
[[ "$reply" =~ ^\(0,\ \'shutdown\ at\ .*\(in\ 0:3[45]:[0-9]{2}\)\'\)$ ]] || fail "gdbus Status: $reply"
wait_for 5 grep -q 'member=Changed' "$dir/signals" || fail "no Changed signal: $(cat "$dir/signals")"

sleep 0.1 &
gone=$!
wait "$gone"
cli after-exit "$gone"
[ "$status" -eq 2 ] && grep -q "no process has this id" <<<"$err" || fail "a gone id: $err"
cli after-exit no-such-program-here
[ "$status" -eq 2 ] && grep -q "no process has this name" <<<"$err" || fail "a missing name: $err"
[[ "$(caption)" =~ ^00:3[45]: ]] || fail "a refused watch changed the plan: '$(caption)'"

cli cancel
expect 0 '^cancelled: shutdown at '
wait_for 10 countdown_gone || fail "the countdown stayed after cancel"
sleep 1
[ -z "$(vaskor_popups)" ] || fail "cancel asked the stop question"
cli status
expect 1 '^nothing planned$'

# 3. A second plain start.
vaskor_second_start "$vaskor"

# 4. A command while 設定 is open: carried out at once, and 設定 stays.
open_settings() { # open_settings WHY
  # QUIRK(qt6.4): just after a modal dialog has gone, the embedded icon may drop a click: one
  # that opened no menu is given again.
  local try
  for try in 1 2 3; do
    xdotool mousemove --window "$icon" 8 8 click 3
    wait_for 4 find_menu && break
  done
  find_menu || fail "no menu on the icon ($1)"
  xdotool key Up Up Return
  wait_for 10 settings_window || fail "no settings window"
  wait_for 10 eval '[ "$(xdotool getwindowfocus)" = "$settings" ]' || fail "設定 has no focus"
}
settings=""
settings_window() {
  settings=$(xdotool search --onlyvisible --name '^Vaskor  -Propaty-$' 2>/dev/null | head -1)
  [ -n "$settings" ]
}
# Gone, not only hidden: its modal loop has ended, and the tray icon takes clicks again.
settings_gone() { [ -z "$(xdotool search --name '^Vaskor  -Propaty-$' 2>/dev/null)" ]; }
open_settings "while a command comes"
cli sleep +3
expect 0 '^sleep at .*\(in 0:0[23]:[0-9]{2}\)$'
wait_for 10 find_countdown || fail "no countdown for the plan made while 設定 was open"
settings_window || fail "設定 closed when the command came"
cli cancel
expect 0 '^cancelled: sleep at '
wait_for 10 countdown_gone || fail "the countdown stayed after cancel"
settings_window || fail "設定 closed with the countdown"

# 5. The start at login: the box is the last of the tab order; Return is OK.
entry=$dir/config/autostart/io.github.vaskor.Vaskor.desktop
xdotool windowactivate --sync "$settings" key shift+Tab space Return
wait_for 10 settings_gone || fail "設定 stayed after OK"
[ -f "$entry" ] || fail "no autostart entry after OK with ログイン時に起動する"
grep -qF "Exec=\"$dir/app/vaskor\"" "$entry" || fail "the entry starts another program: $(cat "$entry")"
# Shown checked again: unchecking it and OK removes the entry.
open_settings "to read the box back"
xdotool windowactivate --sync "$settings" key shift+Tab space Return
wait_for 10 settings_gone || fail "設定 stayed after the second OK"
[ ! -e "$entry" ] || fail "the entry stayed: the box did not show it checked"
# The autostart folder cannot be made (a file stands there): a box says so; VSK.INI is written.
rmdir "$dir/config/autostart"
: >"$dir/config/autostart"
rm -f "$dir/app/VSK.INI"
open_settings "with no autostart folder"
xdotool windowactivate --sync "$settings" key shift+Tab space Return
wait_for 10 find_box || fail "no box when the entry could not be written"
[ -f "$dir/app/VSK.INI" ] || fail "the settings were lost with the start at login"
xdotool windowactivate --sync "$box" key Return
wait_for 10 settings_window || fail "設定 went with the box"
xdotool windowactivate --sync "$settings" key Escape

# 6. now: asked at once.
cli force now
expect 0 '^forced shutdown now: asked the system$'
wait_for 10 eval '[ "$(calls "PowerOffWithFlags 16")" -ge 1 ]' || fail "force now reached no logind"

# 7. after-exit on a real process, ending in a sleep.
printf '\n[Work]\nProcessGrace=3\n' >>"$dir/app/VSK.INI"
# A sleep under a name of its own: the shell's own short sleeps while it waits would be
# processes of the same name, which the grace rightly takes as the program back again.
cp "$(command -v sleep)" "$dir/vknap"
"$dir/vknap" 600 &
worker=$!
session_pids+=("$worker")
cli after-exit "$worker" sleep
expect 0 "^waiting for vknap \\($worker\\) to end, then sleep$"
waiting() { [ -n "$(xdotool search --name '^待機中: vknap$' 2>/dev/null | head -1)" ]; }
wait_for 10 waiting || fail "no countdown window waiting for vknap"
cli status
expect 0 "^waiting for vknap \\($worker\\) to end, then sleep; now: 待機中: vknap$"
cli snooze
[ "$status" -eq 2 ] && grep -q "still waits" <<<"$err" || fail "snooze while waiting: $status $err"
suspends() { grep -c ' Suspend [A-Za-z]*$' "$dir/logind.log" || true; }
sleep 2
[ "$(suspends)" -eq 0 ] || fail "a sleep asked while the process runs"
kill "$worker"
wait "$worker" 2>/dev/null || true
ended_at=$(date +%s)
confirmation() { [ -n "$(windows_named "確認" | head -1)" ]; }
wait_for 20 confirmation || fail "no 確認 after the process ended: $(cat "$dir/app/vaskor.log")"
shown_at=$(date +%s)
[ $((shown_at - ended_at)) -ge 2 ] || fail "確認 came before the grace was over"
wait_for 45 eval '[ "$(suspends)" -ge 1 ]' || fail "no sleep after 確認"
[ $(($(date +%s) - shown_at)) -ge 29 ] || fail "asked $(($(date +%s) - shown_at)) s after 確認"
sleep 2
[ "$(suspends)" -eq 1 ] || fail "$(suspends) sleep requests"

echo "PASS"
