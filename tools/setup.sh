# Shared by ./run and ./test: installs what is missing and builds.
# shellcheck shell=bash

KOPA_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libfreetype-dev
  libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fontconfig
  xvfb xauth xdotool x11-utils imagemagick openbox
  clang libclang-rt-14-dev appstream desktop-file-utils
)

kopa_missing_packages() {
  local p missing=()
  for p in "${KOPA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

kopa_ensure_packages() {
  local missing
  missing=$(kopa_missing_packages)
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

# kopa_build DIR [cmake options...]: configures once, then builds.
kopa_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$(nproc)"
}
