#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build, unpacked into a
# scratch root with dpkg -x, and checked there:
#   1. its name and control fields (section, maintainer, dependencies found by dpkg-shlibdeps,
#      a Japanese font), and with its dependencies in, fontconfig offers a Japanese font;
#   2. exactly the files of an installed desktop program, in their places; the program
#      stripped; the theme icons crisp at every size (icon_check.py);
#   3. the desktop entry and the AppStream metadata valid, naming each other, the program
#      and its icon; lintian reports no error;
#   4. the unpacked vaskor, started under Xvfb from its installed place on a desktop that
#      says it is Wayland with X11 beside it, goes to X11 without trying Wayland and shows its
#      icon in the tray;
#   5. run as /usr/bin/vaskor (the unpacked program laid over the machine's /usr/bin in a
#      private mount namespace, so the machine itself is untouched), by root and then by an
#      unprivileged user, each keeps the settings in their own ~/.config/vaskor, neither writes
#      beside the program nor reads the VSK.INI lying there, neither touches the other's file.
#   deb_test.sh CPackConfig.cmake VERSION SOURCE_DIR
set -euo pipefail
config=$1 version=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
source "$here/../../scripts/session.sh"
trap 'session_cleanup; rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# 1. -----------------------------------------------------------------------------------------
cpack --config "$config" -B "$dir/out" >"$dir/cpack.log" 2>&1 || {
  cat "$dir/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
arch=$(dpkg --print-architecture)
deb="$dir/out/vaskor_${version}_$arch.deb"
[ -f "$deb" ] || {
  echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$dir/out")" >&2
  exit 1
}
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=vaskor" "Version=$version" "Architecture=$arch" "Section=utils"; do
  [ "$(field "${expected%%=*}")" = "${expected#*=}" ] ||
    fail "control field ${expected%%=*} is '$(field "${expected%%=*}")'"
done
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)'"
depends=$(field Depends)
for lib in libc6 libqt6widgets6 libqt6dbus6; do
  [[ ", $depends," =~ ,\ $lib\ \( ]] || fail "Depends has no versioned $lib: '$depends'"
done
# Without a font that has the glyphs every text is a row of boxes.
[[ ", $depends," == *", fonts-noto-cjk | fonts-japanese-gothic,"* ]] ||
  fail "Depends names no Japanese font: '$depends'"
installed=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n')
grep -Eq '^ii *\|(fonts-noto-cjk\||[^|]*\|(.*, )?fonts-japanese-gothic(,|$| ))' <<<"$installed" ||
  fail "neither fonts-noto-cjk nor a package that provides fonts-japanese-gothic is installed"
# Read whole first: under pipefail a reader that stops early would count as fc-list failing.
japanese=$(fc-list :lang=ja family)
[ -n "$japanese" ] || fail "with the package's dependencies in, fontconfig has no Japanese font"

# 2. -----------------------------------------------------------------------------------------
root="$dir/root"
dpkg -x "$deb" "$root"
id=io.github.vaskor.Vaskor
sizes=(16 22 24 32 48 64)
expected_files=(usr/bin/vaskor "usr/share/applications/$id.desktop"
                "usr/share/metainfo/$id.metainfo.xml" usr/share/doc/vaskor/copyright
                usr/share/doc/vaskor/changelog.gz usr/share/man/man1/vaskor.1.gz)
for n in "${sizes[@]}"; do expected_files+=("usr/share/icons/hicolor/${n}x$n/apps/vaskor.png"); done
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected_files[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "files differ from the expected:
$(diff <(echo "$wanted") <(echo "$actual") || true)"
[ -x "$root/usr/bin/vaskor" ] || fail "usr/bin/vaskor is not executable"
file -b "$root/usr/bin/vaskor" | grep -q 'ELF 64-bit.*, stripped' ||
  fail "usr/bin/vaskor: $(file -b "$root/usr/bin/vaskor")"
zcat "$root/usr/share/doc/vaskor/changelog.gz" | head -1 | grep -qF "vaskor ($version) " ||
  fail "the changelog's entry is not of version $version"
/usr/bin/python3 "$here/icon_check.py" "$source/platform/pixels.cpp" \
  "$root/usr/share/icons/hicolor" "${sizes[@]}" || fail "theme icons"

# 3. -----------------------------------------------------------------------------------------
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$dir/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$dir/appstream.log")"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "Vaskor" ] || fail "Name '$(key Name)'"
japanese() { LC_ALL=C.UTF-8 grep -qP '[\p{Han}\p{Hiragana}\p{Katakana}]' <<<"$1"; }
japanese "$(key 'Name\[ja\]')" || fail "no Japanese Name[ja]: '$(key 'Name\[ja\]')'"
japanese "$(key 'Comment\[ja\]')" || fail "no Japanese Comment[ja]: '$(key 'Comment\[ja\]')'"
[[ ";$(key Categories)" == *";Utility;"* ]] || fail "Categories '$(key Categories)'"
[ "$(key Exec)" = "vaskor" ] && [ -x "$root/usr/bin/$(key Exec)" ] || fail "Exec '$(key Exec)'"
[ -f "$root/usr/share/icons/hicolor/32x32/apps/$(key Icon).png" ] || fail "Icon '$(key Icon)'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
  grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo does not name $id and its entry"
# lintian exits non-zero on an error; the warnings are shown and let stand.
lintian --fail-on error "$deb" >"$dir/lintian.log" 2>&1 ||
  fail "lintian:
$(cat "$dir/lintian.log")"
grep -q '^E:' "$dir/lintian.log" && fail "lintian errors: $(grep '^E:' "$dir/lintian.log")"
sed 's/^/lintian: /' "$dir/lintian.log"

# 4. -----------------------------------------------------------------------------------------
session_start "$dir" || exit 1
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# A Wayland session by its variables, with no compositor behind them: Qt on its own tries the
# wayland plugin first (and says so); the program must choose X11 when the user chose nothing.
env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" \
  XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-vaskor-none \
  "$root/usr/bin/vaskor" >"$dir/vaskor.log" 2>&1 &
program=$!
session_pids+=("$program")
if wait_for 20 tray_icon_of vaskor >/dev/null; then
  kill -0 "$program" 2>/dev/null || fail "the program ended after showing its icon"
  grep -qi 'wayland' "$dir/vaskor.log" && fail "Qt tried Wayland: $(cat "$dir/vaskor.log")"
else
  fail "no tray icon of the installed vaskor: $(cat "$dir/vaskor.log")"
fi

# 5. -----------------------------------------------------------------------------------------
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
# /usr/bin/vaskor as the package puts it there, its folder writable by root (as the real one
# is), and a stray VSK.INI beside it that belongs to no one.
mkdir -p "$dir/upper" "$dir/work"
cp -p "$root/usr/bin/vaskor" "$dir/upper/vaskor"
printf '[Timer]\r\nDoing=False\r\n' >"$dir/upper/VSK.INI"
cp -p "$dir/upper/VSK.INI" "$dir/stray.ini"
# The unprivileged user reaches its own home through the scratch folder, and nothing else.
chmod 711 "$dir"
user=nobody group=$(id -gn nobody)
settings_window() { xdotool search --onlyvisible --name '^Vaskor  -Propaty-$' >/dev/null 2>&1; }
# Starts /usr/bin/vaskor as the user ($1: root or the unprivileged one) with HOME $2, and
# saves the settings through the tray menu's "設定" > "OK"; the program is ended after.
save_settings_as() {
  local who=$1 home=$2 log=$3 runtime="$2.runtime" as=()
  mkdir -p "$home" "$runtime"
  chmod 700 "$runtime"
  if [ "$who" != root ]; then
    chown "$user:$group" "$home" "$runtime"
    as=(setpriv "--reuid=$user" "--regid=$group" --clear-groups)
  fi
  env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    unshare --mount --propagation private sh -c \
    'mount -t overlay vaskor -o "lowerdir=/usr/bin,upperdir=$0/upper,workdir=$0/work" /usr/bin &&
     exec "$@"' "$dir" "${as[@]}" /usr/bin/vaskor >"$log" 2>&1 &
  program=$!
  session_pids+=("$program")
  local icon
  if icon=$(wait_for 20 tray_icon_of vaskor && tray_icon_of vaskor); then
    # The whole menu from a right press; from its top, Up twice reaches "設定".
    xdotool mousemove --window "$icon" 8 8 click 3
    # The keys go once the menu is up: sent sooner, on a busy machine, they go astray.
    menu_up() {
      local w
      for w in $(xdotool search --onlyvisible --classname '^vaskor$' 2>/dev/null); do
        [ "$w" != "$icon" ] && [ "$(xdotool getwindowname "$w")" = "Vaskor" ] && return 0
      done
      return 1
    }
    wait_for 10 menu_up || fail "$who: no menu from a right press on the tray icon"
    xdotool key Up Up Return
    if wait_for 10 settings_window; then
      xdotool key Return  # "OK"
      wait_for 10 test -s "$home/.config/vaskor/VSK.INI" ||
        fail "$who: no $home/.config/vaskor/VSK.INI after OK: $(cat "$log")"
      # OK writes its keys one by one and then closes the window: ended sooner, the program
      # would leave the file of a write under way.
      wait_for 10 eval '! settings_window' || fail "$who: the settings window stayed after OK"
    else
      fail "$who: no settings window from the tray menu"
    fi
  else
    fail "$who: no tray icon of /usr/bin/vaskor: $(cat "$log")"
  fi
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
}
# $1 saved its settings in its own folder $2/.config/vaskor, for it alone, and in nothing else.
check_own_settings() {
  local who=$1 file="$2/.config/vaskor/VSK.INI"
  grep -q '^Visible=1' "$file" 2>/dev/null || fail "$who's settings file: $(cat "$file" 2>&1)"
  grep -q '^Doing=False' "$file" 2>/dev/null && fail "$who read the VSK.INI beside the program"
  [ "$(stat -c '%U %a' "$2/.config/vaskor" 2>/dev/null)" = "$who 700" ] ||
    fail "$who's settings folder is not $who's alone: $(stat -c '%U %a' "$2/.config/vaskor" 2>&1)"
  cmp -s "$dir/stray.ini" "$dir/upper/VSK.INI" || fail "$who wrote the VSK.INI beside the program"
  [ "$(ls "$dir/upper")" = "$(printf 'VSK.INI\nvaskor')" ] ||
    fail "$who wrote beside the program: $(ls "$dir/upper")"
}
save_settings_as root "$dir/root-home" "$dir/vaskor-root.log"
check_own_settings root "$dir/root-home"
cp -p "$dir/root-home/.config/vaskor/VSK.INI" "$dir/root.ini" 2>/dev/null || true
save_settings_as "$user" "$dir/user-home" "$dir/vaskor-user.log"
check_own_settings "$user" "$dir/user-home"
cmp -s "$dir/root.ini" "$dir/root-home/.config/vaskor/VSK.INI" ||
  fail "the unprivileged user's program changed root's settings"
[ -z "$(ls -A "$dir/root-home/.config/vaskor" | grep -vx VSK.INI)" ] ||
  fail "root's settings folder holds more: $(ls -A "$dir/root-home/.config/vaskor")"

[ "$failures" -eq 0 ] || exit 1
echo "deb: all checks passed ($(stat -c %s "$deb") bytes)"
