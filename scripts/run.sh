#!/usr/bin/env bash
# Starts Vaskor on the user's display: the Linux program (build/linux/vaskor, Qt 6, shutdown
# through logind) where it is built, else vaskor.exe under Wine (scripts/run-windows.sh).
# Its settings file VSK.INI is the one beside the executable. The program is real: its
# shutdown commands and an expired countdown really shut this machine down (polkit may ask).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windows" ]; then exec bash scripts/run-windows.sh; fi
exe=build/linux/vaskor
if [ ! -x "$exe" ]; then exec bash scripts/run-windows.sh; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display: DISPLAY is not set, and Vaskor needs one for its tray icon and" \
       "windows" >&2
  exit 1
fi
exec "$exe"
