#!/usr/bin/env bash
# The Debian package from a clean copy of the source: dpkg-buildpackage
# -us -uc makes the source package and kopa_*.deb, running the core's tests on
# the way (the screens against their recorded pictures among them); lintian --pedantic says nothing about either; the files land where
# Debian keeps them, the README among the documents; it depends on the IPA
# fonts and recommends Qt's translations; and the program unpacked from it
# (dpkg -x) answers --version and, on a virtual X screen, shows the title
# screen's first picture exactly as recorded in tests/pixels/references/.
# Usage: deb_package_test.sh SOURCE_DIR EXPECTED_VERSION
# Ends with 77 (skipped) where dpkg-buildpackage is not installed.
set -u
source_dir=$1
version=$2
for tool in dpkg-buildpackage dh lintian Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (./test installs it)"; exit 77; }
done
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kopa-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The source as a checkout holds it: tracked files and new ones not ignored,
# none of the build folders.
tree=$work/kopa-$version
mkdir "$tree"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _ |
    tar --null -T - -cf -) | tar -xf - -C "$tree"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) \
  >"$work/build.log" 2>&1; then
  # The failed tests' own words first, then how the build ended.
  grep -B3 -A12 -E '^[^ ]*: Failure$' "$work/build.log" | head -n 200 >&2
  tail -n 40 "$work/build.log" >&2
  echo "FAIL: dpkg-buildpackage failed" >&2
  exit 1
fi
debs=("$work"/kopa_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single kopa_*.deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

# The core's tests ran in the package build.
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
  fail "the package build ran no tests: $(grep -E 'tests (passed|failed)' "$work/build.log")"
# The screens against their recorded pictures among them, and the check
# that a wrong picture fails its row.
for name in 'States/PixelReferences\.EveryVisiblePixelIsTheRecordedOne/title' \
  'States/PixelReferences\.EveryVisiblePixelIsTheRecordedOne/records_back_pressed' \
  'pixel_references_catch_a_wrong_picture'; do
  grep -Eq "Test +#[0-9]+: $name \.+ +Passed" "$work/build.log" ||
    fail "the package build did not pass $name"
done

# lintian, pedantic, on the source package and the binary one (the .changes
# names both): any tag fails the test.
changes=("$work"/kopa_*.changes)
report=$(lintian --pedantic --display-info "${changes[0]}" 2>&1 |
  grep -v '^running with root privileges is not recommended!$')
[ -z "$report" ] || fail "lintian: $report"
grep -q ' kopa_[^ ]*\.dsc$' "${changes[0]}" || fail "no source package in ${changes[0]}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kopa ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
# The menus and dialogs need the Gothic face at run time; the game's own
# texts are glyphs built into the program, so Mincho is for building alone.
grep -qw fonts-ipafont-gothic <<<"$(field Depends)" ||
  fail "does not depend on fonts-ipafont-gothic: $(field Depends)"
grep -qw fonts-ipafont-mincho <<<"$(field Depends)" &&
  fail "depends on fonts-ipafont-mincho, which only the build needs: $(field Depends)"
grep -qw qt6-translations-l10n <<<"$(field Recommends)" ||
  fail "does not recommend Qt's translations: $(field Recommends)"

root=$work/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x failed" >&2; exit 1; }
id=io.github.kopa.Kopa
for file in usr/games/kopa usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/man/man6/kopa.6.gz usr/share/doc/kopa/copyright \
  usr/share/doc/kopa/ipa-font-license.txt.gz usr/share/doc/kopa/README.md.gz; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/kopa.png" ] || fail "icon $size is missing"
done
[ ! -e "$root/usr/bin" ] || fail "the package has /usr/bin: $(ls "$root/usr/bin")"
# The game is the only program; the build's helper tools stay in the build.
[ "$(ls "$root/usr/games")" = kopa ] || fail "usr/games holds $(ls "$root/usr/games")"
[ -x "$root/usr/games/kopa" ] || fail "usr/games/kopa is not executable"
out=$(env -i "$root/usr/games/kopa" --version 2>&1)
[ "$out" = "kopa $version" ] || fail "the packaged kopa --version printed '$out'"

# The packaged program on a bare virtual X screen, from a fresh folder: its
# window's view, below the menu bar, is the recorded title screen.
cat >"$work/first_picture.sh" <<'EOF_PICTURE'
#!/usr/bin/env bash
kopa=$1 reference=$2 work=$3
cd "$work/play" || exit 1
env -u XDG_DATA_HOME HOME="$work/play" "$kopa" >"$work/kopa.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
wid=$(timeout 20 xdotool search --sync --onlyvisible --class Kopa | head -n 1)
[ -n "$wid" ] || { echo "no window appeared: $(cat "$work/kopa.log")"; exit 1; }
for _ in $(seq 100); do
  if import -window "$wid" "$work/shot.png" 2>/dev/null; then
    top=$(convert "$work/shot.png" -crop 1x120+5+0 +repage txt:- |
      grep -m1 -i '#000040' | sed 's/^[0-9]*,\([0-9]*\):.*/\1/')
    if [ -n "$top" ]; then
      size="$(identify -format %w "$work/shot.png")x$(($(identify -format %h "$work/shot.png") - top))"
      convert "$work/shot.png" -crop "$size+0+$top" +repage "$work/view.png"
      convert "$reference" -crop "$size+0+0" +repage "$work/expected.png"
      differ=$(compare -metric AE "$work/view.png" "$work/expected.png" null: 2>&1)
      [ "$differ" = 0 ] && exit 0
    fi
  fi
  sleep 0.1
done
echo "the title screen never showed as recorded (${differ:-no view} pixels differ)"
exit 1
EOF_PICTURE
chmod +x "$work/first_picture.sh"
mkdir "$work/play"
picture=$(DBUS_SESSION_BUS_ADDRESS=disabled: timeout 60 "$source_dir/tests/shell/with_xvfb.sh" 1024x768x24 \
  "$work/first_picture.sh" "$root/usr/games/kopa" "$source_dir/tests/pixels/references/title.png" \
  "$work" 2>&1) || {
  keep=$(mktemp -d "${TMPDIR:-/tmp}/kopa-deb-picture.XXXXXX")
  cp "$work"/*.png "$work/kopa.log" "$keep" 2>/dev/null
  fail "the packaged program: $picture (pictures and log in $keep)"
}
[ ! -e "$work/play/brb.dat" ] || [ "$(stat -c %s "$work/play/brb.dat")" = 162 ] ||
  fail "the packaged program wrote a brb.dat of $(stat -c %s "$work/play/brb.dat") bytes"

[ $status -eq 0 ] && echo "Debian package: all checks passed"
exit $status
