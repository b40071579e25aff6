#!/usr/bin/env bash
# The game as a web page.
#
#   tools/web.sh build        installs what is missing and builds the page into build-web/
#   tools/web.sh build-test   the same for the browser tests' page, build-web-test/
#   tools/web.sh serve [PORT] serves build-web/ on 127.0.0.1 (port 8000) and prints the address
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
set -e

# Debian's emcc runs on node, which may not look in Debian's own module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# build_page PAGE_DIR CMAKE_DIR [cmake options...]: the glyph table first, by a
# native build of the glyph tool (the core alone), then the page with Emscripten.
build_page() {
  local page=$1 dir=$2
  shift 2
  kopa_ensure_packages cmake ninja-build g++ pkg-config libgtest-dev libfreetype-dev \
    fonts-ipafont-gothic fonts-ipafont-mincho emscripten
  if [ ! -f build-web-cmake/host/build.ninja ]; then
    cmake -S . -B build-web-cmake/host -G Ninja -DKOPA_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build build-web-cmake/host -j "$(nproc)" --target kopa_pixels
  if [ ! -f "$dir/build.ninja" ]; then
    emcmake cmake -S src/web/page -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKOPA_PAGE_DIR="$PWD/$page" -DKOPA_GLYPH_TABLE="$PWD/build-web-cmake/host/src/pixels/glyph_table.cpp" "$@"
  fi
  cmake --build "$dir" -j "$(nproc)"
}

case "${1:-}" in
  build)
    build_page build-web build-web-cmake/page
    echo "The page is in build-web/: tools/web.sh serve"
    ;;
  build-test)
    build_page build-web-test build-web-cmake/test -DKOPA_WEB_TEST=ON
    ;;
  serve)
    port=${2:-8000}
    if [ ! -f build-web/index.html ]; then
      echo "build-web/ has no page yet: tools/web.sh build" >&2
      exit 1
    fi
    echo "ルルポ: http://127.0.0.1:$port/"
    exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build-web "$port"
    ;;
  *)
    sed -n '2,6s/^# \{0,1\}//p' "$0" >&2
    exit 2
    ;;
esac
