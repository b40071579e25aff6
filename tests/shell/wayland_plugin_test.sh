#!/usr/bin/env bash
# A Wayland session with no Qt Wayland plugin: with WAYLAND_DISPLAY set and
# no DISPLAY, the program says in one line that the plugin is missing and
# which package brings it, and ends with status 1. The plugin is taken away
# for the run alone: Qt's platform plugin folder is covered, in a mount
# namespace of the test's own (unshare -m), by a folder holding the other
# plugins. With the plugin there, the line does not blame it.
# Usage: wayland_plugin_test.sh PATH/TO/kopa
# Ends with 77 (skipped) where no mount namespace can be made.
set -u
kopa=$(realpath "$1")
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kopa-wayland.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A mount namespace: as root, or as a user mapped to root in one of its own.
if unshare -m true 2>/dev/null; then
  namespace=(unshare -m)
elif unshare -m --map-root-user true 2>/dev/null; then
  namespace=(unshare -m --map-root-user)
else
  echo "SKIP: no mount namespace here"
  exit 77
fi
platforms=$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms
[ -d "$platforms" ] || { echo "FAIL: no Qt platform plugins in $platforms" >&2; exit 1; }

# start [unshare...]: the program in a Wayland session with nothing behind
# its socket; its stderr in $work/err, its status in $rc.
start() {
  "$@" env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" \
    WAYLAND_DISPLAY=wayland-kopa-test "$kopa" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
}
mkdir -m 700 "$work/run" "$work/platforms"
for plugin in "$platforms"/*.so; do
  case $(basename "$plugin") in libqwayland*) ;; *) cp "$plugin" "$work/platforms/" ;; esac
done
cat >"$work/covered.sh" <<EOF_COVERED
#!/bin/sh
mount --bind "$work/platforms" "$platforms" && exec "\$@"
EOF_COVERED
chmod +x "$work/covered.sh"

start "${namespace[@]}" "$work/covered.sh"
[ "$rc" -eq 1 ] || fail "without the plugin the program ended with $rc"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without the plugin it said more than one line: $(cat "$work/err")"
expected="kopa: cannot open the Wayland display (WAYLAND_DISPLAY=wayland-kopa-test): Qt's Wayland platform plugin is not installed; install qt6-wayland, or set DISPLAY for XWayland; to run without a screen use: xvfb-run -a $kopa"
[ "$(cat "$work/err")" = "$expected" ] || fail "without the plugin it said: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "it wrote to stdout: $(cat "$work/out")"

if compgen -G "$platforms/libqwayland*.so" >/dev/null; then
  start
  [ "$rc" -eq 1 ] || fail "with the plugin and no compositor the program ended with $rc"
  grep -q qt6-wayland "$work/err" && fail "with the plugin installed the line blames it: $(cat "$work/err")"
  grep -q '^kopa: cannot open the display (WAYLAND_DISPLAY=wayland-kopa-test' "$work/err" ||
    fail "with the plugin and no compositor it said: $(cat "$work/err")"
fi
[ $status -eq 0 ] && echo "the Wayland plugin's absence is told in one line"
exit $status
