#!/usr/bin/env bash
# The benchmark (make bench): builds the two programs through the presets, the two floor
# programs and the benchmark's helpers into build/bench/, then runs each program against its
# floor and prints one table (also written to build/bench/table.md). Not a test: it asserts
# no figure. BENCH_RUNS, BENCH_IDLE_S, BENCH_COUNTDOWN_S, BENCH_MENUS, BENCH_TICK_S and
# BENCH_PLATFORMS change what it runs (see bench/bench.py), BENCH_PROGRAMS what it measures
# (below); the defaults take about 75 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
jobs=$(nproc)

cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target vaskor
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target vaskor e2e_tool
cmake -S bench -B build/bench/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/bench/linux -j "$jobs"
cmake -S bench -B build/bench/win32 -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/bench/win32 -j "$jobs"

# The programs as built now, so that a rebuild during the run changes nothing measured; or,
# with BENCH_PROGRAMS naming a folder that holds a vaskor, a vaskor.exe and an e2e_tool.exe
# (an earlier build/bench/programs kept aside), those, to set one build against another.
b=build/bench
mkdir -p "$b/programs"
if [ -n "${BENCH_PROGRAMS:-}" ]; then
  for f in vaskor vaskor.exe e2e_tool.exe; do cp "$BENCH_PROGRAMS/$f" "$b/programs/$f"; done
else
  cp build/linux/vaskor "$b/programs/vaskor"
  cp build/win32/vaskor.exe "$b/programs/vaskor.exe"
  cp build/win32/tests/e2e/windows/e2e_tool.exe "$b/programs/e2e_tool.exe"
fi

# One session for every run (scripts/session.sh): the display with openbox, trayer at the bottom
# left (away from the corner button, wide enough for a few icons), and the private system bus
# that bench.py puts the logind stand-in on.
rm -rf "$b/session"
mkdir -p "$b/session"
chmod 700 "$b/session"
# shellcheck source=session.sh
source scripts/session.sh
session_display "$b/session" || exit 1
session_trayer bottom left --expand false --transparent false --width 96 || exit 1
session_bus "$b/session" system
export DBUS_SYSTEM_BUS_ADDRESS=$session_bus_address

/usr/bin/python3 bench/bench.py "$b/programs/vaskor" "$b/linux/floor_qt" "$b/linux/bench_xwatch" \
  "$b/programs/vaskor.exe" "$b/win32/floor_win32.exe" "$b/programs/e2e_tool.exe" "$b/run" | tee "$b/table.md"
