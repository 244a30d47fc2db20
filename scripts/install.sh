#!/usr/bin/env bash
# Installs what building and testing Vaskor needs, from Debian's packages only.
# Idempotent: a package that is already there is not installed again, and apt is not
# touched at all when nothing is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

native=(cmake ninja-build g++ make googletest pkg-config
        g++-mingw-w64-i686 binutils-mingw-w64-i686
        wine wine64 xvfb xauth openbox x11-utils xdotool imagemagick locales
        fonts-ipafont-gothic
        qt6-base-dev libxcb1-dev dbus python3-dbusmock trayer)
foreign=(wine32:i386)

missing=()
for p in "${native[@]}" "${foreign[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows tests need a Japanese locale: ANSI texts then use code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
