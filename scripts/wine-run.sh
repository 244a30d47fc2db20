#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests: CMake's cross-compiling emulator.
#   wine-run.sh --prefix DIR program.exe [arguments...]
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
cleanup() { for p in "${xpids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then break; fi
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${n}" ] && break; sleep 0.05; done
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
exit $status
