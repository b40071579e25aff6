#!/usr/bin/env bash
# The real program started among what a player's folder may hold: the
# player's own files beside brb.dat and what a killed save left, a FIFO, a
# link to /dev/zero under a file size limit, links to a file and to nothing,
# a file only another user could read, and a full disk. Each time the game
# must show its title screen (which follows the loading of its progress),
# stay up, and leave every file as the case says, byte for byte.
#
#   progress_surroundings_test.sh KOPA KOPA_PROGRESS FIRST_PICTURE
#
# It runs on an X display (with_xvfb.sh), where FIRST_PICTURE sees the
# game's window show the title screen.
set -uo pipefail
kopa=$(realpath "$1")
tool=$(realpath "$2")
picture=$(realpath "$3")
root=$(mktemp -d "${TMPDIR:-/tmp}/kopa-surroundings.XXXXXX")
chmod 755 "$root"
status=0
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  umount -l "$root"/*/work 2>/dev/null
  if [ $status -eq 0 ]; then rm -rf "$root"; else echo "files kept in $root" >&2; fi
}
trap cleanup EXIT
fail() { echo "FAIL ($case): $*" >&2; status=1; }
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$root/runtime"
mkdir -m 700 "$root/runtime"

# new_case NAME: a fresh folder $dir/work for the game and $dir for the rest.
new_case() {
  case=$1
  dir="$root/$case"
  mkdir -p "$dir/work"
  chmod 755 "$dir" "$dir/work"
}

# run_game [WRAPPER...]: starts the game in $dir/work (through the wrapper,
# which must exec it), waits for its title screen, makes sure it is still
# up, and ends it as a desktop would.
run_game() {
  local console="$dir/console.txt"
  (cd "$dir/work" && exec "$@" "$kopa") >"$console" 2>&1 &
  pid=$!
  if ! "$picture" 000040 15 >/dev/null; then
    fail "no title screen within 15 s; it printed: $(cat "$console")"
  fi
  kill -0 "$pid" 2>/dev/null || fail "the game did not stay up: $(cat "$console")"
  kill -TERM "$pid" 2>/dev/null
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ $code -eq 0 ] || [ $code -eq 143 ] || fail "the game ended with status $code: $(cat "$console")"
}

# listing DIR: every name in it, hidden ones too, one line.
listing() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }
same() { cmp -s "$1" "$2" || fail "$1 changed"; }

sound_file() {  # FILE: a sound record with levels cleared and a tail of 40 bytes
  "$tool" write "$1" 3 31 42 53 -1 -1 >/dev/null || fail "kopa_progress write"
  head -c 40 /dev/urandom >>"$1"
}

# The player's files stay, the leftover of a killed save goes.
new_case players
sound_file "$dir/work/brb.dat"
for name in brb.dat.backup brb.dat.saved1 brb.dat.241220 brb.dat.orig01 brb.dat.a1B2c3; do
  head -c 300 /dev/urandom >"$dir/work/$name"
done
echo "half a save" >"$dir/work/.brb.dat.kopa-save.Abc123"
cp -a "$dir/work" "$dir/before"
run_game
for name in brb.dat brb.dat.backup brb.dat.saved1 brb.dat.241220 brb.dat.orig01 brb.dat.a1B2c3; do
  same "$dir/before/$name" "$dir/work/$name"
done
[ "$(listing "$dir/work")" = "brb.dat brb.dat.241220 brb.dat.a1B2c3 brb.dat.backup brb.dat.orig01 brb.dat.saved1 " ] ||
  fail "left: $(listing "$dir/work")"

# A FIFO is never opened in a way that waits, and stays.
new_case fifo
mkfifo "$dir/work/brb.dat"
run_game
[ -p "$dir/work/brb.dat" ] || fail "the FIFO is gone"
[ "$(listing "$dir/work")" = "brb.dat " ] || fail "left: $(listing "$dir/work")"

# A link to an endless source under a file size limit: nothing is copied.
new_case endless
ln -s /dev/zero "$dir/work/brb.dat"
run_game prlimit --fsize=65536 --
[ "$(readlink "$dir/work/brb.dat")" = /dev/zero ] || fail "the link changed"
[ "$(listing "$dir/work")" = "brb.dat " ] || fail "left: $(listing "$dir/work")"

# A link to a sound file: loaded through, link and target as they were.
new_case link
mkdir "$dir/real"
sound_file "$dir/real/brb.dat"
cp "$dir/real/brb.dat" "$dir/target.before"
ln -s ../real/brb.dat "$dir/work/brb.dat"
run_game
[ "$(readlink "$dir/work/brb.dat")" = ../real/brb.dat ] || fail "the link changed"
same "$dir/target.before" "$dir/real/brb.dat"
[ "$(listing "$dir/real")" = "brb.dat " ] || fail "left beside the target: $(listing "$dir/real")"

# A link to nothing: the file is made where it points.
new_case dangling
mkdir "$dir/real"
ln -s ../real/progress "$dir/work/brb.dat"
run_game
[ -L "$dir/work/brb.dat" ] && [ "$(readlink "$dir/work/brb.dat")" = ../real/progress ] ||
  fail "the link was replaced"
[ "$(stat -c %s "$dir/real/progress" 2>/dev/null)" = 162 ] || fail "no 162-byte file at the target"
"$tool" show "$dir/real/progress" | grep -q "cleared levels: 0" || fail "the new file is not sound"

# As a player who may write the file but not read it: left as it is.
new_case unreadable
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP (unreadable): only root can start the game as another user" >&2
else
  mkdir -m 700 "$dir/runtime" && chown 65534:65534 "$dir/runtime"
  sound_file "$dir/work/brb.dat"
  cp "$dir/work/brb.dat" "$dir/file.before"
  chown -R 65534:65534 "$dir/work"
  chmod 200 "$dir/work/brb.dat"
  run_game env XDG_RUNTIME_DIR="$dir/runtime" setpriv --reuid=65534 --regid=65534 --clear-groups --
  same "$dir/file.before" "$dir/work/brb.dat"
  [ "$(stat -c %a:%u "$dir/work/brb.dat")" = 200:65534 ] || fail "mode or owner changed"
  [ "$(listing "$dir/work")" = "brb.dat " ] || fail "left: $(listing "$dir/work")"
fi

# A full disk that a killed save's leftover filled: removed at start-up, so
# the first file can be written. The small disk lives in a mount namespace of
# its own, so everything about it is checked in there.
new_case fulldisk
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  unshare -m bash -c '
    set -u
    work=$1 kopa=$2 tool=$3 picture=$4
    mount --make-rprivate / 2>/dev/null
    mount -t tmpfs -o size=64k,mode=0755 tmpfs "$work" || { echo "no tmpfs"; exit 2; }
    cd "$work" || exit 1
    head -c 1000000 /dev/zero >.brb.dat.kopa-save.Full01 2>/dev/null
    [ -n "$(find . -maxdepth 1 -name brb.dat)" ] && exit 1
    "$kopa" >../console.txt 2>&1 &
    game=$!
    "$picture" 000040 15 >/dev/null || { echo "no title screen"; kill -KILL $game; exit 1; }
    kill -0 $game || { echo "the game did not stay up"; exit 1; }
    kill -TERM $game; wait $game
    left=$(LC_ALL=C ls -A | tr "\n" " ")
    [ "$left" = "brb.dat " ] || { echo "left: $left"; exit 1; }
    "$tool" show brb.dat | grep -q "cleared levels: 0" || { echo "no sound brb.dat"; exit 1; }
  ' _ "$dir/work" "$kopa" "$tool" "$picture" >"$dir/result.txt" 2>&1
  code=$?
  [ $code -eq 2 ] && echo "SKIP (fulldisk): no tmpfs here" >&2
  [ $code -eq 0 ] || [ $code -eq 2 ] || fail "$(cat "$dir/result.txt") $(cat "$dir/console.txt" 2>/dev/null)"
else
  echo "SKIP (fulldisk): no mount namespace here" >&2
fi

[ $status -eq 0 ] && echo "the game started and left every file as it should"
exit $status
