#!/usr/bin/env bash
# The frame watch on a bare X screen: without a window manager no frame ever
# comes, and while the program waits for one its main thread sleeps (polling
# for it every 20 ms would wake it 100 times in the two seconds counted
# here); once the watch gives up, the client keeps the full 550 by 550
# pixels. (Under a window manager, kopa_xvfb_window sees the frame arrive.)
# Usage: frame_watch_test.sh PATH/TO/kopa
set -u

here=$(dirname "$(realpath "$0")")
# shellcheck source=xvfb_common.sh
source "$here/xvfb_common.sh"
xvfb_reexec "$0" "$1" 60 1024x768x24 xdotool xwininfo
kopa=$1
xvfb_workdir kopa-frame-watch

# The times the main thread went to sleep and was woken since it started.
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$kopa_pid/task/$kopa_pid/status"; }
client_size() {
  xwininfo -id "$wid" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'
}

"$kopa" >"$work/kopa.log" 2>&1 &
kopa_pid=$!
# The caption becomes ルルポ at the first paint; the watch started before it.
wid=$(timeout 20 xdotool search --sync --name '^ルルポ$' | head -1)
[ -n "$wid" ] || { fail "no window named ルルポ: $(cat "$work/kopa.log")"; exit 1; }
sleep 0.3
before=$(wakeups)
sleep 2
after=$(wakeups)
woken=$((after - before))
echo "main thread woken $woken times in 2 s while the watch waited"
[ "$woken" -lt 10 ] || fail "the main thread was woken $woken times in 2 s waiting for a frame"
sleep 1.5
[ "$(client_size)" = 550x550 ] || fail "with no frame the client is $(client_size), not 550x550"
exit $status
