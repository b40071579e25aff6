#!/usr/bin/env bash
# The real program on a virtual X screen behaving like a careful desktop
# program, without a window manager and then under openbox, with real key
# presses and clicks (xdotool) and its picture read back from screenshots:
# - keys pressed with Alt are no game keys: Alt+Return leaves the title,
#   Alt+Up and Alt+Down the level, Alt+D the piece as they were;
# - the menu bar's keyboard mode is in sight and gives the keys back: after a
#   lone Alt tap the menu bar's picture changes, and D chooses 1 after Alt
#   then Esc, after Alt+F then Esc twice, and after a menu opened and closed
#   with the mouse;
# - Qt's own -display option names the display;
# - the font warning: silent with the fonts installed under ja_JP.UTF-8 and
#   C.UTF-8, one line with an empty font configuration;
# - the file choosers leave an empty HOME empty but for the player's file;
# - a display that refuses the connection ends the program with one line.
# Usage: xvfb_manners_test.sh PATH/TO/kopa
set -u

here=$(dirname "$(realpath "$0")")
# shellcheck source=xvfb_common.sh
source "$here/xvfb_common.sh"
xvfb_reexec "$0" "$1" 240 1024x768x24 openbox xdotool xwininfo import convert xauth
kopa=$1
progress_tool=$(dirname "$kopa")/kopa_progress
openbox_pid=""
refusing_pid=""
extra_cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$refusing_pid" ] && kill "$refusing_pid" 2>/dev/null && wait "$refusing_pid" 2>/dev/null
}
xvfb_workdir kopa-manners
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# Every level cleared: the title shows the level selector.
"$progress_tool" write "$work/brb.dat" 5 38 41 29 33 24 >/dev/null ||
  { fail "cannot write brb.dat"; exit 1; }
cp "$work/brb.dat" "$work/cleared.dat"

wid=""
top=""
run=0
# start_kopa NAME [ENV=VALUE...] [-- ARGS...]: the program with its window up.
start_kopa() {
  local name=$1 environment=() args=()
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do environment+=("$1"); shift; done
  [ "${1:-}" = "--" ] && { shift; args=("$@"); }
  run=$((run + 1))
  cp "$work/cleared.dat" "$work/brb.dat"
  env "${environment[@]}" "$kopa" "${args[@]}" >"$work/$name.out" 2>"$work/$name.err" &
  kopa_pid=$!
  # Found by its class: under a locale this system lacks, the old WM_NAME
  # property of the caption is not UTF-8.
  wid=$(find_window 20 --onlyvisible --classname '^kopa$')
  [ -n "$wid" ] || { fail "$name: no window"; return 1; }
  top=""
  wait_for 10 title_shown "$name-title" || { fail "$name: no title screen"; return 1; }
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  # The caption changes at the first paint; the view is running from then on.
  wait_for 10 captioned || { fail "$name: the caption never became ルルポ"; return 1; }
}
captioned() { [ "$(xdotool getwindowname "$wid")" = "ルルポ" ]; }

shot() { import -window "$wid" "$work/$1.png"; }
# The hex colour of a pixel of a screenshot, in view coordinates.
pixel() {
  convert "$work/$1.png" -crop "1x1+$2+$(($3 + top))" +repage -format '%[hex:p{0,0}]' info: |
    cut -c1-6
}
# A signature of a part of a screenshot: X Y W H in view coordinates.
region() {
  convert "$work/$1.png" -crop "$4x$5+$2+$(($3 + top))" +repage -format '%#' info:
}
menu_bar() { convert "$work/$1.png" -crop "300x${top}+0+0" +repage -format '%#' info:; }
title_shown() {
  shot "$1" || return 1
  top=$(convert "$work/$1.png" -crop 1x120+5+0 +repage txt:- |
    grep -m1 -i '#000040' | sed 's/^[0-9]*,\([0-9]*\):.*/\1/')
  [ -n "$top" ]
}
play_shown() { shot "$1" && [ "$(pixel "$1" 5 5)" = "80FFFF" ]; }
# The level selector's strip and the board with the piece.
level_of() { region "$1" 195 400 150 30; }
board_of() { region "$1" 50 170 440 340; }
# No number chosen: the six boxes unlit and the gauge white.
nothing_chosen() {
  local i
  [ "$(pixel "$1" 458 55)" = "FFFFFF" ] || return 1
  for i in 0 1 2 3 4 5; do
    [ "$(pixel "$1" $((84 + 40 * i)) 104)" != "FFFF00" ] || return 1
  done
}
# 1 chosen: its box lights yellow, or the gauge has turned red.
one_chosen() {
  shot "$1" || return 1
  [ "$(pixel "$1" 84 104)" = "FFFF00" ] || [ "$(pixel "$1" 458 55)" = "FF0000" ]
}
press() { xdotool key --clearmodifiers "$@"; }
# The first beat of level 1 lasts 5 s from the play screen, which comes half
# a second after Enter. A check of D that comes later than that says nothing
# (on a loaded machine screenshots take long): the scenario is played again.
beat_ms=4500
started_ns=0
start_game() {
  started_ns=$(date +%s%N)
  press Return
  sleep 0.6
  wait_for 10 play_shown "$1-play" || { fail "$1: no play screen after Enter"; return 1; }
}
ms_since_start() { echo $((($(date +%s%N) - started_ns) / 1000000)); }
# d_chooses_one WHAT: D chooses 1; status 2 when D came too late to tell.
d_chooses_one() {
  local late=0
  [ "$(ms_since_start)" -lt $beat_ms ] || late=1
  press d
  wait_for 3 one_chosen "$1-chosen" && return 0
  [ $late = 1 ] && return 2
  fail "$1: D did not choose 1"
}
# again SCENARIO MODE: the scenario, played again while its D came too late
# (three times at most).
again() {
  local try
  for try in 1 2 3; do
    "$1" "$2"
    [ $? = 2 ] || return 0
    echo "$2: $1 too slow to tell (try $try), played again" >&2
  done
  fail "$2: $1 was too slow to tell three times"
}

# The Alt combinations on the title and in play, and a lone Alt tap.
alt_keys() {
  local mode=$1 name="$1-alt" level
  start_kopa "$name" || { stop_kopa; return; }
  level=$(level_of "$name-title")
  press alt+Return
  sleep 0.8
  shot "$name-alt-return"
  [ "$(pixel "$name-alt-return" 5 5)" = "000040" ] || fail "$mode: Alt+Return left the title"
  press alt+Up
  sleep 0.4
  shot "$name-alt-up"
  [ "$(level_of "$name-alt-up")" = "$level" ] || fail "$mode: Alt+Up changed the level"
  # Up alone does raise it, and Alt+Down does not lower it again.
  press Up
  sleep 0.4
  shot "$name-up"
  level=$(level_of "$name-up")
  [ "$level" != "$(level_of "$name-alt-up")" ] || fail "$mode: Up did not raise the level"
  press alt+Down
  sleep 0.4
  shot "$name-alt-down"
  [ "$(level_of "$name-alt-down")" = "$level" ] || fail "$mode: Alt+Down changed the level"

  start_game "$name" || { stop_kopa; return; }
  local board
  board=$(board_of "$name-play")
  press alt+d
  sleep 0.6
  shot "$name-alt-d"
  nothing_chosen "$name-alt-d" || fail "$mode: Alt+D chose a number"
  [ "$(board_of "$name-alt-d")" = "$board" ] || fail "$mode: Alt+D moved the piece"

  # A lone Alt tap: the keyboard goes to the menu bar, which shows it.
  local bar
  bar=$(menu_bar "$name-alt-d")
  press alt
  sleep 0.4
  shot "$name-alt-tap"
  [ "$(menu_bar "$name-alt-tap")" != "$bar" ] || {
    # Or the tap took nothing away.
    d_chooses_one "$mode: after a lone Alt tap the menu bar looks the same, and"
    local tapped=$?
    [ $tapped = 2 ] && { stop_kopa; return 2; }
  }
  press Escape
  sleep 0.3
  shot "$name-alt-esc"
  [ "$(menu_bar "$name-alt-esc")" = "$bar" ] || fail "$mode: Esc left the menu bar highlighted"
  d_chooses_one "$mode: Alt then Esc"
  local chosen=$?
  stop_kopa
  return $chosen
}

# Alt+F opens the File menu; Esc closes it, a second Esc leaves the menu bar.
alt_f_escapes() {
  local mode=$1 name="$1-altf"
  start_kopa "$name" && start_game "$name" || { stop_kopa; return; }
  press alt+f
  sleep 0.4
  press Escape
  sleep 0.3
  press Escape
  sleep 0.3
  d_chooses_one "$mode: Alt+F, Esc, Esc"
  local chosen=$?
  stop_kopa
  return $chosen
}

# The File menu opened and closed again with clicks on its title.
menu_by_mouse() {
  local mode=$1 name="$1-mouse" bar
  start_kopa "$name" && start_game "$name" || { stop_kopa; return; }
  bar=$(menu_bar "$name-play")
  xdotool mousemove --window "$wid" 20 $((top / 2)) click 1
  sleep 0.4
  xdotool mousemove --window "$wid" 20 $((top / 2)) click 1
  sleep 0.4
  # The pointer away from the menu bar, as a player's hand goes back.
  xdotool mousemove --window "$wid" 300 $((top + 520))
  sleep 0.2
  shot "$name-closed"
  [ "$(menu_bar "$name-closed")" = "$bar" ] || fail "$mode: the menu bar stayed highlighted"
  d_chooses_one "$mode: a menu opened and closed with the mouse"
  local chosen=$?
  stop_kopa
  return $chosen
}

for mode in bare openbox; do
  if [ $mode = openbox ]; then
    openbox --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_for 15 test -e "$work/openbox-ready" || { fail "openbox did not start"; break; }
  fi
  again alt_keys $mode
  again alt_f_escapes $mode
  again menu_by_mouse $mode
done

# Qt's own -display option is a display, with DISPLAY unset.
display=$DISPLAY
if start_kopa display-option -u DISPLAY -- -display "$display"; then
  [ -s "$work/display-option.err" ] && fail "-display: said $(cat "$work/display-option.err")"
fi
stop_kopa

# The font warning: nothing with the fonts, one line without any font.
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/no-fonts.conf"
missing="kopa: Japanese font IPAPGothic not found, the menus and dialogs will show boxes (install fonts-ipafont-gothic)"
for locale in ja_JP.UTF-8 C.UTF-8; do
  if start_kopa "fonts-$locale" LANG="$locale"; then
    [ -s "$work/fonts-$locale.err" ] &&
      fail "$locale with the fonts: said $(cat "$work/fonts-$locale.err")"
  fi
  stop_kopa
  if start_kopa "no-fonts-$locale" LANG="$locale" FONTCONFIG_FILE="$work/no-fonts.conf"; then
    [ "$(cat "$work/no-fonts-$locale.err")" = "$missing" ] ||
      fail "$locale without fonts: said '$(cat "$work/no-fonts-$locale.err")'"
  fi
  stop_kopa
done

# The file choosers with an empty HOME: opened and cancelled, then a save
# to a file of the player's choosing there. Nothing else appears under HOME.
home=$work/home
mkdir "$home"
if start_kopa dialogs -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home"; then
  dialog_up() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
  press ctrl+o
  wait_for 5 dialog_up "開く" || fail "dialogs: no file chooser for Ctrl+O"
  press Escape
  wait_for 5 dialog_up "ルルポ" || fail "dialogs: the chooser did not close"
  press ctrl+s
  wait_for 5 dialog_up "名前を付けて保存" || fail "dialogs: no file chooser for Ctrl+S"
  sleep 0.3
  xdotool type --delay 20 "$home/mine.kopa"
  press Return
  wait_for 5 test -e "$home/mine.kopa" || fail "dialogs: the document was not saved"
  wait_for 5 dialog_up "ルルポ" || fail "dialogs: the chooser did not close after saving"
  # Closed the way a player closes it: the menu's exit command.
  press alt+f
  sleep 0.3
  press x
  exited() { ! kill -0 "$kopa_pid" 2>/dev/null; }
  wait_for 5 exited || fail "dialogs: the exit command did not end the program"
  wait "$kopa_pid" 2>/dev/null
  kopa_pid=""
  left=$(cd "$home" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "./mine.kopa " ] || fail "dialogs: HOME holds $left"
fi
stop_kopa

# A display that is there but refuses the connection (no cookie for it).
exec 3>"$work/refusing.display"
xauth -q -f "$work/server.auth" add :0 . "$(mcookie)" 2>/dev/null
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp >/dev/null 2>&1 &
refusing_pid=$!
exec 3>&-
wait_for 10 test -s "$work/refusing.display" || fail "the refusing display did not start"
refusing=":$(head -1 "$work/refusing.display")"
err=$(env XAUTHORITY="$work/no-cookie" DISPLAY="$refusing" timeout 20 "$kopa" 2>&1 >/dev/null)
rc=$?
[ $rc -eq 1 ] || fail "refused display: ended with $rc, not 1"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "refused display: said more than one line: $err"
case "$err" in
  "kopa: cannot open the display (DISPLAY=$refusing): "*) ;;
  *) fail "refused display: said '$err'" ;;
esac

[ $status -eq 0 ] && echo "xvfb manners: all checks passed"
exit $status
