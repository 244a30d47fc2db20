# A private X session for tests of the real Linux program, to be sourced: an Xvfb display that
# picks a free number, openbox, trayer as the tray host at the bottom left, and a private
# system bus with python3-dbusmock's logind template, so that nothing reaches the machine's
# own logind. Everything started is ended when the sourcing script exits.
#   session_start DIR      DIR: a scratch folder of the test; exports DISPLAY and
#                          DBUS_SYSTEM_BUS_ADDRESS, and leaves the logind log in DIR/logind.log
#   session_display DIR    only the display and openbox (exports DISPLAY)
#   session_xvfb DIR [WxHxD]  only the display (1024x768x24 unless given); session_wm then
#                          starts openbox on it, so that a test can lay out its monitors first
#   session_logind DIR     only the private system bus and the logind stand-in
#   session_trayer [EDGE ALIGN]  only trayer, on the display (default: bottom left)
#   logind_mock METHOD ARG…  a call of the stand-in's org.freedesktop.DBus.Mock interface
#   logind_grant / logind_refuse  PowerOffWithFlags and RebootWithFlags granted, or refused as
#                          polkit refuses (AccessDenied)
#   wait_for SECONDS CMD…  polls CMD until it succeeds
#   tray_icon_of CLASS     the embedded tray icon of the program whose WM class is CLASS

session_pids=()
session_cleanup() {
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill "${session_pids[$i]}" 2>/dev/null || true
  done
}
trap session_cleanup EXIT

wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

session_xvfb() {
  local dir=$1 screen=${2:-1024x768x24}
  # -noreset: what a client set on the server (monitors laid out) outlives that client even
  # while no other is connected.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 10 test -s "$dir/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
}

session_wm() {
  openbox >/dev/null 2>&1 &
  session_pids+=($!)
}

session_display() {
  session_xvfb "$1" || return 1
  session_wm
}

session_trayer() {
  trayer --edge "${1:-bottom}" --align "${2:-left}" --widthtype pixel --width 48 --heighttype pixel \
    --height 24 --SetDockType true --transparent false >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 10 xdotool search --class '^trayer$' >/dev/null || {
    echo "trayer did not start" >&2
    return 1
  }
}

session_start() {
  local dir=$1
  session_display "$dir" || return 1
  session_trayer || return 1
  session_logind "$dir"
}

session_logind() {
  local dir=$1
  dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$dir/system.sock" >"$dir/bus"
  session_pids+=("$(sed -n 2p "$dir/bus")")
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system.sock"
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
logind_grant() {
  local method
  for method in PowerOffWithFlags RebootWithFlags; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:t \
      string: string:
  done
}
logind_refuse() {
  local method
  for method in PowerOffWithFlags RebootWithFlags; do
    logind_mock AddMethod string:org.freedesktop.login1.Manager string:$method string:t string: \
      "string:raise dbus.exceptions.DBusException('Access denied', name='org.freedesktop.DBus.Error.AccessDenied')"
  done
}

# Before any menu of the program exists, its one window named "Vaskor" is the icon; embedded
# in trayer it stands in the tray's strip at the bottom of the screen.
tray_icon_of() {
  local w WINDOW X Y WIDTH HEIGHT SCREEN
  for w in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "Vaskor" ] || continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -ge 16 ] && [ "$Y" -ge 700 ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
