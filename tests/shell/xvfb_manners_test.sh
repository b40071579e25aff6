#!/usr/bin/env bash
# The real program on a virtual X screen behaving like a careful desktop
# program, without a window manager and then under openbox, with real key
# presses and clicks (xdotool) and its picture read back from the X server
# (window_look). Every check waits for what it needs to see, and a check that
# a key did nothing comes after a later key's effect was seen:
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
xvfb_reexec "$0" "$1" 240 1024x768x24 openbox xdotool xauth "$KOPA_WINDOW_LOOK"
kopa=$1
progress_tool=$(dirname "$kopa")/kopa_progress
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
  wait_for 10 title_shown || { fail "$name: no title screen"; return 1; }
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  # The caption changes at the first paint; the view is running from then on.
  wait_for 10 captioned || { fail "$name: the caption never became ルルポ"; return 1; }
}
captioned() { [ "$(xdotool getwindowname "$wid")" = "ルルポ" ]; }

# look WHAT ARGS...: the window's pixels as the X server holds them now.
look() { "$KOPA_WINDOW_LOOK" "$wid" "$@"; }
# keep NAME: the window's picture, kept with the logs of a failed run.
keep() { look save "$work/$1.ppm"; }
# The colour of a pixel, and a fingerprint of an area, in view coordinates.
pixel() { look pixel "$1" $(($2 + top)); }
region() { look area "$1" $(($2 + top)) "$3" "$4"; }
menu_bar() { look area 0 0 300 "$top"; }
# The title screen's dark blue below the menu bar: where the view begins.
title_shown() { top=$(look first 5 0 120 000040) && [ -n "$top" ]; }
play_shown() { [ "$(pixel 5 5)" = "80FFFF" ]; }
# The level selector's strip. An arrow shows pressed (FF8080) from the key
# until the title's refresh, while the title takes no keys: a level is
# settled once neither arrow shows pressed.
level_of() { region 195 400 150 30; }
settled() { [ "$(pixel 199 404)" != FF8080 ] && [ "$(pixel 319 404)" != FF8080 ]; }
level_is() { settled && [ "$(level_of)" = "$1" ]; }
level_is_none_of() {
  local now level
  settled && now=$(level_of) || return 1
  for level in "$@"; do [ "$now" != "$level" ] || return 1; done
}
bar_is() { [ "$(menu_bar)" = "$1" ]; }
bar_is_not() { [ "$(menu_bar)" != "$1" ]; }
# No number chosen: the six boxes unlit and the gauge white, as it is only
# before the first choice.
nothing_chosen() {
  local i
  [ "$(pixel 458 55)" = "FFFFFF" ] || return 1
  for i in 0 1 2 3 4 5; do
    [ "$(pixel $((84 + 40 * i)) 104)" != "FFFF00" ] || return 1
  done
}
# 1 chosen: its box lights yellow, or the gauge has turned red.
one_chosen() { [ "$(pixel 84 104)" = "FFFF00" ] || [ "$(pixel 458 55)" = "FF0000" ]; }
press() { xdotool key --clearmodifiers "$@"; }
start_game() {
  press Return
  wait_for 10 play_shown || { keep "$1-no-play"; fail "$1: no play screen after Enter"; return 1; }
}
# menu_round NAME: a lone Alt tap highlights the menu bar and Esc gives the
# keyboard back; every key pressed before has been taken once it is seen.
menu_round() {
  local bar
  bar=$(menu_bar)
  press alt
  wait_for 5 bar_is_not "$bar" || { keep "$1-alt-tap"; fail "$1: a lone Alt tap showed nothing"; return 1; }
  press Escape
  wait_for 5 bar_is "$bar" || { keep "$1-esc"; fail "$1: Esc left the menu bar highlighted"; return 1; }
}
# d_chooses_one WHAT: D chooses 1.
d_chooses_one() {
  press d
  wait_for 5 one_chosen || { keep "$1"; fail "$1: D did not choose 1"; }
}

# The Alt combinations on the title and in play, and a lone Alt tap.
alt_keys() {
  local mode=$1 name="$1-alt"
  start_kopa "$name" || { stop_kopa; return; }
  # Alt+Return, Alt+Up and Alt+Down are no game keys: once the lone Alt tap
  # after them has highlighted the menu bar, the title is as it was.
  local view first second
  view=$(region 0 0 550 550)
  first=$(level_of)
  press alt+Return alt+Up
  menu_round "$name" || { stop_kopa; return; }
  [ "$(region 0 0 550 550)" = "$view" ] ||
    { keep "$name-alt-return"; fail "$mode: Alt+Return or Alt+Up changed the title"; }
  # Up alone does raise the level, and Alt+Down does not lower it again.
  press Up
  wait_for 10 level_is_none_of "$first" || { keep "$name-up"; fail "$mode: Up did not raise the level"; }
  view=$(region 0 0 550 550)
  press alt+Down
  menu_round "$name" || { stop_kopa; return; }
  [ "$(region 0 0 550 550)" = "$view" ] ||
    { keep "$name-alt-down"; fail "$mode: Alt+Down changed the level"; }
  press Down
  wait_for 10 level_is "$first" || { keep "$name-down"; fail "$mode: Down did not lower the level"; }

  # Alt+D chooses nothing, seen once the lone Alt tap after it has given
  # the keyboard to the menu bar, which shows it.
  start_game "$name" || { stop_kopa; return; }
  local bar
  bar=$(menu_bar)
  press alt+d alt
  if wait_for 3 bar_is_not "$bar"; then
    nothing_chosen || { keep "$name-alt-d"; fail "$mode: Alt+D chose a number"; }
    press Escape
    wait_for 5 bar_is "$bar" || { keep "$name-alt-esc"; fail "$mode: Esc left the menu bar highlighted"; }
    d_chooses_one "$mode: Alt then Esc"
  else
    # Or the tap took nothing away: D still chooses.
    nothing_chosen || { keep "$name-alt-d"; fail "$mode: Alt+D chose a number"; }
    d_chooses_one "$mode: after a lone Alt tap the menu bar looks the same, and"
  fi
  stop_kopa
}

# Alt+F opens the File menu; Esc closes it, a second Esc leaves the menu bar.
alt_f_escapes() {
  local mode=$1 name="$1-altf" bar
  start_kopa "$name" && start_game "$name" || { stop_kopa; return; }
  bar=$(menu_bar)
  press alt+f
  wait_for 5 bar_is_not "$bar" || { keep "$name-alt-f"; fail "$mode: Alt+F showed no menu"; }
  press Escape Escape
  wait_for 5 bar_is "$bar" || { keep "$name-escapes"; fail "$mode: Esc, Esc left the menu bar highlighted"; }
  d_chooses_one "$mode: Alt+F, Esc, Esc"
  stop_kopa
}

# The File menu opened and closed again with clicks on its title.
menu_by_mouse() {
  local mode=$1 name="$1-mouse" bar
  start_kopa "$name" && start_game "$name" || { stop_kopa; return; }
  bar=$(menu_bar)
  xdotool mousemove --window "$wid" 20 $((top / 2)) click 1
  wait_for 5 bar_is_not "$bar" || { keep "$name-opened"; fail "$mode: a click on ﾌｧｲﾙ opened nothing"; }
  xdotool mousemove --window "$wid" 20 $((top / 2)) click 1
  # The pointer away from the menu bar, as a player's hand goes back.
  xdotool mousemove --window "$wid" 300 $((top + 520))
  wait_for 5 bar_is "$bar" || { keep "$name-closed"; fail "$mode: the menu bar stayed highlighted"; }
  d_chooses_one "$mode: a menu opened and closed with the mouse"
  stop_kopa
}

for mode in bare openbox; do
  if [ $mode = openbox ]; then
    start_openbox || break
  fi
  alt_keys $mode
  alt_f_escapes $mode
  menu_by_mouse $mode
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
  xdotool type --delay 20 "$home/mine.kopa"
  press Return
  wait_for 5 test -e "$home/mine.kopa" || fail "dialogs: the document was not saved"
  wait_for 5 dialog_up "ルルポ" || fail "dialogs: the chooser did not close after saving"
  # Closed the way a player closes it: the menu's exit command.
  press alt+f x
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
start_helper Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp >/dev/null 2>&1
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
