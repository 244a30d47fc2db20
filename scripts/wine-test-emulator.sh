#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests: CMake's cross-compiling emulator.
#   wine-test-emulator.sh --prefix DIR program.exe [arguments...]
# The prefix is the build's own WoW64 prefix (made on first use, after wine32 is installed),
# the locale Japanese (ANSI code page 932), Wine's debug output off. Without a display an Xvfb
# display with openbox is started for this run alone: without a window manager Wine stalls
# about two seconds whenever a window closes.
set -euo pipefail

prefix=""
if [ "${1:-}" = "--prefix" ]; then prefix=$2; shift 2; fi
[ -n "$prefix" ] || prefix="${WINEPREFIX:-$PWD/wineprefix}"
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 2>/dev/null || sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8

xpids=()
xdir=""
cleanup() {
  for p in "${xpids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "$xdir" ] || rm -rf "$xdir"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself, so that tests started together never share one.
  xdir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
  xpids+=($!)
  for _ in $(seq 200); do [ -s "$xdir/display" ] && break; sleep 0.05; done
  [ -s "$xdir/display" ] || { echo "wine-test-emulator.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(tr -dc 0-9 <"$xdir/display")"
  openbox >/dev/null 2>&1 &
  xpids+=($!)
fi

# One prefix is made once, even when tests start in parallel.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
) 9>"$WINEPREFIX.lock"

status=0
wine "$@" || status=$?
# Wine's desktop process stays bound to the display it first saw; a display of our own goes
# only after the prefix's wineserver has ended.
[ -z "$xdir" ] || wineserver -w || true
exit $status
