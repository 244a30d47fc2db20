# A private X session for tests of the real Linux program, to be sourced: the session of
# scripts/session.sh (an Xvfb display that picks a free number, openbox, trayer as the tray host
# at the bottom left, private buses, everything ended by its PID on exit; its functions are
# there), and on a private system bus python3-dbusmock's logind template, so that nothing
# reaches the machine's own logind.
#   session_start DIR      DIR: a scratch folder of the test; exports DISPLAY and
#                          DBUS_SYSTEM_BUS_ADDRESS, and leaves the logind log in DIR/logind.log
#   session_logind DIR     only the private system bus and the logind stand-in
#   logind_mock METHOD ARG…  a call of the stand-in's org.freedesktop.DBus.Mock interface
#   logind_inhibitors / sleep_inhibited  the stand-in's inhibitors; whether Vaskor holds sleep
#   logind_grant / logind_refuse  PowerOffWithFlags and RebootWithFlags granted, or refused as
#                          polkit refuses (AccessDenied)
#   logind_take_first      the next of them granted, every later one answered
#                          OperationInProgress, as logind answers while the machine goes off
#   logind_sleep_grant / logind_sleep_refuse  Suspend and Hibernate taken, or refused as polkit
#                          refuses (AccessDenied); the log shows "Suspend True", "Hibernate True",
#                          and a grant logs a sleep asked for while a sleep inhibitor is held
#   logind_can SUSPEND HIBERNATE  what CanSuspend and CanHibernate answer ("yes", "no", ...)
#   tray_icon_of CLASS [EDGE [ALIGN]]  the embedded tray icon of the program whose WM class is
#                          CLASS, in a tray at the bottom unless EDGE is top; with ALIGN (left
#                          or right) at that end of a 1024 pixels wide screen
#
# The program under test, after session_xvfb (what it leaves goes into session_dir):
#   vaskor_start BINARY [FOLDER]  copies BINARY into DIR/FOLDER (DIR/app unless given), where
#                          its VSK.INI goes, and starts it there on the display, its output
#                          added to DIR/vaskor.log; its PID in program; the NAME=VALUE words of
#                          the array vaskor_env go into its environment alone (a preload; they
#                          win over the runtime folder)
#   vaskor_second_start BINARY  a second copy beside the running one ($program stays the
#                          first), from DIR/second: it must show one window, its box, and end by
#                          Enter on it with status 0; fails otherwise
#   fail MESSAGE…          ends the test: "FAIL: MESSAGE", the screen saved as
#                          build/test-failures/${fail_name}_failure.png of this source tree
#                          (never the folder the test was started from), what the test's own fail_details prints
#                          (where it has one), the logind stand-in's log (where there is one)
#                          and the program's; exit status 1
#   vaskor_windows         the program's visible windows
#   windows_named CAPTION  the program's visible windows captioned exactly so
#   find_icon [EDGE ALIGN]  the program's tray icon (tray_icon_of), into icon
#   vaskor_popups          the program's windows captioned "Vaskor" but the icon ($icon, where
#                          there is one): its menus and message boxes
#   find_menu / find_box   the first of vaskor_popups, into menu / box
#   menu_closed            no window of vaskor_popups
#   find_countdown         the countdown's window, into countdown; caption prints its caption;
#                          countdown_gone: there is none
#   iconic WINDOW / viewable WINDOW  the window is minimized / mapped and viewable
#   frame_edges WINDOW     RIGHT,BOTTOM: where the outer edges of its window manager's frame lie
#   ended                  the program's process has ended; vaskor_exit_ok then reaps it and
#                          fails unless its status was 0

# shellcheck source=../../scripts/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/session.sh"

session_start() {
  local dir=$1
  session_display "$dir" || return 1
  session_trayer || return 1
  session_logind "$dir"
}

session_logind() {
  local dir=$1
  session_bus "$dir" system
  export DBUS_SYSTEM_BUS_ADDRESS=$session_bus_address
  # No session bus: the tray is the X11 one, not a desktop's status notifier.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
  /usr/bin/python3 -m dbusmock --system --template logind -l "$dir/logind.log" \
    >/dev/null 2>&1 &
  session_pids+=($!)
  local ping=(dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply
              --dest=org.freedesktop.login1 /org/freedesktop/login1
              org.freedesktop.DBus.Mock.ClearCalls)
  wait_for 20 "${ping[@]}" >/dev/null 2>&1 || {
    echo "the logind stand-in did not start" >&2
    return 1
  }
}

logind_mock() {
  dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply --dest=org.freedesktop.login1 \
    /org/freedesktop/login1 "org.freedesktop.DBus.Mock.$1" "${@:2}" >/dev/null
}
# The stand-in's ListInhibitors, as dbus-send prints it; and for polling, whether the program
# holds an inhibitor whose what includes "sleep".
logind_inhibitors() {
  dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply --dest=org.freedesktop.login1 \
    /org/freedesktop/login1 org.freedesktop.login1.Manager.ListInhibitors
}
sleep_inhibited() {
  logind_inhibitors | tr -d '\n' | grep -Eq 'string "[^"]*sleep[^"]*" *string "Vaskor"'
}
# QUIRK(dbusmock): python3-dbusmock's logind template has no PowerOffWithFlags or
# RebootWithFlags; the grants and refusals below add them (AddMethod) with the answer wanted.
logind_grant() {
  local method
  for method in PowerOffWithFlags RebootWithFlags; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:t \
      string: string:
  done
}
# logind takes the next request and answers every one after it that the shutdown is under way,
# until the next grant or refusal; each call of this starts afresh.
logind_takes=0
logind_take_first() {
  local method taken
  logind_takes=$((logind_takes + 1))
  taken=vaskor_taken_$logind_takes
  for method in PowerOffWithFlags RebootWithFlags; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:t string: \
      "string:if getattr(self, '$taken', False): raise dbus.exceptions.DBusException('Action poweroff already in progress', name='org.freedesktop.login1.OperationInProgress')
self.$taken = True"
  done
}
logind_refuse() {
  local method
  for method in PowerOffWithFlags RebootWithFlags; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:t string: \
      "string:raise dbus.exceptions.DBusException('Access denied', name='org.freedesktop.DBus.Error.AccessDenied')"
  done
}
# A sleep asked for while a sleep inhibitor is still held is logged as such ("Suspend while
# sleep is inhibited by Vaskor"): a countdown lets its own go before it asks.
logind_sleep_grant() {
  local method
  for method in Suspend Hibernate; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:b string: \
      "string:held = [i[1] for i in globals().get('inhibitors', []) if 'sleep' in i[0].split(':')]
if held: self.log('$method while sleep is inhibited by ' + ', '.join(held))"
  done
}
logind_sleep_refuse() {
  local method
  for method in Suspend Hibernate; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:b string: \
      "string:raise dbus.exceptions.DBusException('Access denied', name='org.freedesktop.DBus.Error.AccessDenied')"
  done
}
logind_can() {
  logind_mock AddMethod string:org.freedesktop.login1.Manager string:CanSuspend string: string:s \
    "string:ret = '$1'"
  logind_mock AddMethod string:org.freedesktop.login1.Manager string:CanHibernate string: string:s \
    "string:ret = '$2'"
}

# Before any menu of the program exists, its one window named "Vaskor" is the icon; embedded
# in trayer it stands in the tray's strip along the edge of the screen.
tray_icon_of() {
  local w WINDOW X Y WIDTH HEIGHT SCREEN
  for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Vaskor" ] || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
    [ "$WIDTH" -ge 16 ] || continue
    case ${2:-bottom} in
      top) [ "$Y" -lt 40 ] || continue ;;
      *) [ "$Y" -ge 700 ] || continue ;;
    esac
    case ${3:-} in
      left) [ "$X" -lt 100 ] || continue ;;
      right) [ "$X" -ge 900 ] || continue ;;
    esac
    echo "$w"
    return 0
  done
  return 1
}

# --- the program under test -------------------------------------------------------------------
vaskor_env=()
vaskor_start() {
  local folder=$session_dir/${2:-app}
  mkdir -p "$folder" "$session_dir/runtime"
  chmod 700 "$session_dir/runtime"
  cp "$1" "$folder/vaskor"
  env XDG_RUNTIME_DIR="$session_dir/runtime" QT_QPA_PLATFORM=xcb "${vaskor_env[@]}" \
    "$folder/vaskor" >>"$session_dir/vaskor.log" 2>&1 &
  program=$!
  session_pids+=("$program")
}

vaskor_second_start() {
  local first=$program second
  vaskor_start "$1" second
  second=$program
  program=$first
  second_windows() { xdotool search --onlyvisible --pid "$second" 2>/dev/null || true; }
  second_box() {
    box=$(second_windows)
    [ -n "$box" ] && [ "$(xdotool getwindowname "$box" 2>/dev/null)" = Vaskor ]
  }
  wait_for 20 second_box || fail "the second start showed no box of its own: $(second_windows | wc -l) windows"
  [ "$(second_windows | wc -l)" -eq 1 ] || fail "the second start showed more than its box"
  xdotool windowactivate --sync "$box" key Return
  wait_for 10 eval '! kill -0 "$second" 2>/dev/null' || fail "the second copy stayed after its box"
  local status=0
  wait "$second" || status=$?
  [ "$status" -eq 0 ] || fail "the second copy ended with status $status"
}

fail() {
  echo "FAIL: $*" >&2
  local failures screen
  failures="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/test-failures"
  screen=$failures/${fail_name:-session}_failure.png
  mkdir -p "$failures" && import -window root "$screen" 2>/dev/null && echo "screen: $screen" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2 || true; fi
  if [ -n "$session_dir" ]; then
    if [ -e "$session_dir/logind.log" ]; then
      echo "--- logind stand-in:" >&2
      cat "$session_dir/logind.log" >&2 || true
    fi
    echo "--- vaskor:" >&2
    cat "$session_dir/vaskor.log" >&2 || true
  fi
  exit 1
}

vaskor_windows() { xdotool search --onlyvisible --classname '^vaskor$' 2>/dev/null || true; }
windows_named() {
  local w
  for w in $(vaskor_windows); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
  done
  return 0
}
icon=""
find_icon() { icon=$(tray_icon_of vaskor "$@"); }

# Menus and boxes carry the program's name, as its icon does.
vaskor_popups() { windows_named Vaskor | grep -vx "${icon:-}"; }
menu=""
find_menu() {
  menu=$(vaskor_popups | head -1)
  [ -n "$menu" ]
}
box=""
find_box() {
  box=$(vaskor_popups | head -1)
  [ -n "$box" ]
}
menu_closed() { [ -z "$(vaskor_popups)" ]; }

countdown=""
find_countdown() {
  countdown=$(xdotool search --name ' - 残り時間 - $' 2>/dev/null | head -1)
  [ -n "$countdown" ]
}
caption() { xdotool getwindowname "$countdown"; }
countdown_gone() { [ -z "$(xdotool search --name ' - 残り時間 - $' 2>/dev/null)" ]; }
iconic() { xprop -id "$1" WM_STATE | grep -q Iconic; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
frame_edges() {
  local info x y w h left right top bottom
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  echo "$((x + w + right)),$((y + h + bottom))"
}

ended() { ! kill -0 "$program" 2>/dev/null; }
vaskor_exit_ok() {
  local status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
