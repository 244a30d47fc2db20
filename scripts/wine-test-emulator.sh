#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests: CMake's cross-compiling emulator.
#   wine-test-emulator.sh --prefix DIR [--dpi N] program.exe [arguments...]
# The prefix is the build's own WoW64 prefix (made on first use, after wine32 is installed),
# the locale Japanese (ANSI code page 932), Wine's debug output off. Without a display an Xvfb
# display with openbox (scripts/session.sh) is started for this run alone: without a window
# manager Wine stalls about two seconds whenever a window closes. --dpi gives the prefix's screen
# that many dots per inch (its LogPixels; a prefix of its own per dpi, since the value holds for
# the prefix).
set -euo pipefail

prefix=""
if [ "${1:-}" = "--prefix" ]; then prefix=$2; shift 2; fi
dpi=""
if [ "${1:-}" = "--dpi" ]; then dpi=$2; shift 2; fi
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

xdir=""
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
trap 'session_cleanup; [ -z "$xdir" ] || rm -rf "$xdir"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  xdir=$(mktemp -d)
  session_display "$xdir" || { echo "wine-test-emulator.sh: Xvfb did not start" >&2; exit 1; }
fi

# One prefix is made once, even when tests start in parallel.
wine_prefix "$WINEPREFIX" "$dpi"
export VASKOR_TEST_DPI=${dpi:-}

status=0
wine "$@" || status=$?
# Wine's desktop process stays bound to the display it first saw; a display of our own goes
# only after the prefix's wineserver has ended.
[ -z "$xdir" ] || wineserver -w || true
exit $status
