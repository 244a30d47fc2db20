#!/usr/bin/env bash
# Runs the logind tests of the Qt test program against python3-dbusmock's logind template on a
# private bus of their own; the machine's system bus and its logind are never reached.
#   logind_test.sh path/to/qt_tests
set -euo pipefail
program=$1
dir=$(mktemp -d)
# shellcheck source=../../scripts/session.sh
source "$(dirname "$0")/../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT

socket=$dir/system.sock
# A session-type bus: anyone of this user may own names on it, logind's included.
session_bus "$dir" system
export DBUS_SYSTEM_BUS_ADDRESS=$session_bus_address
export VASKOR_LOGIND_BUS=$socket
unset DBUS_SESSION_BUS_ADDRESS

# Debian's python3 (the first on PATH may be another one).
/usr/bin/python3 -m dbusmock --system --template logind -l "$dir/logind.log" >/dev/null 2>&1 &
session_pids+=($!)
for _ in $(seq 400); do
  if dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 \
      2>/dev/null | grep -q "boolean true"; then
    break
  fi
  sleep 0.05
done

status=0
"$program" --gtest_brief=1 --gtest_filter='*LogindBusTest*' || status=$?
[ "$status" -eq 0 ] || { echo "--- logind stand-in log:"; cat "$dir/logind.log" || true; }
exit "$status"
