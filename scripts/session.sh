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

# The Wine prefix of the Windows program, the one maker for the tests, the screenshots, the
# benchmark and make run-windows:
#   wine_prefix DIR [DPI]      exports WINEPREFIX=DIR with Wine's settings for the program (no
#                              debug output, no Mono or Gecko, no menu entries, the Japanese
#                              locale) and makes the prefix once, runs started together waiting
#                              for one another; DPI: the screen's dots per inch it keeps
wine_prefix() {
  local prefix=$1 dpi=${2:-}
  export WINEPREFIX=$prefix
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
  export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
    if [ -n "$dpi" ]; then
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
      wineserver -w || true
    fi
  ) 9>"$prefix.lock"
}

# The Windows program's end-to-end scripts, before wine_prefix:
#   wine_app WORK EXE TOOL     a fresh folder WORK (its absolute path into work) holding EXE as
#                              WORK/app/vaskor.exe, where its VSK.INI goes, and WINEPREFIX set
#                              to WORK/prefix; then t ARG…: what the end-to-end tool TOOL
#                              answers, without its CRs; winpath PATH: Wine's name of a Linux
#                              path; step TEXT: a step's heading; fail MESSAGE…: "FAIL: MESSAGE",
#                              the Wine session ended, exit status 1 (a script's own may say more)
#   wine_witness LOG           the tool's witness of the session's end, started and seen
#                              logging into LOG (Wine's name of it); false when it did not start
wine_app() {
  work=$1 e2e_tool=$3
  rm -rf "$work"
  mkdir -p "$work/app"
  work=$(cd "$work" && pwd)
  cp "$2" "$work/app/vaskor.exe"
  export WINEPREFIX=$work/prefix
  t() { wine "$e2e_tool" "$@" | tr -d '\r'; }
  winpath() { echo "Z:${1//\//\\}"; }
  step() { echo "== $*"; }
  fail() {
    echo "FAIL: $*" >&2
    wineserver -k 2>/dev/null || true
    exit 1
  }
}
wine_witness() {
  wine "$e2e_tool" witness "$(winpath "$1")" >/dev/null 2>&1 &
  wait_for 20 grep -qs start "$1"
}

# For the tests of the real Linux program, the session above and, on a private system bus,
# python3-dbusmock's logind template, so that nothing reaches the machine's own logind.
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
#   calls PATTERN          how many calls the stand-in logged whose line ends so
#                          ('PowerOffWithFlags 1'; 'PowerOffWithFlags [0-9]*': any flags);
#                          calls_at_least PATTERN N: at least N of them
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
#   find_confirmation      確認, into confirmation; no_confirmation: it is not on the screen
#   iconic WINDOW / viewable WINDOW  the window is minimized / mapped and viewable
#   frame_edges WINDOW     RIGHT,BOTTOM: where the outer edges of its window manager's frame lie
#   ended                  the program's process has ended; vaskor_exit_ok then reaps it and
#                          fails unless its status was 0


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
calls() { grep -c "$1\$" "$session_dir/logind.log" || true; }
calls_at_least() { [ "$(calls "$1")" -ge "$2" ]; }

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
  failures="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/test-failures"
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
confirmation=""
find_confirmation() {
  confirmation=$(windows_named "確認" | head -1)
  [ -n "$confirmation" ]
}
no_confirmation() { [ -z "$(windows_named "確認")" ]; }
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
