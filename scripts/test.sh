#!/usr/bin/env bash
# Builds both presets and runs every test: natively, then the cross build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
jobs=$(nproc)

# Warnings in the project's own code fail the build here.
cmake --preset linux -DVASKOR_WERROR=ON >/dev/null
cmake --build --preset linux -j "$jobs"
cmake --preset win32 -DVASKOR_WERROR=ON >/dev/null
cmake --build --preset win32 -j "$jobs"

status=0
ctest --preset linux -j "$jobs" || status=1
scripts/with-display.sh ctest --preset win32 -j "$jobs" || status=1
exit $status
