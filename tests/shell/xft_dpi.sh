#!/usr/bin/env bash
# xft_dpi.sh DPI COMMAND...: sets the X server's Xft.dpi resource (the one
# desktops set for their display scale, and Qt reads at start) to DPI, then
# runs COMMAND. An empty DPI leaves the resources as they are.
set -u
dpi=$1
shift
if [ -n "$dpi" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
" || { echo "FAIL: cannot set Xft.dpi" >&2; exit 1; }
fi
exec "$@"
