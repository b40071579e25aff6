#!/usr/bin/env bash
# Runs ./test as CI would on a new machine: in a minimal Debian 12 root made
# for the run (mmdebstrap's minbase variant with git added), on a clone of
# this checkout's HEAD, as root. Nothing installed on this machine helps it:
# whatever ./test needs it must install itself.
# Usage (as root): tools/fresh-root.sh [FOLDER]
#   FOLDER holds the root and is removed afterwards unless KEEP_ROOT=1 is set;
#   by default a new folder under ${TMPDIR:-/tmp}. The run's output goes to
#   FOLDER.log as well as to the terminal. Ends with ./test's status.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: run it as root (it makes a Debian root)" >&2; exit 2; }
if ! command -v mmdebstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
fi
root=${1:-$(mktemp -d "${TMPDIR:-/tmp}/kopa-fresh-root.XXXXXX")}
mkdir -p "$root"
log=$root.log
cleanup() {
  [ "${KEEP_ROOT:-0}" = 1 ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT
mirror=http://deb.debian.org/debian
mmdebstrap --variant=minbase --include=git,ca-certificates bookworm "$root" \
  "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"
git clone -q --no-local . "$root/root/kopa"
# The root's own /proc, /sys, /dev and /tmp, in a mount namespace of the run's
# own, so that they go when it ends.
started=$(date +%s)
set +e
unshare --mount --propagation private bash -euc '
  root=$1
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o size=8g tmpfs "$root/tmp"
  mount -t tmpfs tmpfs "$root/dev/shm"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb CI=true bash -c "cd /root/kopa && ./test"
' fresh-root "$root" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo "fresh-root.sh: ./test in a minimal Debian 12 root ended with $status after $(($(date +%s) - started)) s (log: $log)"
exit "$status"
