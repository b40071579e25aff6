# Shared by ./run and ./test: installs what is missing and builds.
# shellcheck shell=bash

# What building and running the game needs.
KOPA_RUN_PACKAGES=(
  cmake ninja-build g++
  qt6-base-dev libgl-dev qt6-translations-l10n
  pkg-config libfreetype-dev fonts-ipafont-gothic fonts-ipafont-mincho fontconfig
)
# Everything: the game, and what the tests, the benchmarks, the fuzzing and
# the Debian package need.
KOPA_PACKAGES=(
  "${KOPA_RUN_PACKAGES[@]}"
  build-essential qt6-wayland python3 acl attr strace clang-format
  libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick openbox libxcb1-dev
  clang libclang-rt-14-dev appstream desktop-file-utils man-db
  dpkg-dev debhelper lintian
  emscripten chromium chromium-driver python3-selenium
  g++-mingw-w64-x86-64 wine wine64 unzip
)

# kopa_missing_packages PACKAGE...: those of them that are not installed.
kopa_missing_packages() {
  local p missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# kopa_ensure_packages [PACKAGE...]: installs those missing (all of
# KOPA_PACKAGES without arguments).
kopa_ensure_packages() {
  [ $# -gt 0 ] || set -- "${KOPA_PACKAGES[@]}"
  local missing
  missing=$(kopa_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local line="apt-get install -y --no-install-recommends $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "Some packages are missing. Install them as root, then run this again:" >&2
      echo "  apt-get update && $line" >&2
      exit 1
    fi
  fi
  echo "Installing: $missing"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# kopa_build PRESET [cmake options...]: configures the build folder of one of
# CMakePresets.json's flavours (again each time: it takes a second and picks
# up a changed preset), then builds what its build preset names.
kopa_build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}
