#!/usr/bin/env bash
# Desktop habits, with real X input (xdotool) on a window manager, against the real vaskor.exe
# under Wine: double clicks on the tray icon docked at each corner of the screen, also those
# whose second click drifted up to 16 px any way, choose nothing and open nothing, and the
# corner button lies under a maximized window, whose frame then takes the clicks at the
# screen's top-right corner: double and triple clicks on its close box, also on those of two
# maximized windows closed in a row, ask for nothing where their later presses land on the
# button just uncovered, and a deliberate click on the button after the double-click time
# asks once.
#
# The prefix has no wineboot.exe, so that every shutdown request of the program fails at once
# (Wine's ExitWindowsEx cannot start it): each is logged by Wine as it is made and told in a
# box, none ends the session, and the runs can count them.
#   habits.sh VASKOR.EXE E2E_TOOL.EXE WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../../scripts/session.sh
source "$here/../../../scripts/session.sh"
exe=$1 tool=$2
wine_app "$3" "$exe" "$tool"

cleanup() {
  wineserver -k 2>/dev/null || true
  session_cleanup
}
trap cleanup EXIT
session_display "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_prefix "$WINEPREFIX"
rm "$WINEPREFIX/drive_c/windows/system32/wineboot.exe"

read -r W H < <(xdotool getdisplaygeometry)
# A shutdown request fails to run wineboot; a sleep or hibernation request shows in Wine's relay
# trace of powrprof's SetSuspendState (a stub under Wine: nothing sleeps), the one call traced.
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d 'powrprof.SetSuspendState' \
  /f >/dev/null 2>&1
wineserver -w
requests() {
  grep -cE "Failed to run|Call powrprof\.SetSuspendState" "$work/vaskor.err" 2>/dev/null || true
}

# A deliberate click on a menu's item, or on the button just uncovered, comes after the user's
# hand has rested longer than a double click takes (500 ms): sooner, it is taken for the second
# click of the one that opened the menu or uncovered the button.
rest() { sleep 0.6; }

start_program() {
  (cd "$work/app" && WINEDEBUG=-all,err+graphics,+relay exec wine vaskor.exe) >/dev/null \
    2>>"$work/vaskor.err" &
  vaskor=$!
  MENU=$(t find VaskorForm Menu 15000) || fail "the hidden window Menu did not appear"
  t find VaskorForm Form1 5000 >/dev/null || fail "no corner button"
}
stop_program() {
  wineserver -k 2>/dev/null || true
  wineserver -w || true
}
# Still resident and answering its tray, no box and no window but the corner button open.
expect_untouched() {  # expect_untouched REQUESTS-BEFORE WHAT
  kill -0 "$vaskor" 2>/dev/null || fail "$2: vaskor.exe ended"
  t post "$MENU" 519 1 516 >/dev/null
  t menu 5000 escape >/dev/null || fail "$2: the program no longer answers its tray"
  t gone '#32768' '' 5000 || fail "$2: the menu stayed open"
  [ "$(requests)" = "$1" ] || fail "$2: $(($(requests) - $1)) shutdown request(s)"
  [ "$(t count '#32770' '')" = 0 ] || fail "$2: a box opened"
  # Besides the corner button, shown or kept hidden under a window over it.
  [ $(($(t count VaskorForm '') - $(t count VaskorForm Form1))) = 0 ] ||
    fail "$2: a window of the program opened"
}

start_trayer() {  # start_trayer EDGE ALIGN
  session_trayer "$1" "$2" --expand false || fail "trayer did not start"
  trayer_pid=$session_trayer_pid
}
# The program's icon docked in trayer: "X Y", its middle on the screen.
icon_middle() {
  local panel
  panel=$(xdotool search --onlyvisible --class '^trayer$' | head -1) || return 1
  xwininfo -id "$panel" -tree |
    sed -nE 's/.*"explorer\.exe"\)  ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+  \+([0-9]+)\+([0-9]+).*/\1 \2 \3 \4/p' |
    awk '$1 >= 16 { print $3 + int($1 / 2), $4 + int($2 / 2); found = 1; exit } END { exit !found }'
}

for corner_of_tray in "bottom right" "bottom left" "top right" "top left"; do
  read -r edge align <<<"$corner_of_tray"
  step "tray at the $edge $align: real double clicks on the icon choose nothing and open nothing"
  start_trayer "$edge" "$align"
  start_program
  wait_for 10 icon_middle >/dev/null || fail "the icon did not dock in trayer"
  read -r ix iy < <(icon_middle)
  for button in 1 3; do
    for gap in 120 250; do
      what="$edge $align, button $button, ${gap} ms"
      before=$(requests)
      xdotool mousemove "$ix" "$iy" click --repeat 2 --delay "$gap" "$button"
      # Whatever is still open after the double click, a click far from it closes; the
      # pointer stays grabbed by an open menu until then.
      xdotool mousemove $((W / 2)) $((H / 4)) click 1
      t gone '#32768' '' 5000 || fail "$what: the menu does not close"
      expect_untouched "$before" "$what"
    done
  done
  # Double clicks whose second click drifted (button dx dy ms): every way, up to the clearance
  # the menu keeps about the point, and beyond it onto the menu's items within the double-click
  # time.
  for drift in "1 4 4 80" "1 -4 4 300" "1 4 -4 300" "1 -4 -4 80" "1 8 0 80" "1 -8 0 300" \
    "1 0 8 300" "1 0 -8 80" "1 8 8 300" "1 -8 -8 300" "1 8 -8 80" "1 -8 8 80" \
    "1 16 16 80" "1 -16 16 300" "1 16 -16 300" "1 -16 -16 80" "3 4 4 80" "3 -4 -4 300" \
    "3 4 -4 300" "3 -4 4 80"; do
    # The screen's edge stops the hand.
    read -r button dx dy gap <<<"$drift"
    what="$edge $align, button $button drifting $dx,$dy, ${gap} ms"
    before=$(requests)
    xdotool mousemove "$ix" "$iy" mousedown "$button" mouseup "$button" \
      sleep "0.$(printf '%03d' "$gap")" mousemove $((ix + dx < 0 ? 0 : ix + dx)) $((iy + dy < 0 ? 0 : iy + dy)) \
      mousedown "$button" mouseup "$button"
    rest
    xdotool mousemove $((W / 2)) $((H / 4)) click 1
    t gone '#32768' '' 5000 || fail "$what: the menu does not close"
    expect_untouched "$before" "$what"
  done
  if [ "$corner_of_tray" = "bottom right" ]; then
    step "tray at the bottom right: a click, then a real click on 通常終了 makes the request"
    before=$(requests)
    xdotool mousemove "$ix" "$iy" click 1
    read -r ml mt mr mb <<<"$(t menurect 5000)" || fail "no menu after a click on the icon"
    # Its corner 8 pixels beyond the point, above and to the left of it.
    [ "$mr" -le $((ix - 8)) ] && [ "$mb" -le $((iy - 8)) ] ||
      fail "the menu at $ml,$mt,$mr,$mb covers the icon's point $ix,$iy"
    # 通常終了 is the first item: just below the menu's top border.
    rest
    xdotool mousemove $(((ml + mr) / 2)) $((mt + 9)) click 1
    t find '#32770' Vaskor 5000 >/dev/null || fail "no box told of the refused request"
    [ "$(requests)" = $((before + 1)) ] || fail "$(($(requests) - before)) requests for one click"
    t answer Vaskor ok 5000 || fail "the box has no OK"
    t gone '#32770' Vaskor 5000 || fail "the box stayed"
    step "tray at the bottom right: a real click on 休止状態, the last item, makes one request"
    before=$(requests)
    xdotool mousemove "$ix" "$iy" click 1
    read -r ml mt mr mb <<<"$(t menurect 5000)" || fail "no menu after a click on the icon"
    rest
    xdotool mousemove $(((ml + mr) / 2)) $((mb - 9)) click 1
    t gone '#32768' '' 5000 || fail "the menu stayed after 休止状態"
    wait_for 10 eval '[ "$(requests)" -gt "$before" ]' || fail "休止状態 by a real click asked nothing"
    [ "$(grep -c 'Call powrprof.SetSuspendState(00000001,00000000,00000000)' "$work/vaskor.err")" = 1 ] ||
      fail "休止状態 asked another request: $(grep -E 'SetSuspendState|Failed to run' "$work/vaskor.err")"
    [ "$(requests)" = $((before + 1)) ] || fail "$(($(requests) - before)) requests for one click"
  fi
  stop_program
  kill "$trayer_pid" 2>/dev/null || true
  wait_for 10 sh -c '! xdotool search --onlyvisible --class "^trayer$" >/dev/null' ||
    fail "trayer did not end"
done

# --- the corner button under a maximized window ---------------------------------------------

hex() { printf '0x%x' "$1"; }
# The window manager's frame of a client window: its ancestor that is a child of the root.
frame_of() {
  local w=$1 parent
  while :; do
    parent=$(xwininfo -id "$w" -tree | sed -nE 's/.*Parent window id: (0x[0-9a-f]+).*/\1/p')
    xwininfo -id "$parent" | grep -q '(the root window)' && break
    w=$parent
  done
  printf '%d\n' "$w"
}
pointer_window() {  # pointer_window X Y: the top-level X window under that pixel
  xdotool mousemove "$1" "$2"
  eval "$(xdotool getmouselocation --shell)"
  echo "$WINDOW"
}
below() {  # below A B: client A lies under client B in the window manager's stacking, or is
  # not mapped at all while B is
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local a b i=0 w
  for w in $order; do
    [ "$w" = "$(hex "$1")" ] && a=$i
    [ "$w" = "$(hex "$2")" ] && b=$i
    i=$((i + 1))
  done
  [ -n "${b:-}" ] && { [ -z "${a:-}" ] || [ "$a" -lt "$b" ]; }
}
# What a click on the button needs: nothing left over it at its middle (a window being closed
# or minimized stays mapped a moment, more on a busy machine).
button_uncovered() { [ "$(pointer_window $((W - 8)) 7)" = "$(frame_of "$button")" ]; }
maximized() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
notepad_window() { xdotool search --onlyvisible --name ' - メモ帳$' 2>/dev/null | head -1; }
notepads() { xdotool search --onlyvisible --name ' - メモ帳$' 2>/dev/null | wc -l; }
# The notepad on top of the window manager's stacking.
top_notepad() {
  local w top=""
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    xdotool getwindowname "$w" 2>/dev/null | grep -q ' - メモ帳$' && top=$((w))
  done
  [ -n "$top" ] && echo "$top"
}
# One more maximized notepad, over those there already: into notepad.
start_notepad() {
  local want=$(($(notepads) + 1))
  (wine start /max notepad >/dev/null 2>&1 &)
  wait_for 20 eval '[ "$(notepads)" -ge "$want" ]' || fail "notepad did not start"
  on_top_maximized() { notepad=$(top_notepad) && maximized "$notepad"; }
  wait_for 10 on_top_maximized || fail "notepad is not maximized"
}
# The maximized notepad covers the corner: above the button, and its frame under both the
# screen's top-right pixel and the button's middle.
expect_covered() {
  wait_for 10 below "$button" "$notepad" || fail "$1: the button is above notepad"
  local frame
  frame=$(frame_of "$notepad")
  for pixel in "$((W - 1)) 0" "$((W - 8)) 7"; do
    # shellcheck disable=SC2086
    [ "$(pointer_window $pixel)" = "$frame" ] || fail "$1: notepad's frame is not at $pixel"
  done
}

start_trayer bottom left  # a tray host, or Wine shows a tray window of its own
step "a maximized notepad started before the program covers the button; the top-right pixel closes it"
before=$(requests)
start_notepad
start_program
# The program has shown its windows once it answers its tray.
expect_untouched "$before" "the start under a maximized notepad"
frame=$(frame_of "$notepad")
for pixel in "$((W - 1)) 0" "$((W - 8)) 7"; do
  # shellcheck disable=SC2086
  [ "$(pointer_window $pixel)" = "$frame" ] || fail "started before: notepad's frame is not at $pixel"
done
for b in $(xdotool search --name '^Form1$'); do
  below "$b" "$notepad" || fail "started before: the button is above notepad"
done
xdotool mousemove $((W - 1)) 0 click 1
wait_for 10 sh -c '! xdotool search --onlyvisible --name " - メモ帳$" >/dev/null' ||
  fail "the click on the top-right pixel did not close notepad started before the program"
expect_untouched "$before" "the click on the top-right pixel over notepad started before"

step "the corner button: a managed window, flush in the corner, 16 x 14, no taskbar entry"
wait_for 10 xdotool search --onlyvisible --name '^Form1$' >/dev/null ||
  fail "no button mapped once notepad was gone"
button=$(xdotool search --onlyvisible --name '^Form1$' | head -1)
geometry=$(xwininfo -id "$button")
grep -q 'Override Redirect State: no' <<<"$geometry" || fail "an override-redirect window"
[ "$(sed -nE 's/.*Absolute upper-left X: +(-?[0-9]+).*/\1/p' <<<"$geometry")" = $((W - 16)) ] &&
  [ "$(sed -nE 's/.*Absolute upper-left Y: +(-?[0-9]+).*/\1/p' <<<"$geometry")" = 0 ] &&
  grep -qE 'Width: 16$' <<<"$geometry" && grep -qE 'Height: 14$' <<<"$geometry" ||
  fail "the button is not flush in the corner: $geometry"
xprop -id "$button" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "a taskbar entry"
# No decorations: the third field of the motif hints.
[ "$(xprop -id "$button" _MOTIF_WM_HINTS | sed -E 's/.*= //' | cut -d, -f3 | tr -d ' ')" = 0x0 ] ||
  fail "the button is framed: $(xprop -id "$button" _MOTIF_WM_HINTS)"
before=$(requests)
wait_for 10 button_uncovered || fail "something is left over the button"
rest
xdotool mousemove $((W - 8)) 7 click 1
t find '#32770' Vaskor 5000 >/dev/null || fail "no box told of the request of a click on the button"
[ "$(requests)" = $((before + 1)) ] || fail "$(($(requests) - before)) requests for one click"
t answer Vaskor ok 5000 || fail "the box has no OK"
t gone '#32770' Vaskor 5000 || fail "the box stayed"

step "a maximized notepad started after the program covers the button; the top-right pixel closes it"
before=$(requests)
start_notepad
expect_covered "started after"
# Openbox gives a maximized window's close box the screen's top-right pixel.
xdotool mousemove $((W - 1)) 0 click 1
wait_for 10 sh -c '! xdotool search --onlyvisible --name " - メモ帳$" >/dev/null' ||
  fail "the click on the top-right pixel did not close notepad"
expect_untouched "$before" "the click on the top-right pixel"

step "double and triple clicks on maximized notepads' close box: the presses on the button just uncovered are the close box's"
# (notepads, clicks, ms between them)
for stray in "1 2 80" "1 2 300" "1 3 80" "1 3 300" "2 3 120" "2 3 300"; do
  read -r windows clicks gap <<<"$stray"
  what="$windows notepad(s), $clicks clicks $gap ms apart"
  before=$(requests)
  for _ in $(seq "$windows"); do start_notepad; done
  expect_covered "$what"
  # A hand sees a window before it double-clicks its close box; by then the program has seen
  # it over the button, which it keeps hidden meanwhile.
  wait_for 10 sh -c '! xdotool search --onlyvisible --name "^Form1\$" >/dev/null' ||
    fail "$what: the button stayed shown under notepad"
  hand=(mousemove $((W - 1)) 0 mousedown 1 mouseup 1)
  for _ in $(seq 2 "$clicks"); do
    hand+=(sleep "0.$(printf '%03d' "$gap")" mousedown 1 mouseup 1)
  done
  xdotool "${hand[@]}"
  wait_for 10 eval '[ "$(notepads)" = 0 ]' || fail "$what: the clicks did not close every notepad"
  rest
  expect_untouched "$before" "$what"
done

step "a deliberate click on the button after the double-click time still asks once"
wait_for 10 button_uncovered || fail "something is left over the button"
before=$(requests)
rest
xdotool mousemove $((W - 8)) 7 click 1
t find '#32770' Vaskor 5000 >/dev/null || fail "no box told of the request of a click on the button"
[ "$(requests)" = $((before + 1)) ] || fail "$(($(requests) - before)) requests for one click"
t answer Vaskor ok 5000 || fail "the box has no OK"
t gone '#32770' Vaskor 5000 || fail "the box stayed"

step "the button keeps its clicks: the right one pops up the main menu"
wait_for 10 button_uncovered || fail "something is left over the button"
rest
xdotool mousemove $((W - 8)) 7 click 3
t menurect 5000 >/dev/null || fail "no menu after a right click on the button"
t menu 0 escape >/dev/null
t gone '#32768' '' 5000 || fail "the menu did not close"

step "a refusal box owned by the button: after OK the button is under the maximized window again"
start_notepad
expect_covered "before the box"
xdotool windowminimize "$notepad"
wait_for 10 sh -c "xprop -id $notepad _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN" ||
  fail "notepad was not minimized"
wait_for 10 button_uncovered || fail "the minimized notepad is still over the button"
before=$(requests)
rest
xdotool mousemove $((W - 8)) 7 click 1
t find '#32770' Vaskor 5000 >/dev/null || fail "no box told of the refused request"
[ "$(requests)" = $((before + 1)) ] || fail "$(($(requests) - before)) requests for one click"
xdotool windowactivate "$notepad"
wait_for 10 maximized "$notepad" || fail "notepad did not come back maximized"
t answer Vaskor ok 5000 || fail "the box has no OK"
t gone '#32770' Vaskor 5000 || fail "the box stayed"
expect_covered "after the box"
# The system's own stacking as well: the button is the lowest window shown, or not shown at
# all while notepad lies over it.
order=$(t zlist | cut -d' ' -f2-)
if grep -qx "VaskorForm Form1" <<<"$order"; then
  [ "$(tail -1 <<<"$order")" = "VaskorForm Form1" ] ||
    fail "the button is not the lowest window: $(tr '\n' ';' <<<"$order")"
fi
expect_untouched "$((before + 1))" "after the box"

step "the right click on the icon at the bottom left still ends the program through 常駐終了"
read -r ix iy < <(icon_middle)
xdotool mousemove "$ix" "$iy" click 3
read -r ml mt mr mb <<<"$(t menurect 5000)" || fail "no menu after the right click on the icon"
rest
xdotool mousemove $(((ml + mr) / 2)) $((mb - 9)) click 1
wait_for 10 sh -c "! kill -0 $vaskor 2>/dev/null" || fail "vaskor.exe still runs after 常駐終了"
stop_program

step "a window the button was shown above, then moved over it: the button goes from over it, and a real click there asks for nothing"
button_mapped() { xdotool search --onlyvisible --name '^Form1$' >/dev/null; }
at_corner_is() { [ "$(pointer_window "$1" "$2")" = "$(frame_of "$3")" ]; }
(wine notepad >/dev/null 2>&1 &)
wait_for 20 notepad_window >/dev/null || fail "notepad did not start"
notepad=$(notepad_window)
xdotool windowmove "$notepad" $((W - 400)) 0
wait_for 10 at_corner_is $((W - 8)) 7 "$notepad" || fail "notepad was not moved over the corner"
before=$(requests)
start_program
expect_untouched "$before" "the start under notepad"
! button_mapped || fail "the button was mapped over notepad"
# The corner free: the button shows again, and the window manager maps it above notepad.
xdotool windowmove "$notepad" 100 100
wait_for 10 button_mapped || fail "the button did not show once the corner was free"
button=$(xdotool search --onlyvisible --name '^Form1$' | head -1)
# Moved back, notepad is not raised: the button that the window manager keeps above it there
# goes by itself (Wine tells of no move: the program looks), before a hand gets there.
xdotool windowmove "$notepad" $((W - 400)) 0
wait_for 10 at_corner_is $((W - 200)) 100 "$notepad" || fail "notepad did not move back"
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Form1\$' >/dev/null" ||
  fail "the button stayed over notepad moved back over it"
at_corner_is $((W - 8)) 7 "$notepad" || fail "notepad's frame is not at the corner"
xdotool mousemove $((W - 8)) 7 click 1
expect_untouched "$before" "the click on the corner over notepad"
stop_program
rm -rf "$work/prefix"
echo "PASS"
