#!/usr/bin/env bash
# The game as a web page.
#
#   tools/web.sh build [TREE]       the page a player opens, into build-web/page/
#   tools/web.sh build-test [TREE]  the browser tests' page, into TREE/web-test/page/, and
#                                   the player's beside it, into TREE/web-page/page/
#   tools/web.sh serve [PORT]       serves build-web/page/ on 127.0.0.1 (port 8000)
#
# Both pages take their glyph table from the desktop build TREE (build/ by
# default), which renders it; TREE is configured with the "default" preset
# if it has no build yet.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
set -e

# glyph_table TREE always|missing: the path of TREE's glyph table, built first
# (always, or only when it is missing: the browser test runs inside TREE's
# own test run, after TREE is built, and must not build TREE meanwhile).
glyph_table() {
  local tree=$1 when=$2 table
  [ -f "$tree/build.ninja" ] || cmake --preset default -B "$tree" >/dev/null
  table="$(cd "$tree" && pwd)/src/pixels/glyph_table.cpp"
  if [ "$when" = always ] || [ ! -f "$table" ]; then
    cmake --build "$tree" --target kopa_pixels >/dev/null
  fi
  echo "$table"
}

# build_page PRESET DIR TREE always|missing: the page with Emscripten into DIR,
# configured by PRESET when DIR has no build yet or another glyph table.
build_page() {
  local preset=$1 dir=$2 tree=$3 when=$4 table
  kopa_ensure_packages cmake ninja-build g++ pkg-config libfreetype-dev qt6-base-dev libgl-dev \
    libgtest-dev fonts-ipafont-gothic fonts-ipafont-mincho emscripten
  table=$(glyph_table "$tree" "$when")
  if [ ! -f "$dir/build.ninja" ] || ! grep -qx "KOPA_GLYPH_TABLE:[A-Z]*=$table" "$dir/CMakeCache.txt"; then
    cmake --preset "$preset" -B "$dir" -DKOPA_GLYPH_TABLE="$table" >/dev/null
  fi
  # Debian's emcc runs on node, which may not look in Debian's own module folder.
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} cmake --build "$dir"
}

case "${1:-}" in
  build)
    build_page page build-web "${2:-build}" always
    echo "The page is in build-web/page/: tools/web.sh serve"
    ;;
  build-test)
    tree=${2:-build}
    build_page page-test "$tree/web-test" "$tree" missing
    # The page a player gets, whose first visit's weight the tests hold.
    build_page page "$tree/web-page" "$tree" missing
    ;;
  serve)
    port=${2:-8000}
    if [ ! -f build-web/page/index.html ]; then
      echo "build-web/page/ has no page yet: tools/web.sh build" >&2
      exit 1
    fi
    echo "ルルポ: http://127.0.0.1:$port/"
    exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build-web/page "$port"
    ;;
  *)
    sed -n '2,11s/^# \{0,1\}//p' "$0" >&2
    exit 2
    ;;
esac
