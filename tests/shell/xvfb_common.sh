# Shared by the scripts that run the real program on a virtual X screen.
# shellcheck shell=bash

# xvfb_reexec SCRIPT KOPA SECONDS SCREEN TOOL...: outside the virtual screen,
# checks that every tool is there and runs SCRIPT again on a private Xvfb
# screen (with_xvfb.sh) with a time limit; inside it, returns.
xvfb_reexec() {
  [ -n "${KOPA_XVFB_INNER:-}" ] && return 0
  local script=$1 kopa=$2 seconds=$3 screen=$4 tool
  shift 4
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
  done
  KOPA_XVFB_INNER=1 exec timeout -k 5 "$seconds" "$(dirname "${BASH_SOURCE[0]}")/with_xvfb.sh" \
    "$screen" "$(realpath "$script")" "$(realpath "$kopa")"
}

status=0
kopa_pid=""
fail() { echo "FAIL: $*" >&2; status=1; }
# find_window SECONDS SEARCH...: the first window `xdotool search SEARCH...`
# finds, asked again until one is there. (A search with --sync can end with
# an X error when some other window goes away while it looks.)
find_window() {
  local tries=$(($1 * 10)) found
  shift
  while [ $tries -gt 0 ]; do
    found=$(xdotool search "$@" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}
# start_helper COMMAND...: COMMAND in the background (a window manager, a
# panel, another X server), ended on the way out, the last started first.
helper_pids=()
start_helper() {
  "$@" &
  helper_pids=("$!" "${helper_pids[@]}")
}
# start_openbox: openbox managing the screen, once it says it is ready;
# false (and the test failed) when it does not.
start_openbox() {
  start_helper openbox --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1
  wait_for 15 test -e "$work/openbox-ready" || { fail "openbox did not start"; return 1; }
}
stop_kopa() {
  if [ -n "$kopa_pid" ]; then
    kill "$kopa_pid" 2>/dev/null
    wait "$kopa_pid" 2>/dev/null
    kopa_pid=""
  fi
}

# xvfb_workdir PREFIX: a private working directory (brb.dat and every
# screenshot land there), kept when the test fails; on the way out the
# program and the helpers are ended, then a function extra_cleanup runs if
# the script defines one.
xvfb_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap xvfb_cleanup EXIT
  cd "$work" || exit 1
}
xvfb_cleanup() {
  stop_kopa
  local pid
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  declare -F extra_cleanup >/dev/null && extra_cleanup
  if [ $status -eq 0 ]; then rm -rf "$work"; else echo "screenshots and logs kept in $work" >&2; fi
}

# wait_for SECONDS COMMAND...
# shellcheck source=../support/waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"
