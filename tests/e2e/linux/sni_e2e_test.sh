#!/usr/bin/env bash
# End to end on a status-notifier tray: the real Linux program under a private Xvfb display with
# openbox, a private session bus with status-notifier-watcher and gtk-sni-tray-standalone as the
# host. The host shows the icon's menu itself on a right press; driven with xdotool as a user
# would:
#   1. the icon registered with the watcher, its exported menu the whole main menu, スリープ and
#      休止状態 greyed (there is no system bus to ask); the first copy owns
#      io.github.vaskor.Vaskor on the bus, and a second start (another runtime folder, so the
#      bus alone tells) says so in a box and ends with status 0;
#   2. left click on the icon: the program's own short menu, and nothing of the host's;
#   3. right click: the host's menu and no menu of the program's; "時間後の終了" > "３分後" by
#      keys opens the countdown minimized;
#   4. the watcher and host start again: the icon comes back, and its right click the menu;
#   5. right click, "常駐終了": the countdown's question, Enter (Yes), and the process ends.
#   sni_e2e_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
source "$(dirname "$0")/../../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail_name=sni_e2e
fail_details() {
  echo "--- host:"
  tail -20 "$dir/host.log" || true
}

session_display "$dir" || fail "no display"

session_bus "$dir" session
export DBUS_SESSION_BUS_ADDRESS=$session_bus_address
# Nothing here may shut the machine down: no system bus at all.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus"

watcher_get() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher "string:$1" 2>/dev/null
}
host_registered() { watcher_get IsStatusNotifierHostRegistered | grep -q 'boolean true'; }
item_registered() { watcher_get RegisteredStatusNotifierItems | grep -q 'string "'; }
# The bar along the bottom, the icon at its start.
start_host() {
  status-notifier-watcher >>"$dir/watcher.log" 2>&1 &
  watcher_pid=$!
  session_pids+=("$watcher_pid")
  wait_for 20 watcher_get IsStatusNotifierHostRegistered >/dev/null || fail "no watcher"
  gtk-sni-tray-standalone --bottom --beginning --size 24 >>"$dir/host.log" 2>&1 &
  host_pid=$!
  session_pids+=("$host_pid")
  wait_for 20 host_registered || fail "the host did not register with the watcher"
  bar=""
  find_bar() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^gtk-sni-tray-standalone$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [ "$HEIGHT" -eq 24 ] && [ "$Y" -ge 700 ] && bar=$w && return 0
    done
    return 1
  }
  wait_for 20 find_bar || fail "no tray bar"
}
stop_host() {
  kill "$host_pid" "$watcher_pid"
  wait "$host_pid" "$watcher_pid" 2>/dev/null || true
}
start_host

vaskor_start "$vaskor"

# 1. The icon's item at the watcher, its menu as exported over D-Bus: top-level labels, then
#    each submenu's as "parent/child", separators as "-", a greyed item's label after "~".
wait_for 20 item_registered || fail "the icon did not register with the watcher"
layout() {
  /usr/bin/python3 - <<'PY'
import dbus
bus = dbus.SessionBus()
props = "org.freedesktop.DBus.Properties"
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
item = str(watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                       dbus_interface=props)[0])
service, _, path = item.partition("/")
obj = bus.get_object(service, "/" + path if path else "/StatusNotifierItem")
menu = obj.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=props)
_, root = bus.get_object(service, menu).GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
def walk(node, prefix):
    for child in node[2]:
        p = child[1]
        if not p.get("visible", True):
            continue
        label = "-" if p.get("type") == "separator" else str(p.get("label", ""))
        print(prefix + ("" if p.get("enabled", True) else "~") + label)
        if child[2]:
            walk(child, prefix + label + "/")
walk(root, "")
PY
}
# 1b. A second start on this session bus: the first owns the name, the second says so in a
#     box and ends with status 0; the watcher keeps one icon.
name_owner_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:io.github.vaskor.Vaskor 2>/dev/null |
    sed -n 's/.*uint32 //p'
}
[ "$(name_owner_pid)" = "$program" ] || fail "io.github.vaskor.Vaskor is owned by '$(name_owner_pid)', not $program"
# No lock file can tell here: the second copy has a runtime folder of its own.
vaskor_env=(XDG_RUNTIME_DIR="$dir/runtime-second")
mkdir -p "$dir/runtime-second" && chmod 700 "$dir/runtime-second"
vaskor_second_start "$vaskor"
vaskor_env=()
items=$(watcher_get RegisteredStatusNotifierItems | grep -c 'string "')
[ "$items" -eq 1 ] || fail "$items icons at the watcher after the second start"
[ "$(name_owner_pid)" = "$program" ] || fail "the first copy lost io.github.vaskor.Vaskor"
labels=$(layout) || fail "the icon's menu could not be read"
top=$(grep -v / <<<"$labels" | paste -sd'|')
[ "$top" = "コンピューターの終了|時間で終了|時間後の終了|作業の後で終了|-|About.|設定|常駐終了" ] ||
  fail "the exported menu's items: $top"
grep -qx '時間後の終了/３分後' <<<"$labels" || fail "no ３分後 under 時間後の終了: $labels"
grep -qx 'コンピューターの終了/強制終了' <<<"$labels" || fail "no 強制終了 under コンピューターの終了"
# No system bus here: nothing says the machine can sleep, and the host shows both greyed.
shutdown=$(grep '^コンピューターの終了/' <<<"$labels" | sed 's|^コンピューターの終了/||' | paste -sd'|')
[ "$shutdown" = "通常終了|強制終了|再起動|-|~スリープ|~休止状態" ] ||
  fail "the exported コンピューターの終了: $shutdown"

eval "$(xdotool getwindowgeometry --shell "$bar")"
icon_x=$((X + 12)) icon_y=$((Y + 12))
# Menus besides the bar: the program's own (class vaskor) and the host's (its class).
program_menus() { windows_named Vaskor; }
host_menus() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^gtk-sni-tray-standalone$' 2>/dev/null); do
    [ "$w" = "$bar" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$HEIGHT" -ge 40 ] && echo "$w"
  done
  true
}
has_program_menu() { [ -n "$(program_menus)" ]; }
has_host_menu() { [ -n "$(host_menus)" ]; }
no_menus() { [ -z "$(program_menus)$(host_menus)" ]; }

# 2. Left click: the short menu, the program's own, of five items and a separator.
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 10 has_program_menu || fail "no menu after a left click"
sleep 1
[ "$(program_menus | wc -l)" -eq 1 ] || fail "$(program_menus | wc -l) menus after a left click"
has_host_menu && fail "the host showed a menu on a left click"
short=$(program_menus)
eval "$(xdotool getwindowgeometry --shell "$short")"
short_height=$HEIGHT
xdotool key Escape
wait_for 10 no_menus || fail "the short menu stayed"

# 3. Right click: the host's menu, one item more than the short one, and none of the program's.
open_host_menu() {
  xdotool mousemove "$icon_x" "$icon_y" click 3
  wait_for 10 has_host_menu || fail "no menu after a right click"
  sleep 1
  has_program_menu && fail "the program popped up a menu of its own beside the host's"
  eval "$(xdotool getwindowgeometry --shell "$(host_menus | head -1)")"
  [ "$HEIGHT" -gt "$short_height" ] ||
    fail "the right click's menu is ${HEIGHT}px high, the short one ${short_height}px"
}
open_host_menu
# "時間後の終了" is its third item, "３分後" the seventh of it.
xdotool key Down Down Down Right Down Down Down Down Down Down Return
wait_for 10 find_countdown || fail "no countdown window"
shown=$(caption)
[[ "$shown" =~ ^00:0(3:00|2:59)\ -\ 残り時間\ -\ $ ]] || fail "caption '$shown'"
wait_for 10 iconic "$countdown" || fail "the countdown did not open minimized"
wait_for 10 no_menus || fail "the menu stayed"

# 4. The panel restarts: the icon comes back to the new watcher with its menu.
stop_host
start_host
wait_for 20 item_registered || fail "the icon did not come back to the watcher that started again"
eval "$(xdotool getwindowgeometry --shell "$bar")"
icon_x=$((X + 12)) icon_y=$((Y + 12))
open_host_menu
xdotool key Escape
wait_for 10 no_menus || fail "the menu stayed after Esc"

# 5. Exit: the last item of the main menu; the countdown asks once; Enter is its Yes.
open_host_menu
xdotool key Up Return
# No icon window of the program's here: its first window called so is the question.
wait_for 10 find_box || fail "no question before the exit"
xdotool windowactivate --sync "$box" key Return
wait_for 15 ended || fail "the program did not end"
vaskor_exit_ok

echo "sni e2e: 5 passed, 0 failed"
