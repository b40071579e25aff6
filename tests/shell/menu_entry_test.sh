#!/usr/bin/env bash
# The installed menu entry started as a desktop starts it: its Exec line,
# field codes dropped, run from the home folder with the installed program
# on PATH. Its progress lands in $XDG_DATA_HOME/kopa/brb.dat, or in
# ~/.local/share/kopa/brb.dat when XDG_DATA_HOME is unset, never in the home
# folder; the plain command keeps brb.dat in the current directory; a data
# folder that cannot be made leaves the game running and writes nothing.
# Usage: menu_entry_test.sh BUILD_DIR, on an X display (with_xvfb.sh), where
# the build's first_picture sees the game's window show the title screen.
set -u
build=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
root=$(mktemp -d "${TMPDIR:-/tmp}/kopa-menu.XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
  { cat "$root/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }
desktop=$prefix/share/applications/io.github.kopa.Kopa.desktop

# The Exec line as the desktop entry rules read it: arguments split at
# unquoted spaces, double quotes and their escapes undone, field codes such
# as %f and %U dropped, %% kept as %.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -n "$exec_line" ] || { echo "FAIL: the menu entry has no Exec line" >&2; exit 1; }
mapfile -t command < <(python3 - "$exec_line" <<'PY'
import re, sys
line, args, arg, quoted, i, have = sys.argv[1], [], "", False, 0, False
while i < len(line):
    c = line[i]
    if quoted and c == "\\" and i + 1 < len(line):
        arg += line[i + 1]; i += 2; continue
    if c == '"':
        quoted, have = not quoted, True
    elif c == " " and not quoted:
        if have: args.append(arg)
        arg, have = "", False
    else:
        arg, have = arg + c, True
    i += 1
if have: args.append(arg)
for a in args:
    if re.fullmatch(r"%[fFuUdDnNickvm]", a): continue
    print(a.replace("%%", "%"))
PY
)
[ "${command[0]:-}" = kopa ] || fail "the menu entry does not start kopa: $exec_line"

home=$root/home
mkdir -p "$home"
# Starts COMMAND... from the home folder in a desktop's plain environment
# (extra VAR=value words first), waits up to SECONDS for its title screen,
# which follows the loading or writing of the progress file, then ends it.
# Leaves in $alive whether the program was still running at the end.
launch() {
  local seconds=$1
  shift
  (cd "$home" && exec env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" \
    DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS=disabled: "$@") >"$root/run.log" 2>&1 &
  local pid=$!
  "$build/tests/first_picture" 000040 "$seconds" >/dev/null
  sleep 0.3  # a moment more: nothing else may appear
  alive=no
  kill -0 "$pid" 2>/dev/null && alive=yes
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
# The files in the home folder, its data folder excepted.
home_files() { (cd "$home" && find . -path ./.local -prune -o -type f -print | sort); }

# XDG_DATA_HOME set, to a folder that is not there yet.
data=$root/data
launch 20 XDG_DATA_HOME="$data" "${command[@]}"
[ "$alive" = yes ] || fail "XDG_DATA_HOME set: the game did not stay up: $(cat "$root/run.log")"
[ "$(stat -c %s "$data/kopa/brb.dat" 2>/dev/null)" = 162 ] ||
  fail "XDG_DATA_HOME set: no 162-byte $data/kopa/brb.dat"
[ -z "$(home_files)" ] || fail "XDG_DATA_HOME set: files in the home folder: $(home_files)"
[ ! -e "$home/.local" ] || fail "XDG_DATA_HOME set: ~/.local was made"

# XDG_DATA_HOME unset: ~/.local/share/kopa, every new folder the owner's alone.
launch 20 "${command[@]}"
[ "$alive" = yes ] || fail "XDG_DATA_HOME unset: the game did not stay up"
file=$home/.local/share/kopa/brb.dat
[ "$(stat -c %s "$file" 2>/dev/null)" = 162 ] || fail "XDG_DATA_HOME unset: no 162-byte $file"
for folder in .local .local/share .local/share/kopa; do
  [ "$(stat -c %a "$home/$folder" 2>/dev/null)" = 700 ] || fail "~/$folder is not mode 700"
done
[ -z "$(home_files)" ] || fail "XDG_DATA_HOME unset: files in the home folder: $(home_files)"
# An empty XDG_DATA_HOME counts as unset; the file there is found again and
# left as it is.
cp "$file" "$root/first.dat"
launch 20 XDG_DATA_HOME= "${command[@]}"
cmp -s "$file" "$root/first.dat" || fail "the second start from the menu rewrote its sound file"
[ -z "$(home_files)" ] || fail "XDG_DATA_HOME empty: files in the home folder: $(home_files)"

# A data folder that cannot be made: XDG_DATA_HOME is a file. The game runs
# on, and nothing is written anywhere.
echo "not a folder" >"$root/plain"
launch 3 XDG_DATA_HOME="$root/plain" "${command[@]}"
[ "$alive" = yes ] || fail "XDG_DATA_HOME a file: the game did not stay up: $(cat "$root/run.log")"
[ "$(cat "$root/plain")" = "not a folder" ] || fail "XDG_DATA_HOME a file: the file changed"
[ -z "$(home_files)" ] || fail "XDG_DATA_HOME a file: files in the home folder: $(home_files)"

# The plain command keeps its progress in the current directory.
launch 20 XDG_DATA_HOME="$data" kopa
[ "$(stat -c %s "$home/brb.dat" 2>/dev/null)" = 162 ] ||
  fail "the plain command wrote no brb.dat in its current directory"

[ $status -eq 0 ] && echo "menu entry: all checks passed"
exit $status
