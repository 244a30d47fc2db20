#!/usr/bin/env bash
# Installs what building and testing Vaskor needs, from Debian's packages only, by need:
#   install.sh linux     building and running the Linux program (make run)
#   install.sh windows   building vaskor.exe (make windows)
#   install.sh package   building both packages (make package)
#   install.sh           everything: both builds, Wine, the displays and tools of the tests
# Idempotent: a package that is already there is not installed again, and apt is not
# touched at all when nothing is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

base=(cmake ninja-build make googletest python3)
# A Japanese font: the program's texts are Japanese.
linux=(g++ pkg-config qt6-base-dev libxcb1-dev libsm-dev libxss-dev fonts-ipafont-gothic fontconfig)
windows=(g++-mingw-w64-i686 binutils-mingw-w64-i686)
# dpkg-shlibdeps (dpkg-dev, which calls file) finds the .deb's dependencies; CPack writes the zip.
package=(dpkg-dev file)
tests=(wine wine64 xvfb xauth openbox xfwm4 x11-utils xdotool imagemagick locales libxcb-xtest0-dev
       dbus python3-dbusmock python3-dbus trayer
       haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
       lintian desktop-file-utils appstream faketime
       fonts-noto-cjk)
foreign=()

case "${1:-all}" in
  linux) wanted=("${base[@]}" "${linux[@]}") ;;
  windows) wanted=("${base[@]}" "${windows[@]}") ;;
  package) wanted=("${base[@]}" "${linux[@]}" "${windows[@]}" "${package[@]}") ;;
  all)
    wanted=("${base[@]}" "${linux[@]}" "${windows[@]}" "${package[@]}" "${tests[@]}")
    foreign=(wine32:i386)
    ;;
  *)
    echo "usage: install.sh [linux|windows|package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${wanted[@]}" "${foreign[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ ${#foreign[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows tests need a Japanese locale: ANSI texts then use code page 932.
if [ "${1:-all}" = all ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
