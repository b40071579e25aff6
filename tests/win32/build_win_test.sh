#!/usr/bin/env bash
# Cross-builds the Windows program with the Wine tests' seams (the preset
# windows-test) into BUILD, with the glyph table of the desktop build.
#
#   build_win_test.sh SOURCE BUILD GLYPH_TABLE
set -euo pipefail
source=$1 build=$2 table=$3
cd "$source"
cmake --preset windows-test -B "$build" -DKOPA_GLYPH_TABLE="$table" >/dev/null
cmake --build "$build" -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))"
