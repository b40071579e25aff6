#!/usr/bin/env bash
# The progress file across runs of the real program: the first start in an
# empty folder writes a fresh 162-byte brb.dat, the next start loads it and
# leaves it as it is, and a file with every level cleared shows the level
# selector and the records button on the title screen.
#
#   progress_runs_test.sh KOPA KOPA_PROGRESS FIRST_PICTURE WINDOW_LOOK
#
# It runs on an X display (with_xvfb.sh), where FIRST_PICTURE sees the
# program's window show the title screen and WINDOW_LOOK reads its pixels.
set -euo pipefail
kopa=$1
tool=$2
picture=$(realpath "$3")
look=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program until its window shows the title screen, which follows
# the loading of its progress, and ends it as a desktop would.
runs=0
run_briefly() {
  runs=$((runs + 1))
  local console="console$runs.txt"
  "$@" 2>"$console" &
  local pid=$!
  "$picture" 000040 10 >/dev/null ||
    { kill -KILL "$pid" 2>/dev/null || true; fail "no title screen within 10 s: $(cat "$console")"; }
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

export DBUS_SESSION_BUS_ADDRESS=disabled:
unset QT_QPA_PLATFORM
run_briefly "$kopa"
[ -f brb.dat ] || fail "the first start wrote no brb.dat"
size=$(stat -c %s brb.dat)
[ "$size" -eq 162 ] || fail "brb.dat has $size bytes, not 162"
"$tool" show brb.dat | grep -q "cleared levels: 0" || fail "the fresh file does not load to no progress"
[ "$("$tool" show brb.dat | grep -c 'no score')" -eq 5 ] || fail "the fresh file holds scores"

cp brb.dat first.dat
run_briefly "$kopa"
cmp -s brb.dat first.dat ||
  fail "the second start rewrote a sound file: $(ls -la; od -An -tx1 brb.dat | head -3; cat console*.txt)"

# Every level cleared: the title shows the selector and the records button.
"$tool" write brb.dat 5 38 41 29 33 24
cp brb.dat cleared.dat
# The title is read from the X server while the program shows it: the view
# starts below the menu bar, at the first dark blue row of column 10.
"$(dirname "$(realpath "$0")")/with_xvfb.sh" 550x550x24 bash -c '
  "$1" & pid=$!
  if "$2" 000040 10 >/dev/null && top=$("$3" root first 10 0 61 000040); then
    echo "top $top"
    for at in "484 452" "250 402" "100 402"; do
      read -r x y <<<"$at"
      echo "$x $y $("$3" root pixel "$x" $((top + y)))"
    done
  fi >title.txt
  kill -TERM $pid; wait $pid || true' _ "$kopa" "$picture" "$look"
cmp -s brb.dat cleared.dat || fail "loading changed the file"
grep -q "^top " title.txt || fail "no title screen on the display"
colour() { awk -v at="$1 $2" '$1 " " $2 == at { print $3 }' title.txt; }
[ "$(colour 484 452)" = FFFFFF ] || fail "the records button is not shown: $(cat title.txt)"
[ "$(colour 250 402)" = FFFFFF ] || fail "the level selector is not shown: $(cat title.txt)"
[ "$(colour 100 402)" = 000040 ] || fail "the screen around the selector is not the title's: $(cat title.txt)"
echo "progress kept across runs"
