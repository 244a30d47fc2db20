#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or else a private Xvfb with openbox that
# lives as long as the command.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
for n in $(seq 20 89); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then break; fi
done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${n}" ] && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
wm=$!
status=0
"$@" || status=$?
kill "$wm" "$xvfb" 2>/dev/null || true
exit $status
