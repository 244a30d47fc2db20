#!/usr/bin/env bash
# Renders every window of the Linux vaskor (Qt) and saves each as OUT/linux-<name>.png, beside
# the Windows ones: the tray menu, the countdown window restored, the confirmation window, both
# time-entry dialogs, the settings window, the About window and the corner button. Runs the
# real program on a private Xvfb display with openbox and trayer as the tray host, in the
# Japanese locale with one Japanese face as the desktop's sans-serif face (the other one
# hidden from fontconfig), driven with xdotool as a user would. Its system bus leads nowhere,
# so no request can reach a real logind.
#   screenshots-linux.sh [--font ipa|noto] [--out DIR] [path/to/vaskor]
#   (IPA Gothic, docs/ and build/linux/vaskor unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
font=ipa out=docs
while [ $# -gt 0 ]; do
  case "$1" in
    --font) font=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
  esac
done
case "$font" in
  ipa) face=IPAGothic hide="/usr/share/fonts/opentype/noto/NotoSansCJK*" ;;
  noto) face="Noto Sans CJK JP" hide="/usr/share/fonts/opentype/ipafont-gothic/*" ;;
  *) echo "screenshots-linux.sh: --font ipa or noto" >&2; exit 2 ;;
esac
vaskor=${1:-build/linux/vaskor}
[ -x "$vaskor" ] || { echo "screenshots-linux.sh: $vaskor is not built; run 'make run'" >&2; exit 1; }
for tool in Xvfb openbox trayer xdotool xprop xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "screenshots-linux.sh: $tool is missing (scripts/install.sh)" >&2; exit 1; }
done
# Read whole first: grep -q ends early, and under pipefail fc-list's broken pipe would count.
fonts=$(fc-list)
grep -qi "$face" <<<"$fonts" ||
  { echo "screenshots-linux.sh: $face is missing (scripts/install.sh)" >&2; exit 1; }

dir=$(mktemp -d)
source scripts/session.sh
trap 'session_cleanup; rm -rf "$dir"' EXIT
fail() {
  echo "screenshots-linux.sh: $*" >&2
  exit 1
}
session_display "$dir" || fail "no display"
session_trayer || fail "no tray host"

mkdir -p "$dir/app" "$dir/runtime" "$out"
chmod 700 "$dir/runtime"
cat >"$dir/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>$hide</glob></rejectfont></selectfont>
  <alias binding="strong"><family>sans-serif</family><prefer><family>$face</family></prefer></alias>
</fontconfig>
EOF
export FONTCONFIG_FILE="$dir/fonts.conf"
cp "$vaskor" "$dir/app/vaskor"
export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/no-system-bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb "$dir/app/vaskor" >"$dir/vaskor.log" 2>&1 &
session_pids+=($!)

windows_named() {  # the program's visible windows titled exactly so
  local w
  for w in $(xdotool search --onlyvisible --classname '^vaskor$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "$1" ] && echo "$w"
  done
  return 0
}
# shot NAME WINDOW [SCALE]: the window with its frame, cut out of the whole screen.
shot() {
  local name=$1 win=$2 scale=${3:-1} info x y w h left=0 right=0 top=0 bottom=0
  sleep 0.7
  info=$(xwininfo -id "$win")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  if xprop -id "$win" _NET_FRAME_EXTENTS | grep -q '='; then
    read -r left right top bottom <<<"$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  fi
  import -window root "$dir/screen.png"
  convert "$dir/screen.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
    +repage -scale "$((scale * 100))%" "$out/linux-$name.png"
  echo "$out/linux-$name.png"
}

icon=""
find_icon() {
  icon=$(windows_named Vaskor | head -1)
  [ -n "$icon" ] && eval "$(xdotool getwindowgeometry --shell "$icon")" && [ "$Y" -ge 700 ]
}
wait_for 20 find_icon || fail "no tray icon"
menu=""
open_menu() {  # the whole main menu from a right press on the icon
  xdotool mousemove --window "$icon" 8 8 click 3
  find_menu() {
    menu=$(windows_named Vaskor | grep -vx "$icon" | head -1)
    [ -n "$menu" ]
  }
  wait_for 10 find_menu || fail "no menu"
}
find_window() {  # find_window TITLE: its id once shown
  local found=""
  look() {
    found=$(windows_named "$1" | head -1)
    [ -n "$found" ]
  }
  wait_for 10 look "$1" || fail "no window '$1'"
  echo "$found"
}

corner=$(find_window Form1)
xdotool mousemove 500 400
shot corner-button "$corner" 4

open_menu
xdotool key Down Down Down Right
sleep 0.5
# The main menu with its third submenu open: both menu windows, the screen cut to hold them.
submenu=$(windows_named Vaskor | grep -vx "$icon" | grep -vx "$menu" | head -1)
if [ -n "$submenu" ]; then
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$submenu")"
  l=$((mx < X ? mx : X)) t=$((my < Y ? my : Y))
  r=$((mx + mw > X + WIDTH ? mx + mw : X + WIDTH)) b=$((my + mh > Y + HEIGHT ? my + mh : Y + HEIGHT))
  sleep 0.5
  import -window root "$dir/screen.png"
  convert "$dir/screen.png" -crop "$((r - l))x$((b - t))+$l+$t" +repage "$out/linux-tray-menu.png"
  echo "$out/linux-tray-menu.png"
else
  shot tray-menu "$menu"
fi
xdotool key Escape Escape

# Time entry: 指定時に (last item of 時間で終了), then 指定時間後 (last of 時間後の終了).
open_menu
xdotool key Down Down Right Up Return
dialog=$(find_window タイマーの時間設定)
shot time-input "$dialog"
xdotool key Escape
wait_for 10 eval '[ -z "$(windows_named タイマーの時間設定)" ]' || fail "TimeInput stayed"
open_menu
xdotool key Down Down Down Right Up Return
dialog=$(find_window タイマーの時間設定)
shot timer-input "$dialog"
xdotool key Escape
wait_for 10 eval '[ -z "$(windows_named タイマーの時間設定)" ]' || fail "TimerInput stayed"

open_menu
xdotool key Up Up Return
dialog=$(find_window "Vaskor  -Propaty-")
shot settings "$dialog"
xdotool key Escape
wait_for 10 eval '[ -z "$(windows_named "Vaskor  -Propaty-")" ]' || fail "the settings window stayed"

# The two watches' dialogs: 作業の後で終了's two items; the figures need two readings.
open_menu
xdotool key Down Down Down Down Right Return
dialog=$(find_window プログラムの終了後)
sleep 1.5
shot work-process "$dialog"
xdotool key Escape
wait_for 10 eval '[ -z "$(windows_named プログラムの終了後)" ]' || fail "ProcessInput stayed"
open_menu
xdotool key Down Down Down Down Right Down Return
dialog=$(find_window パソコンが静かになったら)
sleep 2.5
shot work-quiet "$dialog"
xdotool key Escape
wait_for 10 eval '[ -z "$(windows_named パソコンが静かになったら)" ]' || fail "QuietInput stayed"

open_menu
xdotool key Up Up Up Return
about=""
find_about() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^vaskor$' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w")" == Vaskorの* ]] && about=$w && return 0
  done
  return 1
}
wait_for 10 find_about || fail "no About window"
shot about "$about"
xdotool key Escape

# The countdown of ３分後, restored; two ▼ leave under a minute, and 確認 opens at 30 seconds.
open_menu
xdotool key Down Down Down Right Down Down Down Down Down Down Return
countdown=""
find_countdown() {
  countdown=$(xdotool search --name ' - 残り時間 - $' 2>/dev/null | head -1)
  [ -n "$countdown" ]
}
wait_for 10 find_countdown || fail "no countdown window"
sleep 1
xdotool windowactivate --sync "$countdown"
wait_for 10 eval 'xwininfo -id "$countdown" | grep -q IsViewable' || fail "the countdown stayed minimized"
shot countdown "$countdown"
xdotool mousemove --window "$countdown" 8 24 click 1
sleep 0.3
xdotool mousemove --window "$countdown" 8 24 click 1
confirm=""
find_confirm() {
  confirm=$(windows_named 確認 | head -1)
  [ -n "$confirm" ]
}
wait_for 45 find_confirm || fail "確認 did not open"
sleep 1.5
shot confirmation "$confirm"
# Stop it: the confirmation's cancel, Yes to the question; then the program's exit.
xdotool windowactivate --sync "$confirm" key Escape
sleep 1
xdotool key Return
sleep 1
open_menu
xdotool key Up Return
sleep 1
xdotool key Return
echo "screenshots-linux.sh: done"
