#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program, its menu entry, its
# software-centre description and its icons land where the desktop looks for
# them, the IPA fonts' licence with the documentation, and the entry and the
# description pass their validators.
# Usage: install_test.sh BUILD_DIR
set -u
build=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for tool in cmake desktop-file-validate appstreamcli identify man; do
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
manual=$prefix/share/man/man6/kopa.6
[ -f "$manual" ] || fail "manual page missing"
# The program's glyphs are made from the IPA fonts: their licence goes with it.
grep -q 'IPA Font License Agreement v1.0' "$prefix/share/doc/kopa/ipa-font-license.txt" ||
  fail "the IPA Font License is not installed in share/doc/kopa"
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
  grep -qx 'Exec=kopa --user-data' "$desktop" ||
    fail "desktop entry does not run kopa with its progress in the user's data folder"
  grep -qx 'Icon=kopa' "$desktop" || fail "desktop entry names another icon"
  grep -qx 'Categories=Game;BoardGame;' "$desktop" || fail "desktop entry categories"
fi
if [ -f "$metainfo" ]; then
  # Pedantic: the one remark allowed is the capitals of the reverse-DNS id.
  remarks=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
    fail "metainfo does not validate: $remarks"
  others=$(grep -E '^[EWIP]: ' <<<"$remarks" | grep -v ': cid-contains-uppercase-letter ')
  [ -z "$others" ] || fail "metainfo remarks: $others"
  # The game's own licence and that of the glyphs made from the IPA fonts.
  grep -q '<project_license>MIT AND IPA</project_license>' "$metainfo" || fail "metainfo licence"
  grep -q '<content_rating type="oars-1.1">' "$metainfo" || fail "metainfo has no OARS rating"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch the installed desktop entry"
fi
if [ -f "$manual" ]; then
  # The page formats without a warning and tells the keys, the files, the
  # option the menu entry uses and the licence.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page warnings: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$manual" 2>/dev/null)
  for part in "KOPA(6)" "D F G H J K" "--user-data" "brb.dat" "XDG_DATA_HOME" "MIT" "IPA fonts" "ipa-font-license.txt" "ふりだし"; do
    grep -qF -- "$part" <<<"$text" || fail "manual page does not mention $part"
  done
fi
if [ -x "$prefix/bin/kopa" ]; then
  out=$(env -i "$prefix/bin/kopa" --version 2>&1)
  [ "$out" = "kopa 1.0.0.1" ] || fail "installed kopa --version printed '$out'"
  # The manual page and the newest release of the AppStream file tell the
  # program's own version.
  version=${out#kopa }
  grep -q "^\.TH KOPA 6 [^ ]* \"kopa $version\"" "$manual" || fail "manual page is not of version $version"
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
  [ "$newest" = "<release version=\"$version\"" ] || fail "newest AppStream release: $newest"
fi

[ $status -eq 0 ] && echo "install: all checks passed"
exit $status
