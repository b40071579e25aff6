#!/usr/bin/env bash
# The real program on a virtual X screen with a window manager (openbox):
# the window titled ルルポ appears with an outer frame of 550 by 550 pixels
# that cannot be resized or maximised; a real Enter key press, and in a
# second run a real click on START, lead to the play screen, whose light
# cyan background (128, 255, 255) a screenshot shows; Alt+F, X ends the
# program. Minimised in play the game writes nothing to the X server;
# restored, the window shows the whole picture as it is then.
# Usage: xvfb_window_test.sh PATH/TO/kopa
set -u

here=$(dirname "$(realpath "$0")")
# shellcheck source=xvfb_common.sh
source "$here/xvfb_common.sh"
xvfb_reexec "$0" "$1" 150 1024x768x24 openbox xdotool xwininfo xprop import convert
kopa=$1
openbox_pid=""
extra_cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
}
xvfb_workdir kopa-xvfb

openbox --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
openbox_pid=$!
wait_for 15 test -e "$work/openbox-ready" || { fail "openbox did not start"; exit 1; }

wid=""
start_kopa() {
  "$kopa" >"$work/kopa-$1.log" 2>&1 &
  kopa_pid=$!
  # The caption becomes ルルポ at the first paint.
  wid=$(find_window 20 --name '^ルルポ$')
  [ -n "$wid" ] || { fail "$1: no window named ルルポ"; return 1; }
}

outer_size() {
  local w h extents l r t b
  w=$(xwininfo -id "$wid" | awk '/^ *Width:/ {print $2}')
  h=$(xwininfo -id "$wid" | awk '/^ *Height:/ {print $2}')
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"$extents"
  [ -n "${b:-}" ] || return 1
  echo "$((w + l + r))x$((h + t + b))"
}
outer_is_550() { [ "$(outer_size)" = "550x550" ]; }

shot() { import -window "$wid" "$work/$1.png"; }
# Row of the screenshot where the view begins: the title screen's dark
# blue (0, 0, 64) below the menu bar.
view_top() {
  convert "$work/$1.png" -crop 1x120+5+0 +repage txt:- |
    grep -m1 -i '#000040' | sed 's/^[0-9]*,\([0-9]*\):.*/\1/'
}
# Share (0 to 1) of the view's pixels that are exactly the play screen's cyan.
cyan_share() {
  convert "$work/$1.png" -crop "550x400+0+$2" +repage \
    -fill black +opaque 'rgb(128,255,255)' -fill white -opaque 'rgb(128,255,255)' \
    -format '%[fx:mean]' info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
title_shown() { shot "$1" && top=$(view_top "$1") && [ -n "$top" ]; }
play_shown() { shot "$1" && above "$(cyan_share "$1" "$top")" 0.3; }

# First run: the frame, then Enter.
if start_kopa enter; then
  wait_for 5 outer_is_550 || fail "outer frame is $(outer_size), not 550x550"
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  [ -n "$min" ] && [ "$min" = "$max" ] || fail "window can be resized ($hints)"
  actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
  grep -q MAXIMIZE <<<"$actions" && fail "window can be maximised ($actions)"
  grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" || fail "window cannot be minimised ($actions)"

  top=""
  wait_for 10 title_shown enter-title || fail "enter: no title screen in the window"
  if [ -n "$top" ]; then
    above "$(cyan_share enter-title "$top")" 0.01 && fail "enter: cyan before the key"
    # A real key press (XTEST) into the focused window.
    xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
    xdotool key --clearmodifiers Return
    # START waits 10 ticks (0.5 s) before the play screen comes up.
    sleep 0.6
    wait_for 10 play_shown enter-play || fail "enter: no play screen after Enter"
  fi
  # Alt+F opens the File menu, X in it is the exit command: the program ends.
  xdotool key --clearmodifiers alt+f
  sleep 0.3
  xdotool key --clearmodifiers x
  exited() { ! kill -0 "$kopa_pid"; }
  if wait_for 5 exited; then
    wait "$kopa_pid"
    rc=$?
    [ $rc -eq 0 ] || fail "exit command: the program ended with $rc"
    kopa_pid=""
  else
    fail "exit command: the program is still running"
  fi
  stop_kopa
fi

# Second run: a click on START, the rectangle (170, 300)-(370, 350) of the view.
if start_kopa click; then
  top=""
  wait_for 10 title_shown click-title || fail "click: no title screen in the window"
  if [ -n "$top" ]; then
    xdotool mousemove --window "$wid" 270 $((top + 325)) click 1
    sleep 0.6
    wait_for 10 play_shown click-play || fail "click: no play screen after the click on START"
    # The gauge's bar, white before the first choice, shrinks from the left
    # a strip a tick: along a row through it, black and then white only. A
    # window that showed its old picture after being restored would keep the
    # old bar beside the black strips painted since (white, black, white).
    gauge_whole() {
      shot "$1" && convert "$work/$1.png" -crop "80x1+380+$((top + 55))" +repage txt:- |
        awk 'NR > 1 {
               if ($0 ~ /#FFFFFF/) white = 1
               else if ($0 !~ /#000000/) other = 1
               else if (white) mixed = 1
             }
             END { exit mixed || other }'
    }
    gauge_whole click-play || fail "play: the gauge is not a black track and one white bar"
    # The game ticks on, unpainted, while minimised: it writes nothing to the
    # X server then (the bytes the process writes, from /proc), where in
    # sight each tick sends the strip it painted. Restored, it is painted
    # whole.
    written() { awk '/^wchar:/ {print $2}' "/proc/$kopa_pid/io"; }
    shown_writes=$(written)
    sleep 1
    shown_writes=$(($(written) - shown_writes))
    [ "$shown_writes" -gt 0 ] || fail "play: a second in sight wrote nothing"
    timeout 10 xdotool windowminimize --sync "$wid" || fail "the window could not be minimised"
    sleep 0.3
    hidden_writes=$(written)
    sleep 1
    hidden_writes=$(($(written) - hidden_writes))
    [ "$hidden_writes" -eq 0 ] || fail "minimised: $hidden_writes bytes written in a second"
    timeout 10 xdotool windowactivate --sync "$wid" || fail "the window could not be restored"
    sleep 0.3
    gauge_whole restored || fail "restored: the window shows its old gauge beside new strips"
  fi
  stop_kopa
fi

[ $status -eq 0 ] && echo "xvfb window: all checks passed"
exit $status
