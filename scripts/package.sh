#!/usr/bin/env bash
# Builds the two packages from the project's presets and leaves them in build/:
#   build/vaskor_<version>_amd64.deb    the Linux program (CPack DEB, build/linux)
#   build/vaskor-<version>-win32.zip    vaskor.exe and its README.txt (CPack ZIP, build/win32)
# Only the programs are built, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh package
jobs=$(nproc)
out=$PWD/build
for preset in linux win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target vaskor
  # CPack's work folder stays in the build folder; only the package goes to build/.
  cpack --config "build/$preset/CPackConfig.cmake" -B "build/$preset/packages" >/dev/null
  for f in build/"$preset"/packages/vaskor[_-]*.{deb,zip}; do
    [ -e "$f" ] || continue
    mv -f "$f" "$out/"
    echo "package: build/$(basename "$f") ($(stat -c %s "$out/$(basename "$f")") bytes)"
  done
done
