#!/usr/bin/env bash
# The program's command line in a cleared environment: --version and --help
# need no display, and without one the program says so in one line and ends.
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

# Options it does not know are refused before any window appears.
err=$(run QT_QPA_PLATFORM=offscreen "$kopa" --bogus 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 2 ] || fail "--bogus ended with $rc, not 2"
grep -q "^kopa: unknown option '--bogus'$" <<<"$err" || fail "--bogus said '$err'"
err=$(run QT_QPA_PLATFORM=offscreen "$kopa" one two 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 2 ] || fail "two files ended with $rc, not 2"

[ $status -eq 0 ] && echo "command line: all checks passed"
exit $status
