#!/usr/bin/env bash
# with_xvfb.sh WxHxD COMMAND...: runs COMMAND with DISPLAY set to a private
# Xvfb screen of that size, and stops the server afterwards. The server picks
# a free display number by itself (-displayfd), so runs side by side never
# race for one, as two `xvfb-run -a` can. The exit status is COMMAND's.
set -u
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/kopa-xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb writes the display number and a newline to the file once it listens.
# -noreset: a server that resets when its last client leaves refuses the next
# one that connects meanwhile ("cannot open the display"), as a script that
# starts the program twice in a row would.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# shellcheck source=../support/waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"
listening() { grep -q '^[0-9][0-9]*$' "$dir/display" || ! kill -0 "$server"; }
wait_for 10 listening
if ! grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
  echo "FAIL: Xvfb did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$(cat "$dir/display")"
unset XAUTHORITY
# The window's caption is Japanese: under the C locale (a bare CI machine's)
# Qt types WM_NAME as STRING and xdotool cannot find the window by its name.
export LC_ALL=C.UTF-8
"$@"
