#!/usr/bin/env bash
# The corner button of the real Linux program at 96 and at 144 dpi (Xft.dpi in the server's
# resources, as a desktop sets it; Qt scales by 1.5 then), on a 1024x768 Xvfb with openbox:
# the X window lies flush with the screen's top-right corner (x + width = 1024, y = 0), is the
# picture's 16x14 pixels (1.5 enlarges by the whole factor 1), and its pixels on the screen are
# those of the 96 dpi run, where the picture is drawn unscaled: none smoothed, none cut off.
#   corner_scale_test.sh path/to/vaskor
set -euo pipefail
vaskor=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# run DPI: the program on a fresh display at that Xft.dpi; leaves DIR/corner-DPI.png (the
# screen's top-right 16x14 pixels) and prints the window's "x y width height".
run() (
  local dpi=$1
  source "$(dirname "$0")/../../../scripts/session.sh"
  session_dir=$dir/$dpi
  mkdir -p "$session_dir"
  session_xvfb "$session_dir"
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
  session_wm
  vaskor_start "$vaskor"
  corner_window() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1; }
  wait_for 15 corner_window >/dev/null || fail "$dpi dpi: no corner button"
  local w
  w=$(corner_window)
  geometry() {
    xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /Width:/ { width = $NF } /Height:/ { height = $NF } END { print x, y, width, height }'
  }
  # Placed and painted: at its place, and more than one colour in the corner.
  painted() {
    [ "$(geometry)" = "1008 0 16 14" ] || return 1
    import -window root -crop 16x14+1008+0 +repage "$dir/corner-$dpi.png" 2>/dev/null &&
      [ "$(convert "$dir/corner-$dpi.png" -format %k info:)" -gt 1 ]
  }
  wait_for 15 painted || fail "$dpi dpi: the corner button at $(geometry) (x y width height)"
  geometry
)

for dpi in 96 144; do
  at=$(run "$dpi")
  echo "$dpi dpi: $at"
  read -r x y width height <<<"$at"
  [ $((x + width)) = 1024 ] && [ "$y" = 0 ] && [ "$width" = 16 ] && [ "$height" = 14 ] ||
    { echo "FAIL: $dpi dpi: the corner button at $at" >&2; exit 1; }
done
differ=$(compare -metric AE "$dir/corner-96.png" "$dir/corner-144.png" null: 2>&1) || true
[ "$differ" = 0 ] || { echo "FAIL: at 144 dpi $differ of the picture's pixels differ" >&2; exit 1; }
echo "PASS"
