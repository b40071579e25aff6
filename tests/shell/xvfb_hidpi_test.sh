#!/usr/bin/env bash
# The real program on a virtual X screen at device pixel ratio 2
# (QT_SCALE_FACTOR=2) against the same at ratio 1: the window is twice as
# large, its fills land on whole 2 by 2 blocks and match the picture at
# ratio 1, and its texts are drawn at the screen's resolution rather than
# enlarged (sharp_picture_check.py). Screenshots of the title screen and of
# the play screen after a real Enter key press (ratio 1) or a real click on
# START (ratio 2). No window manager.
# Usage: xvfb_hidpi_test.sh PATH/TO/kopa
set -u

here=$(dirname "$(realpath "$0")")
# shellcheck source=xvfb_common.sh
source "$here/xvfb_common.sh"
xvfb_reexec "$0" "$1" 100 1600x1400x24 xdotool xwininfo convert python3 "$KOPA_WINDOW_LOOK"
kopa=$1
xvfb_workdir kopa-hidpi

wid=""
# The share (0 to 1) of the window's pixels that are exactly the colour.
share() { convert "$work/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" \
  -format '%[fx:mean]' info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# The window's picture as the X server holds it (window_look), as a PNG.
shot_shows() {
  "$KOPA_WINDOW_LOOK" "$wid" save "$work/$1.ppm" && convert "$work/$1.ppm" "$work/$1.png" &&
    above "$(share "$1" "$2")" 0.3
}

# run SCALE: screenshots title-SCALE.png and play-SCALE.png.
run() {
  QT_SCALE_FACTOR=$1 "$kopa" >"$work/kopa-$1.log" 2>&1 &
  kopa_pid=$!
  wid=$(find_window 20 --name '^ルルポ$')
  [ -n "$wid" ] || { fail "scale $1: no window named ルルポ"; return 1; }
  echo "scale $1: window $(xwininfo -id "$wid" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')"
  wait_for 10 shot_shows "title-$1" 'rgb(0,0,64)' || { fail "scale $1: no title screen"; return 1; }
  if [ "$1" = 1 ]; then
    xdotool windowfocus --sync "$wid"
    xdotool key --clearmodifiers Return
  else
    # A real click on START, (170, 300)-(370, 350) of the view in logical
    # pixels, at its place on the screen: twice as far from the view's corner.
    local top
    top=$(convert "$work/title-$1.png" -crop 1x200+5+0 +repage txt:- |
      grep -m1 -i '#000040' | sed 's/^[0-9]*,\([0-9]*\):.*/\1/')
    [ -n "$top" ] || { fail "scale $1: no view in the title screenshot"; return 1; }
    xdotool mousemove --window "$wid" $((2 * 270)) $((top + 2 * 325)) click 1
  fi
  # The screenshot is taken before the first choice, while nothing moves
  # but the gauge.
  wait_for 10 shot_shows "play-$1" 'rgb(128,255,255)' || { fail "scale $1: no play screen"; return 1; }
  stop_kopa
}

run 1 && run 2 &&
  python3 "$here/sharp_picture_check.py" title-1.png play-1.png title-2.png play-2.png || status=1

[ $status -eq 0 ] && echo "xvfb hidpi: all checks passed"
exit $status
