#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or else a private Xvfb with openbox
# (scripts/session.sh) that lives as long as the command.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
dir=$(mktemp -d)
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
session_display "$dir" || { echo "with-display.sh: Xvfb did not start" >&2; exit 1; }
status=0
"$@" || status=$?
exit $status
