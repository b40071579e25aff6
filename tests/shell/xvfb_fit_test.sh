#!/usr/bin/env bash
# The real program on a virtual X screen whose Xft.dpi makes the window at
# the screen's own step larger than the work area: openbox manages it and a
# panel along the bottom edge (a window with a strut) takes part of the
# screen. The window, frame included, must lie wholly inside the work area,
# at the largest step at which it fits: its outer size in device pixels is
# the one given, give or take the rounding to whole logical pixels.
# Usage: xvfb_fit_test.sh PATH/TO/kopa DPI WIDTHxHEIGHT OUTER
set -u

here=$(dirname "$(realpath "$0")")
if [ -z "${KOPA_XVFB_INNER:-}" ]; then
  export KOPA_FIT_DPI=$2 KOPA_FIT_OUTER=$4
fi
# shellcheck source=xvfb_common.sh
source "$here/xvfb_common.sh"
xvfb_reexec "$0" "$1" 100 "${3:-}x24" openbox xdotool xwininfo xprop xmessage
kopa=$1
dpi=$KOPA_FIT_DPI
want=$KOPA_FIT_OUTER
panel=24
xvfb_workdir kopa-fit

read -r screen_w screen_h < <(xwininfo -root | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h}')
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
start_openbox || exit 1

# The panel: a window across the bottom that reserves its rows.
start_helper xmessage -name kopapanel -geometry "${screen_w}x${panel}+0+$((screen_h - panel))" \
  -buttons '' ' ' >/dev/null 2>&1
panel_wid=$(find_window 10 --classname '^kopapanel$')
[ -n "$panel_wid" ] || { fail "no panel window"; exit 1; }
xprop -id "$panel_wid" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
  "0, 0, 0, $panel, 0, 0, 0, 0, 0, 0, 0, $((screen_w - 1))"
xprop -id "$panel_wid" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, $panel"
# x, y, width, height of the work area of the first desktop.
work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ' ' | cut -d, -f1-4; }
reserved() { [ "$(work_area)" = "0,0,$screen_w,$((screen_h - panel))" ]; }
wait_for 10 reserved || { fail "the panel took no part of the screen: $(work_area)"; exit 1; }
IFS=, read -r area_x area_y area_w area_h <<<"$(work_area)"

"$kopa" >"$work/kopa.log" 2>&1 &
kopa_pid=$!
wid=$(find_window 20 --name '^ルルポ$')
[ -n "$wid" ] || { fail "no window named ルルポ"; exit 1; }

# The frame's rectangle on the screen: x y width height.
frame_rect() {
  local x y w h extents l r t b
  read -r x y w h < <(xwininfo -id "$wid" |
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
         /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}')
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"$extents"
  [ -n "${b:-}" ] || return 1
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
near() { [ "$1" -ge $(($2 - 2)) ] && [ "$1" -le $(($2 + 2)) ]; }
fits() {
  local x y w h
  read -r x y w h < <(frame_rect) || return 1
  [ "$x" -ge "$area_x" ] && [ "$y" -ge "$area_y" ] &&
    [ $((x + w)) -le $((area_x + area_w)) ] && [ $((y + h)) -le $((area_y + area_h)) ] &&
    near "$w" "$want" && near "$h" "$want"
}
if wait_for 10 fits; then
  echo "Xft.dpi $dpi on ${screen_w}x$screen_h: the window $(frame_rect) fits the work area $(work_area)"
else
  fail "Xft.dpi $dpi on ${screen_w}x$screen_h: the window $(frame_rect) (outer $want wanted) is not inside the work area $(work_area)"
fi
stop_kopa
exit $status
