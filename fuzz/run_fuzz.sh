#!/usr/bin/env bash
# Runs a libFuzzer binary for a bounded time on a temporary copy of a corpus,
# so the committed corpus does not grow. Crash inputs are kept in OUTDIR (and
# named on the console) for adding to the corpus once fixed.
#
#   fuzz/run_fuzz.sh BINARY CORPUS SECONDS OUTDIR
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 BINARY CORPUS SECONDS OUTDIR" >&2
  exit 2
fi
binary=$1 corpus=$2 seconds=$3 outdir=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/kopa-fuzz-corpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$corpus"/. "$work"/
mkdir -p "$outdir"
log="$outdir/fuzz.log"
"$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$outdir/" "$work" >"$log" 2>&1
status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log"
if [ $status -ne 0 ]; then
  echo "$(basename "$binary") failed (exit $status); the end of $log:" >&2
  tail -n 40 "$log" >&2
  grep -E 'Test unit written to' "$log" >&2
  exit 1
fi
echo "$(basename "$binary"): no findings in ${seconds} s"
