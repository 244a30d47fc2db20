#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or else a private Xvfb with openbox that
# lives as long as the command.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
# Xvfb picks a free display itself (-displayfd), so that runs started together never share
# one display and then lose it when the first of them ends.
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "with-display.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
status=0
"$@" || status=$?
exit $status
