#!/usr/bin/env bash
# Runs the status-notifier tests of the Qt test program on a private session bus of their own:
# first with nothing on it, then with a stand-in watcher (python3-dbusmock) that says whether a
# host is registered. The desktop's own session bus is never reached.
#   status_notifier_test.sh path/to/qt_tests
set -euo pipefail
program=$1
dir=$(mktemp -d)
# shellcheck source=../../scripts/session.sh
source "$(dirname "$0")/../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT

session_bus "$dir" session
export DBUS_SESSION_BUS_ADDRESS=$session_bus_address

status=0
"$program" --gtest_brief=1 --gtest_filter='TrayWithoutStatusNotifier.*' || status=$?

# Debian's python3 (the first on PATH may be another one).
/usr/bin/python3 -m dbusmock org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
  org.kde.StatusNotifierWatcher >/dev/null 2>&1 &
session_pids+=($!)
watcher() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    "$@" >/dev/null 2>&1
}
for _ in $(seq 400); do
  watcher org.freedesktop.DBus.Mock.AddProperty string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered variant:boolean:true && break
  sleep 0.05
done
watcher org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
  string:IsStatusNotifierHostRegistered || { echo "the stand-in watcher did not start" >&2; exit 1; }

"$program" --gtest_brief=1 --gtest_filter='TrayWithStatusNotifier.*' || status=$?
exit "$status"
