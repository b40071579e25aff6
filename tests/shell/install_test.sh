#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program, its menu entry, its
# software-centre description and its icons land where the desktop looks for
# them, and the entry and the description pass their validators.
# Usage: install_test.sh BUILD_DIR
set -u
build=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for tool in cmake desktop-file-validate appstreamcli identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kopa-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; exit 1; }
rm -f "$prefix.log"

id=io.github.kopa.Kopa
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -x "$prefix/bin/kopa" ] || fail "bin/kopa missing or not executable"
[ -f "$desktop" ] || fail "desktop entry missing"
[ -f "$metainfo" ] || fail "metainfo missing"
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/kopa.png
  if [ -f "$icon" ]; then
    got=$(identify -format '%wx%h' "$icon")
    [ "$got" = "${size}x${size}" ] || fail "icon $size is $got"
  else
    fail "icon $size missing"
  fi
done

if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
  grep -qx 'Exec=kopa' "$desktop" || fail "desktop entry does not run kopa"
  grep -qx 'Icon=kopa' "$desktop" || fail "desktop entry names another icon"
  grep -qx 'Categories=Game;BoardGame;' "$desktop" || fail "desktop entry categories"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "metainfo does not validate"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch the installed desktop entry"
fi
if [ -x "$prefix/bin/kopa" ]; then
  out=$(env -i "$prefix/bin/kopa" --version 2>&1)
  [ "$out" = "kopa 1.0.0.1" ] || fail "installed kopa --version printed '$out'"
fi

[ $status -eq 0 ] && echo "install: all checks passed"
exit $status
