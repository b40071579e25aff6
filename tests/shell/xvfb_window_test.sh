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
xvfb_reexec "$0" "$1" 150 1024x768x24 openbox xdotool xwininfo xprop "$KOPA_WINDOW_LOOK"
kopa=$1
xvfb_workdir kopa-xvfb
start_openbox || exit 1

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

# look WHAT ARGS...: the window's pixels as the X server holds them now
# (window_look); keep NAME keeps its picture with the logs of a failed run.
look() { "$KOPA_WINDOW_LOOK" "$wid" "$@"; }
keep() { look save "$work/$1.ppm"; }
# Share (0 to 1) of the view's pixels that are exactly the play screen's cyan.
cyan_share() { look share 0 "$top" 550 400 80FFFF; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# The title screen's dark blue below the menu bar: where the view begins.
title_shown() { top=$(look first 5 0 120 000040) && [ -n "$top" ]; }
play_shown() { above "$(cyan_share)" 0.3; }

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
  wait_for 10 title_shown || { keep enter-title; fail "enter: no title screen in the window"; }
  if [ -n "$top" ]; then
    above "$(cyan_share)" 0.01 && fail "enter: cyan before the key"
    # A real key press (XTEST) into the focused window.
    xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
    xdotool key --clearmodifiers Return
    wait_for 10 play_shown || { keep enter-play; fail "enter: no play screen after Enter"; }
  fi
  # Alt+F opens the File menu, X in it is the exit command: the program ends.
  xdotool key --clearmodifiers alt+f x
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
  wait_for 10 title_shown || { keep click-title; fail "click: no title screen in the window"; }
  if [ -n "$top" ]; then
    xdotool mousemove --window "$wid" 270 $((top + 325)) click 1
    wait_for 10 play_shown || { keep click-play; fail "click: no play screen after the click on START"; }
    # The gauge's bar, white before the first choice, shrinks from the left
    # a strip a tick: along a row through it, black and then white only. A
    # window that showed its old picture after being restored would keep the
    # old bar beside the black strips painted since (white, black, white).
    gauge_whole() {
      look runs 380 $((top + 55)) 80 | tr ' ' '\n' |
        awk -F x '{
               if ($1 == "FFFFFF") white = 1
               else if ($1 != "000000") other = 1
               else if (white) mixed = 1
             }
             END { exit mixed || other }' || { keep "$1"; return 1; }
    }
    gauge_whole click-play || fail "play: the gauge is not a black track and one white bar"
    # The game ticks on, unpainted, while minimised: it writes nothing to the
    # X server then (the bytes the process writes, from /proc), where in
    # sight each tick sends the strip it painted. Restored, it is painted
    # whole. The two seconds counted are real time, which is what is
    # measured: twenty ticks each.
    written() { awk '/^wchar:/ {print $2}' "/proc/$kopa_pid/io"; }
    # Nothing written for a tenth of a second: the paints in flight are done.
    quiet() {
      local before
      before=$(written)
      sleep 0.1
      [ "$(written)" = "$before" ]
    }
    shown_writes=$(written)
    sleep 1
    shown_writes=$(($(written) - shown_writes))
    [ "$shown_writes" -gt 0 ] || fail "play: a second in sight wrote nothing"
    gauge=$(look runs 380 $((top + 55)) 80)
    timeout 10 xdotool windowminimize --sync "$wid" || fail "the window could not be minimised"
    wait_for 5 quiet || fail "minimised: the program never stopped writing"
    hidden_writes=$(written)
    sleep 1
    hidden_writes=$(($(written) - hidden_writes))
    # A wake-up of Qt's event loop is an 8-byte write to an eventfd, and an X
    # event arriving late may cause one; twenty ticks' paints, however small,
    # are twenty requests of at least 24 bytes each, 480 in all.
    [ "$hidden_writes" -lt 240 ] || fail "minimised: $hidden_writes bytes written in a second"
    timeout 10 xdotool windowactivate --sync "$wid" || fail "the window could not be restored"
    # Painted again since: the gauge has moved on from where it was hidden.
    gauge_moved() { [ "$(look runs 380 $((top + 55)) 80)" != "$gauge" ]; }
    wait_for 5 gauge_moved || { keep restored; fail "restored: the gauge stands still"; }
    gauge_whole restored || fail "restored: the window shows its old gauge beside new strips"
  fi
  stop_kopa
fi

[ $status -eq 0 ] && echo "xvfb window: all checks passed"
exit $status
