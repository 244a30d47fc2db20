#!/usr/bin/env bash
# Starts build/win32/vaskor.exe under Wine on the user's display, in a Wine prefix of the
# project (build/wine-run-prefix, made on first use), with the Japanese locale. The settings
# file VSK.INI is the one beside the exe.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/win32/vaskor.exe
if [ ! -f "$exe" ]; then
  echo "run-windows.sh: $exe is not built; run 'make windows' first" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run-windows.sh: no display: DISPLAY is not set, and Vaskor needs one for its tray icon and" \
       "windows" >&2
  exit 1
fi
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "run-windows.sh: the ja_JP.UTF-8 locale is missing (scripts/install.sh makes it); Japanese" \
       "texts in the system code page will be wrong" >&2
fi
# shellcheck source=session.sh
source scripts/session.sh
[ -f build/wine-run-prefix/system.reg ] ||
  echo "run-windows.sh: making the Wine prefix build/wine-run-prefix (once)"
wine_prefix "$PWD/build/wine-run-prefix"
cd build/win32
exec wine vaskor.exe
