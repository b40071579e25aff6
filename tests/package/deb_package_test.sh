#!/usr/bin/env bash
# The Debian package from a clean copy of the source: dpkg-buildpackage
# -us -uc -b makes kopa_*.deb, lintian finds no error in it, its files land
# where Debian keeps them, it depends on the IPA fonts and recommends Qt's
# translations, and the program unpacked from it (dpkg -x) answers --version.
# Usage: deb_package_test.sh SOURCE_DIR EXPECTED_VERSION
# Ends with 77 (skipped) where dpkg-buildpackage is not installed.
set -u
source_dir=$1
version=$2
for tool in dpkg-buildpackage dh lintian; do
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
[ "$jobs" -gt 4 ] && jobs=4
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "FAIL: dpkg-buildpackage failed" >&2
  exit 1
fi
debs=("$work"/kopa_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single kopa_*.deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

# lintian: errors fail the test; what else it says is printed.
report=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian reports errors"
[ -n "$report" ] && echo "$report"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kopa ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
for font in fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -qw -- "$font" <<<"$(field Depends)" || fail "does not depend on $font: $(field Depends)"
done
grep -qw qt6-translations-l10n <<<"$(field Recommends)" ||
  fail "does not recommend Qt's translations: $(field Recommends)"

root=$work/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x failed" >&2; exit 1; }
id=io.github.kopa.Kopa
for file in usr/games/kopa usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/man/man6/kopa.6.gz usr/share/doc/kopa/copyright \
  usr/share/doc/kopa/ipa-font-license.txt.gz; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/kopa.png" ] || fail "icon $size is missing"
done
[ ! -e "$root/usr/bin" ] || fail "the package has /usr/bin: $(ls "$root/usr/bin")"
[ -x "$root/usr/games/kopa" ] || fail "usr/games/kopa is not executable"
out=$(env -i "$root/usr/games/kopa" --version 2>&1)
[ "$out" = "kopa $version" ] || fail "the packaged kopa --version printed '$out'"

[ $status -eq 0 ] && echo "Debian package: all checks passed"
exit $status
