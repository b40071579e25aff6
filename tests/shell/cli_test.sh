#!/usr/bin/env bash
# The program's command line in a cleared environment: --version and --help
# need no display, and without one the program says so in one line and ends;
# so it does, with status 1, for a display it cannot open; options are checked
# before the display.
# Usage: cli_test.sh PATH/TO/kopa
set -u
kopa=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
run() { timeout -k 5 30 env -i "$@"; }

out=$(run "$kopa" --version 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "--version ended with $rc"
[ "$out" = "kopa 1.0.0.1" ] || fail "--version printed '$out'"

out=$(run "$kopa" --help 2>"${TMPDIR:-/tmp}/kopa-help-err.$$"); rc=$?
err=$(cat "${TMPDIR:-/tmp}/kopa-help-err.$$"); rm -f "${TMPDIR:-/tmp}/kopa-help-err.$$"
[ "$rc" -eq 0 ] || fail "--help ended with $rc"
[ -z "$err" ] || fail "--help wrote to stderr: $err"
grep -q '^Usage: kopa \[--user-data\] \[FILE\]$' <<<"$out" || fail "--help has no usage line: $out"
for part in --version --user-data 'Keys:' 'D F G H J K' 'Files:' 'brb.dat' '$XDG_DATA_HOME/kopa/brb.dat'; do
  grep -qF -- "$part" <<<"$out" || fail "--help does not mention $part"
done
out=$(run "$kopa" -h 2>&1); rc=$?
[ "$rc" -eq 0 ] && grep -q '^Usage: kopa' <<<"$out" || fail "-h does not print the usage"

expected="kopa: no display found (DISPLAY is not set); to run without a screen use: xvfb-run -a $kopa"
for display in unset empty; do
  if [ $display = unset ]; then
    err=$(run "$kopa" 2>&1 >/dev/null); rc=$?
    out=$(run "$kopa" 2>/dev/null)
  else
    err=$(run DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$kopa" 2>&1 >/dev/null); rc=$?
    out=$(run DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$kopa" 2>/dev/null)
  fi
  [ "$rc" -eq 1 ] || fail "no display ($display): ended with $rc, not 1"
  [ "$err" = "$expected" ] || fail "no display ($display): said '$err'"
  [ -z "$out" ] || fail "no display ($display): wrote to stdout: $out"
done

# The options are checked before the display: without one, an unknown option
# or a second file ends with 2 and the usage, not with "no display".
for args in "--bogus" "a b" "-display"; do
  # shellcheck disable=SC2086
  err=$(run "$kopa" $args 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' without a display ended with $rc, not 2"
  grep -q '^Usage: kopa ' <<<"$err" || fail "'$args' did not print the usage: $err"
done
err=$(run "$kopa" --bogus 2>&1 >/dev/null)
grep -q "^kopa: unknown option '--bogus'$" <<<"$err" || fail "--bogus said '$err'"
err=$(run QT_QPA_PLATFORM=offscreen "$kopa" one two 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 2 ] || fail "two files ended with $rc, not 2"

# A display that is named but cannot be opened: one line, status 1, never
# Qt's plugin list or an abort. A display number with no server, a TCP
# display whose port refuses, a name that is no display, Qt's own -display
# option, and a Wayland socket with no compositor and no X.
free_display() {
  local n
  for n in $(seq 6100 6199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null && continue
    echo "$n"
    return 0
  done
  return 1
}
n=$(free_display) || { fail "no free display number"; n=6199; }
# Each case: the environment, the arguments, and what the line says was asked.
unreachable=(
  "DISPLAY=:$n||DISPLAY=:$n"
  "DISPLAY=127.0.0.1:$n||DISPLAY=127.0.0.1:$n"
  "DISPLAY=nowhere||DISPLAY=nowhere"
  "|-display :$n|-display :$n"
  "WAYLAND_DISPLAY=kopa-none-$n||WAYLAND_DISPLAY=kopa-none-$n, DISPLAY is not set"
  "WAYLAND_DISPLAY=kopa-none-$n XDG_SESSION_TYPE=wayland||WAYLAND_DISPLAY=kopa-none-$n, DISPLAY is not set"
)
# Without Qt's Wayland plugin a Wayland socket cannot even be tried: the line
# then names the missing plugin instead (wayland_plugin_test.sh holds that
# case on every machine by hiding the plugin).
wayland_plugin=yes
compgen -G "$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms/libqwayland*.so" >/dev/null || wayland_plugin=no
for case in "${unreachable[@]}"; do
  IFS='|' read -r environment args told <<<"$case"
  setting="$environment $args"
  if [ $wayland_plugin = no ] && [[ $environment == WAYLAND_DISPLAY=* ]]; then
    socket=${environment%% *}
    # shellcheck disable=SC2086
    err=$(run $environment "$kopa" 2>&1 >/dev/null); rc=$?
    [ "$rc" -eq 1 ] || fail "$setting without the Wayland plugin: ended with $rc, not 1"
    [ "$err" = "kopa: cannot open the Wayland display ($socket): Qt's Wayland platform plugin is not installed; install qt6-wayland, or set DISPLAY for XWayland; to run without a screen use: xvfb-run -a $kopa" ] ||
      fail "$setting without the Wayland plugin: said '$err'"
    continue
  fi
  # shellcheck disable=SC2086
  err=$(run $environment "$kopa" $args 2>&1 >/dev/null); rc=$?
  # shellcheck disable=SC2086
  out=$(run $environment "$kopa" $args 2>/dev/null)
  [ "$rc" -eq 1 ] || fail "$setting: ended with $rc, not 1"
  [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$setting: said more than one line: $err"
  case "$err" in
    "kopa: cannot open the display ($told)"*"; to run without a screen use: xvfb-run -a $kopa") ;;
    *) fail "$setting: said '$err'" ;;
  esac
  grep -qi -e abort -e plugin <<<"$err" && fail "$setting: $err"
  [ -z "$out" ] || fail "$setting: wrote to stdout: $out"
done

[ $status -eq 0 ] && echo "command line: all checks passed"
exit $status
