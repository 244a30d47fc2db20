# shellcheck shell=bash
# A private session for the tests and the tools that need a desktop, to be sourced: an Xvfb
# display that picks a free number itself (-displayfd), so that runs started together never
# share one, openbox on it, trayer as a tray host, and private D-Bus buses, so that nothing
# reaches the machine's own desktop, session bus or logind. Everything started is ended by its
# PID, the latest first, when the sourcing script exits (or when it calls session_cleanup).
#   session_xvfb DIR [WxHxD]   only the display (1024x768x24 unless given); exports DISPLAY;
#                              DIR (a scratch folder of the caller's) is kept in session_dir
#   session_wm [xfwm4]         openbox on the display; or xfwm4 with its focus-stealing
#                              prevention on (as a desktop with it sets it), its settings in
#                              DIR and its settings daemon on a private bus of its own
#   session_display DIR        the display and openbox
#   session_trayer [EDGE [ALIGN [OPTION...]]]  trayer, 48x24 pixels at EDGE ALIGN of the screen
#                              (default: bottom left) with the dock type set, and OPTIONs
#                              (default: --transparent false); its PID in session_trayer_pid
#   session_bus DIR NAME       a private dbus-daemon listening on DIR/NAME.sock; its address in
#                              session_bus_address. A session-type bus, on which anyone of this
#                              user may own names (a stand-in for logind's on a system bus too)
#   session_pids+=(PID)        a process of the caller's own, ended with the session
#   wait_for SECONDS CMD…      polls CMD until it succeeds; false when SECONDS ran out

session_pids=()
session_dir=""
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
  session_dir=$dir
  # QUIRK(xvfb): Xvfb resets the server when its last client leaves; -noreset keeps what a
  # client set there (monitors laid out) while no other is connected.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 10 test -s "$dir/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
}

# QUIRK(wine): without a window manager Wine stalls about two seconds whenever a window closes
# (and Qt's windows get no frames, no stacking and no activation).
session_wm() {
  if [ "${1:-openbox}" = xfwm4 ]; then
    local config=$session_dir/xfwm4-config
    mkdir -p "$config/xfce4/xfconf/xfce-perchannel-xml"
    cat >"$config/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="prevent_focus_stealing" type="bool" value="true"/>
  </property>
</channel>
XML
    # The bus starts the settings daemon (xfconfd) with its own environment.
    XDG_CONFIG_HOME=$config session_bus "$session_dir" xfwm4-settings
    DBUS_SESSION_BUS_ADDRESS=$session_bus_address XDG_CONFIG_HOME=$config \
      xfwm4 --compositor=off >/dev/null 2>&1 &
  else
    openbox >/dev/null 2>&1 &
  fi
  session_pids+=($!)
  wait_for 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || {
    echo "the window manager did not start" >&2
    return 1
  }
}

session_display() {
  session_xvfb "$1" || return 1
  session_wm
}

session_trayer() {
  local edge=${1:-bottom} align=${2:-left}
  local options=("${@:3}")
  [ ${#options[@]} -gt 0 ] || options=(--transparent false)
  trayer --edge "$edge" --align "$align" --widthtype pixel --width 48 --heighttype pixel \
    --height 24 --SetDockType true "${options[@]}" >/dev/null 2>&1 &
  session_trayer_pid=$!
  session_pids+=("$session_trayer_pid")
  # trayer's visible panel, not its hidden leader window.
  wait_for 10 xdotool search --onlyvisible --class '^trayer$' >/dev/null || {
    echo "trayer did not start" >&2
    return 1
  }
}

session_bus_address=""
session_bus() {
  local dir name=$2
  # An absolute address: the bus's clients may run in other folders.
  dir=$(cd "$1" && pwd)
  dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$dir/$name.sock" >"$dir/$name.bus"
  session_pids+=("$(sed -n 2p "$dir/$name.bus")")
  session_bus_address="unix:path=$dir/$name.sock"
}
