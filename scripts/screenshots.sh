#!/usr/bin/env bash
# Renders every window of vaskor.exe under Wine with the Japanese locale and saves each as a
# PNG: the tray menu, the countdown window restored, the confirmation window, both
# time-entry dialogs, the settings window, the About window and the corner button. Runs on a
# private Xvfb display with openbox (scripts/with-display.sh), in a prefix of its own per dpi
# (build/screenshots-prefix-DPI), driving the program with the end-to-end test's tool.
#   screenshots.sh [--dpi N] [--out DIR]  one set (96 dpi into docs/ unless told)
#   screenshots.sh linux [...]            the Linux program's windows (screenshots-linux.sh)
#   screenshots.sh all                    builds both programs and makes every picture of
#                                         docs/: Windows at 96, 120 and 144 dpi, Linux with
#                                         IPA Gothic and with Noto Sans CJK JP (make screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = linux ]; then
  shift
  exec scripts/screenshots-linux.sh "$@"
fi
if [ "${1:-}" = all ]; then
  bash scripts/install.sh
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target vaskor
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$(nproc)" --target vaskor e2e_tool
  scripts/screenshots.sh --dpi 96 --out docs
  scripts/screenshots.sh --dpi 120 --out docs/dpi/120
  scripts/screenshots.sh --dpi 144 --out docs/dpi/144
  scripts/screenshots-linux.sh --font ipa --out docs
  scripts/screenshots-linux.sh --font noto --out docs/fonts/noto
  echo "screenshots.sh: every picture made"
  exit 0
fi
dpi=96 out=docs
while [ $# -gt 0 ]; do
  case "$1" in
    --dpi) dpi=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: screenshots.sh [--dpi N] [--out DIR] | linux [...] | all" >&2; exit 2 ;;
  esac
done
if [ -z "${VASKOR_SCREENSHOTS_DISPLAY:-}" ]; then
  export VASKOR_SCREENSHOTS_DISPLAY=1
  exec env -u DISPLAY scripts/with-display.sh bash "$0" --dpi "$dpi" --out "$out"
fi

exe=build/win32/vaskor.exe
tool=build/win32/tests/e2e/windows/e2e_tool.exe
for f in "$exe" "$tool"; do
  [ -f "$f" ] || { echo "screenshots.sh: $f is not built; run 'make windows'" >&2; exit 1; }
done
# Japanese glyphs need a font with them; Debian's IPA Gothic serves.
if ! fc-list | grep -qi 'IPAGothic\|IPAPGothic'; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      fonts-ipafont-gothic >/dev/null
  else
    echo "screenshots.sh: install fonts-ipafont-gothic for the Japanese texts" >&2
    exit 1
  fi
fi

work=$root/build/screenshots-$dpi
rm -rf "$work"
mkdir -p "$work/app" "$out"
cp "$exe" "$work/app/vaskor.exe"
# A prefix of its own per dpi, which it keeps.
# shellcheck source=session.sh
source "$root/scripts/session.sh"
wine_prefix "$root/build/screenshots-prefix-$dpi" "$dpi"

t() { wine "$tool" "$@" | tr -d '\r'; }
fail() {
  echo "screenshots.sh: $*" >&2
  wineserver -k 2>/dev/null || true
  exit 1
}
# shot NAME HWND [SCALE]: the window's rectangle cut out of the whole screen.
shot() {
  local name=$1 hwnd=$2 scale=${3:-1} rect l tp r b
  sleep 0.7
  rect=$(t info "$hwnd" | sed -E 's/.*rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) .*/\1 \2 \3 \4/')
  read -r l tp r b <<<"$rect"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$((r - l))x$((b - tp))+$l+$tp" +repage \
    -scale "$((scale * 100))%" "$out/$name.png"
  echo "$out/$name.png"
}
menu() {  # menu KEYS...: the whole main menu from the tray's right press, then keys
  t post "$MENU" 519 1 516 >/dev/null
  t menu 5000 "$@" >/dev/null || fail "no menu"
}

(cd "$work/app" && exec wine vaskor.exe) >/dev/null 2>&1 &
MENU=$(t find VaskorForm Menu 15000) || fail "vaskor.exe did not start"

corner=$(t find VaskorForm Form1 5000) || fail "no corner button"
shot corner-button "$corner" 4

t post "$MENU" 519 1 516 >/dev/null
t menu 5000 >/dev/null || fail "no menu"
shot tray-menu "$(t find '#32768' '' 3000)"
t menu 2000 escape >/dev/null

# The countdown, restored from its minimized start.
menu down down down right
t menu 3000 down down down down down down return >/dev/null
timer=$(t find VaskorForm "00:0" 5000) || fail "no countdown window"
t post "$timer" 0x112 0xF120 0 >/dev/null  # SC_RESTORE
shot countdown "$timer"
t post "$timer" 0x112 0xF020 0 >/dev/null  # SC_MINIMIZE again, out of the others' way

# Time entry: 指定時に (last item of 時間で終了), then 指定時間後 (last of 時間後の終了).
menu down down right up return
dialog=$(t find VaskorForm "タイマーの時間設定" 5000) || fail "no TimeInput"
shot time-input "$dialog"
t press "$dialog" "キャンセル"
t gone VaskorForm "タイマーの時間設定" 5000 || fail "TimeInput stayed"
menu down down down right up return
dialog=$(t find VaskorForm "タイマーの時間設定" 5000) || fail "no TimerInput"
shot timer-input "$dialog"
t press "$dialog" "キャンセル"
t gone VaskorForm "タイマーの時間設定" 5000 || fail "TimerInput stayed"

menu up up return
dialog=$(t find VaskorForm "Vaskor  -Propaty-" 5000) || fail "no settings window"
shot settings "$dialog"
t press "$dialog" "キャンセル"
t gone VaskorForm "Vaskor  -Propaty-" 5000 || fail "the settings window stayed"

menu up up up return
dialog=$(t find VaskorForm "Vaskorの" 5000) || fail "no About window"
shot about "$dialog"
t press "$dialog" "OK"

# The two watches' dialogs: 作業の後で終了's two items; the figures need two readings. A
# user's programs to list: a notepad, and a script that a command prompt runs (no window).
wine notepad >/dev/null 2>&1 &
user_notepad=$(t find Notepad '' 15000) || fail "notepad did not open"
wine cmd /c "ping -n 60 127.0.0.1 >nul" >/dev/null 2>&1 &
script=$!
menu down down down down right return
dialog=$(t find VaskorForm "プログラムの終了後" 5000) || fail "no ProcessInput"
sleep 1.5
shot work-process "$dialog"
t post "$user_notepad" 16 0 0 >/dev/null
kill "$script" 2>/dev/null || true
t press "$dialog" "キャンセル"
t gone VaskorForm "プログラムの終了後" 5000 || fail "ProcessInput stayed"
menu down down down down right down return
dialog=$(t find VaskorForm "パソコンが静かになったら" 5000) || fail "no QuietInput"
sleep 2.5
shot work-quiet "$dialog"
t press "$dialog" "キャンセル"
t gone VaskorForm "パソコンが静かになったら" 5000 || fail "QuietInput stayed"

# The confirmation: two minutes off once fewer than 2:30 remain leaves under 30 seconds.
for _ in $(seq 120); do
  caption=$(t info "$timer" | sed -E 's/.*caption=//')
  [[ $caption < "00:02:29" ]] && break
  sleep 0.5
done
t click "$timer" "▼"
t click "$timer" "▼"
check=$(t find VaskorForm "確認" 5000) || fail "確認 did not open"
sleep 1
shot confirmation "$check"
t press "$check" "キャンセル"
t answer Vaskor yes 5000 || fail "no stop question"
t gone VaskorForm "確認" 5000 || fail "確認 stayed"

menu up return
wineserver -w || true
echo "screenshots.sh: done"
