# The one wait of the test scripts, sourced by each that needs it.
# shellcheck shell=bash

# wait_for SECONDS COMMAND...: retries the command every 0.05 s until it
# succeeds; fails once SECONDS have passed without.
wait_for() {
  local tries=$(($1 * 20))
  shift
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ $tries -le 0 ] && return 1
    sleep 0.05
  done
}
